#pragma once

#include "host/service.hpp"

namespace orvane::shell {

// "plugin:webview|...": the list of web views and a web view's position and size.
class WebviewService : public host::Service {
  public:
    std::string_view name() const override { return "webview"; }
    std::optional<host::PageScript> page_script() const override;
    bool handle_command(host::App& app, host::CommandCall& call) override;
};

}  // namespace orvane::shell
