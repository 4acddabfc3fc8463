/*
 * Works out each frame which tile a press would land on and keeps at most one tile brightened.
 * tileUnderPointer returns an empty reference as soon as one condition fails, and set takes that
 * as "no tile", so a pause or a panel also puts the light out.
 */
#include "flow/TileHover.h"

#include "board/Fruit.h"
#include "flow/GameOver.h"
#include "board/GlobalValues.h"
#include "flow/touchSceen.h"
#include "platform/device/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MainCamera.h"
#include "platform/render/SpriteDisplay.h"
#include "platform/ui/UiSystem.h"

engine::ObjectRef TileHover::tileUnderPointer() {
    engine::Engine& eng = object().engine();
    const engine::Input& in = eng.input();
    if (!in.hovering()) return {};
    if (!GlobalValues::cdstart || GlobalValues::isPause || GlobalValues::isWinUI || GlobalValues::isGameoverUI)
        return {};
    if (GameOver* go = GameOver::instane; go && go->gameover) return {};
    // Looked up on first need and then kept; while nothing is found, each call that gets this far
    // searches again.
    if (!touch_) touch_ = eng.findBehaviour<touchSceen>();
    if (!touch_ || !touch_->enabled()) return {};
    // A panel, notice or blocking layer under the pointer takes the press, not the board.
    if (engine::UiSystem::of(eng).hit(in.pointerPosition())) return {};
    engine::MainCamera* cam = engine::MainCamera::current(eng);
    engine::PhysicsWorld* world = engine::PhysicsWorld::of(eng);
    if (!cam || !world) return {};
    engine::Collider* hit = world->pointQuery(cam->screenToWorld(in.pointerPosition()));
    engine::SceneObject* o = hit ? hit->ownerOrNull() : nullptr;
    const Fruit* f = o ? o->get<Fruit>() : nullptr;
    if (!f || f->isDestroy) return {};
    return engine::ObjectRef(o);
}

void TileHover::set(engine::ObjectRef tile) {
    // A pointer resting on one tile ends here, with no sprite touched.
    if (tile == hovered_) return;
    if (engine::SceneObject* was = hovered_.get())
        if (auto* sd = was->get<engine::SpriteDisplay>()) sd->brighten = 0;
    hovered_ = tile;
    if (engine::SceneObject* now = hovered_.get())
        if (auto* sd = now->get<engine::SpriteDisplay>()) sd->brighten = brighten;
}

void TileHover::onFrame() { set(tileUnderPointer()); }
// Puts the old tile back to normal, so none stays bright while this behaviour is off.
void TileHover::onDisable() { set({}); }
void TileHover::references(engine::RefVisitor& v) { v(touch_, hovered_); }
