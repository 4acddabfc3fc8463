/*
 * Turns the program's arguments into RunOptions, and prints the help and the man page from the
 * same table. Each row of the table carries its texts and a function that adds the option to a
 * CLI11 app and binds it to a field of Values. A parse runs all these functions, lets CLI11 fill
 * the fields through the value checks, and copies the result out only when nothing was refused.
 * The checks leave their refusals in Values, from where they become a one-line error that names
 * the option.
 */
#include "app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <ostream>
#include <sstream>
#include <tuple>
#include <type_traits>

#include "app/UserFolders.h"
#include "scenes/Scenes.h"

#ifndef PLUMTANGLE_VERSION
// Stands in when the build defines no version; the version line then reads "plumtangle 0.0.0".
#define PLUMTANGLE_VERSION "0.0.0"
#endif

namespace {

using Adder = decltype(CommandLine::Option::add);

// A value check that also keeps what it turned down, so the error can name the option, the value and what
// the option takes in the game's own words.
CLI::Validator kept(CommandLine::Values& v, const std::string& name, CLI::Validator check) {
    // The wrapper carries the description of the check inside it, so CLI11 sees the same text
    // either way.
    const std::string takes = check.get_description();
    return CLI::Validator(
        [&v, name, check](std::string& text) -> std::string {
            // An empty string means the value passed. A refusal is stored with the option in
            // front, as in "--level '0' is not a whole number from 1 to 300". The lambda holds v
            // by reference, so the Values must live as long as the app that runs the check.
            std::string why = check(text);
            if (!why.empty()) v.refused = name + " " + why;
            return why;
        },
        takes);
}

// An option bound to a member of RunOptions, with the value checks run on it; the first check's
// description says what the option takes.
template <class T, class... Checks>
Adder member(T RunOptions::*field, Checks... checks) {
    // Nothing is bound yet at this point: the returned function gets the app and the Values at
    // each parse, so one table can serve many parses. The field's type decides the kind of option,
    // a bool making a flag and anything else an option with a value.
    return [=](CLI::App& app, CommandLine::Values& v, const std::string& name, const std::string& help) {
        CLI::Option* o;
        if constexpr (std::is_same_v<T, bool>) {
            o = app.add_flag(name, v.run.*field, help);
            o->disable_flag_override();  // "--headless=no" would otherwise switch it off without a word
        } else {
            o = app.add_option(name, v.run.*field, help);
        }
        (o->check(kept(v, name, checks)), ...);
        // Kept for the case where the value is missing and no check gets to run: "--record" alone
        // is then answered with "--record needs a value: a file name".
        if constexpr (sizeof...(Checks) > 0) v.takes[name] = std::get<0>(std::tuple{checks...}).get_description();
        return o;
    };
}

// A flag that asks for something other than a run. It is stored in Values beside the run's
// options, so it does not reach the RunOptions handed to the caller.
Adder request(bool CommandLine::Values::*field) {
    return [=](CLI::App& app, CommandLine::Values& v, const std::string& name, const std::string& help) {
        return app.add_flag(name, v.*field, help)->disable_flag_override();
    };
}

// Any text is fine; the description says what kind.
CLI::Validator anyText(const std::string& what) {
    return CLI::Validator([](std::string&) { return std::string(); }, what);
}

// Run limits: about 19 days of game time at 60 frames a second, and 11 days and a half.
constexpr long long kMaxFrames = 100'000'000;
constexpr double kMaxSeconds = 1'000'000;

// A whole number in [lo, hi], written as one: no fraction, sign games or digits past the type's range.
template <class T>
CLI::Validator wholeBetween(T lo, T hi) {
    // Both bounds are part of the range, and this text serves as the description as well as the
    // end of the error message.
    const std::string range = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            T v = 0;
            const char* end = text.data() + text.size();
            // from_chars skips no spaces and takes no plus sign, and for an unsigned type no minus
            // either, so "-1" as a seed is refused instead of wrapping round. "1.5" stops at the
            // dot and fails the ptr != end test; too many digits set ec.
            const auto [ptr, ec] = std::from_chars(text.data(), end, v);
            if (ec != std::errc() || ptr != end || v < lo || v > hi) return "'" + text + "' is not " + range;
            return {};
        },
        range);
}

