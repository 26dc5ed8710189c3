/*
 * Reads an image argument from a page's JSON into one of three forms and turns it into a menu
 * icon. A text or an array becomes the Encoded form, which resolve_icon always refuses with the
 * decoding message. A number becomes a resource id that is looked up in the caller's table. An
 * object gives raw pixels, which go through the same check as a new image.
 */
#include "shell/services/image_argument.hpp"

#include "base/json_describe.hpp"

#include "shell/services/image.hpp"
#include "shell/services/image_service.hpp"
#include "shell/services/json_readers.hpp"

namespace orvane::shell {

using nlohmann::json;

namespace {

// Reads one member of an object with a reader, and names the field when it is absent.
template <class Reader>
auto member(const json& object, const char* name, Reader read) -> decltype(read(object)) {
    auto it = object.find(name);
    if (it == object.end()) return Error{"missing field `" + std::string(name) + "`"};
    return read(*it);
}

}  // namespace

Result<ImageArgument> read_image_argument(const json& value) {
    ImageArgument image;
    if (value.is_string() || value.is_array()) {
        image.form = ImageArgument::Form::Encoded;
        return image;
    }
    // The form keeps its Resource default here.
    if (value.is_number()) {
        auto rid = json_read::u32(value);
        if (!rid) return rid.error();
        image.rid = *rid;
        return image;
    }
    if (!value.is_object()) {
        return invalid_json_type(value, "an image: a resource id or {rgba, width, height}");
    }
    image.form = ImageArgument::Form::Rgba;
    // The bytes are read with the image limit as their bound, before width and height are checked.
    auto rgba =
        member(value, "rgba", [](const json& v) { return json_read::bytes(v, kMaxImageBytes); });
    if (!rgba) return rgba.error();
    auto width = member(value, "width", json_read::u32);
    if (!width) return width.error();
    auto height = member(value, "height", json_read::u32);
    if (!height) return height.error();
    image.rgba = std::move(*rgba);
    image.width = *width;
    image.height = *height;
    return image;
}

Result<std::shared_ptr<const host::MenuIcon>> resolve_icon(ImageArgument image,
                                                           const ResourceTable* table) {
    switch (image.form) {
        case ImageArgument::Form::Encoded:
            return Error{kNoImageDecoding};
        case ImageArgument::Form::Resource: {
            // A null table, or an id that is missing or not an image, gives the invalid resource
            // message.
            auto found = table ? table->get_as<Image>(image.rid) : nullptr;
            if (!found) return Error{invalid_resource_message(image.rid)};
            return std::make_shared<const host::MenuIcon>(
                host::MenuIcon{found->rgba(), found->width(), found->height()});
        }
        case ImageArgument::Form::Rgba: {
            auto checked = Image::from_rgba(std::move(image.rgba), image.width, image.height);
            if (!checked) return checked.error();
            return std::make_shared<const host::MenuIcon>(
                host::MenuIcon{(*checked)->rgba(), image.width, image.height});
        }
    }
    // Reached only for a form outside the enumerators.
    return Error{kNoImageDecoding};
}

}  // namespace orvane::shell
