#pragma once

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace orvane::shell {

// The base folders that pages name by number.
enum class BaseDirectory {
    Audio = 1,
    Cache,
    Config,
    Data,
    LocalData,
    Document,
    Download,
    Picture,
    Public,
    Video,
    Resource,
    Temp,
    AppConfig,
    AppData,
    AppLocalData,
    AppCache,
    AppLog,
    Desktop,
    Executable,
    Font,
    Home,
    Runtime,
    Template,
};

// A reader for the `directory` argument: the numbers 1 to 23.
Result<BaseDirectory> read_base_directory(const nlohmann::json& value);

// What the folder rules read from the process, taken once so that they are plain data.
struct PathEnvironment {
    std::string home;  // empty when unknown
    // TMPDIR and the XDG_* base-folder variables that are set.
    std::map<std::string, std::string, std::less<>> variables;
    std::string executable;  // the running program's absolute path; empty when unknown

    static PathEnvironment from_process();
};

// The folder on this system, by the XDG rules: the XDG_*_HOME variables when set to an
// absolute path, else their defaults under the home folder; the user folders from
// user-dirs.dirs in the configuration folder; App... folders add the identifier. A folder the
// system does not have fails with "unknown path".
Result<std::string> resolve_base_directory(BaseDirectory directory, const PathEnvironment& env,
                                           std::string_view identifier);

}  // namespace orvane::shell
