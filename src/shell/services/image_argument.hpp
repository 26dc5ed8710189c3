#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "host/menu.hpp"
#include "shell/services/resource_table.hpp"

namespace orvane::shell {

// An image as a page passes it: the resource id of an image it made, or raw pixels as
// `{rgba, width, height}`. A text (a file path) or an array (encoded bytes) is read too, so
// that it is refused with the decoding message rather than as a wrong shape.
struct ImageArgument {
    enum class Form { Resource, Rgba, Encoded };
    Form form = Form::Resource;
    ResourceId rid = 0;
    std::string rgba;
    uint32_t width = 0;
    uint32_t height = 0;
};

Result<ImageArgument> read_image_argument(const nlohmann::json& value);

// The pixels the argument names, checked as an image is: an id in the caller's table that is an
// image, or exactly width x height x 4 bytes within the image limit.
Result<std::shared_ptr<const host::MenuIcon>> resolve_icon(ImageArgument image,
                                                           const ResourceTable* table);

}  // namespace orvane::shell
