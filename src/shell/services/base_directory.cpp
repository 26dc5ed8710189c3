/*
 * Works out the path of each numbered base folder from a snapshot of the process environment.
 * PathEnvironment::from_process reads HOME, the executable path and the TMPDIR and XDG_* variables
 * once. resolve_base_directory then passes that snapshot to folder_of, which picks a rule for each
 * folder: an XDG home variable or its default under home, an entry in user-dirs.dirs, the
 * executable's folder, or a fixed fallback. A rule that cannot produce a folder gives no value,
 * which becomes the "unknown path" error; a found folder is normalized before it is returned.
 */
#include "shell/services/base_directory.hpp"

#include "base/json_describe.hpp"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "shell/services/json_readers.hpp"
#include "shell/services/posix_path.hpp"
#include "shell/services/xdg_user_dirs.hpp"

namespace orvane::shell {

namespace {

// These are the only variables from_process copies, and the lookups below use only these names.
constexpr std::array<const char*, 6> kVariables{"TMPDIR",         "XDG_CONFIG_HOME",
                                                "XDG_DATA_HOME",  "XDG_CACHE_HOME",
                                                "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};

using Folder = std::optional<std::string>;

// A variable's value when it is an absolute path; relative values are ignored, as the XDG
// rules ask.
Folder absolute_variable(const PathEnvironment& env, std::string_view name) {
    auto it = env.variables.find(name);
    if (it == env.variables.end() || !posix_path::is_absolute(it->second)) return std::nullopt;
    return it->second;
}

// No home means no folder rather than a path under the root; for example, home "/home/u" and
// ".cache" give "/home/u/.cache".
Folder under_home(const PathEnvironment& env, std::string_view relative) {
    if (env.home.empty()) return std::nullopt;
    return env.home + "/" + std::string(relative);
}

// An absolute XDG variable wins; a relative or unset one falls back to the default under home, so
// XDG_DATA_HOME=data gives "/home/u/.local/share".
Folder xdg_home(const PathEnvironment& env, std::string_view variable,
                std::string_view default_relative) {
    if (auto set = absolute_variable(env, variable)) return set;
    return under_home(env, default_relative);
}

Folder config_home(const PathEnvironment& env) {
    return xdg_home(env, "XDG_CONFIG_HOME", ".config");
}
Folder data_home(const PathEnvironment& env) {
    return xdg_home(env, "XDG_DATA_HOME", ".local/share");
}
Folder cache_home(const PathEnvironment& env) {
    return xdg_home(env, "XDG_CACHE_HOME", ".cache");
}
Folder state_home(const PathEnvironment& env) {
    return xdg_home(env, "XDG_STATE_HOME", ".local/state");
}

// A missing parent stays missing, so chained children such as the log folder fail as a whole.
Folder child(const Folder& parent, std::string_view name) {
    if (!parent) return std::nullopt;
    return *parent + "/" + std::string(name);
}

// A user folder from user-dirs.dirs, read when asked so that a change made by the desktop
// while the program runs is seen. Without the file, or without the folder's entry in it, the
// folder is the conventional one in the home folder, as xdg-user-dirs itself makes it.
Folder user_folder(const PathEnvironment& env, std::string_view name,
                   std::string_view conventional) {
    // Without a home this gives nothing, even when XDG_CONFIG_HOME alone could locate the file.
    if (env.home.empty()) return std::nullopt;
    if (auto config = config_home(env)) {
        std::ifstream file(*config + "/user-dirs.dirs");
        // A file that cannot be opened reads as empty text.
        std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        auto dirs = parse_user_dirs(text, env.home);
        if (auto it = dirs.find(name); it != dirs.end()) return it->second;
    }
    return under_home(env, conventional);
}

// Contents/Resources when the program runs as <name>.app/Contents/MacOS/<exe>, else the
// program's own folder.
Folder resource_folder(const PathEnvironment& env) {
    if (env.executable.empty()) return std::nullopt;
    // For example, /Apps/Foo.app/Contents/MacOS/foo gives folder .../MacOS and contents
    // /Apps/Foo.app/Contents, hence /Apps/Foo.app/Contents/Resources, while /usr/bin/foo gives
    // /usr/bin.
    auto folder = posix_path::dirname(env.executable);
    if (!folder) return std::nullopt;
    auto contents = posix_path::dirname(*folder);
    if (posix_path::basename(*folder) == "MacOS" && contents &&
        posix_path::basename(*contents) == "Contents")
        return *contents + "/Resources";
    return folder;
}

Folder temp_folder(const PathEnvironment& env) {
    if (auto set = absolute_variable(env, "TMPDIR")) return set;
    // Unlike the home-based folders, the temporary folder always has a value.
    return "/tmp";
}

// Each enumerator has its own case, and the App... folders append the identifier: AppLog with home
// /home/u and no XDG_STATE_HOME is /home/u/.local/state/<identifier>/logs.
Folder folder_of(BaseDirectory directory, const PathEnvironment& env, std::string_view identifier) {
    using D = BaseDirectory;
    switch (directory) {
        case D::Audio:
            return user_folder(env, "XDG_MUSIC_DIR", "Music");
        case D::Cache:
            return cache_home(env);
        case D::Config:
            return config_home(env);
        case D::Data:
        // Data and LocalData share one folder, as do AppData and AppLocalData below.
        case D::LocalData:
            return data_home(env);
        case D::Document:
            return user_folder(env, "XDG_DOCUMENTS_DIR", "Documents");
        case D::Download:
            return user_folder(env, "XDG_DOWNLOAD_DIR", "Downloads");
        case D::Picture:
            return user_folder(env, "XDG_PICTURES_DIR", "Pictures");
        case D::Public:
            return user_folder(env, "XDG_PUBLICSHARE_DIR", "Public");
        case D::Video:
            return user_folder(env, "XDG_VIDEOS_DIR", "Videos");
        case D::Resource:
            return resource_folder(env);
        case D::Temp:
            return temp_folder(env);
        case D::AppConfig:
            return child(config_home(env), identifier);
        case D::AppData:
        case D::AppLocalData:
            return child(data_home(env), identifier);
        case D::AppCache:
            return child(cache_home(env), identifier);
        case D::AppLog:
            return child(child(state_home(env), identifier), "logs");
        case D::Desktop:
            return user_folder(env, "XDG_DESKTOP_DIR", "Desktop");
        case D::Executable:
            return under_home(env, ".local/bin");
        case D::Font:
            return child(data_home(env), "fonts");
        case D::Home:
            if (env.home.empty()) return std::nullopt;
            return env.home;
        case D::Runtime:
            // There is no fallback here: without an absolute XDG_RUNTIME_DIR the runtime folder is
            // unknown.
            return absolute_variable(env, "XDG_RUNTIME_DIR");
        case D::Template:
            return user_folder(env, "XDG_TEMPLATES_DIR", "Templates");
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

std::string home_of_user() {
    // sysconf returns -1 when it has no limit, and a 16384-byte buffer is used in that case.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // Any failure, including no entry for the user, gives an empty string, which the folder rules
    // treat as an unknown home.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

}  // namespace

Result<BaseDirectory> read_base_directory(const nlohmann::json& value) {
    if (!value.is_number_integer()) {
        return invalid_json_type(value, "a base directory number");
    }
    auto n = json_read::u32(value);
    // The range 1 to 23 matches the enumerators, Audio = 1 through Template = 23, so the cast
    // below always names one of them.
    if (!n || *n < 1 || *n > 23) {
        return invalid_json_value(value, "a base directory number from 1 to 23");
    }
    return static_cast<BaseDirectory>(*n);
}

PathEnvironment PathEnvironment::from_process() {
    PathEnvironment env;
    for (const char* name : kVariables) {
        // Variables that are set but empty are skipped, so they behave as unset.
        if (const char* value = std::getenv(name); value && *value) env.variables[name] = value;
    }
    const char* home = std::getenv("HOME");
    // A relative or missing HOME is replaced by the password database entry of the real user id.
    env.home = home && posix_path::is_absolute(home) ? home : home_of_user();
    std::error_code error;
    // On failure the executable stays empty and the Resource folder resolves to unknown.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) env.executable = executable.string();
    return env;
}

Result<std::string> resolve_base_directory(BaseDirectory directory, const PathEnvironment& env,
                                           std::string_view identifier) {
    auto folder = folder_of(directory, env, identifier);
    if (!folder) return Error{"unknown path"};
    return posix_path::normalize(*folder);
}

}  // namespace orvane::shell
