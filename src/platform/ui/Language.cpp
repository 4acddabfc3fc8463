/*
 * Loads a language's .po catalogue and translates texts against it. use() parses into a local map
 * and takes it over only when the whole file is accepted. show() tries the exact text, then its
 * pattern with the digits replaced, and keeps the answer in shown_, misses included; use() empties
 * that cache because its answers belong to the previous catalogue. The locale functions reduce a
 * system's list to a code that use() accepts.
 */
#include "platform/ui/Language.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace engine {

// "Wave 12, 50%" becomes "Wave %d, %d%%" with the numbers 12 and 50.
std::string Language::pattern(const std::string& text, std::vector<std::string>* numbers) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // The cast is needed because isdigit is undefined for negative values, which UTF-8 bytes
        // can be in a plain char.
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            size_t j = i;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            if (numbers) numbers->push_back(text.substr(i, j - i));
            out += "%d";
            i = j;
        } else {
            // A percent sign of the text itself, written as printf writes one.
            out += text[i] == '%' ? "%%" : std::string(1, text[i]);
            ++i;
        }
    }
    return out;
}

// The result refers either to the caller's own string or to one in shown_, so do not keep it past
// a later show() or use(), which may clear the cache.
const std::string& Language::show(const std::string& english) const {
    if (entries_.empty()) return english;
    if (auto it = shown_.find(english); it != shown_.end()) return it->second;
    std::string result = english;
    if (auto it = entries_.find(english); it != entries_.end()) {
        result = it->second;
    } else {
        std::vector<std::string> numbers;
        const std::string key = pattern(english, &numbers);
        // When key equals english there was no digit or percent sign to replace, and the exact
        // lookup has already missed.
        if (auto p = entries_.find(key); p != entries_.end() && key != english) {
            result.clear();
            size_t next = 0;
            const std::string& t = p->second;
            for (size_t i = 0; i < t.size(); ++i) {
                if (t[i] == '%' && i + 1 < t.size() && t[i + 1] == 'd') {
                    // Numbers return by position. A %d beyond those found becomes nothing, and
                    // numbers left over are dropped.
                    result += next < numbers.size() ? numbers[next++] : "";
                    ++i;
                } else if (t[i] == '%' && i + 1 < t.size() && t[i + 1] == '%') {
                    result += '%';
                    ++i;
                } else {
                    result += t[i];
                }
            }
        }
    }
    // A handful of texts a frame, most the same from frame to frame: kept once made.
    if (shown_.size() > 4096) shown_.clear();
    return shown_.emplace(english, std::move(result)).first->second;
}

bool Language::knows(const std::string& text) const {
    // "Extra Time: +15" is found through its pattern, but a text already written with %d only as
    // it stands, since its pattern would hold %%d.
    const std::string p = pattern(text);
    return entries_.count(text) || entries_.count(p) || translations_.count(text) || translations_.count(p);
}

std::string Language::use(std::string_view code, const std::filesystem::path& folder) {
    entries_.clear();
    translations_.clear();
    shown_.clear();
    // English is set up first, so every early return below leaves a consistent state.
    code_ = "en";
    bool known = false;
    for (const Choice& c : kChoices) known = known || code == c.code;
    if (!known) return "no language \"" + std::string(code) + "\"";
    if (code == "en") return {};
    const std::filesystem::path file = folder / (std::string(code) + ".po");
    std::ifstream in(file, std::ios::binary);
    if (!in) return "cannot read " + file.string();
    std::stringstream ss;
    ss << in.rdbuf();
    Entries entries;
    if (std::string why = parsePo(ss.str(), entries); !why.empty()) return file.string() + ": " + why;
    entries_ = std::move(entries);
    translations_.clear();
    // Lets knows() recognise a text that has already been translated.
    for (const auto& [id, str] : entries_) translations_.insert(str);
    code_ = std::string(code);
    return {};
}

