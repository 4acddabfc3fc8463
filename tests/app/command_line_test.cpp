// The command line: parsing, and the help and man page built from the same option table.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/UserFolders.h"

namespace {

// What one call of the parser left behind. In these tests status -1 means the run goes on, 0 that
// help or version ended it, and 2 that the command line was refused.
struct Parsed {
    int status;
    RunOptions options;
    std::string out, err;
};

// Callers list only the options; the program name goes in front as argv[0], so {"--level", "3"} is
// parsed with a count of 3. Each call starts from fresh options and catches both streams as
// strings.
Parsed parse(std::vector<const char*> args) {
    args.insert(args.begin(), "plumtangle");
    Parsed p;
    std::ostringstream out, err;
    p.status = CommandLine::parse(static_cast<int>(args.size()), args.data(), p.options, out, err);
    p.out = out.str();
    p.err = err.str();
    return p;
}

// How a name appears in roff, where "-" is written "\-".
std::string roffName(const std::string& name) {
    std::string s;
    // Every hyphen is escaped, not just the leading two: --data-dir becomes \-\-data\-dir.
    for (char c : name) s += c == '-' ? std::string("\\-") : std::string(1, c);
    return s;
}

}  // namespace

// First one long command line whose values must all arrive with nothing printed, then a table of
// command lines that end before a run starts.
TEST(CommandLine, ParsesRunsAndEndsEarlyForHelpVersionAndErrors) {
    Parsed run = parse({"--headless", "--verbose", "--seed", "7", "--scene", "Play", "--level", "12", "--data-dir", "/tmp/x"});
    EXPECT_EQ(run.status, -1);
    EXPECT_TRUE(run.options.headless);
    EXPECT_TRUE(run.options.verbose);
    EXPECT_EQ(run.options.seed, 7u);
    EXPECT_EQ(run.options.level, 12);
    EXPECT_EQ(run.options.dataDir, "/tmp/x");
    // Joined, so one check shows that both streams stayed empty.
    EXPECT_EQ(run.out + run.err, "");

    const struct {
        std::vector<const char*> args;
        int status;
        const char* stdoutHas;  // nullptr: stdout stays empty
        const char* stderrHas;
    } cases[] = {
        {{"--version"}, 0, "plumtangle 1.", nullptr},
        {{"--help"}, 0, "Testing:", nullptr},
        {{"--level", "301"}, 2, nullptr, "see plumtangle --help"},
        {{"--frames", "many"}, 2, nullptr, "--frames"},
        {{"--no-such-option"}, 2, nullptr, "--no-such-option"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        EXPECT_EQ(p.status, c.status) << c.args[0];
        // Looks for a fragment only, so the rest of the version number or the help can change
        // without breaking the test.
        if (c.stdoutHas) EXPECT_NE(p.out.find(c.stdoutHas), std::string::npos) << c.args[0] << ": " << p.out;
        else EXPECT_EQ(p.out, "") << c.args[0];
        if (c.stderrHas) EXPECT_NE(p.err.find(c.stderrHas), std::string::npos) << c.args[0] << ": " << p.err;
        else EXPECT_EQ(p.err, "") << c.args[0];
    }
}

// Numbers outside what a run can use are refused up front, NaN and infinities included (a range check made of
// comparisons lets NaN through), and so are numbers too long for their type.
TEST(CommandLine, NumbersMustBeFiniteAndWithinTheirRange) {
    // Limits are tested from both sides: 1000000 seconds is accepted and 1000001 refused,
    // 100000000 frames accepted and 100000001 refused. The largest seed, 18446744073709551615, is
    // 2^64 - 1, and one more no longer fits 64 bits.
    const struct {
        const char* option;
        const char* value;
        bool accepted;
    } cases[] = {
        {"--seconds", "nan", false},       {"--seconds", "inf", false},   {"--seconds", "-inf", false},
        {"--seconds", "0", false},         {"--seconds", "-1", false},    {"--seconds", "1e300", false},
        {"--seconds", "1000001", false},   {"--seconds", "2.5x", false},  {"--seconds", "0.5", true},
        {"--seconds", "1000000", true},    {"--frames", "99999999999999999999", false},
        {"--frames", "100000001", false},  {"--frames", "0", false},      {"--frames", "1.5", false},
        {"--frames", "-3", false},         {"--frames", "nan", false},    {"--frames", "100000000", true},
        {"--level", "99999999999", false}, {"--level", "0", false},       {"--level", "nan", false},
        {"--level", "300", true},          {"--seed", "-1", false},       {"--seed", "1e5", false},
        {"--seed", "18446744073709551616", false}, {"--seed", "18446744073709551615", true},
    };
    for (const auto& c : cases) {
        const Parsed p = parse({c.option, c.value});
        EXPECT_EQ(p.status, c.accepted ? -1 : 2) << c.option << " " << c.value << ": " << p.err;
        if (!c.accepted) {
            // A refusal has to name the option it is about, not merely fail.
            EXPECT_NE(p.err.find(c.option), std::string::npos) << c.option << " " << c.value << ": " << p.err;
        }
    }
    // An accepted number must also be stored. 2.5 has an exact binary form, so comparing with ==
    // is sound here.
    EXPECT_EQ(parse({"--seconds", "2.5"}).options.seconds, 2.5);
    EXPECT_EQ(parse({"--frames", "120"}).options.frames, 120);
}

TEST(CommandLine, HelpAndManPageListEveryOptionOnceUnderItsGroup) {
    const std::string help = CommandLine::usage();
    const std::string man = CommandLine::manPage();
    for (const auto& o : CommandLine::options()) {
        // One line each in the help, after its group's title and before the next group's.
        const size_t at = help.find("  " + o.name + (o.value.empty() ? "  " : " " + o.value + "  "));
        // Stops the test when the entry is missing, as the checks below search from this position.
        ASSERT_NE(at, std::string::npos) << o.name;
        EXPECT_EQ(help.find("  " + o.name + " ", at + 1), std::string::npos) << o.name << " listed twice";
        std::string under;
        size_t nearest = 0;
        // Finds the last group title before the entry. With titles at 10, 200 and 500 and an entry
        // at 300, the third is not found looking back from 300, and 200 beats 10, so the second
        // group is the one it stands under.
        for (const std::string g : {"Play", "Testing", "Files"})
            if (size_t t = help.rfind("\n" + g + ":\n", at); t != std::string::npos && t >= nearest) {
                nearest = t;
                under = g;
            }
        EXPECT_EQ(under, CommandLine::groupTitle(o.group)) << o.name;
        // The first line break after the entry must come right where the help text ends, so the
        // text is neither wrapped nor followed by anything.
        EXPECT_EQ(help.find('\n', at), help.find(o.help, at) + o.help.size()) << o.name << " on one line";

        // In the man page the escaped name ends its line, or is followed by a space, a quote, a
        // space and the value.
        const size_t entry = man.find(roffName(o.name) + (o.value.empty() ? "\n" : " \" " + o.value + "\n"));
        ASSERT_NE(entry, std::string::npos) << o.name;
        const std::string manHelp = roffName(o.help);
        // The line after the entry has to begin with the option's help text, with its hyphens
        // escaped too.
        EXPECT_EQ(man.compare(man.find('\n', entry) + 1, manHelp.size(), manHelp), 0) << o.name;
    }
    for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH OPTIONS", ".SS Play", ".SS Testing", ".SS Files", ".SH FILES"})
        EXPECT_NE(man.find(section), std::string::npos) << section;
    // No line may start with a character roff would take for a request.
    std::istringstream lines(man);
    // An apostrophe at the start of a line is roff's second control character. The dot is not
    // looked for, since the page's own .SH and .SS lines begin with it.
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l[0] == '\'') ADD_FAILURE() << l;
}

