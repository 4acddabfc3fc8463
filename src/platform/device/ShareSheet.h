#pragma once
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The desktop's share sheet: the text goes to the clipboard (when a window exists) and a short
// notice says so; without a window the request is only recorded. In the browser the page's share
// sheet takes it where there is one, else the clipboard with the same notice. Returns at once either way.
// Each engine has its own (Engine::shareSheet()); the static calls act on the current engine's.
class ShareSheet {
public:
    struct Shared {
        std::string title, subject, text;
    };

    static void share(const std::string& title, const std::string& subject, const std::string& text);
    // The same short notice box over the play area, with any message (a save that failed, say).
    static void showNotice(const std::string& message);

    // Every request of this run, for tests and headless runs.
    std::vector<Shared> history;
    // Back-end hook: puts the text on the clipboard; false when that failed.
    std::function<bool(const std::string&)> clipboardHandler;
    // The notice object shown over the play area for `kNoticeSeconds` after a share.
    static constexpr const char* kNoticeName = "ShareNotice";
    static constexpr const char* kCopiedNotice = "Copied to clipboard";
    static constexpr float kNoticeSeconds = 2.0f;
};

}  // namespace engine
