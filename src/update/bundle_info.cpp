/*
 * Pulls CFBundleExecutable out of an Info.plist's top-level dictionary through a plist library
 * loaded on demand, and judges whether that name can stand for a single file in Contents/MacOS.
 * bundle_executable_name reads a file whole and hands the bytes to the same parser.
 */
#include "update/bundle_info.hpp"

#include <fstream>
#include <iterator>
#include <memory>

#include "update/lazy_libraries.hpp"

namespace orvane::update {

namespace {

// Deleter that gives the parsed tree back to the library that made it.
struct PlistFree {
    const PlistLibrary* lib;
    void operator()(plist_t node) const { lib->free(node); }
};

}  // namespace

std::optional<std::string> executable_name_in(std::string_view bytes) {
    // Without the library no file reads as a property list.
    auto library = plist_library();
    if (!library) return std::nullopt;
    const PlistLibrary& lib = **library;
    plist_t root = nullptr;
    lib.from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    // Owned before any check, so the tree is freed on every return path.
    std::unique_ptr<void, PlistFree> owned(root, PlistFree{&lib});
    if (!root || lib.get_node_type(root) != PLIST_DICT) return std::nullopt;
    plist_t item = lib.dict_get_item(root, "CFBundleExecutable");
    if (!item || lib.get_node_type(item) != PLIST_STRING) return std::nullopt;
    uint64_t length = 0;
    const char* value = lib.get_string_ptr(item, &length);
    if (!value) return std::nullopt;
    // The value is copied into a std::string because its pointer lives inside the tree that is
    // freed on return.
    return std::string(value, length);
}

bool is_file_name(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<std::string> bundle_executable_name(const std::filesystem::path& info_plist) {
    std::ifstream in(info_plist, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return executable_name_in(bytes);
}

}  // namespace orvane::update
