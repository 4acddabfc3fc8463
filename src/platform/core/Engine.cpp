/*
 * Runs the game: it owns the scene objects in a table of reusable slots, calls their behaviours'
 * hooks, builds scenes and resumes waiting routines. A handle carries slot index, generation and
 * engine serial, so raising a slot's generation makes old handles stale. frame() polls the
 * systems, advances the clock, runs fixed, start and frame steps and routines, then carries out
 * queued destruction and a queued scene load. Hooks may create or destroy objects, so dead entries
 * are nulled or marked first and swept later. nextChange() reports how long nothing is due, and
 * skipIdleTime() moves the clock across such a gap.
 */
#include "platform/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

#include "platform/audio/AudioDevice.h"
#include "platform/replay/Recording.h"
#include "platform/device/Input.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/device/Device.h"
#include "platform/device/ShareSheet.h"
#include "platform/device/WallClock.h"
#include "platform/render/Gui.h"

namespace engine {

namespace {

// Float frame times summed in double land a hair short of exact waits; a wait this close counts as due.
constexpr double kDueTolerance = 1e-5;

}  // namespace

// One started routine. It owns the outermost coroutine frame and frees it in its destructor.
// Entries sit behind unique_ptr, so runningRoutine_ stays valid when routines_ grows.
struct Engine::RoutineEntry {
    ObjectRef owner;
    // Compared by address in stopRoutines(); wakeRequests() reads through it after checking that
    // the owner is alive.
    const Behaviour* starter = nullptr;
    Routine::Handle top;
    std::coroutine_handle<> leaf;  // the innermost routine that is waiting
    // Both limits must be reached. A wait of 0 seconds begun in frame 7 gets wakeFrame 8, so it
    // cannot resume within the same frame.
    double wakeTime = 0;
    uint64_t wakeFrame = 0;
    bool cancelled = false;
    ~RoutineEntry() {
        if (top) top.destroy();
    }
};

Engine::Engine()
    : previous_(current_), engineSerial_(++lastSerial_), prefs_(std::make_unique<MemoryPrefs>()),
      random_(std::make_unique<Random>()), device_(std::make_unique<Device>()),
      shareSheet_(std::make_unique<ShareSheet>()), gui_(std::make_unique<Gui>()),
      wallClock_(std::make_unique<WallClock>()), input_(std::make_unique<Input>()) {
    // previous_ took the old value in the initialiser list, before this line replaces it.
    current_ = this;
    live_.push_back(this);
    slots_.emplace_back();  // index 0 is the null handle
    publishTable();
}

Engine::~Engine() {
    // Tear down without hooks: the game is over, nothing may run any more. Whatever the objects'
    // destructors reach through the static calls is this engine's.
    {
        const Acting acting(this);
        // Routines go first, so coroutine frames are destroyed while the objects their locals may
        // refer to still exist.
        routines_.clear();
        for (auto& s : slots_) s.obj.reset();
    }
    std::erase(live_, this);
    // Back to the engine that was current before this one, if it still lives.
    if (current_ == this) current_ = std::find(live_.begin(), live_.end(), previous_) != live_.end() ? previous_ : nullptr;
    // The published table points into slots_, so it has to be switched before that vector is freed
    // with the other members.
    publishTable();
}

void Engine::setRecording(std::unique_ptr<Recording> r) { recording_ = std::move(r); }

void Engine::noEngine() {
    Log::error("A clock, random draw, preference, device, share, routine or web call was made with no engine running");
    std::abort();
}

// Hands out 0, 1, 2 and so on from one counter shared by all engines.
size_t Engine::nextSystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

// ObjectRef keeps a raw pointer to the current engine's slots, with their count and serial. Call
// this whenever the current engine changes or its slot vector may have moved.
void Engine::publishTable() {
    // An engine made before the current one may have gone first: only a live one is published.
    Engine* e = std::find(live_.begin(), live_.end(), current_) != live_.end() ? current_ : nullptr;
    ObjectRef::table_ = e ? ObjectRef::Table{e->slots_.data(), uint32_t(e->slots_.size()), e->engineSerial_}
                          : ObjectRef::Table{};
}

// Tries the current engine first, then the other live ones; null means that the engine with this
// serial is gone.
Engine* Engine::bySerial(uint32_t serial) {
    if (current_ && current_->engineSerial_ == serial) return current_;
    for (Engine* e : live_)
        if (e->engineSerial_ == serial) return e;
    return nullptr;
}

// Reuses the slot freed last, or appends one. A slot's generation was raised when it was freed, so
// index 5 freed at generation 2 comes back as 5 with generation 3, and handles to the former
// object do not match the new one.
SceneObject& Engine::newObject(std::string name) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
        // Growing may have moved the slots and has changed their count, so the published table is
        // out of date.
        if (current_ == this) publishTable();
    }
    // Taken only after the growth above, which would invalidate an earlier reference.
    ObjectSlot& s = slots_[index];
    ObjectId id{index, s.generation, engineSerial_};
    s.obj.reset(new SceneObject(*this, id, std::move(name)));
    // Lets find() prefer the oldest object of a name, even after renames have changed the order of
    // the name lists.
    s.obj->creationSerial_ = ++serial_;
    order_.push_back(id);
    byName_[s.obj->name_].push_back(id);
    return *s.obj;
}

