#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <string>

namespace orvane::shell::window_state {

// What may stand where the state file belongs without being a regular file.
enum class Special { Fifo, CharacterDevice, Folder };

struct SpecialCase {
    const char* what;
    Special kind;
    bool through_link;  // the state file is a symbolic link to it, in another folder
};

inline const SpecialCase kSpecialCases[] = {
    {"a FIFO", Special::Fifo, false},
    {"a link to a FIFO", Special::Fifo, true},
    {"a character device", Special::CharacterDevice, false},
    {"a link to a character device", Special::CharacterDevice, true},
    {"a folder", Special::Folder, false},
    {"a link to a folder", Special::Folder, true},
};

// Makes the thing at `path`. A character device (the numbers of /dev/zero) needs privileges;
// without them a FIFO stands in, and the trace says so.
inline void make_special(const std::filesystem::path& path, Special kind) {
    switch (kind) {
        case Special::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
            return;
        case Special::CharacterDevice:
            if (::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 5)) == 0) return;
            ASSERT_EQ(errno, EPERM) << path;
            std::cerr << "no character device can be made here: a FIFO stands in\n";
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
            return;
        case Special::Folder:
            ASSERT_TRUE(std::filesystem::create_directory(path)) << path;
            return;
    }
}

// Puts the case's thing at `file`, or in `elsewhere` with `file` a link to it; gives the thing.
inline std::filesystem::path place_special(const SpecialCase& c, const std::filesystem::path& file,
                                           const std::filesystem::path& elsewhere) {
    if (!c.through_link) {
        make_special(file, c.kind);
        return file;
    }
    std::filesystem::create_directories(elsewhere);
    const auto thing = elsewhere / "zero";
    make_special(thing, c.kind);
    std::filesystem::create_symlink(thing, file);
    return thing;
}

// Enough of what a file is to tell that it was left untouched.
struct FileIdentity {
    struct stat info {};
    std::string link;  // what a symbolic link names

    bool operator==(const FileIdentity& other) const {
        return info.st_dev == other.info.st_dev && info.st_ino == other.info.st_ino &&
               info.st_mode == other.info.st_mode && info.st_rdev == other.info.st_rdev &&
               info.st_size == other.info.st_size &&
               info.st_mtim.tv_sec == other.info.st_mtim.tv_sec &&
               info.st_mtim.tv_nsec == other.info.st_mtim.tv_nsec && link == other.link;
    }
};

inline FileIdentity identity_of(const std::filesystem::path& path) {
    FileIdentity identity;
    EXPECT_EQ(::lstat(path.c_str(), &identity.info), 0) << path;
    if (S_ISLNK(identity.info.st_mode)) identity.link = std::filesystem::read_symlink(path);
    return identity;
}

// Ends the test program when the scope takes longer than it may, as a read that blocks would.
class Deadline {
  public:
    explicit Deadline(unsigned seconds) { ::alarm(seconds); }
    ~Deadline() { ::alarm(0); }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
};

}  // namespace orvane::shell::window_state