// Written out in full: 1000000, not 1e+06.
std::string plainNumber(double v) {
    // The limit of 1e15 keeps the cast well inside the range of long long. Larger values and
    // fractions go through the stream, which prints 2.5 as "2.5".
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string((long long)v);
    std::ostringstream s;
    s << v;
    return s.str();
}

// A finite number in (lo, hi]; CLI11's own range checks let NaN through, since every comparison with it fails.
CLI::Validator finiteAbove(double lo, double hi) {
    const std::string range = "a number above " + plainNumber(lo) + " and at most " + plainNumber(hi);
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // The end test turns down trailing text such as "5s". The isfinite test turns down
            // "nan", "inf" and numbers too large for a double, which strtod returns as infinity.
            // With lo = 0 and hi = 1000000, 0 is refused and 1000000 is accepted.
            if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v) || !(v > lo && v <= hi))
                return "'" + text + "' is not " + range;
            return {};
        },
        range);
}

CLI::Validator oneOf(std::vector<std::string> words) {
    std::string list;
    // Joins the words as a sentence would: three words give "novice, casual or expert", and a
    // single word stands alone.
    for (size_t i = 0; i < words.size(); ++i) list += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            // The match is exact, capitals included.
            if (std::find(words.begin(), words.end(), text) != words.end()) return {};
            return "'" + text + "' is not " + list;
        },
        list);
}

CLI::Validator existingFile() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::error_code ec;
            // The error_code overload makes a path that cannot be examined a refused value instead
            // of an exception. Links are followed, and only folders are turned down among things
            // that exist, so a pipe or a device passes.
            const auto st = std::filesystem::status(text, ec);
            if (ec || !std::filesystem::exists(st)) return "'" + text + "': no such file";
            if (std::filesystem::is_directory(st)) return "'" + text + "' is a folder, not a file";
            return {};
        },
        "an existing file");
}

CLI::Validator sceneName() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            // Only whether the message is empty matters here; the refusal is worded below to fit
            // behind the option's name.
            if (unknownSceneMessage(text).empty()) return {};
            return "'" + text + "' is not a scene: give " + sceneList();
        },
        "a scene by index or name, " + sceneList());
}

// What the help shows in its left column, "--level N" for an option with a value and "--headless"
// for a flag.
std::string label(const CommandLine::Option& o) { return o.value.empty() ? o.name : o.name + " " + o.value; }

// roff: a leading dot or quote would start a request, a backslash an escape, and "-" must stay a minus.
std::string roff(const std::string& text) {
    // "--data-dir" becomes "\-\-data\-dir".
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // The zero-width \& takes the first place on the line, so the dot or quote after it prints as
    // text. Only the start of the text is looked at, so it has to be a single line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

constexpr const char* kSummary = "Plumtangle: link tiles of one kind before the clock runs out.";

}  // namespace

