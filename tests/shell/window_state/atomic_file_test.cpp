/*
 * Checks replace_file_atomically against the real file system: the text it saves, the mode it
 * leaves, and how it handles symbolic links, special files, other file systems and link loops. It
 * also checks which temporary files remain afterwards. Each case builds its scene in a fresh
 * testing::TempDir and calls the function. It then compares contents, modes, lstat identities and
 * the full list of names in every folder involved. names_in is the shared check that no temporary
 * file is left, and state_text gives a real state document whose width varies so successive saves
 * differ. Process-wide settings (umask, resource limits, signal handling, alarm) are changed only
 * around the call under test and restored afterwards.
 */
#include "shell/window_state/atomic_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "shell/window_state/special_files.hpp"
#include "shell/window_state/state_file.hpp"
#include "support/temp_dir.hpp"

namespace orvane::shell::window_state {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::write_file;

// The state file's name; folder listings are compared against a set holding only this name.
constexpr const char* kName = ".window-state.json";

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Masking with 07777 drops the file-type bits and keeps permission, set-id and sticky bits, so
    // the result compares directly with values such as 0600.
    return info.st_mode & 07777;
}

// Every name in the folder, so that a temporary file left behind shows.
std::set<std::string> names_in(const fs::path& folder) {
    // A std::set sorts its names, so listings compare equal whatever order directory_iterator
    // yields them in.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string state_text(uint32_t width) {
    // Only the width varies, so saves with different widths write different documents while the
    // other nine values stay fixed.
    WindowState state{width, 700, 10, 20, 0, 0, false, true, true, false};
    return serialize_state_file({{"main", state}});
}

// A file's mode before a save (none: no file yet), and after it.
struct ModeCase {
    const char* what;
    std::optional<mode_t> existing;
    mode_t expected;
};

TEST(ReplaceFileAtomically, KeepsTheModeOfTheFileItReplacesAndMakesANewOnePrivate) {
    const ModeCase cases[] = {
        {"a private file", 0600, 0600},
        {"a file the group may read", 0640, 0640},
        {"a file everyone may read", 0644, 0644},
        {"no file yet, whatever the umask", std::nullopt, 0600},
    };
    // umask has no read-only form: setting 0 returns the current mask, and the next line puts it
    // back at once.
    const mode_t umask_before = ::umask(0);
    ::umask(umask_before);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const fs::path file = dir / kName;
        // With no existing mode the file is never created, so the save itself must create it.
        if (c.existing) {
            write_file(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), *c.existing), 0);
        }
        ::umask(0);  // a umask would let a plain create give 0666
        auto replaced = replace_file_atomically(file, "new");
        ::umask(umask_before);
        ASSERT_TRUE(replaced.ok()) << replaced.error().message;
        EXPECT_EQ(read_file(file), "new");
        EXPECT_EQ(mode_of(file), c.expected);
        // Only the state file remains, so the temporary file was renamed over it or removed.
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{kName});
    }
}

