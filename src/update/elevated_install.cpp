/*
 * Builds and parses the argument list of the helper that installs an update with administrator
 * rights, checks that a path lies beyond the reach of anyone but root, and runs a command through
 * an elevator with a given descriptor as its standard input. elevated_install_command and
 * read_elevated_install_command mirror each other: the first produces the helper path followed by
 * five arguments, and the second reads those five back. Spawning uses posix_spawn with the
 * inherited environment and waits for the child's exit.
 */
#include "update/elevated_install.hpp"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.hpp"

extern char** environ;

namespace orvane::update {

namespace {
// A fixed path: nothing found through the search path runs with administrator rights.
constexpr const char* kPkexec = "/usr/bin/pkexec";
}  // namespace

std::vector<std::string> elevated_install_command(const std::filesystem::path& bundle,
                                                  const ArchiveSignature& signature) {
    // The positions are bundle, version, flag, signature, public key;
    // read_elevated_install_command relies on exactly this order.
    return {(bundle / kUpdateHelperPath).string(),        bundle.string(),     signature.version,
            signature.require_signed_version ? "1" : "0", signature.signature, signature.pubkey};
}

Result<std::pair<std::filesystem::path, ArchiveSignature>> read_elevated_install_command(
    const std::vector<std::string>& arguments) {
    // Only the literal texts "0" and "1" pass as the flag, so any other text is a usage error
    // rather than a silent false.
    if (arguments.size() != 5 || (arguments[2] != "0" && arguments[2] != "1")) {
        return Error{
            "usage: orvane-update-helper BUNDLE VERSION REQUIRE_SIGNED(0|1) SIGNATURE "
            "PUBKEY < ARCHIVE"};
    }
    // ArchiveSignature's fields run signature, pubkey, version, flag, so arguments 3, 4, 1 and 2
    // fill them in that order.
    return std::make_pair(
        std::filesystem::path(arguments[0]),
        ArchiveSignature{arguments[3], arguments[4], arguments[1], arguments[2] == "1"});
}

Status only_root_may_change(const std::filesystem::path& path) {
    if (!path.is_absolute()) return Error{path.string() + " is not an absolute path"};
    std::filesystem::path prefix;
    // A path iterates from its root, so "/opt/app" checks "/", then "/opt", then "/opt/app"; lstat
    // sees each link rather than following it.
    for (const auto& part : path) {
        prefix /= part;
        struct stat st;
        if (lstat(prefix.c_str(), &st) != 0)
            return Error{prefix.string() + ": " + os_error_text(errno)};
        if (S_ISLNK(st.st_mode)) return Error{prefix.string() + " is a symbolic link"};
        const bool others_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        const bool sticky = S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
        // A sticky folder that others may write is allowed only above the final path, so /tmp may
        // hold the target, but the target itself may never be writable by group or others.
        if (st.st_uid != 0 || (others_write && !(sticky && prefix != path))) {
            return Error{prefix.string() + " may be changed by others than root"};
        }
    }
    return {};
}

bool run_elevated_with(const std::filesystem::path& elevator,
                       const std::vector<std::string>& command, int input) {
    // A missing or non-executable elevator is a failure before anything is spawned.
    if (access(elevator.c_str(), X_OK) != 0) return false;
    std::vector<char*> argv;
    const std::string program = elevator.string();
    // argv only borrows the texts of `program` and `command`, which outlive the spawn.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard input becomes `input`; the caller's own descriptors stay as they are.
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    // A wait interrupted by a signal is retried; any other error gives up on the child's result.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    // A child killed by a signal or exiting with a nonzero code reads as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool run_with_pkexec(const std::vector<std::string>& command, int input) {
    return run_elevated_with(kPkexec, command, input);
}

}  // namespace orvane::update
