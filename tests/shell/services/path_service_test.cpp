/*
 * Tests the path service, which answers a resolve_directory command and text commands (dirname,
 * extname, basename, normalize, join, resolve, is_absolute). Each case is a command name, a JSON
 * body and the expected outcome text. The cases are sent through call_service on a fresh
 * HeadlessApp. A service is built from an application id and a PathEnvironment holding the home
 * folder, the executable path and environment variables. The tests vary that environment, and the
 * user-dirs.dirs file under XDG_CONFIG_HOME, and check which folder each directory number yields
 * or which error comes back.
 */
#include "shell/services/path_service.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "support/headless_app.hpp"
#include "support/service_call.hpp"

namespace orvane::shell {
namespace {

using nlohmann::json;
using namespace orvane::testing;

// Passed as the service's id; the expected folders for numbers 13 to 17 end in this same text.
constexpr const char* kId = "app.orvane.desktop";

// One call and its expected outcome; body is JSON text parsed only when the case runs.
struct Case {
    std::string command, body, expected;
};

// A new HeadlessApp is made per table, so cases in one table share it while separate tables do
// not; SCOPED_TRACE tags a failure with its command and body.
void expect_cases(PathService& service, const std::vector<Case>& cases) {
    HeadlessApp h;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + " " + c.body);
        EXPECT_EQ(outcome_text(call_service(*h.app, service, {c.command, json::parse(c.body)})),
                  c.expected);
    }
}

// Builds a resolve_directory body, adding "path" only when one is given; directory(21,
// "a/../b.json") gives {"directory":21,"path":"a/../b.json"}.
std::string directory(int number, const char* path = nullptr) {
    json body{{"directory", number}};
    if (path) body["path"] = path;
    return body.dump();
}

// Dumps the path as a JSON string, quotes and escapes included, before wrapping it as a success.
std::string folder(const std::string& path) {
    return ok(json(path).dump());
}

// Sets no variables, so every case using it takes the fallbacks built from the home folder and the
// executable.
PathEnvironment bare_environment() {
    PathEnvironment env;
    env.home = "/home/u";
    env.executable = "/opt/orvane/bin/orvane";
    return env;
}

// Number 22 fails here because no runtime directory is set, and a null path counts as no path. A
// relative path is joined under the folder and normalized: 21 with "a/../b.json" gives
// /home/u/b.json.
TEST(PathServiceDirectories, DefaultsUnderTheHomeFolder) {
    PathService service(kId, bare_environment());
    expect_cases(
        service,
        {
            {"resolve_directory", directory(1), folder("/home/u/Music")},  // no user-dirs.dirs
            {"resolve_directory", directory(2), folder("/home/u/.cache")},
            {"resolve_directory", directory(3), folder("/home/u/.config")},
            {"resolve_directory", directory(4), folder("/home/u/.local/share")},
            {"resolve_directory", directory(5), folder("/home/u/.local/share")},
            {"resolve_directory", directory(6), folder("/home/u/Documents")},
            {"resolve_directory", directory(11), folder("/opt/orvane/bin")},
            {"resolve_directory", directory(12), folder("/tmp")},
            {"resolve_directory", directory(13), folder("/home/u/.config/app.orvane.desktop")},
            {"resolve_directory", directory(14), folder("/home/u/.local/share/app.orvane.desktop")},
            {"resolve_directory", directory(15), folder("/home/u/.local/share/app.orvane.desktop")},
            {"resolve_directory", directory(16), folder("/home/u/.cache/app.orvane.desktop")},
            {"resolve_directory", directory(17),
             folder("/home/u/.local/state/app.orvane.desktop/logs")},
            {"resolve_directory", directory(18), folder("/home/u/Desktop")},
            {"resolve_directory", directory(19), folder("/home/u/.local/bin")},
            {"resolve_directory", directory(20), folder("/home/u/.local/share/fonts")},
            {"resolve_directory", directory(21), folder("/home/u")},
            {"resolve_directory", directory(22), error("unknown path")},
            {"resolve_directory", directory(23), folder("/home/u/Templates")},
            {"resolve_directory", directory(21, "a/../b.json"), folder("/home/u/b.json")},
            {"resolve_directory", R"({"directory":13,"path":null})",
             folder("/home/u/.config/app.orvane.desktop")},
        });
}

// With home and executable cleared, numbers built from them fail, while 14 still resolves from the
// absolute XDG_DATA_HOME and 12 still gives /tmp.
TEST(PathServiceDirectories, WithoutAHomeFolderOnlyTheOthersResolve) {
    auto env = bare_environment();
    env.home.clear();
    env.executable.clear();
    env.variables["XDG_DATA_HOME"] = "/data";
    PathService service(kId, env);
    expect_cases(service,
                 {
                     {"resolve_directory", directory(21), error("unknown path")},
                     {"resolve_directory", directory(3), error("unknown path")},
                     {"resolve_directory", directory(11), error("unknown path")},
                     {"resolve_directory", directory(14), folder("/data/app.orvane.desktop")},
                     {"resolve_directory", directory(12), folder("/tmp")},
                 });
}