const std::vector<CommandLine::Option>& CommandLine::options() {
    using G = Group;
    using R = RunOptions;
    // Built on the first call and shared from then on; within a group, rows appear in the help and
    // the man page in this order. The third column must be empty exactly for the bool fields,
    // because the printed forms go by that column while parsing goes by the field's type. The
    // limits quoted in the help texts are typed by hand and have to change together with the
    // checks beside them.
    static const std::vector<Option> table = {
        {G::Play, "--level", "N", "chosen level when starting in the play scene", member(&R::level, wholeBetween(1, 300))},
        {G::Play, "--scene", "NAME|INDEX", "first scene, by name or build index (default: index 0)",
         member(&R::scene, sceneName())},
        {G::Play, "--verbose", "", "copy the log to the terminal as well", member(&R::verbose)},
        {G::Play, "--version", "", "print the version and exit", request(&Values::version)},
        {G::Play, "--help", "", "print this help and exit", request(&Values::help)},

        {G::Testing, "--headless", "", "no window or audio device; frames advance 1/60 s as fast as the CPU allows",
         member(&R::headless)},
        {G::Testing, "--seed", "N", "seed of every random draw, for reproducible runs",
         member(&R::seed, wholeBetween<uint64_t>(0, std::numeric_limits<uint64_t>::max()))},
        {G::Testing, "--frames", "N", "stop after N frames (at most 100000000)",
         member(&R::frames, wholeBetween(1LL, kMaxFrames))},
        {G::Testing, "--seconds", "S", "stop after S seconds of game time (at most 1000000)",
         member(&R::seconds, finiteAbove(0, kMaxSeconds))},
        {G::Testing, "--autoplay", "",
         "a built-in player plays through the normal input path; from the menu it plays two levels and "
         "ends the run (sooner when --seconds or --frames runs out)",
         member(&R::autoplay)},
        {G::Testing, "--autoplay-skill", "SKILL", "how well the autoplayer plays: novice, casual or expert (default)",
         member(&R::autoplaySkill, oneOf({"novice", "casual", "expert"}))},
        {G::Testing, "--serve-runs", "",
         "run the command lines read from standard input, each in a fresh copy of the game (see scripts/balance)",
         member(&R::serveRuns)},

        {G::Files, "--data-dir", "DIR", "the persistent data folder (default: the per-user preference folder)",
         member(&R::dataDir, anyText("a folder"))},
        {G::Files, "--settings", "FILE", "settings file (TOML)", member(&R::settingsFile, existingFile())},
        {G::Files, "--screenshot", "FILE", "write a PNG of the last frame on exit", member(&R::screenshot, anyText("a file name"))},
        {G::Files, "--record-audio", "FILE", "headless: write the mixed sound of the run to a WAV file on exit",
         member(&R::recordAudio, anyText("a file name"))},
        {G::Files, "--report", "FILE", "write a JSON summary of the run on exit", member(&R::report, anyText("a file name"))},
        {G::Files, "--print-levels", "FILE", "print the records of a level file, one a line under a header naming the fields, and exit", member(&R::printLevels, anyText("a level file"))},
        {G::Files, "--record", "FILE", "record everything that reaches the game from outside, for a bug report",
         member(&R::record, anyText("a file name"))},
        {G::Files, "--replay", "FILE",
         "run a recording again from the start state it carries, with no other input and no network",
         member(&R::replay, anyText("a recording"))},
        {G::Files, "--replay-keep", "DIR", "leave the data folder a replay ends with in DIR (a new folder)",
         member(&R::replayKeep, anyText("a new folder"))},
    };
    return table;
}

// A new group needs a title here and a place in the group lists of both usage and manPage, or its
// options are parsed but not shown.
const char* CommandLine::groupTitle(Group group) {
    switch (group) {
        case Group::Play: return "Play";
        case Group::Testing: return "Testing";
        case Group::Files: return "Files";
    }
    return "";
}

std::string CommandLine::version() { return std::string("plumtangle ") + PLUMTANGLE_VERSION; }

std::string CommandLine::usage() {
    // The widest label sets the column for all groups. It is "--autoplay-skill SKILL" with 22
    // characters, so "--level N" with 9 is followed by 15 spaces.
    size_t width = 0;
    for (const auto& o : options()) width = std::max(width, label(o).size());
    std::ostringstream s;
    s << kSummary << "\n\nUsage: plumtangle [options]\n";
    for (Group g : {Group::Play, Group::Testing, Group::Files}) {
        s << "\n" << groupTitle(g) << ":\n";
        for (const auto& o : options()) {
            if (o.group != g) continue;
            const std::string l = label(o);
            // width is the maximum over these same labels, so the unsigned subtraction cannot go
            // below zero.
            s << "  " << l << std::string(width - l.size() + 2, ' ') << o.help << "\n";
        }
    }
    s << "\nFolders (unless --data-dir names one, which then holds the log too):\n"
      << "  data  " << UserFolders::kDataFolderText << "\n"
      << "  log   " << UserFolders::kLogFolderText << "\n"
      << "  cache " << UserFolders::kCacheFolderText << ": window art kept between runs; PLUMTANGLE_RASTER_CACHE=off leaves it alone\n";
    return s.str();
}

