#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::config {

enum class TargetPlatform { Linux, MacOS, Windows, Android, IOS };

// One permission of a manifest: the commands it allows and denies.
struct PermissionEntry {
    std::string identifier;  // "allow-" or "deny-" and the command, "_" written as "-"
    std::optional<std::string> description;
    struct Commands {
        std::vector<std::string> allow;
        std::vector<std::string> deny;
    } commands;
    struct Scope {
        std::optional<std::vector<nlohmann::json>> allow;
        std::optional<std::vector<nlohmann::json>> deny;
    } scope;
    std::optional<std::vector<TargetPlatform>> platforms;
    std::optional<uint64_t> version;  // non-zero when present
};

// A named group of permission references: identifiers of the same manifest ("allow-version")
// or qualified ones, "<manifest>:<identifier>" ("core:window:default").
struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> permissions;
};

struct PermissionManifest {
    std::optional<PermissionSet> default_set;
    std::map<std::string, PermissionEntry, std::less<>> permissions;
    std::map<std::string, PermissionSet, std::less<>> permission_sets;
    std::optional<nlohmann::json> global_scope_schema;
};

// Manifest name ("core", "core:window", "notification") to manifest, in byte order.
using ManifestMap = std::map<std::string, PermissionManifest, std::less<>>;

// Both put the value under its name, replacing (and dropping) one already there.
void insert_permission(PermissionManifest& manifest, PermissionEntry entry);
void insert_manifest(ManifestMap& manifests, std::string name, PermissionManifest manifest);

const PermissionManifest* find_manifest(const ManifestMap& manifests, std::string_view name);
const PermissionEntry* find_permission(const PermissionManifest& manifest,
                                       std::string_view identifier);
const PermissionSet* find_permission_set(const PermissionManifest& manifest,
                                         std::string_view identifier);
const PermissionSet* find_default_set(const PermissionManifest& manifest);

}  // namespace orvane::config
