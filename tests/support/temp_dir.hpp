#pragma once

#include <filesystem>
#include <string>

namespace orvane::testing {

// A fresh folder under the test's temporary folder, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    // A fresh folder in `root`, for tests that need another file system.
    explicit TempDir(const std::filesystem::path& root);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const {
        return path_ / child;
    }

  private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& content);

}  // namespace orvane::testing
