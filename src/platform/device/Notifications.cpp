/*
 * Keeps reminders as lines of text under one preference key and shows them when they fall due. No
 * list is held in memory: schedule(), cancel() and poll() each parse the stored text, change the
 * result and write the whole of it back. poll() also asks for the next wake-up, and hands due
 * reminders to the present hook or, without one, to the built-in notice box.
 */
#include "platform/device/Notifications.h"

#include <algorithm>
#include <chrono>
#include <sstream>

#include "platform/ui/TextOutline.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"
#include "platform/device/WallClock.h"
#include "platform/storage/Log.h"
#include "platform/storage/Prefs.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace engine {

namespace {

// One reminder a line: id, due, title, text, icon separated by tabs.
std::string clean(std::string s) {
    // A tab or line break inside a title would shift the fields: "a\tb" would make six of them,
    // and parse() would then skip the line.
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return s;
}

std::vector<Notifications::Scheduled> parse(const std::string& text) {
    std::vector<Notifications::Scheduled> out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        size_t from = 0;
        for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            f.push_back(line.substr(from, tab - from));
        // The last field has no tab after it. It is added even when empty, so a reminder without
        // an icon still counts five fields.
        f.push_back(line.substr(from));
        if (f.size() != 5) continue;
        try {
            Notifications::Scheduled s;
            // stoi and stoll throw on text that is no number or is out of range; the push comes
            // last, so a half-read reminder never reaches the list.
            s.id = std::stoi(f[0]);
            s.due = std::stoll(f[1]);
            s.content.title = f[2];
            s.content.text = f[3];
            s.content.smallIcon = f[4];
            out.push_back(std::move(s));
        } catch (const std::exception&) {
            // A damaged line is one lost reminder, not a reason to lose the others.
        }
    }
    return out;
}

}  // namespace

Notifications::Notifications(Engine& e) : engine_(&e) {}

Notifications& Notifications::of(Engine& e) {
    if (auto* n = e.system<Notifications>()) return *n;
    return e.addSystem<Notifications>(e);
}

int64_t Notifications::now() const { return WallClock::seconds(); }

std::vector<Notifications::Scheduled> Notifications::scheduled() const {
    return parse(Prefs::current().getString(kStoreKey, ""));
}

void Notifications::store(const std::vector<Scheduled>& list) const {
    std::string text;
    for (const Scheduled& s : list)
        text += std::to_string(s.id) + '\t' + std::to_string(s.due) + '\t' + clean(s.content.title) + '\t' +
                clean(s.content.text) + '\t' + clean(s.content.smallIcon) + '\n';
    Prefs::current().setString(kStoreKey, text);
}

void Notifications::schedule(int id, const LocalNotification& n, int64_t afterSeconds) {
    auto list = scheduled();
    // Removing the old entry first keeps one reminder for each id.
    std::erase_if(list, [id](const Scheduled& s) { return s.id == id; });
    list.push_back({id, now() + afterSeconds, n});
    store(list);
    wakeUpFor(list, now());
}

void Notifications::cancel(int id) {
    auto list = scheduled();
    const size_t before = list.size();
    std::erase_if(list, [id](const Scheduled& s) { return s.id == id; });
    if (list.size() != before) store(list);
}

// With t 1000 and a reminder due at 1060 this asks for 59 seconds. A clock really at 1000.9 also
// reads 1000, and 60 seconds from there would be late.
void Notifications::wakeUpFor(const std::vector<Scheduled>& list, int64_t t) {
    // A second early: the schedule counts whole seconds.
    for (const Scheduled& s : list) wakeAfterUnscaled(double(s.due - t - 1));
}

void Notifications::poll() {
    // Set once, on the first poll, since -1 marks it as unset; poll() measures missed reminders
    // against it.
    if (startedAt_ < 0) startedAt_ = now();
    const std::string text = Prefs::current().getString(kStoreKey, "");
    if (text.empty()) return;
    auto list = parse(text);
    const int64_t t = now();
    std::vector<Scheduled> due;
    // Whatever is due by t leaves the list, but only what fell due since the first poll is shown.
    // With a start of 1000 and t 1010, a reminder due at 990 is dropped, one at 1005 is shown and
    // one at 1020 stays.
    const size_t removed = std::erase_if(list, [&](const Scheduled& s) {
        if (s.due > t) return false;
        if (s.due >= startedAt_) due.push_back(s);
        return true;
    });
    // Comes before the early return, so the wake-up is requested even when nothing fell due.
    wakeUpFor(list, t);
    if (removed == 0) return;
    // Stored before anything is presented: a present hook that schedules a new reminder then adds
    // to the shortened list, and its write is not overwritten here.
    store(list);
    // The list is in the order of scheduling, so it is sorted to show the earliest reminder first.
    std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) { return a.due < b.due; });
    for (const Scheduled& s : due) {
        shown_.push_back(s.content);
        if (present) present(s.content);
        else showNotice(s.content);
    }
}

void Notifications::showNotice(const LocalNotification& n) {
    Log::line("notification: " + n.title + ": " + n.text);
    SceneObject& box = engine_->create("Notification");
    box.add<UiRect>(Vec2{0.5f, 0}, Vec2{0, 90}, Vec2{440, 120});
    box.add<UiImage>("notice_box");
    SceneObject& label = engine_->create("Text", &box);
    auto& r = label.add<UiRect>();
    r.stretch();
    label.add<UiText>(n.title + "\n" + n.text, 30, Color{1.0f, 0.96f, 0.88f, 1});
    label.add<TextOutline>().color = Color{0.20f, 0.06f, 0.24f, 1};
    engine_->keepAcrossLoads(box);
    // The delayed destroy takes the notice down again after kNoticeSeconds.
    engine_->destroy(&box, kNoticeSeconds);
}

}  // namespace engine
