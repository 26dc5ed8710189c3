/*
 * Finds the application's configuration folder from a snapshot of the environment. from_process
 * reads the two variables and the account's passwd entry once. application_config_folder then
 * chooses among them without touching the process, so any environment can be passed to it.
 */
#include "shell/config_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace orvane::shell {

namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> home_of_account() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it gives no limit, and 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A failed lookup, no entry, or an empty home field all count as no account home.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || !*found->pw_dir) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

}  // namespace

ConfigEnvironment ConfigEnvironment::from_process() {
    return {variable("XDG_CONFIG_HOME"), variable("HOME"), home_of_account()};
}

Result<std::filesystem::path> application_config_folder(const ConfigEnvironment& environment,
                                                        std::string_view identifier) {
    namespace fs = std::filesystem;
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
    if (environment.xdg_config_home && fs::path(*environment.xdg_config_home).is_absolute()) {
        return fs::path(*environment.xdg_config_home) / identifier;
    }
    // An empty HOME counts as unset and falls back to the account's home, e.g. HOME="" with passwd
    // home /home/u gives /home/u/.config/<identifier>.
    const std::optional<std::string>& home = environment.home && !environment.home->empty()
                                                 ? environment.home
                                                 : environment.account_home;
    if (!home || home->empty()) return Error{"could not determine the home folder"};
    return fs::path(*home) / ".config" / identifier;
}

}  // namespace orvane::shell
