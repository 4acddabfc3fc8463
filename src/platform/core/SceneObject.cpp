/*
 * Keeps the scene tree linked and computes placement: each object stores local values, and world
 * values are composed up the parent chain whenever they are asked for. Links are ObjectRef handles
 * resolved on each use, so a handle may come back null and the code tests for it. Renames,
 * visibility changes and new components are written to the object first and reported to the engine
 * afterwards, so the engine sees the new state.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Engine.h"

namespace engine {

namespace {
Vec3 rotate(Vec3 v, float degrees) {
    const float r = degrees * std::numbers::pi_v<float> / 180.0f;
    // Most objects are not turned. cos(±0) is 1 and sin(±0) is that same zero, so the sums below
    // come out bit for bit as they would from the library calls.
    const float c = r == 0 ? 1.0f : std::cos(r), s = r == 0 ? r : std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
}  // namespace

ObjectRef::ObjectRef(const SceneObject* obj) : id_(obj ? obj->id() : ObjectId{}) {}

// The id carries the serial of the engine that issued it, so the lookup goes there and not to
// whichever engine is current. A null id, or no engine under that serial, gives null.
SceneObject* ObjectRef::getFromIssuer() const {
    if (id_.null()) return nullptr;
    Engine* e = Engine::bySerial(id_.engine);
    return e ? e->resolve(id_) : nullptr;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    enabledChanged(on);
}

void SceneObject::setName(std::string n) {
    if (n == name_) return;
    std::string old = std::exchange(name_, std::move(n));
    engine_->renamed(*this, old);
}

bool SceneObject::activeInHierarchy() const {
    const SceneObject* o = this;
    while (o) {
        if (!o->active_) return false;
        o = o->parent_.get();
    }
    return true;
}

void SceneObject::setActive(bool on) {
    if (active_ == on) return;
    SceneObject* p = parent();
    // Under a hidden parent the flip shows or hides nothing, so the flag is stored without telling
    // the engine.
    const bool parentShown = !p || p->activeInHierarchy();
    active_ = on;
    if (parentShown) engine_->activeChanged(*this, on);
}

SceneObject* SceneObject::child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::findChild(std::string_view name) const {
    for (auto& c : children_)
        if (SceneObject* o = c.get(); o && o->name_ == name) return o;
    for (auto& c : children_)
        if (SceneObject* o = c.get())
            if (SceneObject* deep = o->findChild(name)) return deep;
    return nullptr;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent()) return;
    // World placement and visibility must be read before the links change; afterwards they would
    // be computed through the new parent.
    const Vec3 wp = position();
    const float wr = rotation();
    const Vec3 ws = lossyScale();
    const bool wasShown = activeInHierarchy();
    if (SceneObject* old = parent()) {
        auto& v = old->children_;
        v.erase(std::remove(v.begin(), v.end(), ref()), v.end());
    }
    parent_ = newParent ? newParent->ref() : ObjectRef();
    if (newParent) newParent->children_.push_back(ref());
    structureChanged();
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        // A world scale of 2 under a parent scaled 4 becomes 0.5 locally. A zero parent scale
        // cannot be divided out, so the world value is stored as it is.
        const Vec3 ps = newParent ? newParent->lossyScale() : Vec3{1, 1, 1};
        localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    const bool nowShown = activeInHierarchy();
    if (wasShown != nowShown) engine_->activeChanged(*this, nowShown);
}

Vec3 SceneObject::localToWorld(Vec3 local) const {
    Vec3 p{local.x * localScale.x, local.y * localScale.y, local.z};
    p = rotate(p, localRotation) + localPosition;
    if (SceneObject* par = parent()) return par->localToWorld(p);
    return p;
}

Vec3 SceneObject::position() const {
    if (SceneObject* par = parent()) return par->localToWorld(localPosition);
    return localPosition;
}

void SceneObject::setPosition(Vec3 world) {
    SceneObject* par = parent();
    if (!par) {
        localPosition = world;
        return;
    }
    const Vec3 pp = par->position();
    const Vec3 ps = par->lossyScale();
    // Undoes the parent's offset, then its turn, then its scale: with a parent at (10, 0), turned
    // 90 and scaled 2, world (10, 4) gives d = (4, 0) and local (2, 0).
    Vec3 d = rotate(world - pp, -par->rotation());
    localPosition = {ps.x != 0 ? d.x / ps.x : d.x, ps.y != 0 ? d.y / ps.y : d.y, world.z - pp.z};
}

float SceneObject::rotation() const {
    float r = localRotation;
    // The sum is not wrapped: 350 under a parent at 20 gives 370.
    for (SceneObject* p = parent(); p; p = p->parent()) r += p->localRotation;
    return r;
}

void SceneObject::setRotation(float world) {
    SceneObject* par = parent();
    localRotation = par ? world - par->rotation() : world;
}

Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale;
    for (SceneObject* p = parent(); p; p = p->parent()) s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
    return s;
}

size_t SceneObject::nextLookupSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void SceneObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(std::move(c));
    // A remembered null may be wrong once a component is added, so the answers are dropped before
    // the engine is told.
    lookups_.clear();
    structureChanged();
    engine_->componentAttached(*components_.back());
}

}  // namespace engine
