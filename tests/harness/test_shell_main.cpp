// orvane-test-shell: the start-up of orvane with some built-in values replaced, for tests.
//   orvane-test-shell [--content-address URL] [--update-endpoint URL]... [--update-pubkey BASE64]
//                     [--ca-file PEM]
//                     [--update-limits CONNECT_MS,WINDOW_MS,MANIFEST_MS[,BASE_MS,RATE,CEILING_MS]]
//                     [--stop-at-install-step unpacked|moved-aside|swapped]
//                     [--no-rename-exchange] [--elevate-with PROGRAM]
// --update-endpoint may be given more than once: the endpoints in that order.
// --update-limits shortens the transfer bounds, so that tests of a stalled server end sooner:
// connecting, the progress window, the manifest and, when given, the archive download's base
// time, minimum rate (bytes a second) and ceiling without an announced length.
// --stop-at-install-step stops the whole process (SIGSTOP) at that step of an installation, for
// a test to kill it there.
// --no-rename-exchange takes the file system to have no atomic exchange, as NFS, CIFS, FUSE and
// vfat have none: the installation moves the bundles in two steps.
// --elevate-with refuses every move of the installation for lack of permission, as a bundle in a
// folder of the administrator's would be, and runs the administrator's step through PROGRAM
// instead of pkexec (a stand-in that runs it with the rights the test has).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/gtk/gtk_backend.hpp"
#include "host/process.hpp"
#include "shell/startup/run_shell.hpp"
#include "update/elevated_install.hpp"

namespace {

[[noreturn]] void usage() {
    std::fputs(
        "usage: orvane-test-shell [--content-address URL] [--update-endpoint URL]... "
        "[--update-pubkey BASE64] [--ca-file PEM] "
        "[--update-limits CONNECT_MS,WINDOW_MS,MANIFEST_MS[,BASE_MS,RATE,CEILING_MS]] "
        "[--stop-at-install-step unpacked|moved-aside|swapped] [--no-rename-exchange] "
        "[--elevate-with PROGRAM]\n",
        stderr);
    std::exit(2);
}

orvane::update::TransferLimits read_limits(const std::string& text) {
    std::vector<long> values;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        char* end = nullptr;
        const std::string part = text.substr(start, comma - start);
        const long value = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end || value <= 0) usage();
        values.push_back(value);
        start = comma + 1;
    }
    if (values.size() != 3 && values.size() != 6) usage();
    orvane::update::TransferLimits limits;
    limits.connect_timeout = std::chrono::milliseconds(values[0]);
    limits.progress_window = std::chrono::milliseconds(values[1]);
    limits.manifest_time = std::chrono::milliseconds(values[2]);
    if (values.size() == 6) {
        limits.download_base = std::chrono::milliseconds(values[3]);
        limits.download_rate = static_cast<uint64_t>(values[4]);
        limits.download_ceiling = std::chrono::milliseconds(values[5]);
    }
    return limits;
}

orvane::update::InstallObserver stop_at(std::string_view step) {
    using orvane::update::InstallStep;
    InstallStep wanted;
    if (step == "unpacked") {
        wanted = InstallStep::Unpacked;
    } else if (step == "moved-aside") {
        wanted = InstallStep::MovedAside;
    } else if (step == "swapped") {
        wanted = InstallStep::Swapped;
    } else {
        usage();
    }
    return [wanted](InstallStep reached) {
        if (reached == wanted) std::raise(SIGSTOP);
    };
}

using Override = std::function<void(orvane::update::InstallSystem&)>;

Override without_exchange() {
    return [](orvane::update::InstallSystem& system) {
        system.rename = [real = system.rename](const std::filesystem::path& from,
                                               const std::filesystem::path& to, bool exchange) {
            return exchange ? EINVAL : real(from, to, false);
        };
    };
}

Override elevate_with(std::filesystem::path program) {
    return [program](orvane::update::InstallSystem& system) {
        system.rename = [](const std::filesystem::path&, const std::filesystem::path&, bool) {
            return EACCES;
        };
        system.run_elevated = [program](const std::vector<std::string>& command, int input) {
            return orvane::update::run_elevated_with(program, command, input);
        };
    };
}

}  // namespace

int main(int argc, char** argv) {
    orvane::host::record_starting_executable();
    orvane::shell::StartupOptions options;
    options.arguments.assign(argv, argv + argc);
    auto& values = options.values;
    std::vector<Override> overrides;
    for (int i = 1; i < argc; ++i) {
        std::string_view flag = argv[i];
        if (flag == "--no-rename-exchange") {
            overrides.push_back(without_exchange());
            continue;
        }
        if (i + 1 >= argc) usage();
        std::string value = argv[++i];
        if (flag == "--content-address") {
            values.content_address = value;
        } else if (flag == "--update-endpoint") {
            if (!values.update_endpoints) values.update_endpoints.emplace();
            values.update_endpoints->push_back(value);
        } else if (flag == "--update-pubkey") {
            values.update_pubkey = value;
        } else if (flag == "--ca-file") {
            options.ca_file = value;
        } else if (flag == "--update-limits") {
            options.update_limits = read_limits(value);
        } else if (flag == "--stop-at-install-step") {
            overrides.push_back([observe = stop_at(value)](orvane::update::InstallSystem& system) {
                system.observe = observe;
            });
        } else if (flag == "--elevate-with") {
            overrides.push_back(elevate_with(value));
        } else {
            usage();
        }
    }
    options.install_overrides = [overrides](orvane::update::InstallSystem& system) {
        for (const auto& change : overrides)
            change(system);
    };
    options.make_backend = [ca = options.ca_file](const orvane::config::ShellConfig& config) {
        return orvane::host::gtk::make_gtk_backend({config.identifier, ca, config.product_name});
    };
    orvane::shell::run_shell(std::move(options));
}
