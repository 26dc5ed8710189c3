#pragma once

#include <memory>

#include "host/service.hpp"
#include "shell/bridge/channel.hpp"
#include "shell/menu/default_menu_bar.hpp"
#include "shell/services/menu_handlers.hpp"
#include "shell/services/resource_table.hpp"

namespace orvane::shell {

// "plugin:menu|...": menus and menu items that pages make, keep in their resource tables,
// change, show as a context menu or install as the menu bar; and the report of an item's
// activation to the page channel it was made with. The model lives here; the backend is given
// snapshots of it, again after every change to the installed menu. Menu work runs on the main
// thread. Fresh ids come from the application's host::MenuIdCounter.
//
// On Linux every window shows the application's menu bar, so a window menu is that same bar,
// and there is no system Window or Help menu: a submenu named as one is only remembered.
class MenuService : public host::Service {
  public:
    MenuService(std::shared_ptr<ResourceTables> resources,
                std::shared_ptr<ChannelDataQueues> queues, DefaultMenuSource default_menu);
    ~MenuService() override;

    std::string_view name() const override { return "menu"; }
    // Makes the application's menu id counter unless the start-up has already made it.
    Status setup(host::App& app, std::string_view settings_json) override;
    bool handle_command(host::App& app, host::CommandCall& call) override;
    void on_page_load(host::App& app, host::Webview& webview, host::PageLoadEvent event) override;
    void on_run_event(host::App& app, host::RunEvent& event) override;

    // Builds the default menu bar and installs it as the application's menu, so that the first
    // set_as_app_menu gives it back to the page. Main thread.
    Status install_default_menu_bar(host::App& app);

    const MenuHandlers& handlers() const { return *handlers_; }

    struct State;

  private:
    std::shared_ptr<ResourceTables> resources_;
    std::shared_ptr<ChannelDataQueues> queues_;
    std::shared_ptr<MenuHandlers> handlers_ = std::make_shared<MenuHandlers>();
    DefaultMenuSource default_menu_;
    std::unique_ptr<State> state_;
};

}  // namespace orvane::shell
