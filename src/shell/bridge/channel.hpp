#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "host/app.hpp"
#include "shell/bridge/page_document.hpp"

namespace orvane::shell {

inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
inline constexpr size_t kInlineJsonLimit = 8192;  // JSON messages shorter than this go inline
inline constexpr size_t kInlineRawLimit = 1023;   // raw messages up to this many bytes go inline

// A message too large to send inline, waiting for the page to fetch it.
struct ChannelPayload {
    bool raw = false;
    std::string data;  // the bytes, or the JSON text
};

// Per document, the large channel messages not yet fetched, under data ids that wrap: only the
// document they were sent to can fetch them.
class ChannelDataQueues {
  public:
    uint32_t store(const PageDocument& document, ChannelPayload payload);
    std::optional<ChannelPayload> take(const PageDocument& document, uint32_t id);
    void drop(const GoneDocuments& gone);
    size_t size(const std::string& webview_label) const;

  private:
    struct Queue {
        uint32_t next = 0;
        std::map<uint32_t, ChannelPayload> payloads;
    };
    mutable std::mutex mutex_;
    std::map<DocumentKey, Queue> queues_;
};

// A one-way stream of messages from a command to a callback of the document that gave it. Letting
// go of the last reference sends the end marker. Nothing reaches a later document.
class Channel {
  public:
    // Reads a channel argument: "__CHANNEL__:" and the page's callback id (text before the
    // marker is ignored).
    static Result<std::shared_ptr<Channel>> from_argument(
        std::weak_ptr<host::App> app, PageDocument document, std::string_view text,
        std::shared_ptr<ChannelDataQueues> queues);
    Channel(std::weak_ptr<host::App> app, PageDocument document, uint32_t id,
            std::shared_ptr<ChannelDataQueues> queues);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    uint32_t id() const { return id_; }
    const PageDocument& document() const { return document_; }
    void send(const nlohmann::json& message);
    void send_json_text(const std::string& json_text);
    void send_raw(std::string bytes);

  private:
    void deliver(const std::string& message_expression, uint64_t index);
    void send_large(ChannelPayload payload, uint64_t index);

    std::weak_ptr<host::App> app_;
    PageDocument document_;
    uint32_t id_;
    std::shared_ptr<ChannelDataQueues> queues_;
    std::atomic<uint64_t> counter_{0};
};

}  // namespace orvane::shell
