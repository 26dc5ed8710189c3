#include "shell/services/resource_table.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace orvane::shell {
namespace {

struct Thing : Resource {};
struct OtherThing : Resource {};

TEST(ResourceTable, IdsGrowSkipZeroAndAreNotReusedAtOnce) {
    ResourceTable table(std::numeric_limits<ResourceId>::max() - 1);
    auto a = table.add(std::make_shared<Thing>());
    auto b = table.add(std::make_shared<Thing>());
    auto c = table.add(std::make_shared<Thing>());
    EXPECT_EQ(a, std::numeric_limits<ResourceId>::max() - 1);
    EXPECT_EQ(b, std::numeric_limits<ResourceId>::max());
    EXPECT_EQ(c, 1u);  // 0 is never given
    // A closed id is not given again until the counter has gone round.
    EXPECT_TRUE(table.close(c));
    EXPECT_EQ(table.add(std::make_shared<Thing>()), 2u);
}

TEST(ResourceTable, GetCloseAndType) {
    ResourceTable table;
    auto id = table.add(std::make_shared<Thing>());
    EXPECT_NE(table.get_as<Thing>(id), nullptr);
    EXPECT_EQ(table.get_as<OtherThing>(id), nullptr);
    EXPECT_TRUE(table.close(id));
    EXPECT_FALSE(table.close(id));
    EXPECT_EQ(table.get(id), nullptr);
    EXPECT_EQ(invalid_resource_message(42), "The resource id 42 is invalid.");
}

TEST(ResourceTable, AnObjectIsFoundUnderTheIdItWasGiven) {
    ResourceTable table;
    std::vector<std::shared_ptr<Thing>> others(1000);
    for (auto& other : others) {
        other = std::make_shared<Thing>();
        table.add(other);
    }
    auto thing = std::make_shared<Thing>();
    auto id = table.id_or_add(thing);  // not held yet: added
    EXPECT_EQ(table.get(id), thing);
    EXPECT_EQ(table.id_or_add(thing), id);
    EXPECT_EQ(table.id_or_add(others[500]), 501u);
    EXPECT_EQ(table.size(), 1001u);
    // Once closed, the object is not held under its old id any more.
    EXPECT_TRUE(table.close(id));
    auto again = table.id_or_add(thing);
    EXPECT_NE(again, id);
    EXPECT_EQ(table.get(again), thing);
    // Another table holds it under an id of its own.
    ResourceTable other_table(7000);
    EXPECT_EQ(other_table.id_or_add(thing), 7000u);
    EXPECT_EQ(table.id_or_add(thing), again);
}

TEST(ResourceTables, OneTablePerWebviewReleasedWithIt) {
    ResourceTables tables;
    auto thing = std::make_shared<Thing>();
    std::weak_ptr<Thing> watch = thing;
    auto id = tables.table("main")->add(std::move(thing));
    EXPECT_EQ(tables.table("other")->get(id), nullptr);
    EXPECT_NE(tables.table("main")->get(id), nullptr);
    tables.release("main");
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(tables.find("main"), nullptr);
    EXPECT_EQ(tables.get_as<Thing>("main", id), nullptr);
    EXPECT_EQ(tables.find("main"), nullptr);  // looking up makes no table
}

}  // namespace
}  // namespace orvane::shell
