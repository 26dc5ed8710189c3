#pragma once

#include <string>

#include "host/service.hpp"
#include "shell/services/base_directory.hpp"

namespace orvane::shell {

// "plugin:path|...": the base folders and path texts by the POSIX rules. Nothing touches the
// file system but the reading of user-dirs.dirs.
class PathService : public host::Service {
  public:
    PathService(std::string identifier, PathEnvironment environment);

    std::string_view name() const override { return "path"; }
    std::optional<host::PageScript> page_script() const override;
    bool handle_command(host::App& app, host::CommandCall& call) override;

  private:
    std::string identifier_;
    PathEnvironment environment_;
};

}  // namespace orvane::shell
