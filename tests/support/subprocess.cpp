/*
 * Starts programs through posix_spawnp with standard output sent into a pipe, and reads that pipe.
 * For run_command, standard error goes into the same pipe. run_command drains the pipe to end of
 * file before reaping the child. ChildProcess keeps the child running, hands back lines as they
 * arrive, and kills and reaps it on destruction. Both use spawn_with_stdout, which leaves the
 * caller owning only the read end.
 */
#include "support/subprocess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace orvane::testing {

namespace {

// The pointers borrow from argv's strings, so argv must outlive the result; the trailing null ends
// the list as exec expects.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

pid_t spawn_with_stdout(const std::vector<std::string>& argv, int* read_end, bool with_stderr) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child except for the dup2 copies, so the reader
    // sees end of file once the child's copies close.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (with_stderr) posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    pid_t pid = -1;
    auto args = c_argv(argv);
    // posix_spawnp searches PATH for args[0] and passes on the test's own environment.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end at once; while it stayed open, the read end would never
    // reach end of file.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    *read_end = fds[0];
    return pid;
}

}  // namespace

int run_command(const std::vector<std::string>& argv, std::string* output) {
    int fd = -1;
    pid_t pid = spawn_with_stdout(argv, &fd, true);
    if (pid < 0) return -1;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End of file (0) or any read error other than EINTR ends the loop, keeping the output
        // read so far.
        if (n <= 0) break;
        if (output) output->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives -1, the same as a failed spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    pid_ = spawn_with_stdout(argv, &stdout_fd_, false);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        // SIGKILL followed by waitpid, so the child is reaped and leaves no zombie.
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
    if (stdout_fd_ >= 0) close(stdout_fd_);
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A whole buffered line is returned first, without its newline; a partial line stays in
        // pending_.
        if (auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || stdout_fd_ < 0) return std::nullopt;
        pollfd p{stdout_fd_, POLLIN, 0};
        // A time-out or failed poll loops back, and the deadline check then ends the wait.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[1024];
        ssize_t n = read(stdout_fd_, buffer, sizeof buffer);
        // End of file or a read error gives none, even when pending_ still holds text without a
        // newline.
        if (n <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace orvane::testing
