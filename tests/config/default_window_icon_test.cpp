#include "config/default_window_icon.hpp"

#include <gtest/gtest.h>

namespace orvane::config {
namespace {

TEST(DefaultWindowIcon, IsAWhiteRoundedSquareOverStaticStraightAlphaPixels) {
    const RgbaIcon icon = default_window_icon();
    EXPECT_EQ(icon.width(), 32u);
    EXPECT_EQ(icon.height(), 32u);
    EXPECT_TRUE(icon.is_borrowed());
    auto rgba = icon.rgba();
    ASSERT_EQ(rgba.size(), 4096u);
    EXPECT_EQ(default_window_icon().rgba().data(), rgba.data());  // never copied

    int clear = 0, partial = 0, opaque = 0, navy = 0, blue = 0;
    for (uint32_t y = 0; y < 32; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const uint8_t* p = &rgba[(y * 32 + x) * 4];
            const bool corner = (x < 8 || x >= 24) && (y < 8 || y >= 24);
            if (p[3] == 0) {
                ++clear;
                EXPECT_TRUE(corner);
            } else if (p[3] < 255) {
                ++partial;
                EXPECT_TRUE(corner);
                // Straight alpha: the rounded edge keeps the white's full values.
                EXPECT_EQ(p[0], 255);
                EXPECT_EQ(p[1], 255);
                EXPECT_EQ(p[2], 255);
            } else {
                ++opaque;
                if (p[0] < 64 && p[1] < 64 && p[2] < 96) ++navy;
                if (p[2] > 200 && p[0] < 96) ++blue;
            }
        }
    }
    EXPECT_EQ(clear, 16);
    EXPECT_EQ(partial, 76);
    EXPECT_EQ(opaque, 932);
    EXPECT_GT(navy, 0);
    EXPECT_GT(blue, 0);
    // The corners are clear, the middle of each edge opaque white.
    EXPECT_EQ(rgba[3], 0);
    EXPECT_EQ(rgba[(31 * 32 + 31) * 4 + 3], 0);
    for (size_t offset : {size_t{16 * 4}, size_t{(16 * 32) * 4}, size_t{(31 * 32 + 16) * 4}}) {
        EXPECT_EQ(rgba[offset], 255);
        EXPECT_EQ(rgba[offset + 3], 255);
    }
}

TEST(RgbaIcon, PixelCountMustMatchTheSize) {
    const uint8_t four[4] = {1, 2, 3, 4};
    auto borrowed = RgbaIcon::borrowed(four, 1, 1);
    ASSERT_TRUE(borrowed.ok());
    EXPECT_EQ(borrowed->rgba().data(), four);

    auto owned = RgbaIcon::owned(std::vector<uint8_t>(2 * 3 * 4, 7), 2, 3);
    ASSERT_TRUE(owned.ok());
    EXPECT_FALSE(owned->is_borrowed());
    EXPECT_EQ(owned->rgba().size(), 24u);

    auto short_buffer = RgbaIcon::borrowed(four, 2, 1);
    ASSERT_FALSE(short_buffer.ok());
    EXPECT_EQ(short_buffer.error().message, "an RGBA icon of 2x1 needs 8 bytes, got 4");
    EXPECT_FALSE(RgbaIcon::owned({}, 1, 1).ok());
    // 65536 x 65536 x 4 overflows 32 bits: the check must not wrap.
    EXPECT_FALSE(RgbaIcon::owned({}, 65536, 65536).ok());
}

}  // namespace
}  // namespace orvane::config
