#pragma once
// Generation-checked handles to scene objects and their components.
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <unordered_map>

namespace engine {

class SceneObject;

struct ObjectId {
    uint32_t index = 0;       // slot in the engine's object table; 0 is the null handle
    uint32_t generation = 0;  // bumped every time the slot is freed
    uint32_t engine = 0;      // serial of the engine that issued it; serials are never reused
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr bool null() const { return index == 0; }
};

// One entry of an engine's object table; its generation moves on whenever the slot is freed.
struct ObjectSlot {
    uint32_t generation = 1;
    std::unique_ptr<SceneObject> obj;
};

// A handle reads as missing when any of these holds:
//  - it is the null handle (index 0);
//  - its slot was freed by a destruction (the slot's generation moved on);
//  - the engine that issued it is gone, even if another engine lives at the same address;
//  - it belongs to another engine than the one it is resolved against (Engine::resolve).
class ObjectRef {
public:
    constexpr ObjectRef() = default;
    constexpr explicit ObjectRef(ObjectId id) : id_(id) {}
    ObjectRef(const SceneObject* obj);  // null pointer gives the null handle

    SceneObject* get() const {
        // Handles are resolved everywhere, many times a frame, and nearly all belong to the current
        // engine: those are answered here from its table, the rest by the engine that issued them.
        if (id_.engine == table_.engine && id_.index < table_.count) {
            const ObjectSlot& s = table_.slots[id_.index];
            return s.generation == id_.generation ? s.obj.get() : nullptr;
        }
        return id_.null() ? nullptr : getFromIssuer();
    }
    SceneObject* operator->() const { return get(); }
    SceneObject& operator*() const { return *get(); }
    bool alive() const { return get() != nullptr; }
    explicit operator bool() const { return alive(); }
    ObjectId id() const { return id_; }
    bool operator==(const ObjectRef& o) const { return id_ == o.id_; }

private:
    friend class Engine;
    // The current engine's object table, kept up to date by the engine; all zero (engine serial 0)
    // when there is none.
    struct Table {
        const ObjectSlot* slots;
        uint32_t count;
        uint32_t engine;
    };
    static inline Table table_{};

    SceneObject* getFromIssuer() const;

    ObjectId id_{};
};

// Maps handles of a copied object tree to the copies; handles from outside the tree stay as they are.
class RefRemap {
public:
    void add(ObjectId from, ObjectId to) { map_[key(from)] = to; }
    ObjectRef operator()(ObjectRef r) const {
        auto it = map_.find(key(r.id()));
        return it == map_.end() ? r : ObjectRef(it->second);
    }
private:
    static uint64_t key(ObjectId id) { return (uint64_t(id.index) << 32) | id.generation; }
    std::unordered_map<uint64_t, ObjectId> map_;
};

// A handle to a component of type T; missing whenever its object is missing. Components are never
// removed from a live object, so the pointer stays good as long as the object handle does.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* c) : obj_(c ? ObjectRef(&c->object()) : ObjectRef()), ptr_(c) {}
    T* get() const { return obj_.alive() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    ObjectRef object() const { return obj_; }
    bool operator==(const Ref& o) const { return obj_ == o.obj_ && ptr_ == o.ptr_; }
    // The same component type on another object (the copy of this one after a spawn).
    Ref rebound(ObjectRef to) const;

private:
    ObjectRef obj_;
    T* ptr_ = nullptr;
};

// Walks the handle fields a component lists in references(): v(a, b, c) takes ObjectRef, Ref<T> and
// containers or arrays of them. Remapping after a spawn and the stale-handle check both read that one
// list, so a handle field cannot be left out of one of them.
class RefVisitor {
public:
    virtual ~RefVisitor() = default;
    // Sees (and may change) every object handle; a Ref<T> is seen through the handle of its object.
    virtual void visit(ObjectRef& r) = 0;

    template <class... R>
    void operator()(R&... refs) { (one(refs), ...); }

private:
    void one(ObjectRef& r) { visit(r); }
    template <class T>
    void one(Ref<T>& r) {
        ObjectRef o = r.object();
        visit(o);
        if (!(o == r.object())) r = r.rebound(o);
    }
    template <class C>
        requires requires(C& c) { std::begin(c); }
    void one(C& c) {
        for (auto& x : c) one(x);
    }
};

}  // namespace engine
