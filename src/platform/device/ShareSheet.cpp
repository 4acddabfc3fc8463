#include "platform/device/ShareSheet.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/Engine.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace engine {

namespace {

bool toClipboard(const ShareSheet& sheet, const std::string& text) {
    if (sheet.clipboardHandler) return sheet.clipboardHandler(text);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

void showNotice(const std::string& message) {
    Engine& e = Engine::active();
    if (SceneObject* old = e.find(ShareSheet::kNoticeName)) e.destroy(old);
    // Created last, so it is drawn over everything else on screen.
    SceneObject& n = e.create(ShareSheet::kNoticeName);
    n.add<UiRect>(Vec2{0.5f, 1.0f}, Vec2{0, -150}, Vec2{380, 64});
    auto& bg = n.add<UiImage>("notice_box");
    bg.raycastTarget = false;
    SceneObject& t = e.create("Text", &n);
    t.add<UiRect>().stretch();
    t.add<UiText>(message, 26, Color{1.0f, 0.96f, 0.88f, 1});  // cream on the deep plum box
    e.destroy(&n, ShareSheet::kNoticeSeconds);
}

#ifdef __EMSCRIPTEN__
// The browser's share sheet where it has one (a cancelled share reports nothing, as on a phone), else the
// clipboard, whose copy shows the notice once the browser confirms it.
EM_JS(void, plumtangle_share_start, (const char* title, const char* text), {
    const data = {title: UTF8ToString(title), text: UTF8ToString(text)};
    if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
        navigator.share(data).catch(() => {});
    } else if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(data.text).then(() => _plumtangle_share_copied(), () => {});
    }
});
#endif

}  // namespace

void ShareSheet::showNotice(const std::string& message) { engine::showNotice(message); }

void ShareSheet::share(const std::string& title, const std::string& subject, const std::string& text) {
    ShareSheet& sheet = Engine::active().shareSheet();
    sheet.history.push_back({title, subject, text});
#ifdef __EMSCRIPTEN__
    if (!sheet.clipboardHandler) {
        plumtangle_share_start(title.c_str(), text.c_str());
        return;
    }
#endif
    // The subject and title have no place on a clipboard; the message is what the player pastes.
    const bool windowed = sheet.clipboardHandler || SDL_WasInit(SDL_INIT_VIDEO);
    if (!windowed) return;
    // A copy that failed goes unmentioned, as a cancelled share would: nothing reports back.
    if (toClipboard(sheet, text)) showNotice(kCopiedNotice);
}

}  // namespace engine

#ifdef __EMSCRIPTEN__
extern "C" EMSCRIPTEN_KEEPALIVE void plumtangle_share_copied() {
    engine::ShareSheet::showNotice(engine::ShareSheet::kCopiedNotice);
}
#endif