// The file moves Desktop and Templates, keeps Music and omits Downloads, which keeps its
// conventional name. "/d/" loses its trailing slash, the relative cache variable falls back to
// /home/u/.cache, and TMPDIR replaces /tmp. Because the executable sits under Contents/MacOS, 11
// gives the sibling Resources folder.
TEST(PathServiceDirectories, FollowTheXdgVariablesAndUserDirs) {
    // Placed under the test temp directory so XDG_CONFIG_HOME can point at a folder the test owns.
    auto config = std::filesystem::path(::testing::TempDir()) / "orvane-path-config";
    std::filesystem::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "XDG_MUSIC_DIR=\"$HOME/Music\"\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                "XDG_TEMPLATES_DIR=\"/srv/templates\"\n";
    auto env = bare_environment();
    env.variables = {
        {"XDG_CONFIG_HOME", config.string()},
        {"XDG_DATA_HOME", "/d/"},
        {"XDG_CACHE_HOME", "relative/cache"},  // relative values are ignored
        {"XDG_STATE_HOME", "/s"},
        {"XDG_RUNTIME_DIR", "/run/user/1000"},
        {"TMPDIR", "/var/tmp"},
    };
    env.executable = "/Applications/Orvane.app/Contents/MacOS/orvane";
    PathService service(kId, env);
    expect_cases(service,
                 {
                     {"resolve_directory", directory(1), folder("/home/u/Music")},
                     {"resolve_directory", directory(18), folder("/home/u/Schreibtisch")},
                     {"resolve_directory", directory(23), folder("/srv/templates")},
                     {"resolve_directory", directory(7), folder("/home/u/Downloads")},
                     {"resolve_directory", directory(2), folder("/home/u/.cache")},
                     {"resolve_directory", directory(3), folder(config.string())},
                     {"resolve_directory", directory(4), folder("/d")},
                     {"resolve_directory", directory(20), folder("/d/fonts")},
                     {"resolve_directory", directory(17), folder("/s/app.orvane.desktop/logs")},
                     {"resolve_directory", directory(22), folder("/run/user/1000")},
                     {"resolve_directory", directory(22, "orvane.sock"),
                      folder("/run/user/1000/orvane.sock")},
                     {"resolve_directory", directory(11),
                      folder("/Applications/Orvane.app/Contents/Resources")},
                     {"resolve_directory", directory(12), folder("/var/tmp")},
                 });
    // Runs even after failed expectations, since EXPECT_EQ does not end the test.
    std::filesystem::remove_all(config);
}

