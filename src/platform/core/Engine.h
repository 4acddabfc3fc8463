#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Coroutine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/SceneObject.h"

namespace engine {

// The engine holds one of each of these; their headers are included where they are used.
class AudioDevice;
class Behaviour;
class Device;
class Gui;
class Input;
class Prefs;
class Random;
class Recording;
class Routine;
class ShareSheet;
class WallClock;

struct Clock {
    float deltaTime = 0;       // scaled seconds of this frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    double time = 0;           // scaled game time since the engine started
    double unscaledTime = 0;
    uint64_t frame = 0;
    float fixedDeltaTime = 0.02f;
    bool held = false;         // a system holds game time this frame (see EngineSystem::holdsGameTime)
};

struct SceneInfo {
    int index = -1;
    std::vector<std::string> names;
    std::function<void(Engine&)> build;
};

// Owns every scene object, runs the lifecycle and the frame loop (order documented in scene.h).
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // How code reaches its engine: a component through its object (`object().engine()`); a static
    // call, a system or a routine through active(). current() is the same engine or null, for the
    // few readings that have an answer without one (WallClock::now, AudioDevice::current(),
    // Recording::current()). Set by the constructor; tests may switch between engines.
    static Engine* current() { return current_; }
    static void setCurrent(Engine* e) {
        current_ = e;
        publishTable();
    }
    // The current engine for those static calls. Calling one with no engine is a mistake of the
    // caller: it is reported and stops the process here, as no state outside an engine could serve it.
    static Engine& active() {
        if (!current_) noEngine();
        return *current_;
    }
    // The live engine with this serial, or null once it is gone. Handles find their engine this way.
    static Engine* bySerial(uint32_t serial);
    uint32_t serial() const { return engineSerial_; }

    // Objects.
    SceneObject& create(std::string name, SceneObject* parent = nullptr);
    // A template is a hidden object outside the visible scene; spawning deep-copies it.
    SceneObject& createTemplate(std::string name);
    SceneObject& spawn(const SceneObject& tmpl);  // at the template's own placement
    SceneObject& spawn(const SceneObject& tmpl, Vec3 worldPosition, float worldRotation,
                       SceneObject* parent = nullptr);
    // Names of the objects under root (root included) whose components hold a handle to an object that
    // is gone, once per such handle. Debug builds report them after every spawn.
    static std::vector<std::string> staleReferences(const SceneObject& root);
    // "object: a handle to target" for each handle to a live object that a component under root holds
    // in its own fields (arrays included; not what a container keeps elsewhere) but leaves out of its
    // references(): a spawn would not remap it, so the copy would still point into its template, and
    // the stale-handle check would not see it. Only the tests run it (over every scene and template):
    // it reads raw bytes, and a live copy's string buffers keep old bytes that can look like a handle.
    std::vector<std::string> unlistedReferences(const SceneObject& root) const;
    // Destruction happens at the end of the frame, or once `delay` seconds of game time have passed.
    void destroy(SceneObject* obj, float delay = 0);
    void destroy(ObjectRef obj, float delay = 0) { destroy(obj.get(), delay); }
    void keepAcrossLoads(SceneObject& obj);
    // Destroys every object with its hooks, kept ones included: the end of a run that should
    // store what objects store when they go (the music player's sound switch).
    void shutdown();
    SceneObject* resolve(ObjectId id) const {
        if (id.index == 0 || id.index >= slots_.size() || id.engine != engineSerial_) return nullptr;
        const ObjectSlot& s = slots_[id.index];
        return s.generation == id.generation ? s.obj.get() : nullptr;
    }

    // Lookups over shown, non-template objects, in creation order.
    SceneObject* find(std::string_view name) const;
    template <class T>
    T* findBehaviour() const {
        T* found = nullptr;
        forEachLive([&](SceneObject& o) { return o.activeInHierarchy() && (found = o.get<T>()) != nullptr; });
        return found;
    }
    template <class T>
    std::vector<T*> findAll(bool includeHidden = false) const {
        std::vector<T*> out;
        for (SceneObject* o : liveObjects())
            if (!o->isTemplate() && (includeHidden || o->activeInHierarchy()))
                for (T* t : o->getAll<T>()) out.push_back(t);
        return out;
    }
    std::vector<SceneObject*> liveObjects() const;  // creation order, templates included
    // The same walk without building a list; `f` returns true to stop early. Objects created by
    // `f` are not visited.
    template <class F>
    SceneObject* forEachLive(F&& f) const {
        const size_t n = order_.size();
        for (size_t i = 0; i < n; ++i)
            if (SceneObject* o = resolve(order_[i]); o && f(*o)) return o;
        return nullptr;
    }
    size_t objectCount() const;