std::string CommandLine::manPage() {
    std::ostringstream s;
    // The empty quotes are the date field; without a date, the page depends only on the table, the
    // fixed text and the version.
    s << ".TH PLUMTANGLE 6 \"\" \"" << roff(version()) << "\" \"Games\"\n"
      << ".SH NAME\nplumtangle \\- link puzzle game\n"
      << ".SH SYNOPSIS\n.B plumtangle\n[\\fIoptions\\fR]\n"
      << ".SH DESCRIPTION\n"
      << "Press on a tile, drag through neighbouring tiles of the same kind (across, up and down, or diagonally) "
         "and let go: three or more linked tiles clear and score. Each of the 300 levels has a target score and "
         "a clock; beat the target by a wide margin for three stars.\n"
      << ".PP\nWithout options the game opens its window. It prints only warnings and errors on the terminal; "
         "everything else goes to its log file.\n"
      << ".SH OPTIONS\n";
    for (Group g : {Group::Play, Group::Testing, Group::Files}) {
        s << ".SS " << groupTitle(g) << "\n";
        for (const auto& o : options()) {
            if (o.group != g) continue;
            // .B prints the whole name in bold, while .BI alternates bold and italic. The quotes
            // keep the space after the name inside the bold part, since .BI joins its arguments
            // without one.
            if (o.value.empty()) s << ".TP\n.B " << roff(o.name) << "\n";
            else s << ".TP\n.BI \"" << roff(o.name) << " \" " << roff(o.value) << "\n";
            // Help texts are plain text and can name other options, so their dashes need escaping
            // here.
            s << roff(o.help) << "\n";
        }
    }
    // From here on the text is already roff, with its own font changes and escaped dashes. Sending
    // it through roff() would print those backslashes instead of obeying them.
    s << ".SH FILES\n"
      << ".TP\n.I ~/.local/share/Plumtangle/plumtangle/\nThe data folder, in \\fB$XDG_DATA_HOME\\fR when that is "
         "set (unless \\fB\\-\\-data\\-dir\\fR names another): level progress in \\fIDataFile/MapData.dat\\fR "
         "with a backup beside it, the preferences in \\fIprefs.db\\fR.\n"
      << ".TP\n.I ~/.local/state/plumtangle/plumtangle.log\nThe log of the current run, in \\fB$XDG_STATE_HOME\\fR "
         "when that is set, or in the folder \\fB\\-\\-data\\-dir\\fR names; \\fIplumtangle.log.1\\fR keeps the "
         "previous one.\n"
      << ".TP\n.I ~/.cache/plumtangle/rasters/\nWindow art rasterised at the window's size, kept so the next start "
         "draws its first picture sooner, in \\fB$XDG_CACHE_HOME\\fR when that is set. It may be deleted at any "
         "time; it never grows past 64 MB.\n"
      << ".SH ENVIRONMENT\n.TP\n.B PLUMTANGLE_RASTER_CACHE\n\\fBoff\\fR: art is rasterised afresh in every run and "
         "nothing is read from or written to the cache folder.\n"
      << ".SH EXIT STATUS\n0 when the game ends normally, 1 when a file it was asked to write, its progress "
         "or its preferences could not be written or no window could be opened, 2 for a bad command line, "
         "settings file, recording or data folder, 128 plus the signal for a run ended by SIGTERM, SIGINT or "
         "SIGHUP (after its saves and outputs, as a quit).\n";
    return s.str();
}

