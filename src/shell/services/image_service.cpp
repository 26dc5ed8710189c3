/*
 * Lets a page make images and read them back, each kept in the resource table of the web view that
 * made the call. new checks the pixels through Image::from_rgba and replies with the resource id.
 * rgba and size look the id up again in the same web view's table.
 */
#include "shell/services/image_service.hpp"

#include "shell/services/command_args.hpp"
#include "shell/services/image.hpp"
#include "shell/services/json_readers.hpp"

namespace orvane::shell {

using nlohmann::json;

namespace {

Result<json> new_image(ResourceTable& table, const CommandArgs& args) {
    auto rgba =
        args.required("rgba", [](const json& v) { return json_read::bytes(v, kMaxImageBytes); });
    if (!rgba) return rgba.error();
    auto width = args.required("width", json_read::u32);
    if (!width) return width.error();
    auto height = args.required("height", json_read::u32);
    if (!height) return height.error();
    auto image = Image::from_rgba(std::move(*rgba), *width, *height);
    if (!image) return image.error();
    return json(table.add(std::move(*image)));
}

// Reads rid and searches only the caller's web view resources; an unknown id, or one that is not
// an Image, gives the invalid resource message.
Result<std::shared_ptr<Image>> find_image(const ResourceTables& tables,
                                          const host::CommandCall& call) {
    auto rid = CommandArgs(call).required("rid", json_read::u32);
    if (!rid) return rid.error();
    auto image = tables.get_as<Image>(call.webview_label, *rid);
    if (!image) return Error{invalid_resource_message(*rid)};
    return image;
}

}  // namespace

ImageService::ImageService(std::shared_ptr<ResourceTables> resources)
    : resources_(std::move(resources)) {}

bool ImageService::handle_command(host::App&, host::CommandCall& call) {
    const auto& command = call.command;
    if (command == "new") {
        respond(call, new_image(*resources_->table(call.webview_label), CommandArgs(call)));
    } else if (command == "from_bytes" || command == "from_path") {
        // Decoding is not offered, so both commands are refused without reading their arguments.
        call.reject(kNoImageDecoding);
    } else if (command == "rgba" || command == "size") {
        auto image = find_image(*resources_, call);
        if (!image) {
            call.reject(image.error().message);
        } else if (command == "rgba") {
            // The pixels go back as a raw bytes payload rather than as JSON.
            call.resolve_raw((*image)->rgba());
        } else {
            call.resolve({{"width", (*image)->width()}, {"height", (*image)->height()}});
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace orvane::shell
