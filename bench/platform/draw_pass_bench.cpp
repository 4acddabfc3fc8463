/*
 * Times two passes over scenes built in code: the layout of a long scrolling list of buttons, and
 * the drawing of a full board onto a headless surface. Each scene is built once before its loop
 * and stays unchanged, so every iteration repeats the same work.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/render/headless/HeadlessSurface.h"
#include "platform/core/scene.h"
#include "platform/render/sprites.h"
#include "platform/ui/ui.h"

using namespace engine;

namespace {

// The level list: 300 buttons with a number label each, in a scroll area.
void buildLevelList(Engine& e) {
    SceneObject& view = e.create("list");
    view.add<UiRect>(Vec2{0.5f, 0.5f}, Vec2{0, 0}, Vec2{540, 700});
    auto& area = view.add<ScrollArea>();
    SceneObject& content = e.create("content", &view);
    // 300 buttons at 5 to a row make 60 rows of 100 units, hence a height of 6000 inside a view
    // 700 high. A change to the button count or the row spacing needs this product changed too.
    auto& cr = content.add<UiRect>(Vec2{0.5f, 0}, Vec2{0, 0}, Vec2{540, 100 * 60});
    cr.pivot = {0.5f, 0};
    area.content = content.ref();
    area.contentSize = cr.size;
    for (int i = 0; i < 300; ++i) {
        SceneObject& b = e.create("xing" + std::to_string(i + 1), &content);
        // The remainder picks the column and the quotient the row: i = 7 gives column 2, row 1,
        // placed at x 270, y 150.
        b.add<UiRect>(Vec2{0, 0}, Vec2{60.f + (i % 5) * 105, 50.f + (i / 5) * 100}, Vec2{90, 90});
        b.add<UiImage>("button_round");
        b.add<UiButton>();
        SceneObject& label = e.create("Text", &b);
        label.add<UiRect>().stretch();
        label.add<UiText>(std::to_string(i + 1), 30);
    }
}

void BM_LayoutLevelList(benchmark::State& state) {
    Engine e;
    buildLevelList(e);
    UiSystem& ui = UiSystem::of(e);
    for (auto _ : state) {
        ui.layout(e);
        benchmark::DoNotOptimize(ui.drawList().data());
    }
}
BENCHMARK(BM_LayoutLevelList);

// A full board: 49 tiles with a selection look each, a background, and the head-up texts.
void BM_DrawBoardFrame(benchmark::State& state) {
    HeadlessSurface surface(540, 960);
    Engine e;
    e.create("camera").add<MainCamera>();
    e.create("bg").add<SpriteDisplay>("bg_1", Vec2{6, 10}).sortingOrder = -1;
    for (int i = 0; i < 49; ++i) {
        SceneObject& t = e.create("fruit");
        // Columns run from -2.1 to 2.1, centred on x = 0, and rows from -2.5 up to 1.7.
        t.localPosition = {-2.1f + (i % 7) * 0.7f, -2.5f + (i / 7) * 0.7f, 0};
        t.add<SpriteDisplay>("tile_" + std::to_string(i % 5 + 1), Vec2{0.64f, 0.64f});
        SceneObject& look = e.create("select", &t);
        look.add<SpriteDisplay>("tile_1", Vec2{0.7f, 0.7f}).setEnabled(false);
    }
    for (const char* text : {"LEVEL\n12", "TARGET\n2600", "SCORE\n0"}) {
        SceneObject& l = e.create("hud");
        l.add<UiRect>(Vec2{0.5f, 0}, Vec2{0, 60}, Vec2{160, 80});
        l.add<UiText>(text, 28);
    }
    SceneRenderer::draw(e, surface.canvas());  // warm the texture and text caches
    for (auto _ : state) SceneRenderer::draw(e, surface.canvas());
}
BENCHMARK(BM_DrawBoardFrame)->Unit(benchmark::kMillisecond);

}  // namespace
