// orvane-update-helper, in Contents/Helpers of the bundle: the administrator's step of an update
// that the user may not install, run through pkexec as
//   orvane-update-helper BUNDLE VERSION REQUIRE_SIGNED(0|1) SIGNATURE PUBKEY < ARCHIVE
// It checks the archive's signature again and installs it from a folder only root can write.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "update/privileged_install.hpp"

int main(int argc, char** argv) {
    auto command = orvane::update::read_elevated_install_command({argv + 1, argv + argc});
    if (!command) {
        std::fprintf(stderr, "%s\n", command.error().message.c_str());
        return 2;
    }
    auto installed =
        orvane::update::install_as_administrator(command->first, command->second, STDIN_FILENO);
    if (!installed) {
        std::fprintf(stderr, "orvane-update-helper: %s\n", installed.error().message.c_str());
        return 1;
    }
    return 0;
}