    // Scenes.
    void registerScene(int index, std::vector<std::string> names, std::function<void(Engine&)> build);
    bool hasScene(std::string_view name) const;
    void loadScene(std::string_view name);  // deferred to the end of the frame
    void loadScene(int index);
    void loadSceneNow(std::string_view name);  // for start-up and tests, outside a frame
    void loadSceneNow(int index);
    const SceneInfo* activeScene() const { return active_; }
    // True from a scene load until the next frame's start steps: the new scene's objects stand as
    // built, before their start steps set them up (panels not yet hidden), so it is not shown yet.
    bool sceneStarting() const { return sceneStarting_; }
    std::string activeSceneName() const;

    // The primary pointer and keys: fed by the window or by a script before each frame().
    Input& input() { return *input_; }

    // Time and the frame loop.
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    void frame(float unscaledDt);  // one whole frame except drawing
    uint64_t frameCount() const { return clock_.frame; }
    // How soon, in unscaled seconds from the clock's present time, a frame could change anything if no
    // input arrives: 0 when something is due at the next frame (a start step, a scene load, a routine
    // waiting a frame or whose time has come, a behaviour or system that asked for the next frame), the
    // time until the first routine, delayed destruction or wake-up asked for (Wakeable) falls due,
    // kNever when only input can change anything. A window sleeps that long instead of running frames
    // that change nothing.
    double nextChange() const;
    // For a maintainer tracing what keeps a still screen awake: one line for each thing that makes
    // nextChange() `within` seconds or sooner (a routine's owner, a behaviour's object and type, a
    // system's type) with how soon it falls due.
    std::vector<std::string> wakeRequests(double within = 0) const;
    // Unscaled seconds that `gameSeconds` of game time take at the present time scale: kNever while
    // game time stands still (a time scale of 0, or held), 0 for a time already reached.
    double unscaledSecondsFor(double gameSeconds) const;
    // Moves both clocks on by `seconds` of unscaled time that the window slept through, without a
    // frame: nothing had asked to be woken in it, so game time keeps step with the wall clock and
    // what falls due after the sleep runs in the next frame, on time. Frame count, frame times and
    // physics stay as they are (nothing was moving).
    void skipIdleTime(double seconds);

    // Systems are owned by the engine and driven by the frame loop.
    template <class T, class... Args>
    T& addSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& r = *s;
        static_cast<EngineSystem&>(r).loop_ = this;
        r.wakeNextFrame();  // for its first poll
        systems_.push_back(std::move(s));
        systemLookups_.clear();
        return r;
    }
    template <class T>
    T* system() const {
        // Asked for many times a frame: each type's answer (none included) is remembered in a slot
        // of its own until the next system is added.
        const size_t slot = systemSlot<T>();
        if (slot < systemLookups_.size() && systemLookups_[slot] != &unknownSystem_)
            return static_cast<T*>(systemLookups_[slot]);
        T* found = nullptr;
        for (auto& s : systems_)
            if ((found = dynamic_cast<T*>(s.get()))) break;
        if (slot >= systemLookups_.size()) systemLookups_.resize(slot + 1, &unknownSystem_);
        systemLookups_[slot] = found;
        return found;
    }

    // What a run has of the outside world, each one this engine's own and gone with it. The
    // preference store starts as an empty one in memory until the run installs its own.
    Prefs& prefs() { return *prefs_; }
    template <class P>
    P& setPrefs(std::unique_ptr<P> store) {
        P& r = *store;
        prefs_ = std::move(store);
        return r;
    }
    // The sound output; null (sounds only keep their time) until one is installed.
    AudioDevice* audio() const { return audio_.get(); }
    template <class A>
    A& setAudio(std::unique_ptr<A> device) {
        A& r = *device;
        audio_ = std::move(device);
        return r;
    }
    // The recording being made or replayed of this run (Recording.h), or null.
    Recording* recording() const { return recording_.get(); }
    void setRecording(std::unique_ptr<Recording> r);
    Random& random() { return *random_; }
    Device& device() { return *device_; }
    ShareSheet& shareSheet() { return *shareSheet_; }
    Gui& gui() { return *gui_; }
    WallClock& wallClock() { return *wallClock_; }

    // One value of each of the game's own types that the run keeps (its settings), made by T's
    // default constructor on first use and gone with the engine, which needs no game header for it.
    template <class T>
    T& state() {
        for (auto& [type, held] : states_)
            if (type == std::type_index(typeid(T))) return static_cast<HeldState<T>&>(*held).value;
        states_.emplace_back(std::type_index(typeid(T)), std::make_unique<HeldState<T>>());
        return static_cast<HeldState<T>&>(*states_.back().second).value;
    }

    // Routines (see Routine.h).
    void startRoutine(Behaviour& owner, Routine r);
    void stopRoutines(const Behaviour& owner);
    size_t routineCount() const;

    // Called by the frame loop's GUI pass; exposed for drawing back ends.
    void guiPass();

    // Internal hooks used by SceneObject, Component and the awaiters.
    void componentAttached(Component& c);
    void activeChanged(SceneObject& obj, bool nowActiveInHierarchy);
    void behaviourEnabledChanged(Behaviour& b, bool on);
    void renamed(SceneObject& obj, const std::string& oldName);
    void suspendCurrentRoutine(std::coroutine_handle<> h, double wakeTime, uint64_t wakeFrame);

