#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/Wake.h"

namespace engine {

class SceneObject;
struct Collision;

// A component with hooks the engine calls. The order is documented in scene.h.
class Behaviour : public Component, public Wakeable {
public:
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    virtual void onFrame() { framesItself_ = false; }
    virtual void onGui() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onSceneLoaded() {}
    virtual void onCollisionBegin(const Collision&) {}

    // Starts a timed routine owned by this behaviour's object; it runs at once up to its first wait.
    void startRoutine(Routine r);
    // Ends every routine this behaviour started.
    void stopAllRoutines();

    // Buttons and animation events call public methods by name. A behaviour binds its names in
    // bindMethods(), which the engine calls as soon as the behaviour is attached (a template's copy
    // too), so a panel's handlers exist before the panel is first shown.
    virtual void bindMethods() {}
    void bindMethod(const std::string& name, std::function<void()> fn) { methods_[name] = std::move(fn); }
    bool hasMethod(const std::string& name) const { return methods_.count(name) != 0; }
    bool callMethod(const std::string& name);

    bool created() const { return created_; }
    bool started() const { return started_; }

protected:
    Behaviour() = default;
    // A copy is a fresh behaviour: its hooks run again for the copy, and bound methods would point
    // at the original, so they are not copied.
    Behaviour(const Behaviour& o) : Component(o), Wakeable(o) {}
    void enabledChanged(bool on) override;

private:
    friend class Engine;
    Engine* wakeEngine() const override;
    bool created_ = false;
    bool started_ = false;
    bool enabledHookDone_ = false;  // onEnable ran and onDisable has not
    bool framesItself_ = true;      // until the first frame step shows that it has none of its own
    std::unordered_map<std::string, std::function<void()>> methods_;
};

}  // namespace engine
