#pragma once
// The language texts are shown in. The game's texts are written in English, and the English is the
// key: a catalogue (a gettext .po file in the assets' `locale/` folder) gives each text its
// translation, and the draw pass shows the translation in the text's place. A text that carries
// numbers ("Extra Time: +15") is looked up with each run of digits as `%d` ("Extra Time: +%d") and
// gets its numbers back in the same order. A text the catalogue does not hold stays English.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Language {
public:
    struct Choice {
        const char* code;  // as the catalogue's file is named, and as the preference keeps it
        const char* name;  // in its own language
    };
    static constexpr std::array<Choice, 6> kChoices{{{"en", "English"},
                                                     {"de", "Deutsch"},
                                                     {"fr", "Français"},
                                                     {"es", "Español"},
                                                     {"it", "Italiano"},
                                                     {"pt_BR", "Português (Brasil)"}}};

    // Switches to a language of kChoices, reading its catalogue from `folder`; English needs none.
    // An unknown code or a catalogue that cannot be read leaves English, with the reason returned.
    std::string use(std::string_view code, const std::filesystem::path& folder);
    const std::string& code() const { return code_; }

    // The text as shown in this language.
    const std::string& show(const std::string& english) const;
    // Whether the catalogue has this text, as English or as a translation (numbers as %d or not).
    bool knows(const std::string& text) const;

    // The language of kChoices that a locale list names first ("de_DE.UTF-8", "pt-BR,en"; POSIX's
    // LANGUAGE list separates with ':'), else "en".
    static std::string fromLocales(std::string_view locales);
    // The language the system asks for: SDL's preferred locales, else the environment's.
    static std::string ofSystem();

    // A .po catalogue's translated entries (fuzzy and empty ones left out), or the reason it is not one.
    using Entries = std::unordered_map<std::string, std::string>;
    static std::string parsePo(std::string_view text, Entries& out);
    // The text with every run of digits as %d, and those runs in order.
    static std::string pattern(const std::string& text, std::vector<std::string>* numbers = nullptr);

private:
    std::string code_ = "en";
    Entries entries_;
    std::unordered_set<std::string> translations_;
    mutable std::unordered_map<std::string, std::string> shown_;
};

}  // namespace engine
