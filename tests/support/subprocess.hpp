#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

// Runs a command to its end; its output (standard output and error together) goes to `output`
// when given. Returns the exit status, or -1 when it could not be run or was killed.
int run_command(const std::vector<std::string>& argv, std::string* output = nullptr);

// A program running beside the test, killed when the object goes. Its standard output is read
// line by line.
class ChildProcess {
  public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its standard output, or none after the time-out or at its end.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int stdout_fd_ = -1;
    std::string pending_;
};

}  // namespace orvane::testing
