/*
 * Turns the update server's JSON answer into a ReleaseManifest. members_of first finds the six
 * members, by position in an array or by name in an object, as pointers borrowed from the
 * document. read_release_manifest then checks each member in turn and returns the first error it
 * meets. For the optional fields, an absent member and a null one mean the same thing. The last
 * check requires url and signature only when no platforms map was given.
 */
#include "update/release_manifest.hpp"

#include "base/json_describe.hpp"

namespace orvane::update {

namespace {

using nlohmann::json;

// A missing member and an explicit null both give an empty optional; any other non-string value is
// a type error.
Result<std::optional<std::string>> optional_string(const json* value) {
    if (!value || value->is_null()) return std::optional<std::string>();
    if (!value->is_string()) return invalid_json_type(*value, "a string");
    return std::optional<std::string>(value->get<std::string>());
}

Result<Url> url_value(const json& value) {
    if (!value.is_string()) return invalid_json_type(value, "a string");
    return parse_url(value.get<std::string>());
}

// A missing url is reported before a missing signature, and a bad url before a non-string
// signature.
Result<PlatformEntry> read_platform_entry(const json& value) {
    if (!value.is_object()) return invalid_json_type(value, "a platform entry");
    auto url = value.find("url");
    auto signature = value.find("signature");
    if (url == value.end()) return Error{"missing field `url`"};
    if (signature == value.end()) return Error{"missing field `signature`"};
    auto parsed = url_value(*url);
    if (!parsed) return parsed.error();
    if (!signature->is_string()) return invalid_json_type(*signature, "a string");
    return PlatformEntry{std::move(*parsed), signature->get<std::string>()};
}

// The members of a manifest, wherever the document held them.
struct Members {
    // Each pointer borrows from the document given to members_of and is null when that member is
    // absent, so the document must outlive the Members.
    const json* version = nullptr;
    const json* notes = nullptr;
    const json* pub_date = nullptr;
    const json* platforms = nullptr;
    const json* url = nullptr;
    const json* signature = nullptr;
};

Result<Members> members_of(const json& document) {
    Members m;
    if (document.is_array()) {
        // Meaning comes from position: element 0 is version, 1 notes, 2 pub_date, 3 platforms, 4
        // url and 5 signature, the field order of Members.
        if (document.size() != 6) {
            return Error{"invalid length " + std::to_string(document.size()) +
                         ", expected an array of 6 elements"};
        }
        m = {&document[0], &document[1], &document[2], &document[3], &document[4], &document[5]};
        return m;
    }
    if (!document.is_object()) return invalid_json_type(document, "a release manifest");
    auto get = [&](const char* name) -> const json* {
        auto it = document.find(name);
        return it == document.end() ? nullptr : &*it;
    };
    m.version = get("version");
    // name stands in for version, and a document with both is rejected instead of letting one win.
    if (const json* alias = get("name")) {
        if (m.version) return Error{"duplicate field `version`"};
        m.version = alias;
    }
    m.notes = get("notes");
    m.pub_date = get("pub_date");
    m.platforms = get("platforms");
    m.url = get("url");
    m.signature = get("signature");
    return m;
}

}  // namespace

Result<ReleaseManifest> read_release_manifest(const json& document) {
    auto members = members_of(document);
    if (!members) return members.error();
    const Members& m = *members;
    ReleaseManifest release;

    if (!m.version) return Error{"missing field `version`"};
    if (!m.version->is_string()) return invalid_json_type(*m.version, "a string");
    std::string_view version = m.version->get_ref<const std::string&>();
    // Every leading v is dropped, so v1.2.3 and vv1.2.3 both parse as 1.2.3.
    while (!version.empty() && version.front() == 'v')
        version.remove_prefix(1);
    auto parsed = parse_semver(version);
    if (!parsed) return parsed.error();
    release.version = std::move(*parsed);

    auto notes = optional_string(m.notes);
    if (!notes) return notes.error();
    release.notes = std::move(*notes);

    auto date = optional_string(m.pub_date);
    if (!date) return date.error();
    // The date is parsed only when pub_date holds a string, and its parse error is prefixed with
    // the field name.
    if (*date) {
        auto when = parse_rfc3339(**date);
        if (!when) return Error{"invalid value for `pub_date`: " + when.error().message};
        release.pub_date = *when;
    }

    if (m.platforms && !m.platforms->is_null()) {
        if (!m.platforms->is_object()) return invalid_json_type(*m.platforms, "a map");
        std::map<std::string, PlatformEntry> platforms;
        // One bad platform entry fails the whole manifest.
        for (const auto& [key, value] : m.platforms->items()) {
            auto entry = read_platform_entry(value);
            if (!entry) return entry.error();
            platforms.emplace(key, std::move(*entry));
        }
        release.platforms = std::move(platforms);
    }

    if (m.url && !m.url->is_null()) {
        auto url = url_value(*m.url);
        if (!url) return url.error();
        release.url = std::move(*url);
    }
    auto signature = optional_string(m.signature);
    if (!signature) return signature.error();
    release.signature = std::move(*signature);

    // With a platforms map, even an empty one, url and signature stay optional; without the map
    // both are required.
    if (!release.platforms) {
        if (!release.url) return Error{"the `url` field was not set on the updater response"};
        if (!release.signature) {
            return Error{"the `signature` field was not set on the updater response"};
        }
    }
    return release;
}

}  // namespace orvane::update
