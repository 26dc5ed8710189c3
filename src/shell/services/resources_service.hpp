#pragma once

#include <memory>

#include "host/service.hpp"
#include "shell/services/resource_table.hpp"

namespace orvane::shell {

// "plugin:resources|close", and the end of a web view's resources when its window is destroyed.
class ResourcesService : public host::Service {
  public:
    explicit ResourcesService(std::shared_ptr<ResourceTables> resources);

    std::string_view name() const override { return "resources"; }
    bool handle_command(host::App& app, host::CommandCall& call) override;
    void on_run_event(host::App& app, host::RunEvent& event) override;

  private:
    std::shared_ptr<ResourceTables> resources_;
};

}  // namespace orvane::shell
