#pragma once
// Local reminders: scheduled by identifier, kept in the preference store, shown as a notice when one
// falls due while the game runs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace engine {

class Engine;

struct LocalNotification {
    std::string text;
    std::string title;
    std::string smallIcon;
    int defaults = -1;  // sound, vibration and light all on
};

// The desktop's local reminders. The schedule lives in the preference store under one key, so it
// outlasts the run; a reminder whose moment passes while the game runs is shown as a notice on top
// of the screen, and one that fell due while the game was closed is dropped unseen (the phone
// would have shown it then).
class Notifications : public EngineSystem {
public:
    static constexpr const char* kStoreKey = "localNotifications";
    static constexpr float kNoticeSeconds = 3.5f;

    struct Scheduled {
        int id = 0;
        int64_t due = 0;  // seconds since 1970 (UTC)
        LocalNotification content;
    };

    explicit Notifications(Engine& e);
    // The engine's reminder layer, added on first use.
    static Notifications& of(Engine& e);

    // Replaces any reminder with the same identifier.
    void schedule(int id, const LocalNotification& n, int64_t afterSeconds);
    void cancel(int id);
    std::vector<Scheduled> scheduled() const;

    // Shows a reminder; by default a notice box over the top of the screen for a few seconds.
    std::function<void(const LocalNotification&)> present;
    const std::vector<LocalNotification>& shown() const { return shown_; }

    // Shows what fell due and asks to be woken at the next reminder's moment.
    void poll() override;

private:
    int64_t now() const;
    void wakeUpFor(const std::vector<Scheduled>& list, int64_t t);
    void store(const std::vector<Scheduled>& list) const;
    void showNotice(const LocalNotification& n);

    Engine* engine_;
    int64_t startedAt_ = -1;  // the first poll: when this run began to watch the schedule
    std::vector<LocalNotification> shown_;
};

}  // namespace engine
