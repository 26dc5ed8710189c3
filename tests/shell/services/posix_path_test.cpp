/*
 * Checks the pure path functions: normalize, join, resolve, dirname, basename, extname and
 * is_absolute, each a table of inputs and expected outputs. The component functions return an
 * optional string, shown as kNone when empty, so one table can hold both results and absences.
 */
#include "shell/services/posix_path.hpp"

#include <gtest/gtest.h>

namespace orvane::shell::posix_path {
namespace {

// Stands in for an empty optional so expected values can be written as plain strings.
constexpr const char* kNone = "<none>";

std::string shown(const std::optional<std::string>& value) {
    return value ? *value : kNone;
}

// Empty input gives ".". A ".." that would climb above the root is dropped for absolute paths but
// kept for relative ones: "/.." gives "/" while "../a/.." gives "..".
TEST(PosixPath, Normalize) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "."},
        {".", "."},
        {"/", "/"},
        {"//", "/"},
        {"a/b/", "a/b"},
        {"a//b/./c", "a/b/c"},
        {"a/../b", "b"},
        {"a/..", "."},
        {"../a/..", ".."},
        {"../../a", "../../a"},
        {"/..", "/"},
        {"/a/../../b", "/b"},
        {"/a/b/../c/.", "/a/c"},
    };
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(normalize(in), out);
    }
}

// join concatenates every part, so a later "/b" is appended. resolve starts again at the last
// absolute part, and climbs stop at "/".
TEST(PosixPath, JoinAndResolve) {
    EXPECT_EQ(join({"a", "b/", "../c"}), "a/c");
    EXPECT_EQ(join({"/a", "", "b"}), "/a/b");
    EXPECT_EQ(join({"a", "/b"}), "a/b");  // joined, not replaced
    EXPECT_EQ(join({}), ".");
    EXPECT_EQ(resolve("/home/u", {"a", "./b"}), "/home/u/a/b");
    EXPECT_EQ(resolve("/home/u", {"a", "/etc", "x"}), "/etc/x");  // an absolute part restarts
    EXPECT_EQ(resolve("/home/u", {"../../.."}), "/");
    EXPECT_EQ(resolve("/home/u", {}), "/home/u");
}

// Trailing and doubled slashes are skipped. A leading dot alone starts no extension, ".profile"
// having none. A final dot yields an empty extension, and "." or ".." as the last part has a
// parent but no basename.
TEST(PosixPath, Components) {
    struct Case {
        const char* path;
        const char* dir;
        const char* base;
        const char* ext;
    };
    const Case cases[] = {
        {"/", kNone, kNone, kNone},
        {"", kNone, kNone, kNone},
        {"///", kNone, kNone, kNone},
        {"/a", "/", "a", kNone},
        {"//a", "/", "a", kNone},
        {"a", ".", "a", kNone},
        {"a/b.txt", "a", "b.txt", "txt"},
        {"a//b.tar.gz//", "a", "b.tar.gz", "gz"},
        {"/x/.profile", "/x", ".profile", kNone},
        {"/x/.profile.bak", "/x", ".profile.bak", "bak"},
        {"/x/name.", "/x", "name.", ""},
        {"/x/..", "/x", kNone, kNone},
        {"/x/.", "/x", kNone, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(shown(dirname(c.path)), c.dir);
        EXPECT_EQ(shown(basename(c.path)), c.base);
        EXPECT_EQ(shown(extname(c.path)), c.ext);
    }
    EXPECT_TRUE(is_absolute("/a"));
    EXPECT_FALSE(is_absolute("a/b"));
    EXPECT_FALSE(is_absolute(""));
}

}  // namespace
}  // namespace orvane::shell::posix_path
