#include "shell/bridge/replies.hpp"

#include <atomic>

#include "shell/bridge/ipc_request.hpp"
#include "shell/bridge/script_text.hpp"

namespace orvane::shell {

namespace {

class OnceResponder : public host::Responder {
  public:
    void reply(host::Reply reply) final {
        if (done_.exchange(true)) return;
        deliver(std::move(reply));
    }

  protected:
    virtual void deliver(host::Reply reply) = 0;

  private:
    std::atomic<bool> done_{false};
};

class SchemeReplyResponder : public OnceResponder {
  public:
    explicit SchemeReplyResponder(std::shared_ptr<host::SchemeResponder> target)
        : target_(std::move(target)) {}

  private:
    void deliver(host::Reply reply) override {
        const bool raw = reply.kind == host::Reply::Kind::Raw;
        auto response = ipc_response(200, raw ? "application/octet-stream" : "application/json",
                                     std::move(reply.data));
        response.headers.set("Brelo-Response",
                             reply.kind == host::Reply::Kind::Failure ? "error" : "ok");
        target_->respond(std::move(response));
    }
    std::shared_ptr<host::SchemeResponder> target_;
};

class ScriptReplyResponder : public OnceResponder {
  public:
    ScriptReplyResponder(std::weak_ptr<host::App> app, std::string label, uint32_t callback,
                         uint32_t error)
        : app_(std::move(app)), label_(std::move(label)), callback_(callback), error_(error) {}

  private:
    void deliver(host::Reply reply) override {
        uint32_t id = reply.kind == host::Reply::Kind::Failure ? error_ : callback_;
        evaluate_in_webview(app_, label_, run_callback_script(id, reply_value_expression(reply)));
    }
    std::weak_ptr<host::App> app_;
    std::string label_;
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
        for (size_t i = 0; i < reply.data.size(); ++i) {
            if (i) out += ',';
            out += std::to_string(static_cast<unsigned char>(reply.data[i]));
        }
        return out + "]";
    }
    const std::string& text = reply.data;
    if (text.size() > kJsonParseThreshold && (text.front() == '{' || text.front() == '[')) {
        std::string parsed = json_parse_expression_of_text(text);
        if (parsed.size() < kJsonParseMaxLength) return parsed;
    }
    return escape_line_separators(text);
}

std::shared_ptr<host::Responder> make_scheme_responder(
    std::shared_ptr<host::SchemeResponder> target) {
    return std::make_shared<SchemeReplyResponder>(std::move(target));
}

std::shared_ptr<host::Responder> make_script_responder(std::weak_ptr<host::App> app,
                                                       std::string webview_label, uint32_t callback,
                                                       uint32_t error) {
    return std::make_shared<ScriptReplyResponder>(std::move(app), std::move(webview_label),
                                                  callback, error);
}

void evaluate_in_webview(const std::weak_ptr<host::App>& weak, const std::string& webview_label,
                         std::string script) {
    auto app = weak.lock();
    if (!app) return;
    app->post([weak, webview_label, script = std::move(script)] {
        auto live = weak.lock();
        if (!live) return;
        if (auto webview = live->webview(webview_label)) (void)webview->evaluate_script(script);
    });
}

}  // namespace orvane::shell