// A child takes over its parent's template mark. While hooks are deferred the object is queued for
// doLoadScene() to awaken; otherwise componentAttached() runs hooks as behaviours are added.
SceneObject& Engine::create(std::string name, SceneObject* parent) {
    SceneObject& o = newObject(std::move(name));
    if (parent) {
        o.parent_ = parent->ref();
        parent->children_.push_back(o.ref());
        o.template_ = parent->template_;
        SceneObject::structureChanged();
    }
    if (deferHooks_ > 0) deferred_.push_back(o.ref());
    return o;
}

// The template mark keeps the object out of find() and makes activeChanged() ignore it, so showing
// it runs no hooks.
SceneObject& Engine::createTemplate(std::string name) {
    SceneObject& o = newObject(std::move(name));
    o.active_ = false;
    o.template_ = true;
    return o;
}

// Copies depth first, parent before children, so the first entry of made is the root. No hook runs
// here and the template mark is not copied. The reference o survives the recursion because objects
// live on the heap; only their slots move when the table grows.
void Engine::copyTree(const SceneObject& src, SceneObject* parent, RefRemap& remap, std::vector<SceneObject*>& made) {
    SceneObject& o = newObject(src.name_);
    o.active_ = src.active_;
    o.localPosition = src.localPosition;
    o.localRotation = src.localRotation;
    o.localScale = src.localScale;
    if (parent) {
        o.parent_ = parent->ref();
        parent->children_.push_back(o.ref());
    }
    // spawn() uses these pairs of old and new ids to turn handles within the template into handles
    // within the copy.
    remap.add(src.id(), o.id());
    made.push_back(&o);
    for (auto& c : src.components_) {
        auto copy = c->clone();
        copy->owner_ = &o;
        // The copy does not pass through componentAttached(), which binds the methods of
        // behaviours added the usual way.
        if (auto* b = dynamic_cast<Behaviour*>(copy.get())) b->bindMethods();
        o.components_.push_back(std::move(copy));
    }
    for (auto& c : src.children_)
        if (SceneObject* child = c.get()) copyTree(*child, &o, remap, made);
}

// Walks the tree with an explicit stack and returns the object's name once for each listed handle
// that is set but dead, so a name can repeat. Null handles are fine.
std::vector<std::string> Engine::staleReferences(const SceneObject& root) {
    struct Check : RefVisitor {
        const std::string* name = nullptr;
        std::vector<std::string> found;
        void visit(ObjectRef& r) override {
            if (!r.id().null() && !r.alive()) found.push_back(*name);
        }
    } check;
    std::vector<const SceneObject*> todo{&root};
    while (!todo.empty()) {
        const SceneObject* o = todo.back();
        todo.pop_back();
        check.name = &o->name();
        for (auto& c : o->components()) c->references(check);
        for (auto& c : o->children())
            if (const SceneObject* child = c.get()) todo.push_back(child);
    }
    return std::move(check.found);
}

// Looks for handles in the raw bytes of each component's copy and reports those that references()
// did not list. Components whose copiedBytes() is empty yield nothing.
std::vector<std::string> Engine::unlistedReferences(const SceneObject& root) const {
    struct Listed : RefVisitor {
        std::vector<ObjectId> ids;
        void visit(ObjectRef& r) override { ids.push_back(r.id()); }
    };
    std::vector<std::string> found;
    std::vector<const SceneObject*> todo{&root};
    while (!todo.empty()) {
        const SceneObject* o = todo.back();
        todo.pop_back();
        for (auto& c : o->components()) {
            Listed listed;
            c->references(listed);
            // A handle is three 32-bit words, aligned as they are; one of this engine's, naming an object
            // that lives, is no accident of the bytes around it.
            const std::vector<std::byte> bytes = c->copiedBytes();
            // Moves by the alignment, not the size, because a handle may begin at any aligned
            // offset: 0, 4, 8 and so on.
            for (size_t at = 0; at + sizeof(ObjectId) <= bytes.size(); at += alignof(ObjectId)) {
                ObjectId id;
                std::memcpy(&id, bytes.data() + at, sizeof id);
                // The index check has to come before the slot lookup, since these bytes may be any
                // number.
                if (id.null() || id.engine != engineSerial_ || id.index >= slots_.size()) continue;
                const ObjectSlot& s = slots_[id.index];
                if (!s.obj || s.generation != id.generation) continue;
                auto it = std::find(listed.ids.begin(), listed.ids.end(), id);
                if (it != listed.ids.end()) {
                    // Each listed id accounts for one find. A component that holds the same object
                    // twice but lists it once is therefore still reported.
                    listed.ids.erase(it);
                    continue;
                }
                found.push_back(o->name() + ": a handle to \"" + s.obj->name() + "\"");
            }
        }
        for (auto& c : o->children())
            if (const SceneObject* child = c.get()) todo.push_back(child);
    }
    return found;
}

