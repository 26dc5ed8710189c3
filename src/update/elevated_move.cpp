/*
 * Builds a shell command that swaps an installed bundle for an extracted one, and runs shell
 * commands through pkexec and /bin/sh. Each path is quoted with shell_quote before it goes into
 * the command, and run_with_pkexec waits for the shell's exit status.
 */
#include "update/elevated_move.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace orvane::update {

namespace {
// Fixed paths: nothing found through the search path runs with administrator rights.
constexpr const char* kPkexec = "/usr/bin/pkexec";
constexpr const char* kShell = "/bin/sh";
}  // namespace

std::string shell_quote(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            // Each quote closes the quoted run, adds an escaped quote and opens a new run: it's
            // becomes 'it'\''s'.
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += "'";
    return out;
}

std::string elevated_move_command(const std::filesystem::path& bundle,
                                  const std::filesystem::path& extracted,
                                  const std::filesystem::path& aside) {
    const std::string b = shell_quote(bundle.string());
    const std::string e = shell_quote(extracted.string());
    const std::string a = shell_quote(aside.string());
    // -T treats the target as a plain name, never as a folder to move into. If the first rename
    // fails nothing else runs; if the second fails, the half-placed bundle is removed and the old
    // one renamed back, and the shell exits with 1.
    return "mv -f -T -- " + b + " " + a + " && { if mv -f -T -- " + e + " " + b +
           "; then rm -rf -- " + a + "; else rm -rf -- " + b + "; mv -f -T -- " + a + " " + b +
           "; exit 1; fi; }";
}

bool run_with_pkexec(const std::string& command) {
    if (access(kPkexec, X_OK) != 0) return false;
    // pkexec runs the shell by its fixed path with the whole command as the one -c argument, so
    // the quoting above is all the shell sees.
    const char* argv[] = {kPkexec, kShell, "-c", command.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, kPkexec, nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
        0) {
        return false;
    }
    int status = 0;
    // Interrupted waits are retried; other errors report failure.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace orvane::update
