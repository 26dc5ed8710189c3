/*
 * Reads the self-update service's settings from JSON text through the shared record reader, which
 * walks a table of field names and per-field readers. The top-level table accepts camel and kebab
 * spellings of each key; the nested Windows installer record accepts one spelling. Unknown keys
 * are ignored at both levels. Each key table is built once, on first use, and kept in a function
 * static.
 */
#include "config/update_settings.hpp"

#include "config/json_fields.hpp"
#include "config/json_values.hpp"

namespace orvane::config {

using nlohmann::json;

namespace {

Status read_install_mode(const json& value, WindowsInstallerSettings& out) {
    // Each mode maps to its own text, so read_named both checks the string against the three modes
    // and yields the stored view. Any other text gives an unknown-variant error listing all three.
    static constexpr std::pair<std::string_view, std::string_view> kModes[] = {
        {"basicUi", "basicUi"}, {"quiet", "quiet"}, {"passive", "passive"}};
    std::string_view mode;
    if (auto read = read_named(value, mode, kModes); !read) return read;
    // The view points into the static table; assigning it copies the text into the string.
    out.install_mode = mode;
    return {};
}

const RecordField<WindowsInstallerSettings> kInstallerFields[] = {
    {"installerArgs", read_member<&WindowsInstallerSettings::installer_args>},
    {"installMode", read_install_mode},
};

}  // namespace

// Found by the generic optional reader for `windows`.
Status read_value(const json& value, WindowsInstallerSettings& out) {
    // Built on the first call; C++ makes this static initialization thread-safe.
    static const JsonKeyTable keys = single_spelling_keys(kInstallerFields);
    return read_record(value, kInstallerFields, keys, UnknownKeys::Ignore,
                       "WindowsInstallerSettings", out);
}

namespace {

const RecordField<UpdateSettings> kUpdateFields[] = {
    {"endpoints", read_member<&UpdateSettings::endpoints>},
    {"pubkey", read_member<&UpdateSettings::pubkey>, true},
    {"windows", read_member<&UpdateSettings::windows>},
    {"dangerousInsecureTransportProtocol",
     read_member<&UpdateSettings::dangerous_insecure_transport_protocol>},
    {"dangerousAcceptInvalidCerts", read_member<&UpdateSettings::dangerous_accept_invalid_certs>},
    {"dangerousAcceptInvalidHostnames",
     read_member<&UpdateSettings::dangerous_accept_invalid_hostnames>},
    {"requireSignedVersion", read_member<&UpdateSettings::require_signed_version>},
    {"allowDowngrades", read_member<&UpdateSettings::allow_downgrades>},
};

const JsonKeyTable& update_keys() {
    static const JsonKeyTable keys = camel_and_kebab_keys(kUpdateFields);
    return keys;
}

}  // namespace

// A parse error or any field's error is returned in place of the record.
Result<UpdateSettings> read_update_settings(std::string_view json_text) {
    return read_record_json(json_text, kUpdateFields, update_keys(), UnknownKeys::Ignore,
                            "UpdateSettings");
}

}  // namespace orvane::config
