#pragma once

#include <memory>

#include "host/service.hpp"
#include "shell/services/resource_table.hpp"

namespace orvane::shell {

// "plugin:image|...": images made from raw RGBA pixels, kept in the calling web view's
// resource table. This build decodes no image files.
class ImageService : public host::Service {
  public:
    explicit ImageService(std::shared_ptr<ResourceTables> resources);

    std::string_view name() const override { return "image"; }
    bool handle_command(host::App& app, host::CommandCall& call) override;

  private:
    std::shared_ptr<ResourceTables> resources_;
};

// The failure of from_bytes and from_path.
inline constexpr const char* kNoImageDecoding =
    "this operation needs image decoding support for ICO or PNG, which this build does not "
    "have";

}  // namespace orvane::shell
