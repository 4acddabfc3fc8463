#include "platform/replay/Recording.h"

#include <bit>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/net/WebClient.h"
#include "platform/storage/files.h"

namespace engine {

Recording* Recording::current() {
    Engine* e = Engine::current();
    return e ? e->recording() : nullptr;
}

namespace {

constexpr const char* kMagic = "plumtangle-recording";

// Floats go in as their bit patterns, so a replay gets back exactly the same values.
std::string hexFloat(float f) {
    char b[16];
    std::snprintf(b, sizeof b, "%08" PRIx32, std::bit_cast<uint32_t>(f));
    return b;
}
std::string hexDouble(double d) {
    char b[24];
    std::snprintf(b, sizeof b, "%016" PRIx64, std::bit_cast<uint64_t>(d));
    return b;
}
// A text field: its byte count, a space, the bytes (any bytes, new lines included).
std::string blob(const std::string& s) { return std::to_string(s.size()) + " " + s; }

uint64_t fnv(uint64_t h, const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Reads the file's text field by field, remembering where the current item began.
struct Reader {
    const std::string& t;
    size_t at = 0;
    size_t itemStart = 0;
    bool ok = true;

    bool atEnd() const { return at >= t.size(); }
    std::string word() {
        if (at >= t.size()) {
            ok = false;
            return {};
        }
        size_t e = at;
        while (e < t.size() && t[e] != ' ' && t[e] != '\n') ++e;
        std::string w = t.substr(at, e - at);
        if (e >= t.size() || w.empty()) ok = false;
        at = e + 1;
        return w;
    }
    uint64_t number() {
        const std::string w = word();
        if (w.empty() || w.find_first_not_of("0123456789") != std::string::npos || w.size() > 19) ok = false;
        return ok ? std::stoull(w) : 0;
    }
    uint64_t hex(size_t digits) {
        const std::string w = word();
        if (w.size() != digits || w.find_first_not_of("0123456789abcdef") != std::string::npos) ok = false;
        return ok ? std::stoull(w, nullptr, 16) : 0;
    }
    std::string text() {
        const uint64_t n = number();
        if (!ok || at > t.size() || n > t.size() - at) {
            ok = false;
            return {};
        }
        std::string s = t.substr(at, n);
        at += n;
        if (at >= t.size() || (t[at] != '\n' && t[at] != ' ')) ok = false;
        ++at;
        return s;
    }
};

}  // namespace

Recording::~Recording() {
    if (out_) std::fclose(out_);
}

void Recording::put(const std::string& s) {
    hash_ = fnv(hash_, s);
    std::fwrite(s.data(), 1, s.size(), out_);
}

std::string Recording::startRecording(const std::string& path, const Header& h) {
    out_ = std::fopen(path.c_str(), "wb");
    if (!out_) return "cannot write the recording " + path;
    put(std::string(kMagic) + " " + std::to_string(kFormatVersion) + "\n");
    put("game " + blob(h.game) + "\n");
    put("seed " + std::to_string(h.seed) + "\n");
    put("scene " + blob(h.scene) + "\n");
    put("level " + std::to_string(h.level) + "\n");
    put("autoplay " + std::to_string(h.autoplay ? 1 : 0) + " " + blob(h.skill) + "\n");
    put("settings " + blob(h.settings) + "\n");
    return {};
}

void Recording::frame(uint64_t frame, float& dt, Input& input, RectF area) {
    if (out_) {
        if (dt != lastDt_) put(std::to_string(frame) + " dt " + hexFloat(dt) + "\n");
        lastDt_ = dt;
        if (area.x != lastArea_.x || area.y != lastArea_.y || area.w != lastArea_.w || area.h != lastArea_.h)
            put(std::to_string(frame) + " area " + hexFloat(area.x) + " " + hexFloat(area.y) + " " + hexFloat(area.w) +
                " " + hexFloat(area.h) + "\n");
        lastArea_ = area;
        const Input::State s = input.state();
        if (!haveIn_ || !(s == lastIn_)) {
            put(std::to_string(frame) + " in " + std::to_string(s.down) + std::to_string(s.up) + std::to_string(s.held) +
                std::to_string(s.back) + std::to_string(s.quit) + " " + hexFloat(s.position.x) + " " +
                hexFloat(s.position.y) + " " + hexFloat(s.wheel) + "\n");
            lastIn_ = s;
            haveIn_ = true;
        }
        return;
    }
    if (!replay_) return;
    while (!frames_.empty() && frames_.front().frame <= frame) {
        const Event& e = frames_.front();
        if (e.kind == Event::Dt) lastDt_ = e.dt;
        else if (e.kind == Event::Size) lastArea_ = e.area;
        else lastIn_ = e.in, haveIn_ = true;
        frames_.pop_front();
    }
    dt = lastDt_ < 0 ? dt : lastDt_;
    // Only changes are on file: a frame without an entry saw the same state as the one before.
    if (!haveIn_) return;
    Input::State s = lastIn_;
    if (lastArea_.w > 0 && lastArea_.h > 0 && area.w > 0 && area.h > 0 &&
        (area.x != lastArea_.x || area.y != lastArea_.y || area.w != lastArea_.w || area.h != lastArea_.h)) {
        s.position.x = area.x + (s.position.x - lastArea_.x) / lastArea_.w * area.w;
        s.position.y = area.y + (s.position.y - lastArea_.y) / lastArea_.h * area.h;
    }
    input.setState(s);
}

uint64_t Recording::tick(uint64_t frame, uint64_t live) {
    if (out_) {
        put(std::to_string(frame) + " tick " + std::to_string(live) + "\n");
        return live;
    }
    if (!replay_) return live;
    // A replay never reads the clock: past the recorded readings time stands at the last one.
    if (!ticks_.empty()) {
        lastTick_ = ticks_.front().tick;
        ticks_.pop_front();
    }
    return lastTick_;
}

void Recording::webAnswer(uint64_t frame, const WebRequest& r) {
    if (!out_) return;
    put(std::to_string(frame) + " web " + std::to_string(r.status) + " " + blob(r.url) + " " + blob(r.error) + " " +
        blob(r.body) + "\n");
}

bool Recording::replayWebAnswer(uint64_t frame, WebRequest& r) {
    if (!replay_ || webs_.empty() || webs_.front().frame > frame) return false;
    const Event& e = webs_.front();
    r.status = e.status;
    r.body = e.body;
    r.error = e.error;
    r.done = true;
    webs_.pop_front();
    return true;
}

void Recording::finish(uint64_t frames, double wallSeconds) {
    if (!out_) return;
    put("end " + std::to_string(frames) + " " + hexDouble(wallSeconds) + "\n");
    char sum[40];
    std::snprintf(sum, sizeof sum, "check %016" PRIx64 "\n", hash_);
    std::fputs(sum, out_);
    std::fclose(out_);
    out_ = nullptr;
}

std::string Recording::startReplay(const std::string& path, const std::string& gameVersion, Header& h,
                                   bool& wrongVersion) {
    wrongVersion = false;
    // Read as every outside file is: a FIFO or a device in its place is refused at once, a huge file unread.
    std::string why;
    const auto bytes = Files::readAll(path, &why, kMaxFileBytes);
    if (!bytes) return "cannot read the recording: " + why;
    const std::string t(bytes->begin(), bytes->end());
    Reader r{t};
    auto broken = [&](const std::string& what) {
        return "damaged recording " + path + " at byte " + std::to_string(r.itemStart) + ": " + what;
    };
    if (r.word() != kMagic) return broken("not a recording");
    const uint64_t version = r.number();
    if (!r.ok) return broken("no format version");
    if (version != uint64_t(kFormatVersion)) {
        wrongVersion = true;
        return "recording " + path + " has format version " + std::to_string(version) + "; this game reads version " +
               std::to_string(kFormatVersion);
    }
    auto field = [&](const char* name) {
        r.itemStart = r.at;
        if (r.word() != name) r.ok = false;
        return r.ok;
    };
    if (!field("game")) return broken("expected the game's version");
    h.game = r.text();
    if (!r.ok) return broken("bad game version");
    if (h.game != gameVersion) {
        wrongVersion = true;
        return "recording " + path + " was made by " + h.game + "; this is " + gameVersion;
    }
    if (!field("seed") || ((h.seed = r.number()), !r.ok)) return broken("bad seed");
    if (!field("scene") || ((h.scene = r.text()), !r.ok)) return broken("bad scene");
    if (!field("level") || ((h.level = int(r.number())), !r.ok)) return broken("bad level");
    if (!field("autoplay")) return broken("bad autoplay");
    h.autoplay = r.number() == 1;
    h.skill = r.text();
    if (!r.ok) return broken("bad autoplay");
    if (!field("settings") || ((h.settings = r.text()), !r.ok)) return broken("bad settings");

    uint64_t last = 0;
    while (true) {
        r.itemStart = r.at;
        if (r.atEnd()) return broken("the file ends before its closing line (truncated)");
        const std::string first = r.word();
        if (!r.ok) return broken("unreadable line");
        if (first == "end") {
            endFrames_ = r.number();
            endWall_ = std::bit_cast<double>(r.hex(16));
            if (!r.ok) return broken("bad closing line");
            const uint64_t expect = fnv(1469598103934665603ull, t.substr(0, r.at));
            r.itemStart = r.at;
            if (r.word() != "check") return broken("no checksum (truncated)");
            const uint64_t sum = r.hex(16);
            if (!r.ok) return broken("bad checksum line");
            if (sum != expect) return broken("checksum does not match the contents");
            if (!r.atEnd()) return broken("data after the checksum");
            break;
        }
        if (first.find_first_not_of("0123456789") != std::string::npos || first.size() > 19)
            return broken("expected a frame number");
        Event e;
        e.frame = std::stoull(first);
        if (e.frame < last) return broken("frames out of order");
        last = e.frame;
        const std::string kind = r.word();
        if (kind == "dt") {
            e.kind = Event::Dt;
            e.dt = std::bit_cast<float>(uint32_t(r.hex(8)));
            frames_.push_back(e);
        } else if (kind == "in") {
            e.kind = Event::In;
            const std::string bits = r.word();
            if (bits.size() != 5 || bits.find_first_not_of("01") != std::string::npos) r.ok = false;
            if (r.ok) e.in = {bits[0] == '1', bits[1] == '1', bits[2] == '1', bits[3] == '1', bits[4] == '1', 0, {}};
            e.in.position.x = std::bit_cast<float>(uint32_t(r.hex(8)));
            e.in.position.y = std::bit_cast<float>(uint32_t(r.hex(8)));
            e.in.wheel = std::bit_cast<float>(uint32_t(r.hex(8)));
            frames_.push_back(e);
        } else if (kind == "area") {
            e.kind = Event::Size;
            e.area.x = std::bit_cast<float>(uint32_t(r.hex(8)));
            e.area.y = std::bit_cast<float>(uint32_t(r.hex(8)));
            e.area.w = std::bit_cast<float>(uint32_t(r.hex(8)));
            e.area.h = std::bit_cast<float>(uint32_t(r.hex(8)));
            frames_.push_back(e);
        } else if (kind == "tick") {
            e.kind = Event::Tick;
            e.tick = r.number();
            ticks_.push_back(e);
        } else if (kind == "web") {
            e.kind = Event::Web;
            e.status = long(r.number());
            e.url = r.text();
            e.error = r.text();
            e.body = r.text();
            webs_.push_back(e);
        } else {
            return broken("unknown entry \"" + kind + "\"");
        }
        if (!r.ok) return broken("bad " + kind + " entry");
    }
    replay_ = true;
    return {};
}

}  // namespace engine
