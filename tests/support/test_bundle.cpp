/*
 * Builds and inspects file trees for bundle tests. make_bundle writes an executable shell script,
 * an Info.plist naming it and a version file, all through write_file, which creates the folders.
 * snapshot_tree maps each entry to its kind, permission bits and content using lstat, so two trees
 * compare as maps. names_with_prefix lists matching names in a single folder.
 */
#include "support/test_bundle.hpp"

#include <sys/stat.h>

#include <vector>

#include "support/temp_dir.hpp"

namespace orvane::testing {

std::string info_plist(const std::string& executable) {
    // The executable name goes in unescaped, so it must hold no XML markup characters.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "  <key>CFBundleExecutable</key>\n  <string>" +
           executable + "</string>\n</dict>\n</plist>\n";
}

void make_bundle(const std::filesystem::path& bundle, const std::string& executable,
                 const std::string& version, const std::string& script_body) {
    auto exe = bundle / "Contents" / "MacOS" / executable;
    // The shebang line comes first, so script_body must bring its own trailing newline.
    write_file(exe, "#!/bin/sh\n" + script_body);
    // Set after writing, since write_file leaves default permissions; 0755 replaces them whole.
    std::filesystem::permissions(exe, std::filesystem::perms(0755));
    write_file(bundle / "Contents" / "Info.plist", info_plist(executable));
    // version.txt holds the version text exactly as given, with no newline added.
    write_file(bundle / "Contents" / "Resources" / "version.txt", version);
}

std::map<std::string, std::string> snapshot_tree(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        struct stat st;
        // lstat describes a link itself rather than its target, and the iterator does not descend
        // into linked folders either.
        lstat(it->path().c_str(), &st);
        std::string rel = std::filesystem::relative(it->path(), root).string();
        // Only the permission bits, printed in decimal: 0755 prints as 493.
        std::string mode = std::to_string(st.st_mode & 07777);
        if (S_ISLNK(st.st_mode)) {
            out[rel] = "link " + std::filesystem::read_symlink(it->path()).string();
        } else if (S_ISDIR(st.st_mode)) {
            out[rel] = "dir " + mode;
        } else {
            // Any entry that is neither link nor folder is described as a file with its full
            // content, so a single changed byte shows.
            out[rel] = "file " + mode + " " + read_file(it->path());
        }
    }
    return out;
}

std::vector<std::string> names_with_prefix(const std::filesystem::path& folder,
                                           const std::string& prefix) {
    std::vector<std::string> out;
    // Order follows the directory iterator and is unspecified, and this throwing iterator raises
    // an exception for a missing folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        auto name = entry.path().filename().string();
        if (name.starts_with(prefix)) out.push_back(name);
    }
    return out;
}

}  // namespace orvane::testing
