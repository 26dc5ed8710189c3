/*
 * Asks each update endpoint in turn for a release manifest and turns the first usable one into an
 * offer. Each endpoint address is filled from a template with the current version, target,
 * architecture and this executable's package type. ask_endpoint downloads the body into a
 * size-capped ManifestSink, parses it strictly and sorts the outcome into an EndpointResult kind
 * that drives the loop. After the loop, the platform entry is found by trying platform_keys in
 * order, and only then is the version test's verdict applied.
 */
#include "update/check_for_update.hpp"

#include <string>
#include <vector>

#include "base/strict_json.hpp"
#include "update/bundle_type.hpp"
#include "update/endpoint_template.hpp"
#include "update/platform.hpp"
#include "update/release_manifest.hpp"

namespace orvane::update {

namespace {

UpdateError client_error(std::string message) {
    return {UpdateErrorKind::Client, std::move(message)};
}

// What one endpoint's answer means for the loop.
struct EndpointResult {
    enum class Kind {
        Release,   // a usable manifest: stop asking
        NoUpdate,  // 204: stop asking, nothing to install
        Skipped,   // a status outside 200 to 299: ask the next one
        Recorded,  // no answer, or a bad manifest: the last error so far; ask the next one
        Fatal,     // the check fails at once
    };
    Kind kind;
    std::optional<UpdateError> error = std::nullopt;
    std::optional<std::pair<nlohmann::json, ReleaseManifest>> release = std::nullopt;
};

// The manifest, whole in memory up to the limit.
class ManifestSink : public BodySink {
  public:
    // A declared length over kManifestLimit is refused before any byte arrives. A known length is
    // reserved up front so the buffer grows once.
    Status expect(std::optional<uint64_t> length) override {
        if (length && *length > kManifestLimit) return too_large();
        if (length) body_.reserve(static_cast<size_t>(*length));
        return {};
    }
    Status write(std::span<const uint8_t> chunk) override {
        // Checked for each chunk too, since a body may come without a length or run past the one
        // it declared.
        if (body_.size() + chunk.size() > kManifestLimit) return too_large();
        body_.insert(body_.end(), chunk.begin(), chunk.end());
        return {};
    }
    std::string_view text() const {
        return {reinterpret_cast<const char*>(body_.data()), body_.size()};
    }