TEST(PathServiceDirectories, UserFoldersWithAndWithoutUserDirs) {
    auto config = std::filesystem::path(::testing::TempDir()) / "orvane-user-dirs";
    // Clears anything left by an earlier run, so the first layout really starts with no file.
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
    auto env = bare_environment();
    env.variables = {{"XDG_CONFIG_HOME", config.string()}};
    // The eight user folders: their number, their user-dirs.dirs name and the conventional one.
    struct Folder {
        int number;
        const char* variable;
        const char* conventional;
    };
    // All eight are checked under every layout, so each layout covers every user folder.
    const Folder folders[] = {
        {18, "XDG_DESKTOP_DIR", "Desktop"},   {6, "XDG_DOCUMENTS_DIR", "Documents"},
        {7, "XDG_DOWNLOAD_DIR", "Downloads"}, {1, "XDG_MUSIC_DIR", "Music"},
        {8, "XDG_PICTURES_DIR", "Pictures"},  {9, "XDG_PUBLICSHARE_DIR", "Public"},
        {10, "XDG_VIDEOS_DIR", "Videos"},     {23, "XDG_TEMPLATES_DIR", "Templates"},
    };
    // file selects what is written: nullopt writes no file, "" an empty one, "*" and "bad"
    // generated entries, and any other text is written as every variable's quoted value.
    struct Layout {
        const char* what;
        std::optional<std::string> file;
        std::function<std::string(const Folder&)> expected;
    };
    const Layout cases[] = {
        {"no user-dirs.dirs", std::nullopt,
         [](const Folder& f) { return std::string("/home/u/") + f.conventional; }},
        {"an empty user-dirs.dirs", "",
         [](const Folder& f) { return std::string("/home/u/") + f.conventional; }},
        {"each folder named in the file", "*",
         [](const Folder& f) { return std::string("/home/u/Eigene ") + f.conventional; }},
        {"a folder the file sets to the home folder itself", "$HOME/",
         [](const Folder&) { return std::string("/home/u"); }},
        {"an entry that does not read keeps the convention", "bad",
         [](const Folder& f) { return std::string("/home/u/") + f.conventional; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each layout, so one layout's file never leaks into the next.
        std::filesystem::remove(config / "user-dirs.dirs");
        if (c.file) {
            // The stream closes at the end of this block, so the file is complete before the
            // service below is built.
            std::ofstream file(config / "user-dirs.dirs");
            for (const auto& f : folders) {
                if (*c.file == "*")
                    file << f.variable << "=\"$HOME/Eigene " << f.conventional << "\"\n";
                else if (*c.file == "bad")
                    file << f.variable << "=relative/" << f.conventional << "\n";
                else if (!c.file->empty())
                    file << f.variable << "=\"" << *c.file << "\"\n";
            }
        }
        // Built anew for each layout, after that layout's file has been written.
        PathService service(kId, env);
        std::vector<Case> table;
        for (const auto& f : folders)
            table.push_back({"resolve_directory", directory(f.number), folder(c.expected(f))});
        expect_cases(service, table);
    }
    std::filesystem::remove_all(config);
}

// 0, 24 and -3 fail the range check. A string or a float such as 2.0 fails the type check even
// when its value could be read as a number. A missing key and a non-string path get their own
// messages.
TEST(PathServiceDirectories, OnlyTheNumbersOneToTwentyThreeDecode) {
    PathService service(kId, bare_environment());
    // Shared prefix naming the argument and command; the decoder's message follows it.
    const std::string expected = "invalid args `directory` for command `resolve_directory`: ";
    expect_cases(
        service,
        {
            {"resolve_directory", directory(0),
             error(expected + "invalid value: integer `0`, expected a base directory number from "
                              "1 to 23")},
            {"resolve_directory", directory(24),
             error(expected + "invalid value: integer `24`, expected a base directory number "
                              "from 1 to 23")},
            {"resolve_directory", directory(-3),
             error(expected + "invalid value: integer `-3`, expected a base directory number "
                              "from 1 to 23")},
            {"resolve_directory", R"({"directory":"Home"})",
             error(expected + "invalid type: string \"Home\", expected a base directory number")},
            {"resolve_directory", R"({"directory":2.0})",
             error(expected + "invalid type: floating point `2.0`, expected a base directory "
                              "number")},
            {"resolve_directory", "{}",
             error("command resolve_directory missing required key directory")},
            {"resolve_directory", R"({"directory":21,"path":3})",
             error("invalid args `path` for command `resolve_directory`: invalid type: integer "
                   "`3`, expected a string")},
        });
}

// Trailing slashes are ignored ("/a/b/" has parent "/a"). extname gives only the last suffix
// ("gz"). basename strips ext only when the name ends with it, and a null or empty ext leaves the
// name whole. "sep" is not a command the service answers.
TEST(PathServiceTexts, CommandsAndFailures) {
    PathService service(kId, bare_environment());
    // Captured because resolve starts a relative path from the process working directory.
    auto cwd = std::filesystem::current_path().string();
    expect_cases(
        service,
        {
            {"dirname", R"({"path":"/"})", error("path does not have a parent")},
            {"dirname", R"({"path":"/a/b/"})", ok(R"("/a")")},
            {"extname", R"({"path":"/a/b"})", error("path does not have an extension")},
            {"extname", R"({"path":"/a/b.tar.gz"})", ok(R"("gz")")},
            {"basename", R"({"path":"/"})", error("path does not have a basename")},
            {"basename", R"({"path":"/a/b.txt"})", ok(R"("b.txt")")},
            {"basename", R"({"path":"/a/b.txt","ext":".txt"})", ok(R"("b")")},
            {"basename", R"({"path":"/a/b.txt","ext":".md"})", ok(R"("b.txt")")},
            {"basename", R"({"path":"/a/b.txt","ext":null})", ok(R"("b.txt")")},
            {"basename", R"({"path":"/a/b.txt","ext":""})", ok(R"("b.txt")")},
            {"normalize", R"({"path":"a/./b/../c/"})", ok(R"("a/c")")},
            {"join", R"({"paths":["/a","b","../c"]})", ok(R"("/a/c")")},
            {"resolve", R"({"paths":["x","y/.."]})", ok(json(cwd + "/x").dump())},
            {"resolve", R"({"paths":["/etc","hosts"]})", ok(R"("/etc/hosts")")},
            {"is_absolute", R"({"path":"/a"})", ok("true")},
            {"is_absolute", R"({"path":"a"})", ok("false")},
            {"dirname", "{}", error("command dirname missing required key path")},
            {"dirname", R"({"path":null})",
             error("invalid args `path` for command `dirname`: invalid type: null, expected a "
                   "string")},
            {"join", R"({"paths":"a/b"})",
             error("invalid args `paths` for command `join`: invalid type: string \"a/b\", "
                   "expected a sequence")},
            {"join", R"({"paths":["a",1]})",
             error("invalid args `paths` for command `join`: invalid type: integer `1`, expected "
                   "a string")},
            {"sep", "{}", kNotHandled},
        });
    // The same command with a raw bytes payload instead of JSON is refused before the paths key is
    // read.
    HeadlessApp h;
    EXPECT_EQ(outcome_text(call_service(*h.app, service, {"join", host::RawBody{"[]"}})),
              error("command join expected a value for key paths but the IPC call used a bytes "
                    "payload"));
}

}  // namespace
}  // namespace orvane::shell
