/*
 * Checks the two limits a download is held to: archive_room, which refuses bytes past a 2 GiB
 * ceiling or bytes that would reach into the 5% reserve of the temporary folder's file system, and
 * download_deadline, which turns an announced length into a time limit. Both tests are
 * table-driven, and each row is traced under its own description.
 */
#include "update/download_bounds.hpp"

#include <gtest/gtest.h>

namespace orvane::update {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t MiB = 1 << 20;
constexpr uint64_t GiB = uint64_t{1} << 30;

// A file system of 1000 MiB: its reserve is 50 MiB.
FileSystemSpace with_available(uint64_t available) {
    return {1000 * MiB, available};
}

TEST(ArchiveRoom, NeverBeyondTheCeilingNorIntoTheReserve) {
    const std::string too_large = "the update archive is larger than 2147483648 bytes";
    auto does_not_fit = [](uint64_t total, uint64_t available) {
        return "the update archive does not fit: " + std::to_string(total) +
               " bytes would leave less than 5% of the temporary folder's file system free (" +
               std::to_string(available) + " of 1048576000 bytes available)";
    };
    struct Case {
        const char* what;
        uint64_t written, more, available;
        std::string message;  // empty: there is room
    };
    // 850 MiB announced against 900 MiB available leaves exactly the 50 MiB reserve and passes,
    // while one byte more fails. The failure message reports written plus more, as in the chunk
    // row's 300 MiB + 64 KiB. The ceiling also takes written plus more: 2 GiB − 1024 plus 1024 is
    // exactly 2147483648 and passes, but plus 1025 is refused.
    const Case cases[] = {
        {"no length announced, plenty free", 0, 0, 900 * MiB, ""},
        {"no length announced, the reserve already taken", 0, 0, 40 * MiB,
         does_not_fit(0, 40 * MiB)},
        {"an announced length that fits", 0, 800 * MiB, 900 * MiB, ""},
        {"an announced length that leaves exactly the reserve", 0, 850 * MiB, 900 * MiB, ""},
        {"an announced length one byte into the reserve", 0, 850 * MiB + 1, 900 * MiB,
         does_not_fit(850 * MiB + 1, 900 * MiB)},
        {"a length of 10^12 announced", 0, 1'000'000'000'000, 900 * MiB, too_large},
        {"a length just above the ceiling announced", 0, 2 * GiB + 1, 900 * MiB, too_large},
        {"a chunk that fits", 300 * MiB, 64 * 1024, 600 * MiB, ""},
        {"a chunk that would reach into the reserve", 300 * MiB, 64 * 1024, 50 * MiB + 1024,
         does_not_fit(300 * MiB + 64 * 1024, 50 * MiB + 1024)},
        {"an endless body at the ceiling", 2 * GiB - 1024, 1024, 900 * MiB, ""},
        {"an endless body one chunk past the ceiling", 2 * GiB - 1024, 1025, 900 * MiB, too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto room = archive_room(c.written, c.more, with_available(c.available));
        if (c.message.empty()) {
            EXPECT_TRUE(room) << room.error().message;
        } else {
            ASSERT_FALSE(room);
            EXPECT_EQ(room.error().message, c.message);
        }
    }
}

TEST(DownloadDeadline, TheAnnouncedLengthAtTheMinimumRateOrTheCeiling) {
    TransferLimits limits;
    limits.download_base = 60s;
    limits.download_rate = 32 * 1024;
    limits.download_ceiling = 2h;
    struct Case {
        const char* what;
        std::optional<uint64_t> announced;
        std::chrono::milliseconds deadline;
    };
    // A deadline is the base plus announced bytes over the rate, in whole milliseconds rounded
    // down. For example, 1,100 bytes at 32,768 bytes a second is 33.57 ms, giving 60 s + 33 ms,
    // and 100,000,000 bytes gives 3,051,757 ms. With no length, the 2 h ceiling is used.
    const Case cases[] = {
        {"no length", std::nullopt, 2h},   {"an empty body", 0, 60s},
        {"32 KiB", 32 * 1024, 61s},        {"100 MB", 100'000'000, 60s + 3051757ms},
        {"1,100 bytes", 1100, 60s + 33ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(download_deadline(limits, c.announced), c.deadline);
    }
    // A length too large for any clock.
    limits.download_rate = 1;
    // At one byte a second the quotient exceeds what milliseconds can hold, so the result
    // saturates at half the largest count. The 2 h ceiling does not cap an announced length.
    EXPECT_EQ(download_deadline(limits, UINT64_MAX), std::chrono::milliseconds::max() / 2);
}

}  // namespace
}  // namespace orvane::update
