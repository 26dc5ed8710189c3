#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::host {

// The system's standard actions that a menu item can carry; Custom items report their id
// to the application as a menu event.
enum class MenuAction {
    Custom,
    Separator,
    About,
    Services,
    Hide,
    HideOthers,
    ShowAll,
    Quit,
    CloseWindow,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ToggleFullScreen,
    Minimize,
    Zoom,
    BringAllToFront,
};

struct Accelerator {
    std::string key;       // lower-case key character or key name
    bool command = false;  // Cmd on macOS; shown and bound as Ctrl on Linux
    bool shift = false;
    bool alt = false;
    bool control = false;
    bool operator==(const Accelerator&) const = default;
};

// Pixels of a menu icon: 4 bytes per pixel, rows top to bottom, exactly width x height x 4.
struct MenuIcon {
    std::string rgba;
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const MenuIcon&) const = default;
};

struct AboutMetadata {
    std::optional<std::string> name, version, short_version, authors, comments, copyright, license,
        website, website_label, credits;
    std::shared_ptr<const MenuIcon> icon;
    bool operator==(const AboutMetadata&) const = default;
};

// A snapshot of a menu for the backend to show. Titles keep their mnemonic marks ("&Copy").
struct MenuNode {
    enum class Kind { Item, Check, Submenu, Separator };
    Kind kind = Kind::Item;
    std::string id;
    std::string title;
    MenuAction action = MenuAction::Custom;
    std::optional<Accelerator> accelerator;
    bool enabled = true;
    bool checked = false;
    std::optional<AboutMetadata> about;
    std::shared_ptr<const MenuIcon> icon;  // shared: snapshots do not copy the pixels
    std::vector<MenuNode> children;        // Submenu
    bool operator==(const MenuNode&) const = default;
};

// The entries of a menu bar are submenus as a rule, but a page may put plain items there too.
struct MenuBar {
    std::string id;
    std::vector<MenuNode> submenus;
    bool operator==(const MenuBar&) const = default;
};

// The bounds of any menu the host is given: at most kMenuDepthLimit levels of submenus below
// the menu bar or a context menu's top, and kMenuItemLimit entries in all. The shell refuses a
// larger menu, so a backend may walk one recursively and build it in one go.
inline constexpr size_t kMenuDepthLimit = 100;
inline constexpr size_t kMenuItemLimit = 10000;

// Fresh menu ids: the decimal text of a counter that each new id advances. One counter serves
// every menu of an application, so keep it where all of them reach it (the App's state).
class MenuIdCounter {
  public:
    explicit MenuIdCounter(uint64_t first = 0) : next_(first) {}
    std::string fresh() { return std::to_string(next_.fetch_add(1)); }

  private:
    std::atomic<uint64_t> next_;
};

// "&&" shows as "&"; any other "&" is a mnemonic mark and is dropped.
std::string shown_title(const std::string& stored);

}  // namespace orvane::host
