#pragma once

#include <cstdint>
#include <optional>

namespace orvane::shell::window_state {

// Which parts of a window's state are restored, tracked and saved.
class StateFlags {
  public:
    static constexpr uint32_t SIZE = 1;
    static constexpr uint32_t POSITION = 2;
    static constexpr uint32_t MAXIMIZED = 4;
    static constexpr uint32_t VISIBLE = 8;
    static constexpr uint32_t DECORATIONS = 16;
    static constexpr uint32_t FULLSCREEN = 32;
    static constexpr uint32_t ALL = 63;

    constexpr StateFlags() = default;

    // A set is valid when no bit above the six is set.
    static constexpr std::optional<StateFlags> from_bits(uint64_t bits) {
        if (bits > ALL) return std::nullopt;
        return StateFlags(static_cast<uint32_t>(bits));
    }

    constexpr uint32_t bits() const { return bits_; }
    // True when any of the given flags is set.
    constexpr bool any(uint32_t flags) const { return (bits_ & flags) != 0; }

  private:
    constexpr explicit StateFlags(uint32_t bits) : bits_(bits) {}
    uint32_t bits_ = ALL;
};

}  // namespace orvane::shell::window_state