// Places the copy at the template's own position and rotation, without a parent.
SceneObject& Engine::spawn(const SceneObject& tmpl) {
    return spawn(tmpl, tmpl.position(), tmpl.rotation(), nullptr);
}

// The order matters: copy the whole tree, place the root, remap handles, register the behaviours,
// and only then run hooks, so that a hook sees a finished tree.
SceneObject& Engine::spawn(const SceneObject& tmpl, Vec3 pos, float rot, SceneObject* parent) {
    RefRemap remap;
    std::vector<SceneObject*> made;
    copyTree(tmpl, nullptr, remap, made);
    SceneObject::structureChanged();  // the copies' components bypass attach()
    SceneObject& root = *made.front();
    // Templates made by createTemplate() are inactive, and copyTree() copied that state.
    root.active_ = true;
    // The root has no parent at this point, so the template's overall scale becomes its local
    // scale.
    root.localScale = tmpl.lossyScale();
    root.localPosition = pos;
    root.localRotation = rot;
    if (parent) root.setParent(parent, true);
    // Waits until every copy exists, because a handle may point at a sibling copied after the
    // component that holds it.
    for (SceneObject* o : made)
        for (auto& c : o->components_) c->remap(remap);
#ifndef NDEBUG
    for (const std::string& name : staleReferences(root))
        Log::error("Spawned \"" + name + "\" from \"" + tmpl.name() + "\" holds a handle to an object that is gone");
#endif
    // Hooks run once the whole tree exists, as for a scene build.
    for (SceneObject* o : made)
        for (auto& c : o->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours_.push_back(b);
    // During a scene build the copies are queued one by one, as doLoadScene() awakens single
    // objects and not trees.
    if (deferHooks_ > 0) {
        for (SceneObject* o : made) deferred_.push_back(o->ref());
    } else if (root.activeInHierarchy()) {
        awakenTree(root);
    }
    return root;
}

// Only behaviours need work here. Awakening the whole object again is harmless, since flags keep
// hooks that have already run from repeating.
void Engine::componentAttached(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        b->bindMethods();
        behaviours_.push_back(b);
        SceneObject& o = c.object();
        if (deferHooks_ == 0 && o.activeInHierarchy()) awaken(o);
    }
}

// Gives each behaviour its creation hook once, then its enable hook if it is switched on. It may
// be called repeatedly for the same object.
void Engine::awaken(SceneObject& o) {
    // Index loop: a creation hook may add components to its own object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(o.components_[i].get());
        if (!b) continue;
        if (!b->created_) {
            // Set before the hook: a component attached inside onCreate() re-enters awaken() for
            // this object, which would otherwise call the hook again.
            b->created_ = true;
            b->onCreate();
            // The creation hook may have hidden or destroyed its own object; the remaining
            // behaviours then get no hooks now.
            if (!o.activeInHierarchy() || o.pendingDestroy_) return;
        }
        if (b->enabled() && !b->enabledHookDone_) {
            b->enabledHookDone_ = true;
            b->onEnable();
            // A behaviour switched off and on before its start step is queued twice;
            // runStartSteps() skips the second entry.
            if (!b->started_) pendingStart_.push_back(b);
        }
    }
}

// Parents are awakened before children. Inactive children are passed over and get their hooks when
// they are activated.
void Engine::awakenTree(SceneObject& root) {
    if (!root.activeInHierarchy()) return;
    awaken(root);
    for (size_t i = 0; i < root.children_.size(); ++i)
        if (SceneObject* c = root.children_[i].get(); c && c->active_) awakenTree(*c);
}

// Calls onDisable() only where onEnable() has run, so the two stay paired. Children that are
// inactive themselves are skipped.
void Engine::sleepTree(SceneObject& root) {
    for (auto& c : root.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->enabledHookDone_) {
            b->enabledHookDone_ = false;
            b->onDisable();
        }
    for (size_t i = 0; i < root.children_.size(); ++i)
        if (SceneObject* c = root.children_[i].get(); c && c->active_) sleepTree(*c);
}