// A bad command line gets one plain line naming the option, the value and what it takes, then where to
// read more; never the library's own wording, and never the whole help.
TEST(CommandLine, ABadOptionGetsOnePlainLineAndAPointerToTheHelp) {
    // Each row holds the full message without the program's prefix. In the --frames row the next
    // word is taken as the value even though it looks like an option, so the message quotes
    // '--headless'. The --settings rows rely on the real file system: "/" is a folder, and
    // /no/such/file must not exist.
    const struct {
        std::vector<const char*> args;
        const char* line;
    } cases[] = {
        {{"--level"}, "--level needs a value: a whole number from 1 to 300"},
        {{"--level", "0"}, "--level '0' is not a whole number from 1 to 300"},
        {{"--level", "x"}, "--level 'x' is not a whole number from 1 to 300"},
        {{"--autoplay-skill", "pro"}, "--autoplay-skill 'pro' is not novice, casual or expert"},
        {{"--seconds", "1e9"}, "--seconds '1e9' is not a number above 0 and at most 1000000"},
        {{"--frames", "--headless"}, "--frames '--headless' is not a whole number from 1 to 100000000"},
        {{"--headless=no"}, "--headless takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--level", "3", "--level", "4"}, "--level is given more than once"},
        {{"--settings", "/no/such/file"}, "--settings '/no/such/file': no such file"},
        {{"--settings", "/"}, "--settings '/' is a folder, not a file"},
        {{"--scene", "Welcome"},
         "--scene 'Welcome' is not a scene: give 0 consent, 1 loading, 2 welcome, 3 Play or play or 4 map"},
        {{"--data-dir"}, "--data-dir needs a value: a folder"},
        {{"--nope"}, "--nope is not an option"},
        {{"-x"}, "-x is not an option"},
        {{"play"}, "'play' is not an option; options start with --"},
        {{"--serve-runs", "--seed", "3"}, "--serve-runs takes its runs from standard input and no other option"},
        {{"--record-audio", "a.wav"}, "--record-audio needs --headless: a windowed run cannot capture its sound"},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(p.status, 2);
        EXPECT_EQ(p.out, "");
        // Compared whole, so one extra line or a changed word fails the test.
        EXPECT_EQ(p.err, "plumtangle: " + std::string(c.line) + "\nsee plumtangle --help\n");
    }
}

