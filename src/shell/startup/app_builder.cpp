/*
 * Keeps the program's service list free of reserved and duplicate names, turning a refused service
 * into a fatal start-up failure.
 */
#include "shell/startup/app_builder.hpp"

#include "shell/startup/fatal.hpp"

namespace orvane::shell {

Status AppBuilder::add_service(std::shared_ptr<host::Service> service) {
    const std::string name(service->name());
    if (name == "core" || name == "brelo") return Error{"ReservedName(\"" + name + "\")"};
    // A service replacing one of the same name takes the end of the list, not the old place.
    std::erase_if(services, [&](const auto& s) { return s->name() == name; });
    services.push_back(std::move(service));
    return {};
}

void register_service(AppBuilder& builder, std::shared_ptr<host::Service> service) {
    if (auto added = builder.add_service(std::move(service)); !added) {
        fatal_startup_failure("valid plugin: " + added.error().message);
    }
}

}  // namespace orvane::shell
