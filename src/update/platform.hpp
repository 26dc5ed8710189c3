#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::update {

enum class OperatingSystem { Linux, MacOS };

// The system this program was built for.
OperatingSystem host_operating_system();
// The update target of a system: "linux" or "darwin".
std::string_view update_target(OperatingSystem system);
// The architecture name of update requests.
inline constexpr std::string_view kUpdateArch = "x86_64";

// The manifest's platform keys to try, in order: "<target>-<arch>-<installer kind>" then
// "<target>-<arch>"; with a target override, only the override itself.
std::vector<std::string> platform_keys(std::string_view target, std::string_view arch,
                                       std::string_view installer_kind,
                                       const std::optional<std::string>& target_override);

}  // namespace orvane::update