// During a scene build, showing an object only queues it, while hiding takes effect at once.
void Engine::activeChanged(SceneObject& obj, bool shown) {
    if (obj.template_) return;
    if (shown) {
        if (deferHooks_ > 0) deferred_.push_back(obj.ref());
        else awakenTree(obj);
    } else {
        sleepTree(obj);
    }
}

void Engine::behaviourEnabledChanged(Behaviour& b, bool on) {
    SceneObject& o = b.object();
    // Nothing to do yet: awaken() reads the enabled flag itself once the object is active.
    if (!b.created_ || !o.activeInHierarchy()) return;
    if (on && !b.enabledHookDone_) {
        b.enabledHookDone_ = true;
        b.onEnable();
        if (!b.started_) pendingStart_.push_back(&b);
    } else if (!on && b.enabledHookDone_) {
        b.enabledHookDone_ = false;
        b.onDisable();
    }
}

// Never frees the object itself. It stays alive until endOfFrame(), and asking again for an object
// already queued has no effect. A delay counts in game time, so it stretches while the time scale
// is below 1.
void Engine::destroy(SceneObject* obj, float delay) {
    if (!obj) return;
    if (delay > 0) {
        delayed_.push_back({obj->ref(), clock_.time + delay});
        return;
    }
    if (obj->pendingDestroy_) return;
    obj->pendingDestroy_ = true;
    pendingDestroy_.push_back(obj->ref());
}

// The mark goes on the root because doLoadScene() looks only at roots and destroys whole trees.
void Engine::keepAcrossLoads(SceneObject& obj) {
    SceneObject* root = &obj;
    while (root->parent()) root = root->parent();
    root->persistent_ = true;
}

// Ends the game with hooks, unlike the destructor: every tree, kept ones and templates included,
// gets its disable and destruction hooks.
void Engine::shutdown() {
    const Acting acting(this);
    pendingLoad_ = nullptr;
    std::vector<ObjectRef> roots;
    for (SceneObject* o : liveObjects())
        if (!o->parent()) roots.push_back(o->ref());
    // By handle: a destruction hook may take other objects with it.
    for (ObjectRef r : roots)
        if (SceneObject* o = r.get()) destroyNow(*o);
    pendingDestroy_.clear();
    delayed_.clear();
    routines_.clear();
    compact();
}

// Frees the object and its subtree at once. The steps are ordered so that hooks run while the
// object is whole, and all references the engine holds are dropped before the memory goes.
void Engine::destroyNow(SceneObject& obj) {
    // Children go first; the object's own hooks see a parent that still exists.
    while (!obj.children_.empty()) {
        // Read afresh each round, because destroying the child removes its handle from this list;
        // that is what ends the loop. Handles already dead are popped by hand.
        SceneObject* c = obj.children_.back().get();
        if (!c) {
            obj.children_.pop_back();
            continue;
        }
        destroyNow(*c);
    }
    // Every behaviour is disabled before any gets onDestroy(), so in a destruction hook its
    // siblings are all switched off.
    for (auto& c : obj.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            if (b->enabledHookDone_) {
                b->enabledHookDone_ = false;
                b->onDisable();
            }
        }
    // Behaviours whose creation hook never ran, as on templates, get no destruction hook either.
    for (auto& c : obj.components_)
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->created_) b->onDestroy();
    // Routines die with their object, and nothing waits on a freed behaviour any more.
    for (auto& r : routines_)
        if (r && r->owner == obj.ref()) r->cancelled = true;
    for (auto& c : obj.components_) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b) continue;
        // Nulled and not erased, so that loops going through these lists by index keep their
        // places; compact() removes the nulls.
        std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
        std::replace(pendingStart_.begin(), pendingStart_.end(), b, static_cast<Behaviour*>(nullptr));
    }
    if (SceneObject* p = obj.parent()) {
        auto& v = p->children_;
        v.erase(std::remove(v.begin(), v.end(), obj.ref()), v.end());
    }
    forgetName(obj.name_, obj.id());
    const uint32_t index = obj.id().index;
    ObjectSlot& s = slots_[index];
    // The object leaves its slot and the generation rises before its destructor runs, so handles
    // to it are already dead by then. The slot is not touched after the reset, as a destructor
    // could reach the engine again.
    auto dying = std::move(s.obj);
    ++s.generation;
    freeSlots_.push_back(index);
    needsCompact_ = true;
    dying.reset();
}

// In creation order, templates and inactive objects included. The pointers hold only until
// something is destroyed, which is why callers that destroy turn them into handles first.
std::vector<SceneObject*> Engine::liveObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(order_.size());
    for (ObjectId id : order_)
        if (SceneObject* o = resolve(id)) out.push_back(o);
    return out;
}

size_t Engine::objectCount() const {
    size_t n = 0;
    for (auto& s : slots_) n += s.obj ? 1 : 0;
    return n;
}

