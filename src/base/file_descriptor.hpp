#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orvane {

// A file descriptor, closed when it goes out of scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    // Closes, giving the close's own failure (an errno value), or 0.
    int close() { return ::close(release()) == 0 ? 0 : errno; }

  private:
    int fd_;
};

}  // namespace orvane
