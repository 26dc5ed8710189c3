#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/bridge/event_target.hpp"

namespace orvane::shell {

enum class Unit { Logical, Physical };

// A position or size as pages send it: logical points or physical pixels.
struct DpiPosition {
    Unit unit = Unit::Physical;
    double x = 0;
    double y = 0;
    bool operator==(const DpiPosition&) const = default;
};

struct DpiSize {
    Unit unit = Unit::Physical;
    double width = 0;
    double height = 0;
    bool operator==(const DpiSize&) const = default;
};

enum class ItemKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };

// The kinds' names, in the enum's order.
inline constexpr std::array<std::string_view, 6> kItemKindNames{"Menu",    "MenuItem", "Predefined",
                                                                "Submenu", "Check",    "Icon"};

inline std::string_view item_kind_name(ItemKind kind) {
    return kItemKindNames[static_cast<size_t>(kind)];
}

// An existing menu or menu item, named by its resource id and kind.
struct ItemRef {
    uint32_t rid = 0;
    ItemKind kind = ItemKind::Menu;
    bool operator==(const ItemRef&) const = default;
};

}  // namespace orvane::shell