TEST(ReplaceFileAtomically, AFileThatIsALinkKeepsItsLinkAndItsTargetIsReplaced) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link name -> what it names
        std::string target;                                      // relative to the test folder
    };
    const Case cases[] = {
        {"an absolute link", {{kName, "@/real/state.json"}}, "real/state.json"},
        {"a relative link", {{kName, "real/state.json"}}, "real/state.json"},
        {"a link to a link",
         {{kName, "hop.json"}, {"hop.json", "real/state.json"}},
         "real/state.json"},
        {"a link whose target does not exist yet", {{kName, "real/new.json"}}, "real/new.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        fs::create_directory(dir / "real");
        write_file(dir / "real/state.json", "old");
        ASSERT_EQ(::chmod((dir / "real/state.json").c_str(), 0600), 0);
        for (const auto& [name, to] : c.links) {
            // A leading '@' marks a path under the test folder. '@/real/state.json' drops its
            // first two characters to 'real/state.json' and is joined to the folder, giving an
            // absolute link. Any other text is used as given and resolves relative to the link's
            // folder.
            std::string text = to[0] == '@' ? (dir.path() / to.substr(2)).string() : to;
            fs::create_symlink(text, dir / name);
        }
        auto replaced = replace_file_atomically(dir / kName, "new");
        ASSERT_TRUE(replaced.ok()) << replaced.error().message;
        // The link stays a link, the new text reaches the final target (readable directly and
        // through the link), and the target keeps its 0600.
        EXPECT_TRUE(fs::is_symlink(dir / kName));
        EXPECT_EQ(read_file(dir / c.target), "new");
        EXPECT_EQ(read_file(dir / kName), "new");
        EXPECT_EQ(mode_of(dir / c.target), 0600);
        // No temporary file is left in either folder.
        for (const auto& folder : {dir.path(), dir / "real"}) {
            for (const auto& name : names_in(folder))
                EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
    }
}

TEST(ReplaceFileAtomically, NothingButARegularFileIsEverReplaced) {
    // Each special case stands either directly at the file's place or behind a link into the
    // separate 'dev' folder.
    for (const auto& c : kSpecialCases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const fs::path own = dir / "state";
        fs::create_directory(own);
        const fs::path file = own / kName;
        const fs::path thing = place_special(c, file, dir / "dev");
        // Identities and listings of both folders are taken before the call, so any change made by
        // the refused save would show.
        const auto before = identity_of(thing);
        const auto link = identity_of(file);
        const fs::path theirs = thing.parent_path();
        const auto own_names = names_in(own);
        const auto their_names = names_in(theirs);
        Status replaced;
        {
            // The alarm is cancelled when this scope ends. Only a save that blocks, as opening a
            // FIFO can, ends the test program.
            Deadline deadline(10);
            replaced = replace_file_atomically(file, "new");
        }
        ASSERT_FALSE(replaced.ok());
        // The message names the thing itself, which for a link is the target in 'dev', not the
        // link path.
        EXPECT_EQ(replaced.error().message, thing.string() + " is not a regular file");
        EXPECT_EQ(identity_of(thing), before);
        EXPECT_EQ(identity_of(file), link);
        EXPECT_EQ(names_in(own), own_names);
        EXPECT_EQ(names_in(theirs), their_names);
    }
}

TEST(ReplaceFileAtomically, ALinkToAnotherFileSystemHasItsTargetWrittenInPlace) {
    testing::TempDir dir;
    struct stat here {};
    struct stat shm {};
    // rename cannot cross file systems, so the in-place path is exercised only when /dev/shm is on
    // a different device from the test folder; otherwise the test is skipped.
    if (::stat(dir.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on another file system than " << dir.path();
    }
    testing::TempDir other("/dev/shm");
    const ModeCase cases[] = {
        {"a target the group may read", 0640, 0640},
        {"a target that does not exist yet", std::nullopt, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = other / "state.json";
        const fs::path file = dir / kName;
        // Both cases reuse the same two folders, so the previous case's target and link are
        // removed first.
        fs::remove(target);
        fs::remove(file);
        std::optional<ino_t> inode;
        if (c.existing) {
            // 100 bytes of old text, longer than 'new', so an in-place write must also shorten the
            // file for read_file to give exactly 'new'.
            write_file(target, std::string(100, 'o'));
            ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
            // Recorded so the test can later check that the target kept its inode, meaning it was
            // rewritten in place rather than replaced by a new file.
            inode = identity_of(target).info.st_ino;
        }
        fs::create_symlink(target, file);
        auto replaced = replace_file_atomically(file, "new");
        ASSERT_TRUE(replaced.ok()) << replaced.error().message;
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(read_file(target), "new");
        EXPECT_EQ(mode_of(target), c.expected);
        if (inode) {
            EXPECT_EQ(identity_of(target).info.st_ino, *inode);
        }
        // Neither folder holds a temporary file afterwards.
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{kName});
        EXPECT_EQ(names_in(other.path()), std::set<std::string>{"state.json"});
    }
}

TEST(ReplaceFileAtomically, ALinkLoopIsAnErrorThatChangesNothing) {
    testing::TempDir dir;
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    auto replaced = replace_file_atomically(dir / "a", "new");
    ASSERT_FALSE(replaced.ok());
    // The text is the system's message for a link loop (ELOOP). The folder keeps just the two
    // links.
    EXPECT_NE(replaced.error().message.find("Too many levels of symbolic links"), std::string::npos)
        << replaced.error().message;
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"a", "b"}));
}

TEST(ReplaceFileAtomically, RemovesWhatAKilledSaveLeftBehindAndNothingElse) {
    testing::TempDir dir;
    write_file(dir / kName, "old");
    // Names made from temporary_prefix plus a suffix stand for a killed save's leftovers. The
    // '.bak' file and the other program's '.tmp-' file lack that prefix and must survive.
    write_file(dir / (temporary_prefix(dir / kName) + "x1Yz9"), "left by a killed save");
    write_file(dir / ".window-state.json.bak", "the user's own");
    write_file(dir / "other.json.tmp-abc", "another program's");
    ASSERT_TRUE(replace_file_atomically(dir / kName, "new").ok());
    EXPECT_EQ(names_in(dir.path()),
              (std::set<std::string>{kName, ".window-state.json.bak", "other.json.tmp-abc"}));
}

