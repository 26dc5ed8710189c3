#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace orvane::update {

// The program that installs an update with administrator rights, in the installed bundle.
inline constexpr std::string_view kUpdateHelperPath = "Contents/Helpers/orvane-update-helper";

// What the administrator's step checks again before it installs anything: the archive's
// minisign signature and public key (base64), and the version it must be signed for.
struct ArchiveSignature {
    std::string signature;
    std::string pubkey;
    std::string version;
    bool require_signed_version = false;
};

// The command that installs the archive (given on its standard input) over `bundle` with
// administrator rights: the helper of the installed bundle with what it must check.
std::vector<std::string> elevated_install_command(const std::filesystem::path& bundle,
                                                  const ArchiveSignature& signature);
// Reads that command's arguments (those after the program): the bundle and the signature.
Result<std::pair<std::filesystem::path, ArchiveSignature>> read_elevated_install_command(
    const std::vector<std::string>& arguments);

// Whether only the administrator can change what `path` names: it and every folder above it
// belong to root, none is a symbolic link, and none may be written by its group or by others
// (unless it is a folder with the sticky bit, where others cannot move what is not theirs).
Status only_root_may_change(const std::filesystem::path& path);

// Runs `command` through `elevator` (pkexec, which asks for an administrator's password) with
// `input` as its standard input, and waits for it. True when it ran and succeeded; false when
// the elevator is missing, the user cancelled or the command failed.
bool run_elevated_with(const std::filesystem::path& elevator,
                       const std::vector<std::string>& command, int input);
// The same through /usr/bin/pkexec.
bool run_with_pkexec(const std::vector<std::string>& command, int input);

}  // namespace orvane::update
