#pragma once

#include "host/service.hpp"

namespace orvane::shell {

// "plugin:window|...": queries of a window, of the monitors and of the cursor, and the two
// actions the drag-region script sends. Every command but get_all_windows acts on the window
// named by `label`, or on the calling web view's window when that is absent, null or empty.
class WindowService : public host::Service {
  public:
    std::string_view name() const override { return "window"; }
    std::optional<host::PageScript> page_script() const override;
    bool handle_command(host::App& app, host::CommandCall& call) override;
};

}  // namespace orvane::shell
