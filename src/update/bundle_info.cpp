#include "update/bundle_info.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "update/lazy_libraries.hpp"

namespace orvane::update {

namespace {

struct PlistFree {
    const PlistLibrary* lib;
    void operator()(plist_t node) const { lib->free(node); }
};

Error not_a_bundle(const std::string& why) {
    return Error{"the update is not an application bundle: " + why};
}

}  // namespace

std::optional<std::string> bundle_executable_name(const std::filesystem::path& info_plist) {
    // Without the library no file reads as a property list.
    auto library = plist_library();
    if (!library) return std::nullopt;
    const PlistLibrary& lib = **library;
    std::ifstream in(info_plist, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plist_t root = nullptr;
    lib.from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    std::unique_ptr<void, PlistFree> owned(root, PlistFree{&lib});
    if (!root || lib.get_node_type(root) != PLIST_DICT) return std::nullopt;
    plist_t item = lib.dict_get_item(root, "CFBundleExecutable");
    if (!item || lib.get_node_type(item) != PLIST_STRING) return std::nullopt;
    uint64_t length = 0;
    const char* value = lib.get_string_ptr(item, &length);
    if (!value) return std::nullopt;
    return std::string(value, length);
}

Status check_new_bundle(const std::filesystem::path& bundle) {
    const auto plist = bundle / "Contents" / "Info.plist";
    struct stat st;
    if (lstat(plist.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return not_a_bundle("it has no Contents/Info.plist file");
    }
    auto name = bundle_executable_name(plist);
    if (!name) return not_a_bundle("its Contents/Info.plist names no CFBundleExecutable");
    if (name->empty() || *name == "." || *name == ".." || name->find('/') != std::string::npos ||
        name->find('\0') != std::string::npos) {
        return not_a_bundle("its CFBundleExecutable `" + *name + "` is not a file name");
    }
    const auto executable = bundle / "Contents" / "MacOS" / *name;
    if (lstat(executable.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return not_a_bundle("its executable Contents/MacOS/" + *name + " is not a file");
    }
    if ((st.st_mode & S_IXUSR) == 0) {
        return not_a_bundle("its executable Contents/MacOS/" + *name + " may not be run");
    }
    return {};
}

}  // namespace orvane::update
