/*
 * Names the build's operating system and update target, and lists the manifest keys to look up.
 */
#include "update/platform.hpp"

namespace orvane::update {

OperatingSystem host_operating_system() {
#if defined(__APPLE__)
    return OperatingSystem::MacOS;
#else
    return OperatingSystem::Linux;
#endif
}

std::string_view update_target(OperatingSystem system) {
    return system == OperatingSystem::MacOS ? "darwin" : "linux";
}

std::vector<std::string> platform_keys(std::string_view target, std::string_view arch,
                                       std::string_view installer_kind,
                                       const std::optional<std::string>& target_override) {
    if (target_override) return {*target_override};
    std::string base = std::string(target) + "-" + std::string(arch);
    // For "linux", "x86_64" and kind "tar" this gives "linux-x86_64-tar", then "linux-x86_64".
    return {base + "-" + std::string(installer_kind), base};
}

}  // namespace orvane::update
