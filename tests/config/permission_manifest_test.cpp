/*
 * Checks the table of built-in permission manifests and the lookup and insert helpers around it.
 * builtin_manifests() returns a ManifestMap from manifest name to PermissionManifest. Each
 * manifest holds per-command allow and deny entries keyed by identifier, named permission sets,
 * and a default set that find_default_set reads apart from the named ones. The tests pin the
 * table's shape: names, entry counts, the naming rule and default-set contents. They also check
 * that the find_* lookups match only exact spellings and that the insert_* helpers replace
 * whatever is stored under the same name.
 */
#include "config/permission_manifest.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "config/builtin_manifests.hpp"

namespace orvane::config {
namespace {

TEST(BuiltinManifests, HoldsThirteenManifestsInByteOrderWithTheirEntryCounts) {
    // The counts sum to the 378 checked below. Each count is even because every command has one
    // allow and one deny entry, so 378 entries cover 189 commands.
    const std::vector<std::pair<std::string, size_t>> expected = {
        {"core", 0},          {"core:app", 32},     {"core:event", 8},     {"core:image", 10},
        {"core:menu", 44},    {"core:path", 16},    {"core:resources", 2}, {"core:tray", 24},
        {"core:webview", 36}, {"core:window", 158}, {"notification", 34},  {"updater", 8},
        {"window-state", 6},
    };
    const ManifestMap manifests = builtin_manifests();
    std::vector<std::pair<std::string, size_t>> actual;
    size_t total = 0;
    // Iteration follows the map's own order, so matching `expected` shows that names come back in
    // byte order; a name sorts before its own extensions, so "core" precedes "core:app".
    for (const auto& [name, manifest] : manifests) {
        actual.emplace_back(name, manifest.permissions.size());
        total += manifest.permissions.size();
        // No built-in manifest has named sets or a global scope schema; the only set each one
        // carries is its default, which is tested below.
        EXPECT_TRUE(manifest.permission_sets.empty()) << name;
        EXPECT_FALSE(manifest.global_scope_schema.has_value()) << name;
    }
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(total, 378u);
}

TEST(BuiltinManifests, EveryCommandHasAnAllowAndADenyEntryNamedWithDashes) {
    for (const auto& [name, manifest] : builtin_manifests()) {
        SCOPED_TRACE(name);
        for (const auto& [identifier, entry] : manifest.permissions) {
            SCOPED_TRACE(identifier);
            EXPECT_EQ(entry.identifier, identifier);
            // Identifiers use dashes only. The underscored command name lives in the command
            // lists, as "allow-start-dragging" holds "start_dragging" in the next test.
            EXPECT_EQ(identifier.find('_'), std::string::npos);
            EXPECT_FALSE(entry.description || entry.scope.allow || entry.scope.deny ||
                         entry.platforms || entry.version);
            const bool allow = identifier.starts_with("allow-");
            ASSERT_TRUE(allow || identifier.starts_with("deny-"));
            // An allow- entry must list its one command under allow and nothing under deny, and a
            // deny- entry the reverse.
            const auto& granted = allow ? entry.commands.allow : entry.commands.deny;
            const auto& other = allow ? entry.commands.deny : entry.commands.allow;
            ASSERT_EQ(granted.size(), 1u);
            EXPECT_TRUE(other.empty());
            // permission_identifier rebuilds the identifier from a prefix and a command, e.g.
            // ("allow", "start_dragging") gives "allow-start-dragging". The counterpart built with
            // the other prefix must exist in the same manifest.
            EXPECT_EQ(permission_identifier(allow ? "allow" : "deny", granted[0]), identifier);
            const std::string counterpart =
                permission_identifier(allow ? "deny" : "allow", granted[0]);
            EXPECT_NE(find_permission(manifest, counterpart), nullptr) << counterpart;
        }
    }
}

TEST(BuiltinManifests, LooksUpIdentifiersExactly) {
    const ManifestMap manifests = builtin_manifests();
    const PermissionManifest* window = find_manifest(manifests, "core:window");
    ASSERT_NE(window, nullptr);
    const PermissionEntry* drag = find_permission(*window, "allow-start-dragging");
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->commands.allow, std::vector<std::string>{"start_dragging"});
    const PermissionEntry* deny_close = find_permission(*window, "deny-close");
    ASSERT_NE(deny_close, nullptr);
    EXPECT_EQ(deny_close->commands.deny, std::vector<std::string>{"close"});
    // Lookups are exact: an underscore or a capital letter in place of the stored spelling finds
    // nothing, and so does an unqualified or differently cased manifest name.
    EXPECT_EQ(find_permission(*window, "allow-start_dragging"), nullptr);
    EXPECT_EQ(find_permission(*window, "Allow-start-dragging"), nullptr);
    EXPECT_EQ(find_permission_set(*window, "default"), nullptr);  // not among the named sets
    EXPECT_EQ(find_manifest(manifests, "window"), nullptr);
    EXPECT_EQ(find_manifest(manifests, "core:Window"), nullptr);
    EXPECT_EQ(find_manifest(manifests, ""), nullptr);
}

TEST(BuiltinManifests, DefaultSetsOfCoreAreQualifiedAndOfServicesPlain) {
    const ManifestMap manifests = builtin_manifests();
    // core's default set names nine other manifests' defaults in qualified "manifest:default"
    // form; notification, updater and window-state are not among them.
    const PermissionSet* core = find_default_set(*find_manifest(manifests, "core"));
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->permissions,
              (std::vector<std::string>{
                  "core:path:default", "core:event:default", "core:window:default",
                  "core:webview:default", "core:app:default", "core:image:default",
                  "core:resources:default", "core:menu:default", "core:tray:default"}));
    for (const auto& [name, manifest] : manifests) {
        SCOPED_TRACE(name);
        const PermissionSet* set = find_default_set(manifest);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->identifier, "default");
        EXPECT_EQ(set->description, "");
        // Every other manifest's default lists bare identifiers that must exist in that same
        // manifest. core is skipped because its members are qualified names of other manifests.
        if (name == "core") continue;
        for (const auto& member : set->permissions) {
            EXPECT_EQ(member.find(':'), std::string::npos) << member;
            EXPECT_NE(find_permission(manifest, member), nullptr) << member;
        }
    }
    // Stored order, not sorted.
    const PermissionSet* app = find_default_set(*find_manifest(manifests, "core:app"));
    EXPECT_EQ(app->permissions.front(), "allow-version");
    EXPECT_EQ(app->permissions.back(), "allow-supports-multiple-windows");
    // The self-update and window-state sets list every command they have.
    for (const char* name : {"updater", "window-state"}) {
        const PermissionManifest& manifest = *find_manifest(manifests, name);
        // There is one allow and one deny entry per command, so a default of N members against 2N
        // entries means one member per command, e.g. updater has 4 members against 8 entries.
        EXPECT_EQ(find_default_set(manifest)->permissions.size() * 2, manifest.permissions.size())
            << name;
    }
}

TEST(PermissionManifest, InsertionsReplaceWhatIsUnderTheSameName) {
    PermissionManifest manifest;
    // The second field is the description and the third the command lists. The same identifier
    // inserted twice keeps only the later entry.
    insert_permission(manifest, PermissionEntry{"allow-x", "first", {{"x"}, {}}, {}, {}, {}});
    insert_permission(manifest, PermissionEntry{"allow-x", "second", {{"y"}, {}}, {}, {}, {}});
    ASSERT_EQ(manifest.permissions.size(), 1u);
    EXPECT_EQ(find_permission(manifest, "allow-x")->description, "second");
    // A manifest assembled with insert_permission has no default set, so find_default_set gives
    // nullptr rather than an empty set.
    EXPECT_EQ(find_default_set(manifest), nullptr);

    ManifestMap manifests;
    insert_manifest(manifests, "a", manifest);
    // insert_manifest also replaces, so the empty manifest now stands under "a".
    insert_manifest(manifests, "a", PermissionManifest{});
    ASSERT_EQ(manifests.size(), 1u);
    EXPECT_TRUE(find_manifest(manifests, "a")->permissions.empty());
}

}  // namespace
}  // namespace orvane::config
