#include "platform/render/Camera.h"

#include <gtest/gtest.h>

#include "platform/render/Canvas.h"

using engine::Camera;
using engine::Canvas;
using engine::RectF;
using engine::Vec2;

TEST(Camera, ProjectsOntoThePlayAreaWithYUp) {
    struct Case {
        const char* name;
        float outW, outH;
    };
    const Case cases[] = {{"wide window, bars left and right", 1920, 1080},
                          {"tall window, bars top and bottom", 720, 1600},
                          {"exact portrait", 540, 960}};
    Camera cam;
    cam.center = {1.5f, -2.f};
    cam.halfHeight = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectF pa = Canvas::playAreaFor(c.outW, c.outH);
        float ppu = cam.pixelsPerUnit(pa);
        EXPECT_FLOAT_EQ(ppu, pa.h / 16);
        Vec2 mid = cam.worldToScreen(cam.center, pa);
        EXPECT_FLOAT_EQ(mid.x, c.outW / 2);
        EXPECT_FLOAT_EQ(mid.y, c.outH / 2);
        Vec2 topLeft = cam.worldToScreen(cam.center + Vec2{-cam.halfWidth(pa), cam.halfHeight}, pa);
        EXPECT_NEAR(topLeft.x, pa.x, 1e-3);
        EXPECT_NEAR(topLeft.y, pa.y, 1e-3);
        Vec2 up = cam.worldToScreen(cam.center + Vec2{1, 1}, pa);
        EXPECT_GT(up.x, mid.x);
        EXPECT_LT(up.y, mid.y) << "world up is screen up";
        // The view's top is at y = -2 + 8 = 6, so the point at 7.5 lies above it: neither
        // conversion may clamp to the view.
        for (Vec2 p : {Vec2{0, 0}, Vec2{3.25f, 7.5f}, Vec2{-4, -9}}) {
            Vec2 back = cam.screenToWorld(cam.worldToScreen(p, pa), pa);
            EXPECT_NEAR(back.x, p.x, 1e-4);
            EXPECT_NEAR(back.y, p.y, 1e-4);
        }
        // Without bars the pixel (1, 1) is inside the view, so the check below would not hold.
        if (pa.x < 1 && pa.y < 1) continue;
        // A click in the letterbox bar lies outside the camera's view.
        Vec2 bar = cam.screenToWorld({1, 1}, pa);
        EXPECT_TRUE(std::abs(bar.x - cam.center.x) > cam.halfWidth(pa) - 0.01f ||
                    std::abs(bar.y - cam.center.y) > cam.halfHeight - 0.01f);
    }
}
