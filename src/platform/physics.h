#pragma once
// 2D physics: the world that the frame loop steps, rigid bodies, colliders and collision reports.
#include "platform/BoxCollider.h"
#include "platform/CircleCollider.h"
#include "platform/Collider.h"
#include "platform/Collision.h"
#include "platform/PhysicsWorld.h"
#include "platform/RigidBody.h"
