/*
 * Records what a run takes from outside (frame times, pointer and key input, clock readings,
 * screen sizes, web answers) as lines of text, and feeds the same values back in a replay. The
 * per-frame calls have two modes: while the output is open they append entries and leave the live
 * values alone, and after a successful startReplay they serve values from queues parsed out of the
 * file. With neither active, live values pass through. The last-seen fields serve both modes: the
 * writer compares against them to skip unchanged state, and the replay holds its current state in
 * them. A recording runs from startRecording through the per-frame calls to finish, which adds the
 * closing lines and commits the output.
 */
#include "platform/replay/Recording.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/FramePacer.h"
#include "platform/net/WebClient.h"
#include "platform/storage/Files.h"

namespace engine {

// Gives null when no engine is current, so callers have to test the result before using it.
Recording* Recording::current() {
    Engine* e = Engine::current();
    return e ? e->recording() : nullptr;
}

namespace {

// First word of the file. It must hold no space or new line, because Reader::word() stops at
// either.
constexpr const char* kMagic = "plumtangle-recording";

// Floats go in as their bit patterns, so a replay gets back exactly the same values.
std::string hexFloat(float f) {
    // Eight digits and the terminator fit in the buffer. The zero padding matters: Reader::hex()
    // accepts exactly eight lower-case digits, so 1.0f is written as 3f800000.
    char b[16];
    std::snprintf(b, sizeof b, "%08" PRIx32, std::bit_cast<uint32_t>(f));
    return b;
}
// The same for 64 bits: always 16 digits, so 1.0 becomes 3ff0000000000000. It carries the wall
// time on the closing line.
std::string hexDouble(double d) {
    char b[24];
    std::snprintf(b, sizeof b, "%016" PRIx64, std::bit_cast<uint64_t>(d));
    return b;
}
// A text field: its byte count, a space, the bytes (any bytes, new lines included).
std::string blob(const std::string& s) { return std::to_string(s.size()) + " " + s; }

// The start state's files are binary: written as base64 so the recording stays text.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Turns each three bytes into four characters and pads a short last group with '='. The single
// byte 0x41 gives n = 0x410000, whose top two groups of six bits are both 16, so the result is
// "QQ==".
std::string base64(const std::string& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over its
        // neighbours' bits. Bytes past the end count as zero.
        const uint32_t n = uint32_t(uint8_t(in[i])) << 16 | (i + 1 < in.size() ? uint32_t(uint8_t(in[i + 1])) << 8 : 0) |
                           (i + 2 < in.size() ? uint32_t(uint8_t(in[i + 2])) : 0);
        out += kBase64[n >> 18 & 63];
        out += kBase64[n >> 12 & 63];
        out += i + 1 < in.size() ? kBase64[n >> 6 & 63] : '=';
        out += i + 2 < in.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

// The inverse of base64(). It returns false for a length that is no multiple of four, a character
// outside the alphabet or misplaced padding, and may then leave part of the result in `out`. Empty
// input succeeds with empty output.
bool unbase64(const std::string& in, std::string& out) {
    if (in.size() % 4) return false;
    out.clear();
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        uint32_t n = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = in[i + k];
            // strchr also finds the string's terminator, so without the test on c a zero byte
            // would pass as index 64.
            const char* at = c ? std::strchr(kBase64, c) : nullptr;
            // Padding counts only as the third or fourth character of the last group. The test on
            // pad below then refuses a letter that follows a '='.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                ++pad;
                n <<= 6;
                continue;
            }
            if (!at || pad) return false;
            n = n << 6 | uint32_t(at - kBase64);
        }
        // The first byte is always present, and each '=' removes one from the end: "QQ==" leaves n
        // = 0x410000 with pad 2, so only 0x41 is added.
        out += char(n >> 16);
        if (pad < 2) out += char(n >> 8 & 255);
        if (pad < 1) out += char(n & 255);
    }
    return true;
}

