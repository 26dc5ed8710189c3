#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "host/app.hpp"
#include "host/command.hpp"
#include "host/scheme.hpp"
#include "shell/bridge/page_document.hpp"

namespace orvane::shell {

// JSON replies longer than this that begin with "{" or "[" are sent as JSON.parse('...'),
// which engines parse faster than an object literal of the same size.
inline constexpr size_t kJsonParseThreshold = 10240;
inline constexpr size_t kJsonParseMaxLength = 1073741822;

// "window.__BRELO_INTERNALS__.runCallback(<id>, <value>)" for a reply evaluated in the page.
std::string run_callback_script(uint32_t id, const std::string& value_expression);
// The value of a reply as a script expression: raw bytes as an array of byte values, long
// object or array JSON through JSON.parse, anything else as its JSON text.
std::string reply_value_expression(const host::Reply& reply);

class PendingReplies;

// The way back of one call, to the document that made it. Only the first reply counts, and
// one that comes after the call was abandoned is dropped.
class DocumentResponder : public host::CallResponder {
  public:
    explicit DocumentResponder(PageDocument document) : document_(std::move(document)) {}
    ~DocumentResponder() override;
    DocumentResponder(const DocumentResponder&) = delete;
    DocumentResponder& operator=(const DocumentResponder&) = delete;

    void reply(host::Reply reply) final;
    // The document has gone: nothing will be delivered, and what the way back holds of the
    // engine's is let go.
    void abandon();
    const PageDocument& document() const { return document_; }

  protected:
    virtual void deliver(host::Reply reply) = 0;
    virtual void let_go() {}
    const PageDocument document_;

  private:
    friend class PendingReplies;
    std::atomic<bool> done_{false};
    std::weak_ptr<PendingReplies> pending_;
};

// The calls that documents have made and that are not answered yet, so that they go with their
// document. Any thread.
class PendingReplies : public std::enable_shared_from_this<PendingReplies> {
  public:
    void add(const std::shared_ptr<DocumentResponder>& responder);
    // Abandons the unanswered calls of the documents that have gone.
    void abandon(const GoneDocuments& gone);
    size_t size(const std::string& webview) const;

  private:
    friend class DocumentResponder;
    void remove(const DocumentResponder* responder);

    struct Call {
        PageDocument document;
        std::weak_ptr<DocumentResponder> responder;
    };
    mutable std::mutex mutex_;
    std::map<const DocumentResponder*, Call> calls_;
};

// Answers a call that came over the ipc scheme with an HTTP response; abandoned, it gives the
// request up.
std::shared_ptr<DocumentResponder> scheme_call_responder(
    std::shared_ptr<host::SchemeResponder> request, PageDocument document);

// Answers a call that came as a message by evaluating runCallback in its document, on the main
// thread.
std::shared_ptr<DocumentResponder> script_call_responder(std::weak_ptr<host::App> app,
                                                         PageDocument document, uint32_t callback,
                                                         uint32_t error);

}  // namespace orvane::shell
