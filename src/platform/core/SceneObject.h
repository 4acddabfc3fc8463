#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec3.h"

namespace engine {

class Engine;

// A node of the scene: name, shown/hidden flag, parent and ordered children, local placement and
// components. Created, spawned and destroyed through the Engine.
class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    ObjectId id() const { return id_; }
    ObjectRef ref() const { return ObjectRef(id_); }
    Engine& engine() const { return *engine_; }

    const std::string& name() const { return name_; }
    void setName(std::string n);

    // Shown/hidden. Hiding an object hides its subtree; behaviours below get their enable/disable hooks.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);
    bool isTemplate() const { return template_; }
    bool pendingDestroy() const { return pendingDestroy_; }

    // Hierarchy.
    SceneObject* parent() const { return parent_.get(); }
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t index) const;
    SceneObject* findChild(std::string_view name) const;  // direct children first, then deeper
    const std::vector<ObjectRef>& children() const { return children_; }
    void setParent(SceneObject* newParent, bool keepWorldPlacement = true);

    // Placement: local to the parent; world placement composes the parent chain.
    Vec3 localPosition{};
    float localRotation = 0;  // degrees, counter-clockwise about the axis out of the screen
    Vec3 localScale{1, 1, 1};
    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;
    void setRotation(float worldDegrees);
    Vec3 lossyScale() const;
    Vec3 localToWorld(Vec3 local) const;

    // Components.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        // Lookups repeat every frame (layout, tiles, controllers); remember each type's answer in a
        // slot of its own, so a remembered answer is one indexed load instead of a search.
        const size_t slot = lookupSlot<T>();
        if (slot < lookups_.size() && lookups_[slot] != &unknownTag_) return static_cast<T*>(lookups_[slot]);
        T* found = nullptr;
        for (auto& c : components_)
            if ((found = dynamic_cast<T*>(c.get()))) break;
        if (slot >= lookups_.size()) lookups_.resize(slot + 1, &unknownTag_);
        lookups_[slot] = found;
        return found;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* getInChildren(bool includeHidden = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Counts, in every engine, component attachments, new parents and spawned trees, so a cache of
    // which objects carry a component, or of which of them sit at the top, can tell it may be stale.
    static uint64_t structureSerial() { return structureSerial_.load(std::memory_order_relaxed); }

private:
    friend class Engine;
    SceneObject(Engine& e, ObjectId id, std::string name) : engine_(&e), id_(id), name_(std::move(name)) {}
    void attach(std::unique_ptr<Component> c);

    Engine* engine_;
    ObjectId id_;
    std::string name_;
    bool active_ = true;
    bool template_ = false;
    bool pendingDestroy_ = false;
    bool persistent_ = false;
    uint64_t creationSerial_ = 0;
    ObjectRef parent_;
    std::vector<ObjectRef> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // get<T>() answers by type slot (null ones too); cleared whenever a component is attached.
    static size_t nextLookupSlot();
    template <class T>
    static size_t lookupSlot() {
        static const size_t slot = nextLookupSlot();  // on first use, so static initialisers may look up too
        return slot;
    }
    static void structureChanged() { structureSerial_.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<uint64_t> structureSerial_{0};
    static inline char unknownTag_ = 0;  // marks a slot whose type was not looked up yet
    mutable std::vector<void*> lookups_;
};

template <class T>
T* SceneObject::getInChildren(bool includeHidden) const {
    if (auto* t = get<T>()) return t;
    for (auto& c : children_) {
        SceneObject* o = c.get();
        if (!o || (!includeHidden && !o->activeSelf())) continue;
        if (auto* t = o->getInChildren<T>(includeHidden)) return t;
    }
    return nullptr;
}

template <class T>
Ref<T> Ref<T>::rebound(ObjectRef to) const {
    SceneObject* o = to.get();
    return Ref<T>(o ? o->get<T>() : nullptr);
}

}  // namespace engine
