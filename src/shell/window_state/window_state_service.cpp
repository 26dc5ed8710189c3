/*
 * Keeps window geometry across runs by sharing one cache and one restore lock among set-up, window
 * creation, the per-window tracker listeners, the exit save and page commands. Set-up fills the
 * cache from the state file. Each new window is restored from the cache, gets an entry and then
 * gets a tracker, and the exit event writes the cache back. "restore_state" and
 * "save_window_state" check their arguments on the calling thread and fail there. Otherwise a
 * runtime worker runs the work on the main thread and answers the call with the outcome.
 */
#include "shell/window_state/window_state_service.hpp"

#include <limits>

#include "host/command.hpp"
#include "shell/window_state/atomic_file.hpp"
#include "shell/window_state/restore.hpp"
#include "shell/window_state/save.hpp"
#include "shell/window_state/state_file.hpp"
#include "shell/window_state/tracker.hpp"

namespace orvane::shell::window_state {

namespace {

using nlohmann::json;

// One named argument of a call's body: absent (or null) gives nullopt.
Result<std::optional<json>> argument(const host::CommandCall& call, const std::string& key) {
    // A bytes payload has no keys to look up, so it is an error rather than an absent argument.
    if (call.raw()) {
        return Error{"command " + call.command + " expected a value for key " + key +
                     " but the IPC call used a bytes payload"};
    }
    const auto& body = std::get<json>(call.body);
    // A body that is not an object, such as an array, gives every key as absent rather than
    // failing.
    if (!body.is_object()) return std::optional<json>{};
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::optional<json>{};
    return std::optional<json>{*it};
}

Error invalid_argument(const host::CommandCall& call, const std::string& key,
                       const std::string& why) {
    return Error{"invalid args `" + key + "` for command `" + call.command + "`: " + why};
}

// The flags argument: absent means the registered flags; 64 or more is refused.
Result<StateFlags> flags_argument(const host::CommandCall& call, StateFlags registered) {
    auto value = argument(call, "flags");
    if (!value) return value.error();
    if (!*value) return registered;
    const json& flags = **value;
    if (!flags.is_number_integer()) {
        return invalid_argument(call, "flags", "invalid type: " + flags.dump() + ", expected u32");
    }
    // JSON integers are stored as signed or unsigned, and both kinds are held to the u32 range
    // before the unsigned read below. For example, -1 fails the signed test and 4294967296 fails
    // the unsigned one, and both are refused as invalid values.
    const bool fits = flags.is_number_unsigned()
                          ? flags.get<uint64_t>() <= std::numeric_limits<uint32_t>::max()
                          : flags.get<int64_t>() >= 0 &&
                                flags.get<int64_t>() <= std::numeric_limits<uint32_t>::max();
    if (!fits) {
        return invalid_argument(call, "flags",
                                "invalid value: integer `" + flags.dump() + "`, expected u32");
    }
    // Reading as uint64 is sound here because the value is known to be non-negative. from_bits
    // then refuses anything above 63, so 64 passes the u32 check but is rejected with "Invalid
    // state flags bits: 64".
    uint64_t bits = flags.get<uint64_t>();
    auto valid = StateFlags::from_bits(bits);
    if (!valid) return Error{"Invalid state flags bits: " + std::to_string(bits)};
    return *valid;
}

Result<std::string> label_argument(const host::CommandCall& call) {
    auto value = argument(call, "label");
    if (!value) return value.error();
    if (!*value) return Error{"command " + call.command + " missing required key label"};
    if (!(*value)->is_string()) {
        return invalid_argument(call, "label",
                                "invalid type: " + (*value)->dump() + ", expected a string");
    }
    return (*value)->get<std::string>();
}

// Runs `work` on the main thread from a worker and answers the call with its outcome. The
// worker holds no lock while it waits; the work takes the locks on the main thread.
template <class Work>
void answer_from_worker(host::App& app, const host::CommandCall& call, Work work) {
    // The worker holds the app alive through shared_from_this and keeps its own copy of the
    // responder, since the call itself is not kept.
    auto self = app.shared_from_this();
    auto responder = call.responder;
    auto spawned = app.runtime().spawn([self, responder, work = std::move(work)]() mutable {
        // run_on_main has its own result, and a failure to reach the main thread becomes the
        // reply's error just as the work's own failure does.
        auto done = self->run_on_main([&self, &work]() -> Status { return work(*self); });
        Status status = done ? std::move(*done) : Status{done.error()};
        if (status) {
            responder->reply(host::Reply::json(nullptr));
        } else {
            responder->reply(host::Reply::error(status.error().message));
        }
    });
    // When no worker can be spawned, the call is still answered, with the spawn error, so the
    // caller is not left waiting.
    if (!spawned) responder->reply(host::Reply::error(spawned.error().message));
}

}  // namespace

WindowStateService::WindowStateService(Result<std::filesystem::path> folder, std::string file_name,
                                       StateFlags flags)
    : folder_(std::move(folder)), file_name_(std::move(file_name)), flags_(flags) {}

Status WindowStateService::setup(host::App& app, std::string_view) {
    WindowStates states;
    // When no folder could be located, nothing is read and the cache starts empty.
    if (folder_) {
        // A file that is missing or breaks any rule is ignored as a whole; the next save
        // replaces it.
        auto read = read_state_file(*folder_ / file_name_);
        if (read) states = std::move(*read);
        // A save killed at the wrong moment may have left its finished copy behind.
        remove_temporary_files(*folder_ / file_name_);
    }
    // Fresh cache and restore lock replace those made at construction, and managing them hands the
    // same objects to the rest of the app.
    cache_ = std::make_shared<WindowStateCache>(std::move(states));
    restoring_ = std::make_shared<RestoringWindowState>();
    app.manage(cache_);
    app.manage(restoring_);
    return {};
}

void WindowStateService::on_window_created(host::App& app, host::Window& window) {
    (void)restore_window(window, *cache_, *restoring_, app.backend(), flags_);
    // try_emplace keeps a loaded entry and adds a default one otherwise, so the tracker, which
    // only updates existing entries, has one to update.
    cache_->with([&](WindowStates& states) { states.try_emplace(window.label()); });
    // The listener is added after the restore, so events delivered during restore_window reach no
    // tracker.
    window.add_listener(make_tracker(window.label(), cache_, restoring_, flags_));
}

void WindowStateService::on_run_event(host::App& app, host::RunEvent& event) {
    // A failed save at exit is ignored.
    if (event.kind == host::RunEventKind::Exit) (void)save(app, flags_);
}

Status WindowStateService::save(host::App& app, StateFlags flags) {
    return save_window_states(app, *cache_, folder_, file_name_, flags);
}

bool WindowStateService::handle_command(host::App& app, host::CommandCall& call) {
    if (call.command == "filename") {
        // Only the bare file name is given, not the folder it lives in.
        call.resolve(file_name_);
        return true;
    }
    if (call.command == "restore_state") {
        auto label = label_argument(call);
        if (!label) {
            call.reject(label.error().message);
            return true;
        }
        auto flags = flags_argument(call, flags_);
        if (!flags) {
            call.reject(flags.error().message);
            return true;
        }
        // The label, flags and shared pointers are copied into the work, so it never reaches the
        // service through this on the worker.
        answer_from_worker(app, call,
                           [label = *label, flags = *flags, cache = cache_,
                            restoring = restoring_](host::App& on_main) -> Status {
                               // The window is looked up on the main thread when the work runs, so
                               // a window closed in the meantime gives an error.
                               auto pair = on_main.find_webview_window(label);
                               if (!pair) return Error{"Couldn't find window with label: " + label};
                               return restore_window(*pair->window, *cache, *restoring,
                                                     on_main.backend(), flags);
                           });
        return true;
    }
    if (call.command == "save_window_state") {
        auto flags = flags_argument(call, flags_);
        if (!flags) {
            call.reject(flags.error().message);
            return true;
        }
        answer_from_worker(app, call,
                           [folder = folder_, file_name = file_name_, flags = *flags,
                            cache = cache_](host::App& on_main) -> Status {
                               return save_window_states(on_main, *cache, folder, file_name, flags);
                           });
        return true;
    }
    // Returning false leaves the command to other handlers.
    return false;
}

}  // namespace orvane::shell::window_state
