/*
 * Checks that a freshly unpacked bundle can be started here. It walks from the bundle folder to
 * Contents, Info.plist and Contents/MacOS/<executable>, opening each item relative to the
 * descriptor of its parent with O_NOFOLLOW. The plist bytes go to executable_name_in and
 * is_file_name. The executable's mode bits are then tested against who must run it. Finally
 * not_runnable reads its first bytes and judges it either as a `#!` script or as an ELF file of
 * this build's class, byte order and machine, including any PT_INTERP interpreter. Every failure
 * comes back as an Error prefixed by not_a_bundle.
 */
#include "update/bundle_check.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/file_descriptor.hpp"
#include "update/bundle_info.hpp"

namespace orvane::update {

namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kMachine = EM_386;
#else
#error "the ELF machine of this architecture is not known here"
#endif
// Class and byte order follow from this build: 8-byte pointers mean ELFCLASS64, and a
// little-endian build expects ELFDATA2LSB. An executable must match these and kMachine to run
// here.
constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
// What the kernel reads of a "#!" line, and of a program interpreter's path.
constexpr size_t kScriptLine = 256;
// Upper bound on a PT_INTERP segment read into memory; a larger p_filesz is reported as a broken
// header.
constexpr size_t kInterpreterPath = 4096;
// Caps e_phnum so a corrupt header cannot size the program-header vector at will: 4096 entries of
// 56 bytes on a 64-bit build is 229376 bytes.
constexpr uint16_t kMostProgramHeaders = 4096;

Error not_a_bundle(const std::string& why) {
    return Error{"the update is not an application bundle: " + why};
}

FileDescriptor open_folder(int parent, const char* name) {
    return FileDescriptor(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A regular file below `parent`, never through a link (nor a fifo that would block the open).
FileDescriptor open_file(int parent, const std::string& name) {
    // O_NONBLOCK keeps the open from waiting on a fifo. The fstat then turns away anything that is
    // not a regular file by returning an empty descriptor.
    FileDescriptor fd(openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return FileDescriptor();
    return fd;
}

// Reads to end of file in 64 KiB blocks, retrying on EINTR. Any other read error yields none
// rather than a partial text.
std::optional<std::string> read_all(int fd) {
    std::string bytes;
    char block[65536];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(block, static_cast<size_t>(n));
    }
}

// Fills exactly `size` bytes from `offset`, resuming after short reads. Reaching end of file first
// (n == 0) fails, so a truncated file reads as broken instead of as zeros.
bool read_at(int fd, void* into, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pread(fd, static_cast<char*>(into) + done, size - done,
                                static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A program or interpreter named by its path that this process could start.
bool can_run(const std::string& path) {
    // Unlike the bundle walk, stat follows links here. access tests X_OK with this process's real
    // user and group IDs.
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// What keeps the executable open at `fd` from running here, if anything.
std::optional<std::string> not_runnable(int fd, const std::string& shown) {
    std::array<char, kScriptLine> head{};
    // One read serves both cases: up to 256 bytes, enough for the `#!` line and for an ELF header
    // (64 bytes on a 64-bit build). A failed read leaves n at 0, which leads to the not-a-program
    // message.
    const ssize_t got = pread(fd, head.data(), head.size(), 0);
    const size_t n = got > 0 ? static_cast<size_t>(got) : 0;
    if (n >= 2 && head[0] == '#' && head[1] == '!') {
        const std::string line(head.data() + 2, n - 2);
        const size_t start = line.find_first_not_of(" \t");
        // The interpreter runs from the first non-blank character to the next blank or newline.
        // For example, `#!/bin/sh -e\n` gives start 0 and end 7, so the interpreter is `/bin/sh`.
        size_t end = line.find_first_of(" \t\n", start);
        // A line the kernel would cut short names no interpreter it could find.
        if (end == std::string::npos && n < head.size()) end = line.size();
        // This also catches a line of blanks only (start is npos) and an empty line (its first
        // non-blank is the newline).
        if (start == std::string::npos || end == std::string::npos || line[start] == '\n') {
            return shown + " has no interpreter on its `#!` line";
        }
        const std::string interpreter = line.substr(start, end - start);
        if (!can_run(interpreter)) return shown + " needs " + interpreter + ", which is not here";
        return std::nullopt;
    }
    ElfW(Ehdr) elf;
    if (n < sizeof elf || std::memcmp(head.data(), ELFMAG, SELFMAG) != 0) {
        return shown + " is not a program: neither an ELF file nor a script with a `#!` line";
    }
    // The header is copied out of the char buffer instead of cast, so its fields are read without
    // alignment concerns.
    std::memcpy(&elf, head.data(), sizeof elf);
    if (elf.e_ident[EI_CLASS] != kClass || elf.e_ident[EI_DATA] != kData ||
        elf.e_machine != kMachine || (elf.e_type != ET_EXEC && elf.e_type != ET_DYN)) {
        return shown + " is not an executable for this machine";
    }
    // A program-header entry size other than this build's Phdr would misread every entry, so it
    // counts as broken.
    if (elf.e_phentsize != sizeof(ElfW(Phdr)) || elf.e_phnum > kMostProgramHeaders) {
        return shown + " has a broken ELF header";
    }
    std::vector<ElfW(Phdr)> headers(elf.e_phnum);
    if (!read_at(fd, headers.data(), headers.size() * sizeof(ElfW(Phdr)), elf.e_phoff)) {
        return shown + " has a broken ELF header";
    }
    // Every PT_INTERP segment is checked, not only the first; a file with none passes.
    for (const auto& header : headers) {
        if (header.p_type != PT_INTERP) continue;
        if (header.p_filesz == 0 || header.p_filesz > kInterpreterPath) {
            return shown + " has a broken ELF header";
        }
        std::string interpreter(header.p_filesz, '\0');
        // The stored path ends in its NUL, so a segment whose last byte is not NUL is rejected.
        // The NUL is dropped before the lookup.
        if (!read_at(fd, interpreter.data(), interpreter.size(), header.p_offset) ||
            interpreter.back() != '\0') {
            return shown + " has a broken ELF header";
        }
        interpreter.pop_back();
        if (!can_run(interpreter)) return shown + " needs " + interpreter + ", which is not here";
    }
    return std::nullopt;
}

}  // namespace

// Each later open is relative to the descriptor already held, so the check stays inside the
// folders it opened.
Status check_new_bundle(const std::filesystem::path& bundle, RunBy run_by) {
    FileDescriptor root(open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root) return not_a_bundle("it is not a folder");
    FileDescriptor contents = open_folder(root.get(), "Contents");
    FileDescriptor plist = contents ? open_file(contents.get(), "Info.plist") : FileDescriptor();
    if (!plist) return not_a_bundle("it has no Contents/Info.plist file");
    auto bytes = read_all(plist.get());
    // A read error and an unparsable plist both end in the same CFBundleExecutable message.
    auto name = bytes ? executable_name_in(*bytes) : std::nullopt;
    if (!name) return not_a_bundle("its Contents/Info.plist names no CFBundleExecutable");
    if (!is_file_name(*name)) {
        return not_a_bundle("its CFBundleExecutable `" + *name + "` is not a file name");
    }
    FileDescriptor macos = open_folder(contents.get(), "MacOS");
    if (!macos) return not_a_bundle("its Contents/MacOS is not a folder");
    const std::string shown = "its executable Contents/MacOS/" + *name;
    FileDescriptor executable = open_file(macos.get(), *name);
    if (!executable) return not_a_bundle(shown + " is not a file");
    struct stat st;
    // Owner needs only the user execute bit, while Everyone needs all three. For example, mode
    // 0754 passes for Owner but fails for Everyone, since others have no x bit.
    const mode_t needed = run_by == RunBy::Owner ? S_IXUSR : S_IXUSR | S_IXGRP | S_IXOTH;
    if (fstat(executable.get(), &st) != 0 || (st.st_mode & needed) != needed) {
        return not_a_bundle(shown + " may not be run");
    }
    // Runs only after the mode test, on the same open descriptor, so the content checked is the
    // file whose bits were checked.
    if (auto why = not_runnable(executable.get(), shown)) return not_a_bundle(*why);
    return {};
}

}  // namespace orvane::update
