#pragma once
#include "platform/core/ObjectRef.h"
#include "platform/core/Vec2.h"

namespace engine {

class Collider;

// What a behaviour learns when one of its object's colliders begins touching another collider.
struct Collision {
    ObjectRef other;              // the object that was hit
    Ref<Collider> otherCollider;  // its collider that touched
    Ref<Collider> collider;       // this object's collider that touched
    Vec2 point;                   // world point of the first touch
    Vec2 normal;                  // unit normal pointing from this collider towards the other

    SceneObject* otherObject() const { return other.get(); }
};

}  // namespace engine
