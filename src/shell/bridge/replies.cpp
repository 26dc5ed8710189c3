/*
 * Tracks the way back of each bridge call to the document that made it. Each call gets one reply,
 * sent as an HTTP response on the ipc scheme or as a runCallback script evaluated in that
 * document. DocumentResponder keeps a once-only done_ flag: whichever of reply and abandon comes
 * first acts, and the other does nothing. PendingReplies holds weak links to unanswered
 * responders, keyed by address. A responder removes itself when it replies or is destroyed, and
 * abandon takes out the calls of gone documents and lets each one go.
 */
#include "shell/bridge/replies.hpp"

#include <vector>

#include "base/take_where.hpp"
#include "shell/bridge/ipc_request.hpp"
#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

namespace {

class SchemeReplyResponder : public DocumentResponder {
  public:
    SchemeReplyResponder(std::shared_ptr<host::SchemeResponder> request, PageDocument document)
        : DocumentResponder(std::move(document)), request_(std::move(request)) {}

  private:
    void deliver(host::Reply reply) override {
        // Raw replies go as bytes. JSON and failures both go as JSON, told apart only by the
        // Brelo-Response header.
        const bool raw = reply.kind == host::Reply::Kind::Raw;
        auto response = ipc_response(200, raw ? "application/octet-stream" : "application/json",
                                     std::move(reply.data));
        response.headers.set("Brelo-Response",
                             reply.kind == host::Reply::Kind::Failure ? "error" : "ok");
        request_->respond(std::move(response));
    }
    void let_go() override { request_->give_up(); }
    std::shared_ptr<host::SchemeResponder> request_;
};

class ScriptReplyResponder : public DocumentResponder {
  public:
    ScriptReplyResponder(std::weak_ptr<host::App> app, PageDocument document, uint32_t callback,
                         uint32_t error)
        : DocumentResponder(std::move(document)),
          app_(std::move(app)),
          callback_(callback),
          error_(error) {}

  private:
    void deliver(host::Reply reply) override {
        // A failure runs the error callback and anything else runs the success callback, each with
        // the same value expression.
        uint32_t id = reply.kind == host::Reply::Kind::Failure ? error_ : callback_;
        evaluate_in_document(app_, document_,
                             run_callback_script(id, reply_value_expression(reply)));
    }
    std::weak_ptr<host::App> app_;
    uint32_t callback_, error_;
};

}  // namespace

std::string run_callback_script(uint32_t id, const std::string& value_expression) {
    return "window.__BRELO_INTERNALS__.runCallback(" + std::to_string(id) + ", " +
           value_expression + ")";
}

std::string reply_value_expression(const host::Reply& reply) {
    if (reply.kind == host::Reply::Kind::Raw) {
        std::string out = "[";
        // Bytes become an array of unsigned values, e.g. bytes 0x01 0xFF give "[1,255]", and no
        // bytes give "[]".
        for (size_t i = 0; i < reply.data.size(); ++i) {
            if (i) out += ',';
            out += std::to_string(static_cast<unsigned char>(reply.data[i]));
        }
        return out + "]";
    }
    const std::string& text = reply.data;
    // Only text over 10240 bytes that starts with "{" or "[" goes through JSON.parse. If the
    // escaped form reaches kJsonParseMaxLength, the plain text is used instead.
    if (text.size() > kJsonParseThreshold && (text.front() == '{' || text.front() == '[')) {
        std::string parsed = json_parse_expression_of_text(text);
        if (parsed.size() < kJsonParseMaxLength) return parsed;
    }
    return escape_line_separators(text);
}

DocumentResponder::~DocumentResponder() {
    if (auto pending = pending_.lock()) pending->remove(this);
}

void DocumentResponder::reply(host::Reply reply) {
    // exchange lets only the first of reply or abandon act, even when they race on different
    // threads.
    if (done_.exchange(true)) return;
    // The call is removed before delivery, so a later abandon for its document no longer finds it.
    if (auto pending = pending_.lock()) pending->remove(this);
    deliver(std::move(reply));
}

void DocumentResponder::abandon() {
    if (done_.exchange(true)) return;
    let_go();
}

void PendingReplies::add(const std::shared_ptr<DocumentResponder>& responder) {
    std::lock_guard lock(mutex_);
    // A responder that has already answered is not recorded, because its remove has already passed
    // and would never erase the entry.
    if (responder->done_) return;
    responder->pending_ = weak_from_this();
    calls_[responder.get()] = {responder->document(), responder};
}

void PendingReplies::remove(const DocumentResponder* responder) {
    std::lock_guard lock(mutex_);
    calls_.erase(responder);
}

void PendingReplies::abandon(const GoneDocuments& gone) {
    std::vector<Call> abandoned;
    {
        std::lock_guard lock(mutex_);
        // Entries are taken under the lock, but abandon runs after the lock is released. Dropping
        // the last reference to a responder runs its destructor, which locks mutex_ again to
        // remove itself.
        abandoned =
            take_where(calls_, [&](const auto& entry) { return gone(entry.second.document); });
    }
    // One being destroyed elsewhere is gone already.
    for (const auto& call : abandoned) {
        if (auto live = call.responder.lock()) live->abandon();
    }
}

size_t PendingReplies::size(const std::string& webview) const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    // Counts the unanswered calls of every document of the web view, not only the current one.
    for (const auto& [responder, call] : calls_)
        count += call.document.webview == webview ? 1 : 0;
    return count;
}

std::shared_ptr<DocumentResponder> scheme_call_responder(
    std::shared_ptr<host::SchemeResponder> request, PageDocument document) {
    return std::make_shared<SchemeReplyResponder>(std::move(request), std::move(document));
}

std::shared_ptr<DocumentResponder> script_call_responder(std::weak_ptr<host::App> app,
                                                         PageDocument document, uint32_t callback,
                                                         uint32_t error) {
    return std::make_shared<ScriptReplyResponder>(std::move(app), std::move(document), callback,
                                                  error);
}

}  // namespace orvane::shell