// Removes a name's entry once its list is empty, so the map does not grow with every name ever
// used.
void Engine::forgetName(const std::string& name, ObjectId id) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    std::erase(it->second, id);
    if (it->second.empty()) byName_.erase(it);
}

// Expects the object to carry its new name already.
void Engine::renamed(SceneObject& obj, const std::string& oldName) {
    forgetName(oldName, obj.id());
    byName_[obj.name_].push_back(obj.id());
}

// Returns the oldest active object of that name that is not a template: of two with serials 4 and
// 9, the first wins. Null if there is none.
SceneObject* Engine::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    if (it == byName_.end()) return nullptr;
    SceneObject* best = nullptr;
    for (ObjectId id : it->second)
        if (SceneObject* o = resolve(id); o && !o->template_ && o->activeInHierarchy())
            if (!best || o->creationSerial_ < best->creationSerial_) best = o;
    return best;
}

// ---- scenes ----

void Engine::registerScene(int index, std::vector<std::string> names, std::function<void(Engine&)> build) {
    scenes_.push_back({index, std::move(names), std::move(build)});
    active_ = nullptr;  // the vector may have moved; scenes are registered before any load
}

// A scene may have several names; the first registered scene with a match wins.
const SceneInfo* Engine::findScene(std::string_view name) const {
    for (auto& s : scenes_)
        for (auto& n : s.names)
            if (n == name) return &s;
    return nullptr;
}

const SceneInfo* Engine::findScene(int index) const {
    for (auto& s : scenes_)
        if (s.index == index) return &s;
    return nullptr;
}

bool Engine::hasScene(std::string_view name) const { return findScene(name) != nullptr; }

// Only notes the request; endOfFrame() carries it out. A later request in the same frame replaces
// this one, and an unknown name is logged and changes nothing.
void Engine::loadScene(std::string_view name) {
    if (const SceneInfo* s = findScene(name)) pendingLoad_ = s;
    else Log::error("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
}

void Engine::loadScene(int index) {
    if (const SceneInfo* s = findScene(index)) pendingLoad_ = s;
    else Log::error("Scene with index " + std::to_string(index) + " couldn't be loaded because it is not registered");
}

void Engine::loadSceneNow(std::string_view name) {
    const Acting acting(this);
    loadScene(name);
    // The request is cleared before the load starts, so a loadScene() call made by the build or a
    // hook is kept for later and not wiped.
    if (pendingLoad_) doLoadScene(*std::exchange(pendingLoad_, nullptr));
}

void Engine::loadSceneNow(int index) {
    const Acting acting(this);
    loadScene(index);
    if (pendingLoad_) doLoadScene(*std::exchange(pendingLoad_, nullptr));
}

// Gives the first registered name, or an empty string before the first load and for a scene
// without names.
std::string Engine::activeSceneName() const {
    return active_ && !active_->names.empty() ? active_->names.front() : std::string();
}

void Engine::doLoadScene(const SceneInfo& s) {
    // Everything that is not kept across loads goes, templates included.
    std::vector<ObjectRef> roots;
    // Roots are enough, since destroyNow() takes the children along.
    for (SceneObject* o : liveObjects())
        if (!o->parent() && !o->persistent_) roots.push_back(o->ref());
    for (ObjectRef r : roots)
        if (SceneObject* o = r.get()) destroyNow(*o);
    pendingDestroy_.clear();
    // Entries of kept objects stay, so a timed destruction carries on into the new scene.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.obj.alive(); }),
                   delayed_.end());
    compact();

    active_ = &s;
    // Holds hooks back while the scene is built, so the first creation hook can already find every
    // object in it.
    ++deferHooks_;
    s.build(*this);
    --deferHooks_;
    // Emptied before the hooks run, because they may reach the engine and queue more.
    auto made = std::move(deferred_);
    deferred_.clear();
    // Single objects, not trees: creation and spawning queued each object by itself. One that was
    // queued twice is caught by the flags in awaken().
    for (ObjectRef r : made)
        if (SceneObject* o = r.get(); o && o->activeInHierarchy()) awaken(*o);
    // Kept objects from earlier scenes are told as well. The size is read each time round, so
    // behaviours added by these hooks are reached too.
    for (size_t i = 0; i < behaviours_.size(); ++i)
        if (Behaviour* b = behaviours_[i]; b && b->created_ && b->object().activeInHierarchy()) b->onSceneLoaded();
    // Makes nextChange() answer 0 until the next start steps have run.
    sceneStarting_ = true;
}

// ---- routines ----

