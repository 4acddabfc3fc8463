#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/render/Canvas.h"

using engine::Canvas;

namespace {

std::vector<uint32_t> picture(int w, int h) { return std::vector<uint32_t>(static_cast<size_t>(w) * h, 0xff00ff00u); }

const SDL_Rect kWhole{0, 0, 48, 48};

}  // namespace

// A popup grows through a new large size every frame while pieces pulse under it at a few small
// sizes: the pieces' pictures stay kept, and neither kind outgrows its bound.
TEST(Stretches, LargePicturesDoNotPushOutSmallOnes) {
    Canvas::Stretches s;
    for (int size = 41; size <= 47; ++size) s.keep(1, kWhole, size, size, picture(size, size));
    for (int frame = 0; frame < 40; ++frame) {
        const int w = 200 + 5 * frame, h = w / 2;  // 80 to 300 KB each
        s.keep(2, {0, 0, 480, 180}, w, h, picture(w, h));
        ASSERT_NE(s.find(2, {0, 0, 480, 180}, w, h), nullptr) << "the picture just kept, frame " << frame;
        EXPECT_LE(s.bytes[1], Canvas::Stretches::kLargeBytes) << "frame " << frame;
    }
    for (int size = 41; size <= 47; ++size) EXPECT_NE(s.find(1, kWhole, size, size), nullptr) << "size " << size;
    EXPECT_LE(s.bytes[0], Canvas::Stretches::kSmallBytes);

    // Small ones past their own bound go oldest first, whatever large ones are kept.
    for (int i = 0; i < 64; ++i) s.keep(3, kWhole, 40, 40 + i % 8 + (i / 8) * 8, picture(40, 40 + i % 8 + (i / 8) * 8));
    EXPECT_LE(s.bytes[0], Canvas::Stretches::kSmallBytes);
    EXPECT_EQ(s.find(1, kWhole, 41, 41), nullptr);
    EXPECT_NE(s.find(2, {0, 0, 480, 180}, 395, 197), nullptr);
}

// One picture larger than the bound is still kept (it is drawn from at once), alone of its kind.
TEST(Stretches, APictureOverTheBoundIsKeptAlone) {
    Canvas::Stretches s;
    s.keep(1, kWhole, 300, 200, picture(300, 200));
    s.keep(2, kWhole, 400, 300, picture(400, 300));  // 480 KB
    EXPECT_NE(s.find(2, kWhole, 400, 300), nullptr);
    EXPECT_EQ(s.find(1, kWhole, 300, 200), nullptr);
    EXPECT_EQ(s.bytes[1], 400u * 300 * 4);
}