  private:
    static Error too_large() {
        return Error{"the response body is larger than " + std::to_string(kManifestLimit) +
                     " bytes"};
    }
    std::vector<uint8_t> body_;
};

EndpointResult ask_endpoint(const Url& address, const host::Headers& headers,
                            const HttpClientSettings& settings) {
    using Failure = HttpExchange::Failure;
    using Kind = EndpointResult::Kind;
    ManifestSink body;
    HttpExchange answer = http_get(address, headers, settings, body);
    // A client, body or sink failure ends the whole check. Only an endpoint that gave no answer
    // lets the loop try the next one, keeping its message.
    switch (answer.failure) {
        case Failure::Client:
        case Failure::Body:
        case Failure::Sink:
            return {Kind::Fatal, client_error(answer.message)};
        case Failure::NoAnswer:
            return {Kind::Recorded, client_error(answer.message)};
        case Failure::None:
            break;
    }
    // 204 is tested before the 2xx range, so it ends the loop with no update instead of parsing an
    // empty body.
    if (answer.status == 204) return {Kind::NoUpdate};
    if (answer.status < 200 || answer.status > 299) return {Kind::Skipped};

    auto document = parse_json_strict(body.text());
    if (!document) {
        const std::string& message = document.error().message;
        // A member given twice is a bad manifest; anything else means the body is no JSON.
        if (message.starts_with("duplicate field `")) {
            return {Kind::Recorded, UpdateError{UpdateErrorKind::Json, message}};
        }
        return {Kind::Fatal, client_error("error decoding response body: " + message)};
    }
    // A body that parses as JSON but fails read_release_manifest is recorded, so a later endpoint
    // may still succeed.
    auto release = read_release_manifest(*document);
    if (!release) {
        return {Kind::Recorded, UpdateError{UpdateErrorKind::Json, release.error().message}};
    }
    return {Kind::Release, std::nullopt, std::make_pair(std::move(*document), std::move(*release))};
}

}  // namespace

UpdateResult<std::optional<UpdateOffer>> check_for_update(const UpdateChecker& checker) {
    // Copied so an Accept header can be added without changing the checker; a caller's own Accept
    // is kept.
    host::Headers request_headers = checker.headers;
    if (!request_headers.get("Accept")) request_headers.add("Accept", "application/json");
    const std::string target = checker.target_override
                                   ? *checker.target_override
                                   : std::string(update_target(host_operating_system()));
    const HttpClientSettings settings{checker.client,
                                      checker.settings.dangerous_insecure_transport_protocol,
                                      checker.client.limits.manifest_time};

    std::optional<UpdateError> last_error;
    std::optional<std::pair<nlohmann::json, ReleaseManifest>> found;
    for (const Url& endpoint : checker.endpoints) {
        const TemplateValues values{checker.current_version.to_string(), target, checker.arch,
                                    std::string(bundle_type_name(read_bundle_type()))};
        auto address = fill_endpoint_template(endpoint, values);
        // A template that cannot be filled ends the check at once, without trying later endpoints.
        if (!address) return UpdateError{UpdateErrorKind::UrlParse, address.error().message};

        EndpointResult result = ask_endpoint(*address, request_headers, settings);
        using Kind = EndpointResult::Kind;
        // NoUpdate returns an empty offer even when an earlier endpoint recorded an error.
        if (result.kind == Kind::NoUpdate) return std::optional<UpdateOffer>();
        if (result.kind == Kind::Fatal) return *result.error;
        // Only the latest recorded error is kept, and a Skipped answer leaves it untouched. For
        // example, if endpoint 1 gives no answer, endpoint 2 returns 404 and there are no more,
        // the check fails with endpoint 1's error.
        if (result.kind == Kind::Recorded) last_error = std::move(result.error);
        if (result.kind == Kind::Release) {
            // Clears errors from earlier endpoints so they cannot hide the release found.
            last_error.reset();
            found = std::move(result.release);
            break;
        }
    }
    if (last_error) return *last_error;
    // Reached when every endpoint was skipped, or when there are no endpoints at all.
    if (!found) return no_valid_release_error();
    auto& [document, release] = *found;

    // A custom version test replaces the default newer-version rule.
    const bool offered = checker.version_test
                             ? (*checker.version_test)(checker.current_version, release)
                             : accept_newer_version(checker.current_version, release);

    // The platform entry is looked up whatever the version test said.
    Url download_url;
    std::string signature;
    if (release.platforms) {
        const auto keys = platform_keys(target, checker.arch, bundle_type_name(read_bundle_type()),
                                        checker.target_override);
        const PlatformEntry* entry = nullptr;
        // Keys are tried in order, and the first one present in the map wins.
        for (const auto& key : keys) {
            auto it = release.platforms->find(key);
            if (it != release.platforms->end()) {
                entry = &it->second;
                break;
            }
        }
        if (!entry) {
            // With a target override only the first key is named in the error; otherwise every key
            // tried is listed.
            if (checker.target_override) return platform_not_found_error(keys.front());
            return fallback_platforms_not_found_error(keys);
        }
        download_url = entry->url;
        signature = entry->signature;
    } else {
        download_url = *release.url;
        signature = *release.signature;
    }
    // The version verdict applies only here, after a missing platform entry has already been
    // returned as an error.
    if (!offered) return std::optional<UpdateOffer>();

    UpdateOffer offer;
    // The offer keeps the checker's own headers, not the copy with the added Accept.
    offer.headers = checker.headers;
    offer.settings = checker.settings;
    offer.current_version = checker.current_version.to_string();
    offer.version = release.version.to_string();
    offer.date = release.pub_date;
    offer.notes = release.notes;
    offer.target = target;
    offer.download_url = std::move(download_url);
    offer.signature = std::move(signature);
    offer.bundle_location = checker.bundle_location;
    offer.raw_json = std::move(document);
    offer.client = checker.client;
    // The offer's client is the checker's client with its timeout cleared.
    offer.client.timeout.reset();
    return std::optional<UpdateOffer>(std::move(offer));
}

}  // namespace orvane::update
