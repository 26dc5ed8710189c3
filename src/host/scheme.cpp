/*
 * Provides a scheme request body already held in memory.
 */
#include "host/scheme.hpp"

namespace orvane::host {

namespace {

class MemoryBody : public SchemeBody {
  public:
    explicit MemoryBody(std::string bytes) : bytes_(std::move(bytes)) {}
    // Moves the bytes out, so a second read gives an empty string.
    Result<std::string> read() override { return std::move(bytes_); }
    std::optional<size_t> measure(size_t limit) override {
        size_t size = bytes_.size();
        // The bytes are dropped whether or not they fit: 11 bytes against a limit of 10 give
        // nothing.
        bytes_.clear();
        if (size > limit) return std::nullopt;
        return size;
    }

  private:
    std::string bytes_;
};

}  // namespace

std::shared_ptr<SchemeBody> body_of(std::string bytes) {
    return std::make_shared<MemoryBody>(std::move(bytes));
}

}  // namespace orvane::host