void Engine::startRoutine(Behaviour& owner, Routine r) {
    if (r.done()) return;
    auto entry = std::make_unique<RoutineEntry>();
    entry->owner = owner.object().ref();
    entry->starter = &owner;
    entry->top = r.release();
    entry->leaf = entry->top;
    RoutineEntry* e = entry.get();
    // Listed before its first run, so a stop request made from inside the routine finds the entry.
    routines_.push_back(std::move(entry));
    // Saved and put back because a running routine may start another one, which runs nested inside
    // it up to its first wait.
    RoutineEntry* prev = std::exchange(runningRoutine_, e);
    // Left empty while the routine runs; a wait fills it through suspendCurrentRoutine().
    e->leaf = {};
    e->top.resume();
    runningRoutine_ = prev;
    // Marked only, as runRoutines() may be walking the list right now.
    if (e->top.done()) e->cancelled = true;
}

// Marks the entries and leaves freeing to the later sweep, since a routine may stop itself while
// its own frame is still running.
void Engine::stopRoutines(const Behaviour& owner) {
    for (auto& r : routines_)
        if (r && r->starter == &owner) r->cancelled = true;
}

size_t Engine::routineCount() const {
    size_t n = 0;
    for (auto& r : routines_) n += (r && !r->cancelled) ? 1 : 0;
    return n;
}

// Records where and when to resume. The handle is that of the innermost coroutine, which may be
// nested several levels below the top one.
void Engine::suspendCurrentRoutine(std::coroutine_handle<> h, double wakeTime, uint64_t wakeFrame) {
    if (!runningRoutine_) {
        Log::warning("A routine waited outside the engine's scheduler; it will not resume");
        return;
    }
    runningRoutine_->leaf = h;
    runningRoutine_->wakeTime = wakeTime;
    runningRoutine_->wakeFrame = wakeFrame;
}

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const {
    Engine& e = Engine::active();
    // In frame 600 at time 10, a wait of 2 seconds is due from time 12 and not before frame 601.
    e.suspendCurrentRoutine(h, e.clock().time + seconds, e.clock().frame + 1);
}

void NextFrame::await_suspend(std::coroutine_handle<> h) const {
    Engine& e = Engine::active();
    // A wake time of 0 has already passed, so only the frame number counts.
    e.suspendCurrentRoutine(h, 0, e.clock().frame + 1);
}

void Engine::runRoutines() {
    // Routines started during this pass have already run to their first wait, so they are left for
    // the next frame.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        // An empty leaf means that the routine is running further up the call stack or has no wait
        // to resume from.
        if (!e || e->cancelled || !e->leaf) continue;
        if (!e->owner.alive()) {
            e->cancelled = true;
            continue;
        }
        // With a wake time of 12, a clock at 11.999995 is close enough; without the tolerance the
        // wait would last a frame longer.
        if (clock_.frame < e->wakeFrame || clock_.time + kDueTolerance < e->wakeTime) continue;
        // Cleared before resuming, so that a new wait set during the run is not overwritten.
        auto leaf = std::exchange(e->leaf, {});
        RoutineEntry* prev = std::exchange(runningRoutine_, e);
        leaf.resume();
        runningRoutine_ = prev;
        if (e->top.done()) e->cancelled = true;
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) { return !r || r->cancelled; });
}

// ---- frame loop ----

void Engine::runStartSteps() {
    sceneStarting_ = false;
    // Behaviours enabled by a start step land in the fresh list and start in the next frame.
    auto due = std::move(pendingStart_);
    pendingStart_.clear();
    for (size_t i = 0; i < due.size(); ++i) {
        Behaviour* b = due[i];
        // Skips destroyed entries and the second entry of a behaviour queued twice.
        if (!b || b->started_) continue;
        if (!b->enabledHookDone_) continue;  // switched off again: it starts when enabled
        b->started_ = true;
        b->onStart();
    }
}

void Engine::runFrameSteps() {
    // Behaviours added by a frame step are left for the next frame.
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        // One without a frame step of its own (found at its first) has nothing to do here.
        if (!b || !b->started_ || !b->enabledHookDone_ || !b->framesItself_) continue;
        b->onFrame();
    }
}

// Behaviours come before systems, and none takes part before its start step has run.
void Engine::guiPass() {
    const Acting acting(this);
    const size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_ || !b->enabledHookDone_) continue;
        b->onGui();
    }
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->onGui();
}

// Sweeps out the nulls left by destroyNow() and the ids that no longer resolve, keeping the order
// of the rest.
void Engine::compact() {
    std::erase(behaviours_, nullptr);
    std::erase(pendingStart_, nullptr);
    std::erase_if(order_, [this](ObjectId id) { return resolve(id) == nullptr; });
    needsCompact_ = false;
}

