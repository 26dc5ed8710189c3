/*
 * Answers the path commands. handle_command finds the command name in kCommands, calls its
 * function with the call's arguments and a Context of the service's environment and identifier,
 * and sends the Result back with respond. resolve_directory turns a base directory into a folder
 * through resolve_base_directory. The other commands compute over the given texts with posix_path,
 * and only resolve also reads the process's current directory. No command runs through
 * on_main_thread.
 */
#include "shell/services/path_service.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include "shell/bridge/page_scripts.hpp"
#include "shell/services/command_args.hpp"
#include "shell/services/json_readers.hpp"
#include "shell/services/posix_path.hpp"

namespace orvane::shell {

using nlohmann::json;

namespace {

// Borrowed from the PathService members for the length of one command.
struct Context {
    const PathEnvironment& env;
    std::string_view identifier;
};

// Turns a posix_path optional into a JSON string, or into the given error text when it is empty.
Result<json> found_or(std::optional<std::string> value, const char* missing) {
    if (!value) return Error{missing};
    return json(*value);
}

// A command over the one argument `path`.
template <class Operation>
Result<json> with_path(const CommandArgs& args, Operation operation) {
    auto path = args.required("path", json_read::text);
    if (!path) return path.error();
    return operation(*path);
}

Result<json> resolve_directory(const CommandArgs& args, const Context& context) {
    auto directory = args.required("directory", read_base_directory);
    if (!directory) return directory.error();
    auto path = args.optional("path", json_read::text);
    if (!path) return path.error();
    // The optional path is joined and so normalized. For example, folder /home/u/.config with path
    // a/../b gives /home/u/.config/b. Without a path, the folder is answered as resolved.
    auto folder = resolve_base_directory(*directory, context.env, context.identifier);
    if (!folder) return folder.error();
    if (!*path) return json(*folder);
    return json(posix_path::join({*folder, **path}));
}

Result<json> resolve(const CommandArgs& args, const Context&) {
    auto paths = args.required("paths", json_read::texts);
    if (!paths) return paths.error();
    std::error_code error;
    // Relative parts start from the process's current directory. For example, current /srv with
    // paths [a, /etc, b] gives /etc/b.
    auto current = std::filesystem::current_path(error);
    if (error) return Error{"cannot read the current directory: " + error.message()};
    return json(posix_path::resolve(current.string(), *paths));
}

Result<json> join(const CommandArgs& args, const Context&) {
    auto paths = args.required("paths", json_read::texts);
    if (!paths) return paths.error();
    return json(posix_path::join(*paths));
}

Result<json> normalize(const CommandArgs& args, const Context&) {
    return with_path(
        args, [](const std::string& p) -> Result<json> { return json(posix_path::normalize(p)); });
}

Result<json> dirname(const CommandArgs& args, const Context&) {
    return with_path(args, [](const std::string& p) {
        return found_or(posix_path::dirname(p), "path does not have a parent");
    });
}

Result<json> extname(const CommandArgs& args, const Context&) {
    return with_path(args, [](const std::string& p) {
        return found_or(posix_path::extname(p), "path does not have an extension");
    });
}

Result<json> basename(const CommandArgs& args, const Context&) {
    auto path = args.required("path", json_read::text);
    if (!path) return path.error();
    auto ext = args.optional("ext", json_read::text);
    if (!ext) return ext.error();
    auto name = posix_path::basename(*path);
    if (!name) return Error{"path does not have a basename"};
    // ext is cut only when the name ends with it. For example, for /a/file.txt the ext .txt gives
    // file, and txt gives "file.".
    const std::string suffix = ext->value_or("");
    if (!suffix.empty() && name->ends_with(suffix)) name->resize(name->size() - suffix.size());
    return json(*name);
}

Result<json> is_absolute(const CommandArgs& args, const Context&) {
    return with_path(args, [](const std::string& p) -> Result<json> {
        return json(posix_path::is_absolute(p));
    });
}

using Command = Result<json> (*)(const CommandArgs&, const Context&);

constexpr std::array<std::pair<std::string_view, Command>, 8> kCommands{{
    {"resolve_directory", resolve_directory},
    {"resolve", resolve},
    {"normalize", normalize},
    {"join", join},
    {"dirname", dirname},
    {"extname", extname},
    {"basename", basename},
    {"is_absolute", is_absolute},
}};

}  // namespace

PathService::PathService(std::string identifier, PathEnvironment environment)
    : identifier_(std::move(identifier)), environment_(std::move(environment)) {}

std::optional<host::PageScript> PathService::page_script() const {
    // The script is added to the main frame only.
    return host::PageScript{std::string(embedded::path_script_js), /*main_frame_only=*/true};
}

bool PathService::handle_command(host::App&, host::CommandCall& call) {
    auto entry = std::find_if(kCommands.begin(), kCommands.end(),
                              [&](const auto& e) { return e.first == call.command; });
    if (entry == kCommands.end()) return false;
    // Each call gets a fresh CommandArgs and Context, and the command's Result is answered
    // directly.
    respond(call, entry->second(CommandArgs(call), Context{environment_, identifier_}));
    return true;
}

}  // namespace orvane::shell
