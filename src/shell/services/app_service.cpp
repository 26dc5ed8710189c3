/*
 * Answers the app commands from values fixed at construction, except the bundle type, which the
 * given function supplies on each request. Each known command resolves the call and returns true;
 * any other command returns false and is not answered here.
 */
#include "shell/services/app_service.hpp"

#include "host/command.hpp"

namespace orvane::shell {

AppService::AppService(std::string package_name, std::string package_version,
                       std::string identifier, std::function<std::string()> bundle_type)
    : package_name_(std::move(package_name)),
      package_version_(std::move(package_version)),
      identifier_(std::move(identifier)),
      bundle_type_(std::move(bundle_type)) {}

bool AppService::handle_command(host::App&, host::CommandCall& call) {
    const auto& command = call.command;
    if (command == "name") {
        call.resolve(package_name_);
    } else if (command == "version") {
        call.resolve(package_version_);
    } else if (command == "brelo_version") {
        call.resolve(kBreloVersion);
    } else if (command == "identifier") {
        call.resolve(identifier_);
    } else if (command == "bundle_type") {
        // The function is called per request, so the answer follows whatever it reports at that
        // moment.
        call.resolve(bundle_type_());
    } else if (command == "supports_multiple_windows") {
        call.resolve(true);
    } else {
        return false;
    }
    return true;
}

}  // namespace orvane::shell