// An option that the run asked for would not use is named, and the run goes on.
TEST(CommandLine, OptionsThatDoNothingInTheRunSaySo) {
    // The play scene counts under each of its spellings, Play, play and 3, so --level is used
    // there and nothing is said; with welcome, or with no scene, the note appears.
    const struct {
        std::vector<const char*> args;
        const char* note;  // nullptr: nothing said
    } cases[] = {
        {{"--level", "5"}, "plumtangle: --level 5 does nothing without --scene Play"},
        {{"--level", "5", "--scene", "welcome"}, "plumtangle: --level 5 does nothing without --scene Play"},
        {{"--level", "5", "--scene", "Play"}, nullptr},
        {{"--level", "5", "--scene", "play"}, nullptr},
        {{"--level", "5", "--scene", "3"}, nullptr},
        {{"--autoplay-skill", "novice"}, "plumtangle: --autoplay-skill does nothing without --autoplay"},
        {{"--autoplay-skill", "novice", "--autoplay"}, nullptr},
    };
    for (const auto& c : cases) {
        const Parsed p = parse(c.args);
        // Reads the second argument as well, so every row needs at least two.
        SCOPED_TRACE(c.args[0] + std::string(" ") + c.args[1]);
        EXPECT_EQ(p.status, -1);
        if (!c.note) {
            EXPECT_EQ(p.err, "");
            continue;
        }
        // rfind from position 0 matches only at the start, so the note must open the output while
        // the rest of its line is left free. The count below then allows just that one line.
        EXPECT_EQ(p.err.rfind(c.note, 0), 0u) << p.err;
        EXPECT_EQ(std::count(p.err.begin(), p.err.end(), '\n'), 1) << p.err;
    }
}

TEST(CommandLine, HelpNamesTheDefaultFolders) {
    const std::string help = CommandLine::usage();
    for (const char* folder : {"~/.local/share/Plumtangle/plumtangle", "~/.local/state/plumtangle", "$XDG_DATA_HOME",
                               "$XDG_STATE_HOME"})
        EXPECT_NE(help.find(folder), std::string::npos) << folder;
    const std::string man = CommandLine::manPage();
    // The log lies in the state folder. This path has no hyphen, so it reads the same in roff and
    // needs no roffName.
    EXPECT_NE(man.find("~/.local/state/plumtangle/plumtangle.log"), std::string::npos);
}

TEST(UserFolders, TheStateAndCacheFoldersFollowTheirXdgFolderOrHome) {
    // Both variables are passed in as arguments, so the test does not depend on the environment it
    // runs in. Null stands for an unset variable, and an empty one counts the same. With neither
    // to go by, the result is an empty string.
    const struct {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/srv/state", "/home/ann", "/srv/state/plumtangle"},
        {nullptr, "/home/ann", "/home/ann/.local/state/plumtangle"},
        {"", "/home/ann", "/home/ann/.local/state/plumtangle"},
        {"relative/state", "/home/ann", "/home/ann/.local/state/plumtangle"},  // a relative one is ignored
        {"/srv/state", nullptr, "/srv/state/plumtangle"},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserFolders::stateFolder(c.xdg, c.home), c.folder)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
        // The cache folder follows XDG_CACHE_HOME by the same rules, ~/.cache without it.
        std::string cache = c.folder;
        // The expected cache path is made from the state path: the 14 characters of
        // "/.local/state/" give way to "/.cache/". Rows that take the XDG folder do not contain
        // them and stay as they are, because the same value is passed to both functions.
        if (const size_t at = cache.find("/.local/state/"); at != std::string::npos) cache.replace(at, 14, "/.cache/");
        EXPECT_EQ(UserFolders::cacheFolder(c.xdg, c.home), cache)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}