void Engine::endOfFrame() {
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        if (clock_.time + kDueTolerance >= it->due) {
            // Without a delay destroy() only queues, so delayed_ does not change under the
            // iterator; an object already gone arrives as null and is ignored.
            destroy(it->obj.get());
            it = delayed_.erase(it);
        } else {
            ++it;
        }
    }
    // Repeats because destruction hooks may queue more objects. Each batch holds handles, as
    // destroying a parent also takes children that were queued themselves.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (ObjectRef r : batch)
            if (SceneObject* o = r.get()) destroyNow(*o);
    }
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& r) { return !r || r->cancelled; });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->endOfFrame();
    // Loads after this frame's destruction, so no queued object is carried over.
    if (pendingLoad_) doLoadScene(*std::exchange(pendingLoad_, nullptr));
    if (needsCompact_) compact();
}

// Advances the game by one frame. Unscaled time moves on even while a system holds game time; the
// hold stops scaled time, and with it fixed steps and routines, but frame steps still run with a
// delta of 0.
void Engine::frame(float unscaledDt) {
    const Acting acting(this);
    clock_.unscaledDeltaTime = unscaledDt;
    clock_.unscaledTime += unscaledDt;
    ++clock_.frame;

    // Index loops: a system may be added from inside another's step (a click creating a panel).
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->poll();
    // Decided after the polls, so the frame in which an advert closes already runs on.
    clock_.held = false;
    // The first system that asks for a hold settles it.
    for (size_t i = 0; i < systems_.size() && !clock_.held; ++i) clock_.held = systems_[i]->holdsGameTime();
    clock_.deltaTime = clock_.held ? 0.0f : unscaledDt * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    // Fixed steps in game time: none while the time scale is 0.
    fixedAccumulator_ += clock_.deltaTime;
    // A frame of 0.05 s with steps of 0.02 s runs two steps and carries 0.01 s over. The small
    // margin keeps rounding from delaying a step that is full.
    while (fixedAccumulator_ >= clock_.fixedDeltaTime - 1e-6) {
        fixedAccumulator_ -= clock_.fixedDeltaTime;
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->fixedStep(clock_.fixedDeltaTime);
    }
    // Start steps come first, so a behaviour gets its start and its first frame step in the same
    // frame.
    runStartSteps();
    runFrameSteps();
    if (!clock_.held) runRoutines();
    endOfFrame();
}

// Converts a span of game time to unscaled time: 3 seconds at scale 0.5 take 6. While game time
// stands still the answer is kNever, unless the span is already over.
double Engine::unscaledSecondsFor(double gameSeconds) const {
    if (gameSeconds <= 0) return 0;
    if (clock_.held || !(clock_.timeScale > 0)) return kNever;
    return gameSeconds / clock_.timeScale;
}

// Returns the unscaled seconds until the earliest thing due, 0 for work in the next frame and
// kNever for none.
double Engine::nextChange() const {
    // A scene just loaded is shown from the next frame, whether or not anything in it has a start step.
    if (pendingLoad_ || sceneStarting_ || !pendingDestroy_.empty() || !deferred_.empty()) return 0;
    for (const Behaviour* b : pendingStart_)
        if (b) return 0;
    double soonest = kNever;
    auto dueAt = [&](double gameTime) {
        // Takes off the same tolerance that the due checks allow, so the result is not a hair
        // late.
        soonest = std::min(soonest, unscaledSecondsFor(gameTime - kDueTolerance - clock_.time));
    };
    // Held game time stops routines as well as the clock: they fall due once the hold ends.
    if (!clock_.held)
        for (const auto& r : routines_)
            if (r && !r->cancelled && r->leaf && r->owner.alive()) dueAt(r->wakeTime);
    for (const Delayed& d : delayed_)
        if (d.obj.alive()) dueAt(d.due);
    // Requests whose time or frame has been reached are over and do not count.
    auto asked = [&](const Wakeable& w) {
        if (w.frameFrom_ > clock_.frame) soonest = 0;
        // Cancels the tolerance that dueAt() takes off, because a wake request is compared with
        // the clock exactly.
        if (w.gameAt_ > clock_.time) dueAt(w.gameAt_ + kDueTolerance);
        if (w.unscaledAt_ > clock_.unscaledTime) soonest = std::min(soonest, w.unscaledAt_ - clock_.unscaledTime);
    };
    for (const Behaviour* b : behaviours_) {
        if (soonest <= 0) return 0;
        if (b && b->enabledHookDone_) asked(*b);
    }
    for (const auto& s : systems_) {
        if (soonest <= 0) return 0;
        asked(*s);
    }
    return std::max(0.0, soonest);
}

