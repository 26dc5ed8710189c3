#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace orvane::update {

// Who must be able to run a new bundle's executable: its owner (the user who unpacked it), or
// everyone (a bundle that the administrator installs for the users of the machine).
enum class RunBy { Owner, Everyone };

// A freshly unpacked bundle is one the program can start from: it holds Contents/Info.plist,
// a regular file, whose CFBundleExecutable names a regular file right inside Contents/MacOS
// that may be executed and can run on this machine: an ELF executable of this machine's
// architecture (whose program interpreter, if it names one, is here), or a script whose "#!"
// line names an interpreter that is here. Each folder and file on the way is opened without
// following a symbolic link. The error says what is missing.
Status check_new_bundle(const std::filesystem::path& bundle, RunBy run_by = RunBy::Owner);

}  // namespace orvane::update
