#pragma once

#include <string_view>

namespace orvane::update {

// The package type named by the bundle-type marker, a 27-byte text that a packaging step may
// overwrite in place in the executable.
enum class BundleType { Deb, Rpm, AppImage, Msi, Nsis, App };

inline constexpr size_t kBundleTypeMarkerSize = 27;

// The marker's mapping: "__BRELO_BUNDLE_TYPE_VAR_DEB" and its siblings; anything else, or a
// length other than 27, is App.
BundleType bundle_type_from_marker(std::string_view marker);
// The installer-kind name of a package type ("deb", "rpm", "appimage", "msi", "nsis", "app").
std::string_view bundle_type_name(BundleType type);
// The package type of this executable, read from its own marker.
BundleType read_bundle_type();

}  // namespace orvane::update
