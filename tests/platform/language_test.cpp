// Texts in the player's language: reading a .po catalogue, looking texts up (with their numbers), and
// picking the language from the device's locale list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/storage/AssetFolder.h"
#include "platform/ui/Language.h"

using engine::Language;

TEST(Language, ReadsACatalogueAsTranslatorsWriteIt) {
    const std::string po = R"(# a comment
msgid ""
msgstr ""
"Language: de\n"

msgid "Paused"
msgstr "Pause"

#, c-format
msgid "SCORE\n%d"
msgstr ""
"PUNKTE\n"
"%d"

#, fuzzy
msgid "Rules"
msgstr "Regeln?"

msgid "Later"
msgstr ""

msgid "Say \"hi\"\tnow"
msgstr "Sag \"hallo\"\tjetzt"
)";
    Language::Entries e;
    ASSERT_EQ(Language::parsePo(po, e), "");
    EXPECT_EQ(e, (Language::Entries{{"Paused", "Pause"}, {"SCORE\n%d", "PUNKTE\n%d"}, {"Say \"hi\"\tnow", "Sag \"hallo\"\tjetzt"}}))
        << "the header, a fuzzy entry and an untranslated one are left out";
    const std::pair<const char*, const char*> broken[] = {
        {"msgid \"a\"\nmsgstr \"b", "line 2"},   // an open string
        {"msgstr \"b\"\n", "line 1"},            // no msgid
        {"msgid \"a\"\nfoo\n", "line 2"},        // not a catalogue line
        {"msgid \"a\\q\"\nmsgstr \"b\"", "line 1"},  // an unknown escape
    };
    for (auto [text, where] : broken) {
        Language::Entries none;
        EXPECT_NE(Language::parsePo(text, none).find(where), std::string::npos) << text;
    }
}

TEST(Language, ShowsTheTranslationWithTheTextsOwnNumbers) {
    const auto folder = std::filesystem::temp_directory_path() / "plumtangle-language-test";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "fr.po") << "msgid \"Paused\"\nmsgstr \"Pause\"\n\n"
                                       "#, c-format\nmsgid \"Next Spin Available In\\n%dh %dm %ds\"\n"
                                       "msgstr \"Prochain tour dans\\n%dh %dm %ds\"\n\n"
                                       "msgid \"(minimum 3 items)\"\nmsgstr \"(3 objets minimum)\"\n\n"
                                       "#, c-format\nmsgid \"%d%% done\"\nmsgstr \"fait à %d%%\"\n";
    Language lang;
    ASSERT_EQ(lang.use("fr", folder), "");
    EXPECT_EQ(lang.code(), "fr");
    const std::pair<std::string, std::string> cases[] = {
        {"Paused", "Pause"},
        {"Next Spin Available In\n6h 0m 07s", "Prochain tour dans\n6h 0m 07s"},
        {"(minimum 3 items)", "(3 objets minimum)"},  // a whole text with a digit in it
        {"45% done", "fait à 45%"},
        {"Not in the catalogue", "Not in the catalogue"},
        {"1500", "1500"},
    };
    for (const auto& [english, shown] : cases) EXPECT_EQ(lang.show(english), shown) << english;
    EXPECT_TRUE(lang.knows("Pause"));
    EXPECT_TRUE(lang.knows("Prochain tour dans\n1h 2m 03s"));
    EXPECT_FALSE(lang.knows("Not in the catalogue"));
    // English, an unknown language or a missing catalogue: the texts as written.
    for (const char* code : {"en", "xx", "de"}) {
        Language other;
        const std::string why = other.use(code, folder);
        EXPECT_EQ(why.empty(), std::string(code) == "en") << code;
        EXPECT_EQ(other.code(), "en");
        EXPECT_EQ(other.show("Paused"), "Paused");
    }
    std::filesystem::remove_all(folder);
}

TEST(Language, FollowsTheFirstLocaleItKnows) {
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de"}, {"fr-CA,en", "fr"},      {"pt-BR", "pt_BR"}, {"pt_PT", "pt_BR"},
        {"nl:es:en", "es"},    {"C", "en"},             {"", "en"},         {"it@euro", "it"},
        {"ja_JP,zh", "en"},    {"EN_gb", "en"},
    };
    for (auto [locales, code] : cases) EXPECT_EQ(Language::fromLocales(locales), code) << locales;
}

// Every catalogue the game ships reads, and holds the texts its screens show (the screen checks look
// at each language in turn).
TEST(Language, EveryShippedCatalogueReads) {
    for (const auto& c : Language::kChoices) {
        Language lang;
        EXPECT_EQ(lang.use(c.code, engine::AssetFolder::path() / "locale"), "") << c.code;
        if (std::string(c.code) != "en") EXPECT_NE(lang.show("PLAY"), "PLAY") << c.code;
    }
}
