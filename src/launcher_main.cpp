// bin/orvane: starts the installed program from its bundle, through the executable that the
// bundle's Info.plist names, so that the command and the desktop file keep working after any
// update. The bundle is found beside this launcher, at <prefix>/<ORVANE_LAUNCHER_BUNDLE>, and the
// program is started by its own path, never through a link: a program started through a link
// does not update itself.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "base/os_error.hpp"
#include "update/bundle_launch.hpp"

int main(int argc, char** argv) {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        std::fprintf(stderr, "orvane: cannot find the launcher's own path: %s\n",
                     ec.message().c_str());
        return 127;
    }
    const auto bundle = self.parent_path().parent_path() / ORVANE_LAUNCHER_BUNDLE;
    auto target = orvane::update::launch_target(bundle);
    if (!target) {
        std::fprintf(stderr, "orvane: %s\n", target.error().message.c_str());
        return 127;
    }
    const std::string program = target->string();
    std::vector<char*> arguments{const_cast<char*>(program.c_str())};
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "orvane: cannot start %s: %s\n", program.c_str(),
                 orvane::os_error_text(errno).c_str());
    return 127;
}
