#pragma once

#include <filesystem>
#include <string>

namespace orvane::testing {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
  public:
    explicit TempDir(const std::filesystem::path& root = std::filesystem::temp_directory_path(),
                     const std::string& prefix = "orvane-test-");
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

void write_file(const std::filesystem::path& path, std::string_view content);
std::string read_file(const std::filesystem::path& path);

}  // namespace orvane::testing
