/*
 * Carries messages from a command to a page callback: each send takes the next index from
 * counter_, messages under the inline limits go straight into a runCallback script, and larger
 * ones are stored in ChannelDataQueues under a data id while the page is told to fetch them
 * through the channel fetch command. Queues are keyed by web view label and load under one mutex,
 * so a payload is found only by the document it was stored for.
 */
#include "shell/bridge/channel.hpp"

#include <charconv>

#include "base/strict_json.hpp"
#include "shell/bridge/bridge.hpp"
#include "shell/bridge/replies.hpp"
#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

uint32_t ChannelDataQueues::store(const PageDocument& document, ChannelPayload payload) {
    std::lock_guard lock(mutex_);
    Queue& queue = queues_[{document.webview, document.load}];
    // Starts at next and skips ids still held: with next 5 and ids 5 and 6 held, the payload gets
    // 7 and next becomes 8; past 2^32-1 the id wraps to 0.
    uint32_t id = queue.next;
    while (queue.payloads.count(id))
        ++id;  // skip ids still held; wraps at 2^32
    queue.next = id + 1;
    queue.payloads.emplace(id, std::move(payload));
    return id;
}

std::optional<ChannelPayload> ChannelDataQueues::take(const PageDocument& document, uint32_t id) {
    std::lock_guard lock(mutex_);
    auto queue = queues_.find({document.webview, document.load});
    if (queue == queues_.end()) return std::nullopt;
    auto it = queue->second.payloads.find(id);
    if (it == queue->second.payloads.end()) return std::nullopt;
    ChannelPayload payload = std::move(it->second);
    // Erased on take, so each payload can be fetched once; the document's queue stays even when
    // emptied.
    queue->second.payloads.erase(it);
    return payload;
}

void ChannelDataQueues::drop(const GoneDocuments& gone) {
    std::lock_guard lock(mutex_);
    // Whole queues of gone documents go, with every payload not yet fetched.
    std::erase_if(queues_, [&](const auto& entry) { return gone(entry.first); });
}

size_t ChannelDataQueues::size(const std::string& webview_label) const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const auto& [key, queue] : queues_)
        count += key.first == webview_label ? queue.payloads.size() : 0;
    return count;
}

Result<std::shared_ptr<Channel>> Channel::from_argument(std::weak_ptr<host::App> app,
                                                        PageDocument document,
                                                        std::string_view text,
                                                        std::shared_ptr<ChannelDataQueues> queues) {
    auto invalid = [&] {
        return Error{"invalid channel value `" + std::string(text) +
                     "`, expected a string in the `" + std::string(kChannelPrefix) + "ID` format"};
    };
    size_t marker = text.find(kChannelPrefix);
    if (marker == std::string_view::npos) return invalid();
    std::string_view digits = text.substr(marker + kChannelPrefix.size());
    uint32_t id = 0;
    // Only digits to the end, fitting in 32 bits: "x__CHANNEL__:42" gives 42, while
    // "__CHANNEL__:42a", "__CHANNEL__:" and "__CHANNEL__:4294967296" are refused.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return invalid();
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (ec != std::errc() || end != digits.data() + digits.size()) return invalid();
    return std::make_shared<Channel>(std::move(app), std::move(document), id, std::move(queues));
}

Channel::Channel(std::weak_ptr<host::App> app, PageDocument document, uint32_t id,
                 std::shared_ptr<ChannelDataQueues> queues)
    : app_(std::move(app)), document_(std::move(document)), id_(id), queues_(std::move(queues)) {}

Channel::~Channel() {
    // The end index is the count of sends: after three messages, indexed 0 to 2, it carries index
    // 3.
    evaluate_in_document(
        app_, document_,
        run_callback_script(id_, "{ end: true, index: " + std::to_string(counter_.load()) + " }"));
}

void Channel::send(const nlohmann::json& message) {
    send_json_text(dump_json(message));
}

void Channel::send_json_text(const std::string& json_text) {
    // The index is taken before the size decides the path, so inline and fetched messages share
    // one sequence.
    uint64_t index = counter_.fetch_add(1);
    // JSON text of 8191 bytes goes inline; 8192 bytes go through the queue.
    if (json_text.size() < kInlineJsonLimit)
        return deliver(escape_line_separators(json_text), index);
    send_large({false, json_text}, index);
}

void Channel::send_raw(std::string bytes) {
    uint64_t index = counter_.fetch_add(1);
    // A 1023-byte message goes inline as an ArrayBuffer; 1024 bytes go through the queue.
    if (bytes.size() <= kInlineRawLimit) {
        host::Reply raw = host::Reply::raw(std::move(bytes));
        return deliver("new Uint8Array(" + reply_value_expression(raw) + ").buffer", index);
    }
    send_large({true, std::move(bytes)}, index);
}

void Channel::deliver(const std::string& message_expression, uint64_t index) {
    evaluate_in_document(app_, document_,
                         run_callback_script(id_, "{ message: " + message_expression +
                                                      ", index: " + std::to_string(index) + " }"));
}

void Channel::send_large(ChannelPayload payload, uint64_t index) {
    // The document is gone, or cannot be reached: nothing would fetch the message.
    auto app = app_.lock();
    if (!app || !showing(*app, document_)) return;
    // The fetch carries the data id in its Brelo-Channel-Id header, and the response goes to the
    // callback with the message's own index; a failed fetch is only logged.
    uint32_t data_id = queues_->store(document_, std::move(payload));
    evaluate_in_document(
        app_, document_,
        "window.__BRELO_INTERNALS__.invoke('" + std::string(kChannelFetchCommand) +
            "', null, { headers: { 'Brelo-Channel-Id': '" + std::to_string(data_id) +
            "' } }).then((response) => window.__BRELO_INTERNALS__.runCallback(" +
            std::to_string(id_) + ", { message: response, index: " + std::to_string(index) +
            " })).catch(console.error)");
}

}  // namespace orvane::shell
