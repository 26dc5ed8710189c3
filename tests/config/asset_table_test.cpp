/*
 * Checks AssetTable: looking up asset bytes by exact path, listing every asset, and collecting CSP
 * hashes for a path, with the page's own hashes placed before the global ones.
 */
#include "config/asset_table.hpp"

#include <gtest/gtest.h>

namespace orvane::config {
namespace {

TEST(AssetTable, EmptyTablesAnswerNothing) {
    // A default-built table finds nothing for any path, the empty one included, and lists nothing.
    const AssetTable table;
    for (const char* path : {"", "index.html", "/index.html", "brelo://localhost/"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(table.get_asset(path).has_value());
        EXPECT_TRUE(table.asset_csp_hashes(path).empty());
    }
    EXPECT_TRUE(table.list_assets().empty());
}

TEST(AssetTable, LooksUpByExactPathAndListsPageHashesBeforeGlobalOnes) {
    // The arguments are the assets, the per-page hashes and the global hashes. Lookup is exact, so
    // a leading "/" or a change of case misses.
    const AssetTable table({{"index.html", {'h', 'i'}}, {"app.js", {'j'}}},
                           {{"index.html", {"'sha256-page'"}}}, {"'sha256-global'"});
    ASSERT_TRUE(table.get_asset("index.html").has_value());
    EXPECT_EQ(*table.get_asset("index.html"), (AssetTable::Bytes{'h', 'i'}));
    EXPECT_FALSE(table.get_asset("/index.html").has_value());
    EXPECT_FALSE(table.get_asset("Index.html").has_value());

    // "app.js" lists first although it was given second.
    auto listed = table.list_assets();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].first, "app.js");
    EXPECT_EQ(listed[1].second.size(), 2u);

    EXPECT_EQ(table.asset_csp_hashes("index.html"),
              (std::vector<std::string_view>{"'sha256-page'", "'sha256-global'"}));
    // A path with no page entry still gets the global hashes.
    EXPECT_EQ(table.asset_csp_hashes("other.html"),
              (std::vector<std::string_view>{"'sha256-global'"}));
}

}  // namespace
}  // namespace orvane::config
