#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace orvane::update {

enum class UpdateErrorKind {
    NoEndpoints,
    Io,
    Json,
    NoValidRelease,
    NoExtractPath,
    UrlParse,
    Client,
    PlatformNotFound,
    FallbackPlatformsNotFound,
    Network,
    Minisign,
    Base64,
    SignatureText,
    InsecureEndpoint,
    SignedVersionMismatch,
    SignedVersionMissing,
};

// The self-update service's error: a kind and its message, the text a reader of the error sees.
struct UpdateError {
    UpdateErrorKind kind;
    std::string message;

    Error to_error() const { return Error{message}; }
    bool operator==(const UpdateError&) const = default;
};

// The fixed-text errors, and those whose text is assembled from values.
UpdateError no_endpoints_error();
UpdateError no_valid_release_error();
UpdateError no_extract_path_error();
UpdateError insecure_endpoint_error();
UpdateError platform_not_found_error(std::string_view key);
UpdateError fallback_platforms_not_found_error(const std::vector<std::string>& keys);
UpdateError network_error(std::string_view message);  // the message between backticks
UpdateError signature_text_error(std::string_view base64_text);
UpdateError signed_version_mismatch_error(std::string_view signed_version,
                                          std::string_view announced_version);
UpdateError signed_version_missing_error();

// A value or an `UpdateError`.
template <class T>
using UpdateResult = Result<T, UpdateError>;
using UpdateStatus = Result<void, UpdateError>;

}  // namespace orvane::update
