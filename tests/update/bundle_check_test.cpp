/*
 * Tests check_new_bundle, which judges whether a bundle's executable could start on this machine
 * and, optionally, for every user. The CheckNewBundle fixture makes a bundle in a temporary
 * folder. executable() replaces Contents/MacOS/orvane with given bytes and mode. Each table case
 * rebuilds the bundle before arranging it, so no case sees another's changes. Hand-built ELF
 * headers supply programs for another machine, another class and a chosen interpreter without real
 * binaries.
 */
#include "update/bundle_check.hpp"

#include <elf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>

#include "support/temp_dir.hpp"
#include "support/test_bundle.hpp"

namespace orvane::update {
namespace {

namespace fs = std::filesystem;

// The first bytes of a 64-bit little-endian ELF executable for `machine`, with no program
// headers.
std::string elf_header(uint16_t machine, unsigned char elf_class = ELFCLASS64) {
    // Only the identification bytes, type, machine, version and header sizes are set. Every other
    // field, e_phnum included, stays zero, so the file has no program headers.
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = elf_class;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_machine = machine;
    header.e_version = EV_CURRENT;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

// The same with one program header naming `interpreter`.
std::string elf_with_interpreter(const std::string& interpreter) {
    // The layout is the 64-byte header, then one 56-byte program header, then the interpreter path
    // with its NUL. p_offset (120) and p_filesz point at exactly that path.
    std::string bytes = elf_header(EM_X86_64);
    auto* header = reinterpret_cast<Elf64_Ehdr*>(bytes.data());
    header->e_phoff = sizeof(Elf64_Ehdr);
    header->e_phnum = 1;
    Elf64_Phdr program{};
    program.p_type = PT_INTERP;
    program.p_offset = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
    program.p_filesz = interpreter.size() + 1;
    bytes.append(reinterpret_cast<const char*>(&program), sizeof program);
    bytes.append(interpreter).push_back('\0');
    return bytes;
}

class CheckNewBundle : public ::testing::Test {
  protected:
    void SetUp() override {
        bundle = temp / "Orvane.app";
        testing::make_bundle(bundle, "orvane", "2.7.0");
    }
    fs::path macos() const { return bundle / "Contents/MacOS"; }
    void executable(const std::string& bytes, unsigned mode = 0755) {
        const auto path = macos() / "orvane";
        // Removed first so that a symlink left at this path is replaced rather than written
        // through. fs::permissions then sets the mode exactly.
        fs::remove(path);
        testing::write_file(path, bytes);
        fs::permissions(path, fs::perms(mode));
    }

    testing::TempDir temp;
    fs::path bundle;
};

TEST_F(CheckNewBundle, OnlyAnExecutableThatCanRunHerePasses) {
    const std::string not_a_bundle = "the update is not an application bundle: ";
    const std::string exe = "its executable Contents/MacOS/orvane";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string message;  // empty: it passes
    };
    // Programs are judged by ELF machine and class, by a PT_INTERP path that must exist, by a #!
    // interpreter that must exist and be a program, and by execute bits. /etc/passwd exists yet
    // fails, so existence alone is not enough.
    const Case cases[] = {
        {"a script with a #! line", [&] { executable("#!/bin/sh\nexit 0\n"); }, ""},
        {"a #! line with blanks and an argument", [&] { executable("#!  /bin/sh -e\n"); }, ""},
        {"a program of this machine", [&] { executable(testing::read_file("/bin/true")); }, ""},
        {"an AArch64 program", [&] { executable(elf_header(EM_AARCH64)); },
         not_a_bundle + exe + " is not an executable for this machine"},
        {"a 32-bit program", [&] { executable(elf_header(EM_X86_64, ELFCLASS32)); },
         not_a_bundle + exe + " is not an executable for this machine"},
        {"a program whose interpreter is not here",
         [&] { executable(elf_with_interpreter("/lib/ld-musl-x86_64.so.1")); },
         not_a_bundle + exe + " needs /lib/ld-musl-x86_64.so.1, which is not here"},
        {"a program with the interpreter of this machine",
         [&] { executable(elf_with_interpreter("/lib64/ld-linux-x86-64.so.2")); }, ""},
        {"text without #!", [&] { executable("echo 2.7.0\n"); },
         not_a_bundle + exe +
             " is not a program: neither an ELF file nor a script with a `#!` line"},
        {"an empty file", [&] { executable(""); },
         not_a_bundle + exe +
             " is not a program: neither an ELF file nor a script with a `#!` line"},
        {"a #! line naming nothing", [&] { executable("#!\n"); },
         not_a_bundle + exe + " has no interpreter on its `#!` line"},
        {"a script whose interpreter is not here", [&] { executable("#!/bin/no-such-shell\n"); },
         not_a_bundle + exe + " needs /bin/no-such-shell, which is not here"},
        {"a script whose interpreter is not a program", [&] { executable("#!/etc/passwd\n"); },
         not_a_bundle + exe + " needs /etc/passwd, which is not here"},
        {"a script that may not be run", [&] { executable("#!/bin/sh\n", 0644); },
         not_a_bundle + exe + " may not be run"},
        {"Contents/MacOS a link to /usr/bin, the executable bash",
         [&] {
             // Contents/MacOS becomes a link to /usr/bin and the plist names bash. Following the
             // link would find a runnable program, so the link itself must be refused.
             fs::remove_all(macos());
             fs::create_directory_symlink("/usr/bin", macos());
             testing::write_file(bundle / "Contents/Info.plist", testing::info_plist("bash"));
         },
         not_a_bundle + "its Contents/MacOS is not a folder"},
        {"Contents a link to another bundle",
         [&] {
             // Contents links to a complete bundle, yet the refusal says it has no Info.plist, so
             // the link is not followed.
             testing::make_bundle(temp / "Other.app", "orvane", "2.7.0");
             fs::remove_all(bundle / "Contents");
             fs::create_directory_symlink(temp / "Other.app/Contents", bundle / "Contents");
         },
         not_a_bundle + "it has no Contents/Info.plist file"},
        {"the executable a link to /bin/sh",
         [&] {
             // A link to a real shell is refused as "not a file", not judged by its target.
             fs::remove(macos() / "orvane");
             fs::create_symlink("/bin/sh", macos() / "orvane");
         },
         not_a_bundle + exe + " is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(bundle);
        testing::make_bundle(bundle, "orvane", "2.7.0");
        c.arrange();
        auto status = check_new_bundle(bundle);
        if (c.message.empty()) {
            EXPECT_TRUE(status) << status.error().message;
        } else {
            ASSERT_FALSE(status);
            EXPECT_EQ(status.error().message, c.message);
        }
    }
}

// A bundle that the administrator installs must be one that every user can start.
TEST_F(CheckNewBundle, ForEveryoneTheExecutableMustBeEveryones) {
    // 0750 lets the owner and group run the file but not others. It passes for RunBy::Owner and
    // fails for RunBy::Everyone with the same text as a file nobody may run.
    executable("#!/bin/sh\n", 0750);
    EXPECT_TRUE(check_new_bundle(bundle, RunBy::Owner));
    auto refused = check_new_bundle(bundle, RunBy::Everyone);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message,
              "the update is not an application bundle: its executable Contents/MacOS/orvane may "
              "not be run");
    executable("#!/bin/sh\n", 0755);
    EXPECT_TRUE(check_new_bundle(bundle, RunBy::Everyone));
}

}  // namespace
}  // namespace orvane::update