namespace {

// The one line a bad command line gets, without the "plumtangle: " before it.
std::string complaint(const CLI::ParseError& e, const CLI::App& app, const CommandLine::Values& v) {
    // Arguments that no option took. One that starts with a dash is reported as an unknown option;
    // a bare word such as Play also gets the hint about how options begin.
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        const std::vector<std::string> extras = app.remaining();
        const std::string first = extras.empty() ? std::string() : extras.front();
        if (first.starts_with("-")) return first + " is not an option";
        return "'" + first + "' is not an option; options start with --";
    }
    // The check has already put the option, the value and the accepted range into one sentence,
    // which replaces CLI11's own wording.
    if (dynamic_cast<const CLI::ValidationError*>(&e) && !v.refused.empty()) return v.refused;
    // The rest name their option first: "--level: 1 required ...", "headless was given ...".
    const std::string what = e.what();
    std::string name;
    // The character after the name must be a colon or a space, which keeps "--record" from
    // matching a message about "--record-audio".
    for (const auto& o : CommandLine::options())
        for (const std::string& as : {o.name, o.name.substr(2)})  // a flag is named without its dashes
            if (what.starts_with(as) && what.size() > as.size() && (what[as.size()] == ':' || what[as.size()] == ' '))
                name = o.name;
    // These searches rely on phrases in CLI11's messages. If a library update rewords them, a
    // repeated option or a flag with a value would be reported as needing a value.
    if (!name.empty() && dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        if (what.find("flag override") != std::string::npos) return name + " takes no value";
        if (what.find("At Most") != std::string::npos) return name + " is given more than once";
        const auto takes = v.takes.find(name);
        return name + " needs a value" + (takes != v.takes.end() ? ": " + takes->second : std::string());
    }
    // Anything not recognised above is passed on in CLI11's words.
    return what;
}

// Options the run asked for would not change: each is named, and the run goes on without it.
void noteIdleOptions(const RunOptions& o, std::ostream& err) {
    // Values are compared, not whether an option was typed, so giving the default skill by name
    // without --autoplay draws no note.
    if (o.level > 0 && !isPlayScene(o.scene))
        err << "plumtangle: --level " << o.level << " does nothing without --scene Play: the menu's level list "
            << "picks the level\n";
    if (o.autoplaySkill != RunOptions{}.autoplaySkill && !o.autoplay)
        err << "plumtangle: --autoplay-skill does nothing without --autoplay\n";
}

}  // namespace

// Returns -1 when the game should go on to run, and otherwise the exit status: 0 after help or
// version, 2 for a refused command line. The caller's out is written only in the -1 case.
int CommandLine::parse(int argc, const char* const* argv, RunOptions& out, std::ostream& outStream,
                       std::ostream& errStream) {
    // Declared before the app because the app's options keep references into it, and locals are
    // destroyed in reverse order.
    Values values;
    CLI::App app{kSummary, "plumtangle"};
    app.set_help_flag();  // --help is a row of the table like the others
    // Fills a new app from the shared table, so results of an earlier parse do not carry over.
    for (const auto& o : options()) o.add(app, values, o.name, o.help);
    auto refuse = [&](const std::string& why) {
        errStream << "plumtangle: " << why << "\nsee plumtangle --help\n";
        return 2;
    };
    try {
        // CLI11 runs the checks and writes the fields of values in here, and reports every refusal
        // by throwing.
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return refuse(complaint(e, app, values));
    }
    // Looked at only after the whole line has parsed, so "--help --level 0" is still refused with
    // 2. With both requests given, help wins.
    if (values.help) {
        outStream << usage();
        return 0;
    }
    if (values.version) {
        outStream << version() << "\n";
        return 0;
    }
    // A window's sound goes to the sound device as it plays; only a headless run mixes it for a file.
    if (!values.run.recordAudio.empty() && !values.run.headless)
        return refuse("--record-audio needs --headless: a windowed run cannot capture its sound");
    // The program's name and --serve-runs itself make argc 2, so anything above that is a further
    // argument.
    if (values.run.serveRuns && argc > 2) return refuse("--serve-runs takes its runs from standard input and no other option");
    // These notes go to the error stream and do not affect the result.
    noteIdleOptions(values.run, errStream);
    out = values.run;
    return -1;
}
