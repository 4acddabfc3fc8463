#pragma once
// Scene objects, behaviours, templates and scenes.
//
// Lifecycle of a behaviour, in the order the engine calls it:
//  0. bindMethods  when it is attached to its object (a spawned copy too), shown or hidden: the names
//                buttons and animation events call exist before anything else runs.
//  1. onCreate   once, when its object is first shown: at once for a component added to a shown object;
//                after the whole tree exists for a spawn or a scene build. A behaviour on a hidden
//                object waits until the object (and every parent) is shown. Runs whether or not the
//                behaviour itself is switched on.
//  2. onEnable   right after onCreate, and whenever the behaviour is switched on or its object shown.
//  3. onStart    once, in the start phase of the next frame, before its first onFrame; behaviours
//                start in the order they were enabled (creation order within a scene build).
//  4. onFrame    every frame while switched on and shown, in creation order.
//  5. onGui      every GUI pass after drawing, same condition and order.
//  6. onDisable  when switched off, when its object is hidden, and before destruction.
//  7. onDestroy  once, when the object is destroyed (children before parents), if onCreate ran.
//  onSceneLoaded: after a scene build has finished and its creation hooks ran, for every created
//  behaviour on a shown object, the ones kept across loads included.
//  onCollisionBegin: after the physics step in which two colliders began touching.
//
// One frame (Engine::frame): unscaled clock -> systems poll (web client, ad networks) -> game clock
// (held at a frame time of 0, and no routines run, while a system holds game time: a full-screen
// advert) -> fixed physics steps with their collision reports -> start steps -> frame steps -> timed
// routines that are due -> deferred destructions (due delayed ones too) and the scene load -> drawing
// and the GUI pass (the runner's, after frame()).
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
