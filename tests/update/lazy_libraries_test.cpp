/*
 * Checks the lazily loaded library tables. Eight threads race on the first sodium_library call and
 * must all get the same table pointer. The archive and plist tables must each resolve a function,
 * and the sodium table's generichash must produce the expected digest prefix.
 */
#include "update/lazy_libraries.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace orvane::update {
namespace {

TEST(LazyLibraries, OpenOnceAndGiveEveryCallerTheSameFunctions) {
    std::vector<const SodiumLibrary*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        // Each thread writes only its own slot, so no lock is needed; a failed load leaves
        // nullptr, which the check on seen[0] catches.
        threads.emplace_back([&slot] {
            auto library = sodium_library();
            slot = library ? *library : nullptr;
        });
    }
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (const auto* library : seen)
        EXPECT_EQ(library, seen[0]);

    auto archive = archive_library();
    ASSERT_TRUE(archive.ok()) << archive.error().message;
    EXPECT_NE((*archive)->read_new, nullptr);
    auto plist = plist_library();
    ASSERT_TRUE(plist.ok()) << plist.error().message;
    EXPECT_NE((*plist)->from_memory, nullptr);
}

// The functions found are the libraries' own: a known BLAKE2b-512 digest comes out.
TEST(LazyLibraries, TheSodiumFunctionsHashAsLibsodiumDoes) {
    auto sodium = sodium_library();
    ASSERT_TRUE(sodium.ok()) << sodium.error().message;
    unsigned char digest[64];
    (*sodium)->generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>("abc"), 3,
                           nullptr, 0);
    // BLAKE2b-512("abc"), RFC 7693 appendix A.
    const unsigned char expected_start[] = {0xBA, 0x80, 0xA5, 0x3F, 0x98, 0x1C, 0x4D, 0x0D};
    // Only the first 8 of the 64 digest bytes are compared.
    EXPECT_EQ(std::vector<unsigned char>(digest, digest + 8),
              std::vector<unsigned char>(std::begin(expected_start), std::end(expected_start)));
}

}  // namespace
}  // namespace orvane::update