private:
    struct RoutineEntry;
    struct Delayed {
        ObjectRef obj;
        double due;
    };

    SceneObject& newObject(std::string name);
    void copyTree(const SceneObject& src, SceneObject* parent, RefRemap& remap, std::vector<SceneObject*>& made);
    void awaken(SceneObject& obj);   // creation + enable hooks of a newly shown object's behaviours
    void awakenTree(SceneObject& root);
    void sleepTree(SceneObject& root);
    void destroyNow(SceneObject& obj);
    void forgetName(const std::string& name, ObjectId id);
    void runStartSteps();
    void runFrameSteps();
    void runRoutines();
    void endOfFrame();
    void doLoadScene(const SceneInfo& s);
    const SceneInfo* findScene(std::string_view name) const;
    const SceneInfo* findScene(int index) const;
    void compact();
    // Points the inline handle lookup at the current engine's table; after any change of the
    // current engine or of its table's storage.
    static void publishTable();
    [[noreturn]] static void noEngine();
    // While an engine runs a frame, a scene load, its GUI pass or its shutdown, the static calls made
    // from its objects act on it, whichever engine is current around it.
    struct Acting {
        explicit Acting(Engine* e) : previous(std::exchange(current_, e)) {
            if (previous != e) publishTable();
        }
        ~Acting() {
            if (std::exchange(current_, previous) != previous) publishTable();
        }
        Acting(const Acting&) = delete;
        Acting& operator=(const Acting&) = delete;
        Engine* previous;
    };

    struct AnyState {
        virtual ~AnyState() = default;
    };
    template <class T>
    struct HeldState : AnyState {
        T value{};
    };

    static inline Engine* current_ = nullptr;
    // Serials count up from far above the small numbers a component's fields are full of, so a handle's
    // three words (slot, generation, serial) never read as three counters (unlistedReferences).
    static inline uint32_t lastSerial_ = 0x5e000000;
    static inline std::vector<Engine*> live_;  // rarely more than two: a run's, and a test's spare
    Engine* previous_ = nullptr;
    uint32_t engineSerial_ = 0;

    // Declared before the objects, so they outlive every object and system of the engine.
    std::unique_ptr<Prefs> prefs_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<Recording> recording_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<ShareSheet> shareSheet_;
    std::unique_ptr<Gui> gui_;
    std::unique_ptr<WallClock> wallClock_;
    std::vector<std::pair<std::type_index, std::unique_ptr<AnyState>>> states_;

    std::vector<ObjectSlot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<ObjectId> order_;  // creation order; may hold freed ids until compacted
    // Objects by name for find(); entries of freed objects are dropped when their object goes.
    std::unordered_map<std::string, std::vector<ObjectId>> byName_;
    uint64_t serial_ = 0;
    int deferHooks_ = 0;
    std::vector<ObjectRef> deferred_;  // objects created while hooks were held back

    std::vector<Behaviour*> behaviours_;  // attach order; null once destroyed
    std::vector<Behaviour*> pendingStart_;
    std::vector<ObjectRef> pendingDestroy_;
    std::vector<Delayed> delayed_;
    bool needsCompact_ = false;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    RoutineEntry* runningRoutine_ = nullptr;

    std::vector<SceneInfo> scenes_;
    const SceneInfo* active_ = nullptr;
    const SceneInfo* pendingLoad_ = nullptr;
    bool sceneStarting_ = false;

    std::vector<std::unique_ptr<EngineSystem>> systems_;
    static size_t nextSystemSlot();
    template <class T>
    static size_t systemSlot() {
        static const size_t slot = nextSystemSlot();
        return slot;
    }
    static inline char unknownSystem_ = 0;  // marks a slot whose type was not looked up yet
    mutable std::vector<void*> systemLookups_;
    std::unique_ptr<Input> input_;
    Clock clock_;
    double fixedAccumulator_ = 0;
};

}  // namespace engine