TEST(ReplaceFileAtomically, LooksForWhatAKilledSaveLeftOnlyInTheFilesOwnFolder) {
    testing::TempDir dir;
    fs::create_directory(dir / "state");
    fs::create_directory(dir / "real");
    write_file(dir / "real/target.json", "old");
    // The state file is a link into 'real', so its target's folder differs from its own folder.
    fs::create_symlink(dir / "real/target.json", dir / "state" / kName);
    write_file(dir / "state" / (temporary_prefix(kName) + "x1Yz9"), "left by a killed save");
    // In the target's folder, names that only look like a save's leftovers belong to others.
    const std::set<std::string> others{"target.json", "target.json.tmp-abc",
                                       temporary_prefix(kName) + "abc"};
    for (const auto& name : others)
        if (name != "target.json") write_file(dir / "real" / name, "someone else's");
    ASSERT_TRUE(replace_file_atomically(dir / "state" / kName, "new").ok());
    EXPECT_EQ(read_file(dir / "real/target.json"), "new");
    // Cleanup ran in 'state' only: its leftover is gone, while 'real' keeps even the name that
    // matches the state file's own prefix.
    EXPECT_EQ(names_in(dir / "state"), std::set<std::string>{kName});
    EXPECT_EQ(names_in(dir / "real"), others);
    // Calling remove_temporary_files directly on the link path also leaves 'real' untouched.
    remove_temporary_files(dir / "state" / kName);
    EXPECT_EQ(names_in(dir / "real"), others);
}

// Limits a resource of this process for one scope.
class ScopedLimit {
  public:
    // Only the soft limit is lowered and the hard limit stays, so the destructor can raise the
    // soft limit back to the saved value.
    ScopedLimit(int resource, rlim_t soft) : resource_(resource) {
        ::getrlimit(resource_, &before_);
        rlimit lowered = before_;
        lowered.rlim_cur = soft;
        ::setrlimit(resource_, &lowered);
    }
    ~ScopedLimit() { ::setrlimit(resource_, &before_); }

  private:
    int resource_;
    rlimit before_{};
};

TEST(ReplaceFileAtomically, AWriteThatFailsLeavesTheOldFileWholeAndNoTemporaryFile) {
    struct Case {
        const char* what;
        std::function<Status(const fs::path&)> save;
    };
    // A 1000-wide document is far longer than the 16-byte size limit below, so the write must stop
    // part-way.
    const std::string text = state_text(1000);
    const Case cases[] = {
        // As on a full disk: the write stops part-way.
        {"the disk is full",
         [&](const fs::path& file) {
             // Exceeding RLIMIT_FSIZE normally sends SIGXFSZ, which ends the process. Ignoring it
             // makes the write fail instead, and the previous handler is restored afterwards.
             auto ignored = ::signal(SIGXFSZ, SIG_IGN);
             Status status;
             {
                 // The limit lasts only for the save, so the test's own file writes are not cut
                 // short.
                 ScopedLimit size(RLIMIT_FSIZE, 16);
                 status = replace_file_atomically(file, text);
             }
             ::signal(SIGXFSZ, ignored);
             return status;
         }},
        {"no file can be opened",
         [&](const fs::path& file) {
             // dup returns the lowest free descriptor. With the limit set to that number, every
             // new descriptor would be at or above it, so any open inside the save fails. For
             // example, if 0 to 2 are open, dup gives 3 and the limit becomes 3.
             int lowest = ::dup(0);
             ::close(lowest);
             ScopedLimit files(RLIMIT_NOFILE, static_cast<rlim_t>(lowest));
             return replace_file_atomically(file, text);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        write_file(dir / kName, "old");
        EXPECT_FALSE(c.save(dir / kName).ok());
        // The old text is intact and no temporary file remains, whichever step failed.
        EXPECT_EQ(read_file(dir / kName), "old");
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{kName});
    }
}

// A save killed at any moment leaves a file that reads, with its mode, and no temporary file
// once the program starts again.
TEST(ReplaceFileAtomically, AKillDuringSavesLeavesAWholeFile) {
    testing::TempDir dir;
    const fs::path file = dir / kName;
    write_file(file, state_text(1));
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    // A fixed seed makes the kill moments repeat from run to run.
    std::mt19937 random(20261216);
    for (int round = 0; round < 200; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop. Growing widths make each save write a different
            // document, and SIGKILL ends the child with no chance to clean up.
            for (uint32_t width = 2;; ++width)
                (void)replace_file_atomically(file, state_text(width));
        }
        // The wait is 0 to 2999 microseconds, so kills land at different steps of a save.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaping the child makes sure it is gone before the file is examined.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        SCOPED_TRACE(round);
        // What the next start does: read the file, and clear what a killed save left.
        auto states = read_state_file(file);
        ASSERT_TRUE(states.ok()) << states.error().message;
        // Whichever save was cut short, the file holds exactly the one 'main' entry of some
        // complete save.
        ASSERT_EQ(states->size(), 1u);
        // The mode set before the first round must survive every replacement.
        EXPECT_EQ(mode_of(file), 0600);
        remove_temporary_files(file);
        // Once cleanup has run, only the state file remains.
        EXPECT_EQ(names_in(dir.path()), std::set<std::string>{kName});
    }
}

}  // namespace
}  // namespace orvane::shell::window_state
