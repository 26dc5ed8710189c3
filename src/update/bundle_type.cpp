#include "update/bundle_type.hpp"

// The marker lives in this file so that whatever reads the package type keeps it in the linked
// executable. It is volatile so that no read of it is folded into the code at build time: the
// bytes on disk are what counts. Exported under its exact name for the packaging step to find,
// and kept out of the address sanitizer, whose padding would change the symbol's size.
#if defined(__clang__)
#define ORVANE_UNPADDED __attribute__((no_sanitize("address")))
#else
#define ORVANE_UNPADDED
#endif
extern "C" {
__attribute__((used, visibility("default")))
ORVANE_UNPADDED volatile const char __BRELO_BUNDLE_TYPE[orvane::update::kBundleTypeMarkerSize] = {
    '_', '_', 'B', 'R', 'E', 'L', 'O', '_', 'B', 'U', 'N', 'D', 'L', 'E',
    '_', 'T', 'Y', 'P', 'E', '_', 'V', 'A', 'R', '_', 'U', 'N', 'K'};
}

namespace orvane::update {

BundleType bundle_type_from_marker(std::string_view marker) {
    if (marker.size() != kBundleTypeMarkerSize) return BundleType::App;
    if (marker == "__BRELO_BUNDLE_TYPE_VAR_DEB") return BundleType::Deb;
    if (marker == "__BRELO_BUNDLE_TYPE_VAR_RPM") return BundleType::Rpm;
    if (marker == "__BRELO_BUNDLE_TYPE_VAR_APP") return BundleType::AppImage;
    if (marker == "__BRELO_BUNDLE_TYPE_VAR_MSI") return BundleType::Msi;
    if (marker == "__BRELO_BUNDLE_TYPE_VAR_NSS") return BundleType::Nsis;
    return BundleType::App;
}

std::string_view bundle_type_name(BundleType type) {
    switch (type) {
        case BundleType::Deb:
            return "deb";
        case BundleType::Rpm:
            return "rpm";
        case BundleType::AppImage:
            return "appimage";
        case BundleType::Msi:
            return "msi";
        case BundleType::Nsis:
            return "nsis";
        case BundleType::App:
            return "app";
    }
    return "app";
}

BundleType read_bundle_type() {
    char copy[kBundleTypeMarkerSize];
    for (size_t i = 0; i < kBundleTypeMarkerSize; ++i)
        copy[i] = __BRELO_BUNDLE_TYPE[i];
    return bundle_type_from_marker(std::string_view(copy, sizeof copy));
}

}  // namespace orvane::update
