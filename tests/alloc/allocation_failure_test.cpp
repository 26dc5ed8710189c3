#include <csignal>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include <gtest/gtest.h>

// Under AddressSanitizer a huge allocation is the sanitizer's own fatal report unless it may
// answer null; with this it answers null and the replaced operator new sees the failure.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

// More than any machine can give, yet below the sizes that the allocators refuse outright.
constexpr size_t kHuge = size_t{1} << 62;

// Keeps the compiler from dropping an allocation whose result goes unused.
void keep(void* pointer) {
    asm volatile("" : : "r"(pointer) : "memory");
}

std::string report(size_t size) {
    return "memory allocation of " + std::to_string(size) + " bytes failed\n";
}

TEST(AllocationFailureDeathTest, EveryThrowingFormReportsTheSizeAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(keep(::operator new(kHuge)), testing::KilledBySignal(SIGABRT), report(kHuge));
    EXPECT_EXIT(keep(::operator new[](kHuge + 1)), testing::KilledBySignal(SIGABRT),
                report(kHuge + 1));
    EXPECT_EXIT(keep(::operator new (kHuge, std::align_val_t{64})),
                testing::KilledBySignal(SIGABRT), report(kHuge));
    EXPECT_EXIT(keep(::operator new[](kHuge, std::align_val_t{4096})),
                testing::KilledBySignal(SIGABRT), report(kHuge));
}

TEST(AllocationFailureDeathTest, LargestSizeIsWrittenInFullAsTheLastLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr size_t kMax = std::numeric_limits<size_t>::max();
    EXPECT_EXIT(keep(::operator new(kMax)), testing::KilledBySignal(SIGABRT),
                "memory allocation of 18446744073709551615 bytes failed\n$");
}

TEST(AllocationFailure, NothrowFormsAnswerNull) {
    EXPECT_EQ(::operator new(kHuge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](kHuge, std::nothrow), nullptr);
    EXPECT_EQ(::operator new (kHuge, std::align_val_t{64}, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](kHuge, std::align_val_t{64}, std::nothrow), nullptr);
}

TEST(AllocationFailure, OrdinaryAllocationsWorkAndHonourAlignment) {
    struct alignas(256) Wide {
        char bytes[256];
    };
    auto* wide = new Wide[3];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 256, 0u);
    delete[] wide;

    void* empty = ::operator new(0);
    EXPECT_NE(empty, nullptr);
    ::operator delete(empty);

    std::string text(1000, 'x');
    EXPECT_EQ(text.size(), 1000u);
}

}  // namespace
