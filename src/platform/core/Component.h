#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/ObjectRef.h"

namespace engine {

class SceneObject;

// Anything attached to a scene object: behaviours, sprite displays, bodies, UI widgets.
class Component {
public:
    virtual ~Component() = default;

    SceneObject& object() const { return *owner_; }
    SceneObject* ownerOrNull() const { return owner_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    // Deep copy for template spawns; the engine attaches the copy and then calls remap() on it.
    virtual std::unique_ptr<Component> clone() const = 0;
    // Lists every handle field once: void references(RefVisitor& v) override { v(a, b, c); }
    virtual void references(RefVisitor&) {}
    // The bytes of a copy of the component, where a handle field left out of references() still
    // shows (Engine::unlistedReferences); empty for a component that does not say.
    virtual std::vector<std::byte> copiedBytes() const { return {}; }
    // Points handles that referred into the copied tree at the copies (a tile's own selection looks).
    void remap(const RefRemap& m) {
        struct Remapper : RefVisitor {
            const RefRemap& m;
            explicit Remapper(const RefRemap& map) : m(map) {}
            void visit(ObjectRef& r) override { r = m(r); }
        } v(m);
        references(v);
    }

protected:
    Component() = default;
    Component(const Component& o) : enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual void enabledChanged(bool /*on*/) {}

private:
    friend class SceneObject;
    friend class Engine;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
};

// Gives a component class its deep copy: class Foo : public Cloneable<Foo, Behaviour> { ... };
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    std::vector<std::byte> copiedBytes() const override {
        // Made in zeroed memory, so only what the copy writes shows, no leftovers of the memory's
        // earlier use (the unused end of a short string, padding).
        struct alignas(Derived) Storage {
            std::byte bytes[sizeof(Derived)];
        };
        auto storage = std::make_unique<Storage>();
        Derived* copy = new (storage->bytes) Derived(static_cast<const Derived&>(*this));
        std::vector<std::byte> out(storage->bytes, storage->bytes + sizeof(Derived));
        copy->~Derived();
        return out;
    }
};

}  // namespace engine