namespace {

// One "..." string of a .po line, its escapes undone; false when it is not one.
bool poString(std::string_view line, std::string& out) {
    // Appends to out without clearing it, which is how a continuation line extends the string
    // before it.
    size_t i = line.find('"');
    if (i == std::string_view::npos) return false;
    for (++i; i < line.size(); ++i) {
        const char c = line[i];
        // Only blanks may follow the closing quote.
        if (c == '"') return line.find_first_not_of(" \t\r", i + 1) == std::string_view::npos;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= line.size()) return false;
        switch (line[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: return false;
        }
    }
    return false;
}

}  // namespace

std::string Language::parsePo(std::string_view text, Entries& out) {
    std::string id, str, *into = nullptr;
    bool fuzzy = false, haveId = false;
    int lineNo = 0, entryLine = 0;
    // An entry is stored when the next one begins or the text ends, because continuation lines may
    // still extend it. The catalogue header, whose msgid is empty, is dropped here, and a repeated
    // msgid keeps its last translation.
    auto flush = [&] {
        if (haveId && !id.empty() && !str.empty() && !fuzzy) out[id] = str;
        id.clear(), str.clear();
        haveId = false, fuzzy = false, into = nullptr;
    };
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty()) {
            if (end == text.size()) break;
            continue;
        }
        if (line.rfind("#,", 0) == 0) {
            // Flags stand above the msgid they apply to, so a flag line closes the entry before
            // it.
            if (haveId) flush();
            fuzzy = line.find("fuzzy") != std::string_view::npos;
        } else if (line[0] == '#') {
            // This also passes over obsolete entries, which gettext marks with #~.
            continue;
        } else if (line.rfind("msgid ", 0) == 0) {
            // With no entry open, the flag was read for this msgid and must outlive the reset;
            // otherwise it belongs to the entry that flush() is about to close.
            const bool keepFuzzy = fuzzy && !haveId;
            if (haveId) flush();
            fuzzy = keepFuzzy;
            haveId = true;
            entryLine = lineNo;
            into = &id;
            if (!poString(line.substr(6), id)) return "line " + std::to_string(lineNo) + ": a msgid that is not a string";
        } else if (line.rfind("msgstr ", 0) == 0) {
            if (!haveId) return "line " + std::to_string(lineNo) + ": msgstr without msgid";
            into = &str;
            if (!poString(line.substr(7), str)) return "line " + std::to_string(lineNo) + ": a msgstr that is not a string";
        } else if (line[0] == '"') {
            if (!into || !poString(line, *into)) return "line " + std::to_string(lineNo) + ": a stray string";
        } else {
            // msgctxt, msgid_plural and msgstr[0] end here too, so a catalogue that uses them is
            // refused.
            return "line " + std::to_string(lineNo) + ": not a catalogue line";
        }
        if (end == text.size()) break;
    }
    (void)entryLine;
    flush();
    return {};
}

std::string Language::fromLocales(std::string_view locales) {
    size_t at = 0;
    while (at < locales.size()) {
        size_t end = locales.find_first_of(",:;", at);
        if (end == std::string_view::npos) end = locales.size();
        std::string one(locales.substr(at, end - at));
        at = end + 1;
        for (char& c : one) c = c == '-' ? '_' : c;
        // "de_DE.UTF-8" is cut to "de". For "nl_NL:fr", "nl" is not in kChoices, so the loop goes
        // on to "fr".
        const std::string lang = one.substr(0, one.find_first_of("_.@"));
        std::string lower;
        for (char c : lang) lower += char(std::tolower(static_cast<unsigned char>(c)));
        // Portuguese of any country reads the Brazilian catalogue, the only one there is.
        if (lower == "pt") return "pt_BR";
        for (const Choice& c : kChoices)
            if (lower == c.code) return lower;
        if (lower == "c" || lower == "posix") continue;
    }
    return "en";
}

std::string Language::ofSystem() {
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        std::string joined;
        for (SDL_Locale* l = list; l->language; ++l) {
            if (!joined.empty()) joined += ',';
            joined += l->language;
            if (l->country) joined += std::string("_") + l->country;
        }
        // SDL returns the list as a single allocation, so one free is enough; the names have been
        // copied into joined by now.
        SDL_free(list);
        if (!joined.empty()) return fromLocales(joined);
    }
    // The first variable that is set and not empty decides, even if it names no language of
    // kChoices and so gives English.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v) return fromLocales(v);
    return "en";
}

}  // namespace engine
