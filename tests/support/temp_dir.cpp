/*
 * Creates a uniquely named folder with mkdtemp, by default under googletest's temporary folder,
 * and on destruction deletes it recursively, ignoring every error. read_file and write_file read
 * and write whole files in binary mode.
 */
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace orvane::testing {

TempDir::TempDir() : TempDir(::testing::TempDir()) {}

TempDir::TempDir(const std::filesystem::path& root) {
    // mkdtemp replaces the six X characters in place, so the pattern is copied into a writable
    // buffer ending in NUL.
    std::string pattern = (root / "orvane-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    path_ = name.data();
}

TempDir::~TempDir() {
    // Every filesystem call here takes this error_code, so errors are swallowed and the destructor
    // does not throw.
    std::error_code ignored;
    // Tests may leave read-only folders behind; they are made writable so that they can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Links to folders are skipped, so no permissions change outside the tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const std::filesystem::path& file, const std::string& content) {
    // Missing parent folders are created first, then any existing file is replaced whole.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

}  // namespace orvane::testing