// Lists in words what nextChange() weighs up, leaving out whatever lies beyond the given span or
// can never come due.
std::vector<std::string> Engine::wakeRequests(double within) const {
    std::vector<std::string> out;
    auto add = [&](const std::string& who, double in) {
        if (in > within || in >= kNever) return;
        char buf[32];
        std::snprintf(buf, sizeof buf, ": in %.3f s", in);
        out.push_back(who + buf);
    };
    auto typeName = [](const auto& x) {
        const char* mangled = typeid(x).name();
        int status = 1;
        // The demangler allocates its result, which has to be freed here; when it fails the raw
        // type name is used.
        char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string n = status == 0 && plain ? plain : mangled;
        std::free(plain);
        return n;
    };
    auto objectName = [](const ObjectRef& r) { return r.alive() ? r->name() : std::string("(gone)"); };
    if (pendingLoad_ || sceneStarting_) add("a scene load", 0);
    if (!pendingDestroy_.empty() || !deferred_.empty()) add("destruction or deferred work", 0);
    for (const Behaviour* b : pendingStart_)
        if (b) add(b->object().name() + " " + typeName(*b) + " (start step)", 0);
    auto gameIn = [&](double gameTime) { return unscaledSecondsFor(gameTime - clock_.time); };
    if (!clock_.held)
        for (const auto& r : routines_)
            if (r && !r->cancelled && r->leaf && r->owner.alive())
                add("routine of " + objectName(r->owner) + (r->starter ? " " + typeName(*r->starter) : ""), std::max(0.0, gameIn(r->wakeTime)));
    for (const Delayed& d : delayed_)
        if (d.obj.alive()) add("delayed destruction of " + objectName(d.obj), std::max(0.0, gameIn(d.due)));
    auto asked = [&](const Wakeable& w, const std::string& who) {
        if (w.frameFrom_ > clock_.frame) add(who + " (next frame)", 0);
        if (w.gameAt_ > clock_.time) add(who + " (game time)", gameIn(w.gameAt_));
        if (w.unscaledAt_ > clock_.unscaledTime) add(who + " (unscaled time)", w.unscaledAt_ - clock_.unscaledTime);
    };
    for (const Behaviour* b : behaviours_)
        if (b && b->enabledHookDone_) asked(*b, b->object().name() + " " + typeName(*b));
    for (const auto& s : systems_) asked(*s, typeName(*s));
    return out;
}

// Moves only the two clocks. The frame number and the fixed-step remainder stay as they are, so no
// fixed steps are made up for the skipped time. Zero, negative and NaN spans are refused.
void Engine::skipIdleTime(double seconds) {
    if (!(seconds > 0)) return;
    clock_.unscaledTime += seconds;
    if (!clock_.held) clock_.time += seconds * clock_.timeScale;
}

// ---- wake-ups ----

void Wakeable::wakeNextFrame() {
    if (Engine* e = wakeEngine()) frameFrom_ = e->clock().frame + 1;
}

// A time already reached asks for the next frame; a pending time that has passed is over.
void Wakeable::wakeAt(double gameTime) {
    Engine* e = wakeEngine();
    if (!e) return;
    const double now = e->clock().time;
    // Keeps the earlier of two pending times. At time 10 with 15 pending, asking for 12 gives 12
    // and asking for 20 leaves 15; a pending 8 is over, so 20 replaces it.
    if (gameTime <= now) wakeNextFrame();
    else gameAt_ = gameAt_ > now ? std::min(gameAt_, gameTime) : gameTime;
}

void Wakeable::wakeAfter(double seconds) {
    if (Engine* e = wakeEngine()) wakeAt(e->clock().time + seconds);
}

void Wakeable::wakeAtUnscaled(double unscaledTime) {
    Engine* e = wakeEngine();
    if (!e) return;
    const double now = e->clock().unscaledTime;
    if (unscaledTime <= now) wakeNextFrame();
    else unscaledAt_ = unscaledAt_ > now ? std::min(unscaledAt_, unscaledTime) : unscaledTime;
}

void Wakeable::wakeAfterUnscaled(double seconds) {
    if (Engine* e = wakeEngine()) wakeAtUnscaled(e->clock().unscaledTime + seconds);
}

// ---- behaviour glue ----

Engine* Behaviour::wakeEngine() const {
    // Before it is attached a behaviour has no owner and so no engine; wake requests made then are
    // dropped.
    SceneObject* o = ownerOrNull();
    return o ? &o->engine() : nullptr;
}

void Behaviour::enabledChanged(bool on) {
    if (SceneObject* o = ownerOrNull()) o->engine().behaviourEnabledChanged(*this, on);
}

void Behaviour::startRoutine(Routine r) { object().engine().startRoutine(*this, std::move(r)); }
void Behaviour::stopAllRoutines() { object().engine().stopRoutines(*this); }

// Returns false for a name that is not bound, so a caller can tell a missing method from one that
// ran.
bool Behaviour::callMethod(const std::string& name) {
    auto it = methods_.find(name);
    if (it == methods_.end()) return false;
    it->second();
    return true;
}

}  // namespace engine
