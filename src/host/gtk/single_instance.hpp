#pragma once

#include <gio/gio.h>

#include <chrono>
#include <string>

#include "base/result.hpp"

namespace orvane::host::gtk {

// What became of handing a launch over to the instance that owns the application's name.
enum class HandOver {
    Delivered,     // the running instance took the activation (or is alive and busy with it)
    InstanceGone,  // nobody answered: the instance ended, or is ending, without giving the name
};

// Whether a failed call to the instance says that the instance is gone. Only a time-out says
// it is there and busy.
bool instance_gone(const GError* error);

// Asks the running instance of a registered, remote application to activate, as a second
// launch does, and waits for its answer; bounded by the bus's default time-out.
HandOver hand_over_activation(GApplication* application);

// Waits, at most `limit`, until `name` is no longer owned by whoever owned it when the wait
// began: the bus has seen the owner go. Returns at once when nobody owns it.
void wait_for_name_release(GDBusConnection* bus, const std::string& name,
                           std::chrono::milliseconds limit);

}  // namespace orvane::host::gtk
