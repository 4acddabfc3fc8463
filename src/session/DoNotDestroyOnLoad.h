/*
 * Hands its own object to the engine's keep-across-loads call as soon as it is created.
 */
#pragma once
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

// Makes its object survive scene loads.
class DoNotDestroyOnLoad : public engine::Cloneable<DoNotDestroyOnLoad, engine::Behaviour> {
public:
    void onCreate() override { object().engine().keepAcrossLoads(object()); }
};
