/*
 * Answers the page's "fetch" command with a queued channel payload and clears a document's bridge
 * state at the right moments. The payload is found by a numeric channel id header together with
 * the caller's page document. A committed page load, or a destroyed window, empties the bridge,
 * the queues and the listeners together through one helper.
 */
#include "shell/bridge/channel_data_service.hpp"

#include <charconv>

namespace orvane::shell {

bool ChannelDataService::handle_command(host::App&, host::CommandCall& call) {
    if (call.command != "fetch") return false;
    auto header = call.headers.get("Brelo-Channel-Id");
    uint32_t id = 0;
    bool valid = false;
    // Accepts only a whole decimal uint32. "42" passes, "42a" fails the end check, "" and "-1"
    // fail the first-character test, and "99999999999" fails with an out-of-range error.
    if (header && !header->empty() && header->front() >= '0' && header->front() <= '9') {
        auto [end, ec] = std::from_chars(header->data(), header->data() + header->size(), id);
        valid = ec == std::errc() && end == header->data() + header->size();
    }
    if (!valid) {
        call.reject("missing channel id header");
        return true;
    }
    // The lookup is keyed by the caller's page document as well as the id.
    auto payload = queues_->take(page_document(call), id);
    if (!payload) {
        call.reject("data not found");
    } else if (payload->raw) {
        // A raw payload is answered as bytes; any other payload is sent as JSON text.
        call.resolve_raw(std::move(payload->data));
    } else {
        call.responder->reply(host::Reply::json_text(std::move(payload->data)));
    }
    return true;
}

void ChannelDataService::on_page_load(host::App&, host::Webview& webview,
                                      host::PageLoadEvent event) {
    if (event != host::PageLoadEvent::Committed) return;
    // A new document: nothing of the ones before may reach it, or outlive them.
    release({webview.label(), webview.document()});
}

void ChannelDataService::on_run_event(host::App&, host::RunEvent& event) {
    if (event.kind != host::RunEventKind::WindowEvent || !event.window_event ||
        event.window_event->kind != host::WindowEventKind::Destroyed) {
        return;
    }
    // A window is made of one web view bearing its label.
    release({event.label, std::nullopt});
}

void ChannelDataService::release(const GoneDocuments& gone) {
    bridge_->release(gone);
    queues_->drop(gone);
    listeners_->forget(gone);
}

}  // namespace orvane::shell
