/*
 * Stores and looks up permission manifests, their entries and their permission sets in ordered
 * maps keyed by name. Inserts replace any value already under the key. Lookups return a pointer to
 * the stored value, or null when the key or the default set is absent.
 */
#include "config/permission_manifest.hpp"

namespace orvane::config {

namespace {

// The maps use std::less<>, so find takes the string_view without building a std::string.
template <class Map>
const typename Map::mapped_type* find_in(const Map& map, std::string_view key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

void insert_permission(PermissionManifest& manifest, PermissionEntry entry) {
    // The key is copied out first because entry itself is moved into the map as the value.
    std::string identifier = entry.identifier;
    manifest.permissions.insert_or_assign(std::move(identifier), std::move(entry));
}

void insert_manifest(ManifestMap& manifests, std::string name, PermissionManifest manifest) {
    manifests.insert_or_assign(std::move(name), std::move(manifest));
}

const PermissionManifest* find_manifest(const ManifestMap& manifests, std::string_view name) {
    return find_in(manifests, name);
}

const PermissionEntry* find_permission(const PermissionManifest& manifest,
                                       std::string_view identifier) {
    return find_in(manifest.permissions, identifier);
}

const PermissionSet* find_permission_set(const PermissionManifest& manifest,
                                         std::string_view identifier) {
    return find_in(manifest.permission_sets, identifier);
}

const PermissionSet* find_default_set(const PermissionManifest& manifest) {
    return manifest.default_set ? &*manifest.default_set : nullptr;
}

}  // namespace orvane::config