// What a run can produce, and so all a replay takes: a frame is at most as long as the window's
// pacer makes one, a window no larger than a display, a date within the calendar's ticks (the last
// moment of year 9999), an HTTP status of three digits, a run no longer than --frames allows.
constexpr float kLongestFrame = float(FramePacer::kLongestFrame);
// Limits pointer coordinates on both sides of zero, as well as the sides of the area and the
// screen.
constexpr float kLargestPixels = 65536;
constexpr float kLargestWheel = 10000;
constexpr uint64_t kLastTick = 3155378975999999999ull;
constexpr uint64_t kLastSecond = 253402300799ull;     // the same moment in seconds since 1970
// Limits the repeat count of a single wall entry, not the number of entries.
constexpr uint64_t kMostReadings = 1ull << 40;
constexpr uint64_t kMostFrames = 100'000'000;
constexpr int kLastLevel = 300;
constexpr size_t kMostPrefs = 100000;

// Both bounds are inclusive. Floats are read from raw bit patterns, which can also spell NaN or
// infinity, so being finite has to be tested too.
bool finiteWithin(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// One FNV-1a pass that continues from h. Hashing a text piece by piece gives the same result as
// hashing it whole, which lets put() add up the sum line by line while startReplay computes it in
// one go.
uint64_t fnv(uint64_t h, const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Reads the file's text field by field, remembering where the current item began.
struct Reader {
    // A reference, so the text has to outlive the reader. Once `ok` turns false no method sets it
    // back, so a caller may read several fields in a row and test it once afterwards.
    const std::string& t;
    size_t at = 0;
    size_t itemStart = 0;
    bool ok = true;

    bool atEnd() const { return at >= t.size(); }
    // Reads up to the next space or new line and steps over that one separator. An empty word, as
    // two spaces in a row would give, is a failure, and so is a word that runs into the end of the
    // text: a complete file ends with a new line, so a cut-off line is noticed.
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
    // A whole number of 64 bits, written as one: digits only, none past the type's range.
    uint64_t number() {
        const std::string w = word();
        uint64_t v = 0;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // from_chars stops quietly at the first character it can't use, so `end` has to be
        // compared with the end of the word: "12x" would otherwise read as 12.
        if (w.empty() || ec != std::errc() || end != w.data() + w.size() || w[0] == '+' || w[0] == '-') ok = false;
        return ok ? v : 0;
    }
    float hexFloat() { return std::bit_cast<float>(uint32_t(hex(8))); }
    uint64_t hex(size_t digits) {
        const std::string w = word();
        if (w.size() != digits || w.find_first_not_of("0123456789abcdef") != std::string::npos) ok = false;
        // stoull sees nothing but checked digits, and at most 16 of them with the widths asked for
        // here, so it can neither throw nor overflow.
        return ok ? std::stoull(w, nullptr, 16) : 0;
    }
    // Reads what blob() wrote. For "5 hello" and a new line, number() takes the 5 and its space,
    // the next five bytes are taken unexamined, and the separator after them is skipped. This is
    // why the bytes may themselves hold spaces and new lines.
    std::string text() {
        const uint64_t n = number();
        // Comparing n with the bytes left, rather than at + n with the size, keeps a huge count
        // from wrapping round. The test on `at` comes first so that the subtraction can't wrap
        // either.
        if (!ok || at > t.size() || n > t.size() - at) {
            ok = false;
            return {};
        }
        std::string s = t.substr(at, n);
        at += n;
        // A separator must follow the counted bytes, so a count that doesn't match its text is
        // usually caught here rather than in the next field.
        if (at >= t.size() || (t[at] != '\n' && t[at] != ' ')) ok = false;
        ++at;
        return s;
    }
};

}  // namespace

Recording::~Recording() = default;  // a recording not finished is abandoned with its output

// Every line that the checksum covers has to go through here; text written straight to out_ would
// make the sum differ from the one startReplay computes.
void Recording::put(const std::string& s) {
    hash_ = fnv(hash_, s);
    out_.write(s);
}

// Writes the header and the start state, and returns an empty string or the reason the output
// could not be opened. startReplay expects the fields in exactly this order, so a change here
// needs the same change there.
std::string Recording::startRecording(const std::string& path, const Header& h) {
    if (!out_.open(path)) return "cannot write the recording: " + out_.error();
    put(std::string(kMagic) + " " + std::to_string(kFormatVersion) + "\n");
    put("game " + blob(h.game) + "\n");
    put("seed " + std::to_string(h.seed) + "\n");
    put("scene " + blob(h.scene) + "\n");
    put("level " + std::to_string(h.level) + "\n");
    put("autoplay " + std::to_string(h.autoplay ? 1 : 0) + " " + blob(h.skill) + "\n");
    put("settings " + blob(h.settings) + "\n");
    for (const StartFile& f : h.files) put("file " + blob(f.name) + " " + blob(base64(f.bytes)) + "\n");
    for (const auto& [key, value] : h.prefs) {
        std::string v;
        // The letter in front of the value names its type, so that the replay restores an integer,
        // a float or a string as the same kind of preference.
        if (const auto* i = std::get_if<int64_t>(&value)) v = "i " + std::to_string(*i);
        else if (const auto* f = std::get_if<float>(&value)) v = "f " + hexFloat(*f);
        else v = "s " + blob(std::get<std::string>(value));
        put("pref " + blob(key) + " " + v + "\n");
    }
    // The number of file and pref lines varies, so this line tells the reader where the start
    // state ends and the frame entries begin.
    put("start\n");
    return {};
}

// Called with the frame's live time and input. When recording it writes what changed since the
// last call; in a replay it overwrites `dt` and the input with the recorded state for that frame.
void Recording::frame(uint64_t frame, float& dt, Input& input, RectF area) {
    if (out_.isOpen()) {
        if (dt != lastDt_) put(std::to_string(frame) + " dt " + hexFloat(dt) + "\n");
        lastDt_ = dt;
        if (area.x != lastArea_.x || area.y != lastArea_.y || area.w != lastArea_.w || area.h != lastArea_.h)
            put(std::to_string(frame) + " area " + hexFloat(area.x) + " " + hexFloat(area.y) + " " + hexFloat(area.w) +
                " " + hexFloat(area.h) + "\n");
        lastArea_ = area;
        const Input::State s = input.state();
        // haveIn_ makes the first state go on file even when it equals the initial lastIn_; the
        // replay leaves the live input state in place until it meets such an entry.
        if (!haveIn_ || !(s == lastIn_)) {
            // The five flags form one word of 0s and 1s, such as 10100 for down and held.
            // startReplay picks them out by position, so their order is part of the format.
            put(std::to_string(frame) + " in " + std::to_string(s.down) + std::to_string(s.up) + std::to_string(s.held) +
                std::to_string(s.back) + std::to_string(s.quit) + " " + hexFloat(s.position.x) + " " +
                hexFloat(s.position.y) + " " + hexFloat(s.wheel) + "\n");
            lastIn_ = s;
            haveIn_ = true;
        }
        // The keys and pad apart from the pointer: most recordings never hold a line of them.
        const Input::NavState k = input.navState();
        if (!(k == lastKeys_)) {
            char buf[32];
            std::snprintf(buf, sizeof buf, " keys %04x %04x %d\n", unsigned(k.held), unsigned(k.pressed), k.active ? 1 : 0);
            put(std::to_string(frame) + buf);
            lastKeys_ = k;
        }
        return;
    }
    if (!replay_) return;
    // Takes all entries up to this frame, not just those of this frame, so none is left blocking
    // the queue if a frame number is passed over. Of several entries of one kind the latest wins.
    while (!frames_.empty() && frames_.front().frame <= frame) {
        const Event& e = frames_.front();
        if (e.kind == Event::Dt) lastDt_ = e.dt;
        else if (e.kind == Event::Size) lastArea_ = e.area;
        else if (e.kind == Event::Keys) lastKeys_ = e.keys;
        else lastIn_ = e.in, haveIn_ = true;
        frames_.pop_front();
    }
    // A negative lastDt_ means that no frame time has been read from the file yet, so the live one
    // stays.
    dt = lastDt_ < 0 ? dt : lastDt_;
    input.setNavState(lastKeys_);
    // Only changes are on file: a frame without an entry saw the same state as the one before.
    if (!haveIn_) return;
    Input::State s = lastIn_;
    // The replay's window may differ from the recorded one, so the pointer keeps its relative
    // place in the area. With a recorded area at x 0 and 800 wide, and a live one at x 100 and
    // 1000 wide, a pointer at 400 lands at 100 + 400 / 800 * 1000 = 600. An empty area on either
    // side skips this, which also avoids dividing by zero.
    if (lastArea_.w > 0 && lastArea_.h > 0 && area.w > 0 && area.h > 0 &&
        (area.x != lastArea_.x || area.y != lastArea_.y || area.w != lastArea_.w || area.h != lastArea_.h)) {
        s.position.x = area.x + (s.position.x - lastArea_.x) / lastArea_.w * area.w;
        s.position.y = area.y + (s.position.y - lastArea_.y) / lastArea_.h * area.h;
    }
    input.setState(s);
}

// Each reading gets its own entry, even when the value repeats. A replay hands out one entry per
// call without looking at its frame, so it has to make the same calls in the same order to get
// matching times.
uint64_t Recording::tick(uint64_t frame, uint64_t live) {
    if (out_.isOpen()) {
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

// Closes the current run of equal readings by writing its value and length. The entry bears the
// frame in which the run is closed, not the one in which it began, which keeps frame numbers in
// the file from going backwards.
void Recording::putWall(uint64_t frame) {
    if (haveWall_ && wallCount_ > 0)
        put(std::to_string(frame) + " wall " + std::to_string(wall_) + " " + std::to_string(wallCount_) + "\n");
    wallCount_ = 0;
}

// Equal readings in a row share one entry with a count: 100, 100, 101 becomes "wall 100 2" once
// 101 arrives, and "wall 101 1" when finish() closes the last run. A replay counts the entries
// down again, one per call.
int64_t Recording::wallSeconds(uint64_t frame, int64_t live) {
    if (out_.isOpen()) {
        if (haveWall_ && live == wall_) {
            ++wallCount_;
        } else {
            putWall(frame);
            haveWall_ = true;
            wall_ = live;
            wallCount_ = 1;
        }
        return live;
    }
    if (!replay_) return live;
    // Readings in the order they were made; past the last, time stands at the last one.
    if (!walls_.empty()) {
        // Wall entries keep their seconds in the event's `tick` field.
        wall_ = int64_t(walls_.front().tick);
        haveWall_ = true;
        // startReplay refuses a count of 0, so this decrement can't wrap round.
        if (--walls_.front().count == 0) walls_.pop_front();
    }
    return haveWall_ ? wall_ : live;
}

// Recording writes the size when it differs from the last one; a replay replaces the caller's
// width and height, but leaves them alone until a recorded size has been reached.
void Recording::screenSize(uint64_t frame, int& width, int& height) {
    if (out_.isOpen()) {
        if (width != lastScreenW_ || height != lastScreenH_)
            put(std::to_string(frame) + " screen " + std::to_string(width) + " " + std::to_string(height) + "\n");
        lastScreenW_ = width;
        lastScreenH_ = height;
        return;
    }
    if (!replay_) return;
    // Only changes are on file: a reading gets the size last recorded by its frame.
    while (!screens_.empty() && screens_.front().frame <= frame) {
        lastScreenW_ = screens_.front().screenW;
        lastScreenH_ = screens_.front().screenH;
        screens_.pop_front();
    }
    if (lastScreenW_ > 0) width = lastScreenW_, height = lastScreenH_;
}

void Recording::webAnswer(uint64_t frame, const WebRequest& r) {
    if (!out_.isOpen()) return;
    put(std::to_string(frame) + " web " + std::to_string(r.status) + " " + blob(r.url) + " " + blob(r.error) + " " +
        blob(r.body) + "\n");
}

// Fills in the next recorded answer once its frame has come; false means that nothing is due yet
// and the request stays as it was. The recorded address is not compared with the request's, so
// answers go out in file order to whichever request asks first.
bool Recording::replayWebAnswer(uint64_t frame, WebRequest& r) {
    if (!replay_ || webs_.empty() || webs_.front().frame > frame) return false;
    // This refers to the queue's front element, so the fields have to be copied before pop_front()
    // destroys it.
    const Event& e = webs_.front();
    r.status = e.status;
    r.body = e.body;
    r.error = e.error;
    r.done = true;
    webs_.pop_front();
    return true;
}

// Completes the file and commits it. Returns an empty string on success and also when nothing is
// being recorded.
std::string Recording::finish(uint64_t frames, double wallSeconds) {
    if (!out_.isOpen()) return {};
    // The last run of wall readings is still held in memory, and has to be written before the
    // closing line.
    putWall(frames);
    put("end " + std::to_string(frames) + " " + hexDouble(wallSeconds) + "\n");
    char sum[40];
    std::snprintf(sum, sizeof sum, "check %016" PRIx64 "\n", hash_);
    // Written past put(), because the sum can't include itself: it covers the text up to and
    // including the "end" line.
    out_.write(sum);
    if (!out_.commit()) return "cannot write the recording: " + out_.error();
    return {};
}

// Parses and checks the whole file before any of it is replayed. Returns an empty string on
// success, else a message; `wrongVersion` tells a file of another format or game version from a
// damaged one. It fills `h` as it goes, so after a failure the header may be partly set.
std::string Recording::startReplay(const std::string& path, const std::string& gameVersion, Header& h,
                                   bool& wrongVersion) {
    wrongVersion = false;
    // Read as every outside file is: a FIFO or a device in its place is refused at once, a huge file unread.
    std::string why;
    const auto bytes = Files::readAll(path, &why, kMaxFileBytes);
    if (!bytes) return "cannot read the recording: " + why;
    const std::string t(bytes->begin(), bytes->end());
    Reader r{t};
    // Reports where the current item began, not where reading stopped, so itemStart has to be set
    // before each item is read.
    auto broken = [&](const std::string& what) {
        return "damaged recording " + path + " at byte " + std::to_string(r.itemStart) + ": " + what;
    };
    if (r.word() != kMagic) return broken("not a recording");
    const uint64_t version = r.number();
    if (!r.ok) return broken("no format version");
    if (version != uint64_t(kFormatVersion)) {
        wrongVersion = true;
        // Version 1 carried no start state: replayed, it would play from whatever data folder it met.
        return "recording " + path + " has format version " + std::to_string(version) + "; this game reads version " +
               std::to_string(kFormatVersion) +
               (version < uint64_t(kFormatVersion) ? " (older recordings hold no start state to replay from)" : "");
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
    // The comma expression reads the value only after the name has matched, and then tests whether
    // that read succeeded. The scene and settings lines use the same form.
    if (!field("seed") || ((h.seed = r.number()), !r.ok)) return broken("bad seed");
    if (!field("scene") || ((h.scene = r.text()), !r.ok)) return broken("bad scene");
    // An empty scene name, or having no sceneCheck_ set, skips the check. A non-empty answer from
    // it is the reason for refusing the scene.
    if (const std::string why = h.scene.empty() || !sceneCheck_ ? "" : sceneCheck_(h.scene); !why.empty())
        return broken(why);
    if (!field("level")) return broken("bad level");
    const uint64_t level = r.number();
    if (!r.ok || level > uint64_t(kLastLevel)) return broken("bad level (0 for none, or 1 to 300)");
    h.level = int(level);
    if (!field("autoplay")) return broken("bad autoplay");
    const uint64_t autoplay = r.number();
    h.skill = r.text();
    if (!r.ok || autoplay > 1) return broken("bad autoplay");
    h.autoplay = autoplay == 1;
    if (h.skill != "novice" && h.skill != "casual" && h.skill != "expert") return broken("bad autoplay skill");
    if (!field("settings") || ((h.settings = r.text()), !r.ok)) return broken("bad settings");

    // The start state, up to its closing line: each file once, each preference once.
    h.files.clear();
    h.prefs.clear();
    // Finds repeated keys without searching the list each time, while h.prefs keeps the order of
    // the file.
    std::set<std::string> prefKeys;
    while (true) {
        r.itemStart = r.at;
        const std::string kind = r.word();
        if (!r.ok) return broken("the start state ends early (truncated)");
        if (kind == "start") break;
        if (kind == "file") {
            StartFile f;
            f.name = r.text();
            const std::string encoded = r.text();
            if (!r.ok) return broken("bad file entry");
            const auto& names = startFiles_;
            // Only names listed in startFiles_ are accepted, compared exactly. With duplicates
            // refused as well, h.files can't grow longer than that list.
            if (std::find(names.begin(), names.end(), f.name) == names.end())
                return broken("a file the game does not keep: \"" + f.name + "\"");
            for (const StartFile& seen : h.files)
                if (seen.name == f.name) return broken("file \"" + f.name + "\" twice");
            if (!unbase64(encoded, f.bytes)) return broken("bad file contents");
            h.files.push_back(std::move(f));
        } else if (kind == "pref") {
            std::string key = r.text();
            const std::string type = r.word();
            Prefs::Value v;
            if (type == "i") {
                const std::string w = r.word();
                int64_t i = 0;
                // Parsed here rather than with number(), which refuses a minus sign; preferences
                // may be negative.
                const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), i);
                if (ec != std::errc() || end != w.data() + w.size()) r.ok = false;
                v = i;
            } else if (type == "f") {
                const float f = r.hexFloat();
                if (!std::isfinite(f)) r.ok = false;
                v = f;
            } else if (type == "s") {
                v = r.text();
            } else {
                r.ok = false;
            }
            if (!r.ok || key.empty()) return broken("bad pref entry");
            if (h.prefs.size() >= kMostPrefs) return broken("too many preferences");
            if (!prefKeys.insert(key).second) return broken("preference \"" + key + "\" twice");
            h.prefs.emplace_back(std::move(key), std::move(v));
        } else {
            return broken("expected the start state, found \"" + kind + "\"");
        }
    }

    // The frame of the entry before, across all kinds. Frames may repeat but not go back, and the
    // queues rely on that: they look at the front entry alone to decide what is due.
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
            if (endFrames_ > kMostFrames) return broken("more frames than a run can have");
            // An entry may bear the frame count itself, since finish() closes the last wall run
            // under that number.
            if (endFrames_ < last) return broken("entries after the last frame");
            if (!std::isfinite(endWall_) || endWall_ < 0) return broken("bad wall time");
            // By now r.at is just past the new line of the "end" line, which is exactly the text
            // that went through put(). The starting value has to match the one hash_ begins with.
            const uint64_t expect = fnv(1469598103934665603ull, t.substr(0, r.at));
            r.itemStart = r.at;
            if (r.word() != "check") return broken("no checksum (truncated)");
            const uint64_t sum = r.hex(16);
            if (!r.ok) return broken("bad checksum line");
            if (sum != expect) return broken("checksum does not match the contents");
            if (!r.atEnd()) return broken("data after the checksum");
            break;
        }
        Event e;
        {
            const auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), e.frame);
            if (ec != std::errc() || end != first.data() + first.size() || e.frame >= kMostFrames)
                return broken("expected a frame number");
        }
        if (e.frame < last) return broken("frames out of order");
        last = e.frame;
        const std::string kind = r.word();
        // Kept apart from r.ok so that a field which can't be read is reported as a bad entry, and
        // a readable one beyond its limits as out of range.
        bool inRange = true;
        if (kind == "dt") {
            e.kind = Event::Dt;
            e.dt = r.hexFloat();
            inRange = finiteWithin(e.dt, 0, kLongestFrame);
            frames_.push_back(e);
        } else if (kind == "in") {
            e.kind = Event::In;
            const std::string bits = r.word();
            if (bits.size() != 5 || bits.find_first_not_of("01") != std::string::npos) r.ok = false;
            if (r.ok) e.in = {bits[0] == '1', bits[1] == '1', bits[2] == '1', bits[3] == '1', bits[4] == '1', 0, {}};
            e.in.position.x = r.hexFloat();
            e.in.position.y = r.hexFloat();
            e.in.wheel = r.hexFloat();
            inRange = finiteWithin(e.in.position.x, -kLargestPixels, kLargestPixels) &&
                      finiteWithin(e.in.position.y, -kLargestPixels, kLargestPixels) &&
                      finiteWithin(e.in.wheel, -kLargestWheel, kLargestWheel);
            frames_.push_back(e);
        } else if (kind == "keys") {
            e.kind = Event::Keys;
            // Four hex digits are 16 bits at most, so the cast loses nothing.
            e.keys.held = uint16_t(r.hex(4));
            e.keys.pressed = uint16_t(r.hex(4));
            const uint64_t active = r.number();
            if (active > 1) r.ok = false;
            e.keys.active = active == 1;
            frames_.push_back(e);
        } else if (kind == "area") {
            e.kind = Event::Size;
            e.area.x = r.hexFloat();
            e.area.y = r.hexFloat();
            e.area.w = r.hexFloat();
            e.area.h = r.hexFloat();
            inRange = finiteWithin(e.area.x, 0, kLargestPixels) && finiteWithin(e.area.y, 0, kLargestPixels) &&
                      finiteWithin(e.area.w, 0, kLargestPixels) && finiteWithin(e.area.h, 0, kLargestPixels);
            frames_.push_back(e);
        } else if (kind == "tick") {
            e.kind = Event::Tick;
            e.tick = r.number();
            inRange = e.tick <= kLastTick;
            ticks_.push_back(e);
        } else if (kind == "wall") {
            e.kind = Event::Wall;
            e.tick = r.number();
            // The count has to be at least 1, because wallSeconds() takes one off before it
            // compares with zero.
            e.count = r.number();
            inRange = e.tick <= kLastSecond && e.count >= 1 && e.count <= kMostReadings;
            walls_.push_back(e);
        } else if (kind == "screen") {
            e.kind = Event::Screen;
            const uint64_t w = r.number(), ht = r.number();
            inRange = w >= 1 && ht >= 1 && w <= uint64_t(kLargestPixels) && ht <= uint64_t(kLargestPixels);
            e.screenW = int(w);
            e.screenH = int(ht);
            screens_.push_back(e);
        } else if (kind == "web") {
            e.kind = Event::Web;
            const uint64_t status = r.number();
            inRange = status <= 999;
            e.status = long(status);
            e.url = r.text();
            e.error = r.text();
            e.body = r.text();
            webs_.push_back(e);
        } else {
            return broken("unknown entry \"" + kind + "\"");
        }
        // The entry is already in its queue at this point, but a failure here ends the whole load
        // with replay_ unset, so the queues are not used.
        if (!r.ok) return broken("bad " + kind + " entry");
        if (!inRange) return broken(kind + " entry out of range");
    }
    // Set last, after the checksum has matched: until then the per-frame calls keep passing live
    // values through.
    replay_ = true;
    return {};
}

}  // namespace engine
