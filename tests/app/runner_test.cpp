// The game binary as a user starts it: bad input, settings, data folder, headless runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// What run() learned about one finished game process. A status of -1 can't be confused with a real
// exit status, which lies between 0 and 255, so a test that expects 0, 1 or 2 fails when the game
// could not be started or died by a signal.
struct Result {
    int status = -1;
    std::string output;  // stdout and stderr together
};

// `shell` runs first in the same shell (a limit, say), which then becomes the game, started through
// `wrapper` when one is given.
Result run(const std::string& args, const std::string& shell = "", const std::string& wrapper = "") {
    Result r;
    // With shell "ulimit -f 1" the line reads "ulimit -f 1; exec <binary> <args> 2>&1": exec puts
    // the game in the shell's place, so limits and exported variables carry over and the status is
    // the game's own. Nothing is quoted, so a path with a space would split into two arguments.
    const std::string cmd = shell + (shell.empty() ? "" : "; exec ") + (wrapper.empty() ? "" : wrapper + " ") +
                            std::string(PLUMTANGLE_BINARY) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    // Read up to end of file before pclose: a game still writing into a full pipe would otherwise
    // never finish.
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = pclose(p);
    // pclose gives a wait status, not an exit status, so it has to be unpacked first.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Gives an empty folder whose name holds the process id, so test processes running side by side
// don't share one. A second call with the same name in one process wipes what the first call's
// user put there.
fs::path scratch(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("plumtangle-runner-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

}  // namespace

TEST(Runner, BadCommandLinesExitWithStatus2AndOneLine) {
    for (const char* args : {"--bogus", "--frames abc", "--level 0", "--level 301", "--seconds -1", "--settings /no/such/file"}) {
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        // The option is the text before the first space: "--level 301" gives "--level". "--bogus"
        // has no space, so find returns npos and substr takes the whole string.
        const std::string option = std::string(args).substr(0, std::string(args).find(' '));
        // rfind with position 0 can match only at the very start, so nothing may be printed ahead
        // of the message.
        EXPECT_EQ(r.output.rfind("plumtangle: " + option, 0), 0u) << args << ": " << r.output;
        EXPECT_NE(r.output.find("\nsee plumtangle --help\n"), std::string::npos) << args << ": " << r.output;
        EXPECT_EQ(r.output.find("Usage"), std::string::npos) << "no help dumped for " << args;
    }
    EXPECT_EQ(run("--help").status, 0);
}

TEST(Runner, SettingsErrorsNameFileLineAndKey) {
    const fs::path d = scratch("settings");
    const fs::path bad = d / "bad.toml";
    std::ofstream(bad) << "RateMeUrl = \"https://example.org/a\"\n\nbannerID = 42\n";
    Result r = run("--headless --frames 1 --data-dir " + (d / "data").string() + " --settings " + bad.string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find(bad.string() + ":3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("bannerID"), std::string::npos) << r.output;

    const fs::path broken = d / "broken.toml";
    std::ofstream(broken) << "RateMeUrl = \n";
    EXPECT_EQ(run("--headless --frames 1 --settings " + broken.string()).status, 2);

    const fs::path unknown = d / "unknown.toml";
    // An unknown key, unlike a bad value, doesn't stop the run: the status stays 0 and the key is
    // only named in the output.
    std::ofstream(unknown) << "colour = \"plum\"\n";
    r = run("--headless --frames 1 --data-dir " + (d / "data").string() + " --settings " + unknown.string());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("colour"), std::string::npos) << "unknown keys are reported";
}

TEST(Runner, WindowSettingsOutsideTheirRangeAreRefused) {
    const fs::path d = scratch("window-settings");
    struct Case {
        const char* toml;
        int status;
    };
    // The limits are tried from both sides: 0 and 1000 pass, -1 and 1001 don't. A fraction, an
    // unlisted renderer name and a renderer that isn't a string are refused as well.
    const Case cases[] = {
        {"maxFps = 0\nrenderer = \"auto\"\n", 0},
        {"maxFps = 1000\nrenderer = \"software\"\n", 0},
        {"renderer = \"gpu\"\n", 0},
        {"maxFps = -1\n", 2},
        {"maxFps = 1001\n", 2},
        {"maxFps = 59.5\n", 2},
        {"renderer = \"vulkan\"\n", 2},
        {"renderer = 1\n", 2},
    };
    for (const Case& c : cases) {
        const fs::path file = d / "window.toml";
        // The temporary stream is closed at the end of this statement, so the game reads a
        // complete file; each round overwrites the last one.
        std::ofstream(file) << c.toml;
        Result r = run("--headless --frames 1 --data-dir " + (d / "data").string() + " --settings " + file.string());
        EXPECT_EQ(r.status, c.status) << c.toml << r.output;
        if (c.status == 2) {
            // The first letter tells which key must be named. This works because each refused case
            // sets a single key.
            EXPECT_NE(r.output.find(c.toml[0] == 'm' ? "maxFps" : "renderer"), std::string::npos) << r.output;
        }
    }
}

TEST(Runner, DataFolderIsCreatedOrRefusedClearly) {
    const fs::path d = scratch("data");
    // Two missing levels, so the parent folder has to be created as well.
    const fs::path fresh = d / "a" / "b";
    EXPECT_EQ(run("--headless --frames 1 --data-dir " + fresh.string()).status, 0);
    EXPECT_TRUE(fs::is_directory(fresh));

    const fs::path file = d / "plain-file";
    std::ofstream(file) << "x";
    // A folder can't be made beneath a plain file, whatever rights the test runs with.
    Result r = run("--headless --frames 1 --data-dir " + (file / "sub").string());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("data folder"), std::string::npos) << r.output;
}

TEST(Runner, HeadlessRunWritesScreenshotAndReport) {
    const fs::path d = scratch("shot");
    const fs::path png = d / "shot.png", json = d / "r.json";
    Result r = run("--headless --frames 5 --data-dir " + (d / "data").string() + " --screenshot " + png.string() +
                   " --report " + json.string());
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(fs::exists(png));
    std::ifstream f(png, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    // A PNG starts with a byte that isn't text, followed by the letters "PNG", hence the step past
    // the first byte.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    std::ifstream j(json);
    std::string text((std::istreambuf_iterator<char>(j)), {});
    EXPECT_NE(text.find("\"frames\": 5"), std::string::npos) << text;
}

TEST(Runner, AnOutputThatCannotBeWrittenFailsTheRunAndLeavesNoCutOffFile) {
    const fs::path d = scratch("full");
    struct Case {
        const char* option;
        std::string file;
        // Ignoring XFSZ survives exec. Without the trap, a write past the limit would kill the
        // game by signal instead of failing with "File too large".
        std::string shell;   // run first: a file size limit stands in for a full disk
        const char* reason;
    } cases[] = {
        {"--report", "/dev/full", "", "No space left on device"},
        {"--screenshot", "/dev/full", "", "No space left on device"},
        {"--record-audio", "/dev/full", "", "No space left on device"},
        {"--record", "/dev/full", "", "No space left on device"},
        {"--report", (d / "no-such-folder" / "r.json").string(), "", "No such file or directory"},
        {"--record-audio", (d / "run.wav").string(), "trap '' XFSZ; ulimit -f 256", "File too large"},
        {"--screenshot", (d / "shot.png").string(), "trap '' XFSZ; ulimit -f 1", "File too large"},
    };
    for (const Case& c : cases) {
        const bool inFolder = c.file.rfind(d.string(), 0) == 0;
        // Older content is planted only where the folder exists, so "no-such-folder" stays missing
        // and /dev/full is left alone.
        if (inFolder && fs::exists(fs::path(c.file).parent_path())) std::ofstream(c.file) << "before";
        Result r = run("--headless --frames 240 --data-dir " + (d / "data").string() + " " + c.option + " " + c.file,
                       c.shell);
        EXPECT_EQ(r.status, 1) << c.option << " " << c.file << "\n" << r.output;
        EXPECT_NE(r.output.find(c.file), std::string::npos) << c.option << ": the message names the file\n" << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.option << ": and why\n" << r.output;
        // Only the two size-limit cases go on from here; the others have no earlier file to
        // compare.
        if (!inFolder || !fs::exists(fs::path(c.file).parent_path())) continue;
        // What was there is kept, and no half-written file is left beside it.
        std::ifstream kept(c.file);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), "before") << c.option;
        for (const auto& e : fs::directory_iterator(fs::path(c.file).parent_path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
    // The terminal or a pipe, through a link as /dev/stdout is: the report goes there and the link stays.
    fs::create_symlink("/proc/self/fd/1", d / "stdout");
    // /proc/self is resolved by the process that opens it, so the link leads to the game's own
    // standard output, the pipe run() reads.
    Result piped = run("--headless --frames 3 --data-dir " + (d / "data").string() + " --report " + (d / "stdout").string());
    EXPECT_EQ(piped.status, 0) << piped.output;
    // The comma closes the number, so 30 frames would not match.
    EXPECT_NE(piped.output.find("\"frames\": 3,"), std::string::npos) << piped.output;
    // Renaming a finished file over the path would have replaced the link with a plain file.
    EXPECT_TRUE(fs::is_symlink(d / "stdout"));
    // A window plays its sound on the device and has none to write: said at once, not an empty WAV at the end.
    Result r = run("--frames 5 --data-dir " + (d / "data").string() + " --record-audio " + (d / "w.wav").string());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("--record-audio needs --headless"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(d / "w.wav"));
}

TEST(Runner, PrintLevelsWritesTheFixtureLinesOrTheReasonItCannot) {
    std::ifstream want(std::string(PLUMTANGLE_FIXTURES) + "/levels-300.txt");
    const std::string expected((std::istreambuf_iterator<char>(want)), {});
    Result r = run(std::string("--print-levels ") + PLUMTANGLE_FIXTURES + "/levels-300.dat");
    EXPECT_EQ(r.status, 0);
    // The output includes stderr, so even one stray warning breaks the match.
    EXPECT_EQ(r.output, expected);

    const fs::path d = scratch("print");
    const fs::path cut = d / "cut.dat";
    {
        std::ifstream in(std::string(PLUMTANGLE_FIXTURES) + "/levels-2.dat", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // The fixture must be longer than 300 bytes for this to cut anything, since substr accepts
        // a shorter string without complaint.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 300);
    }
    r = run("--print-levels " + cut.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("offset"), std::string::npos) << r.output;
    EXPECT_EQ(run("--print-levels " + (d / "missing.dat").string()).status, 1);
}

// A window sleeps while nothing on screen can change, yet a run given seconds or frames ends when they
// run out (the level list stands still; `timeout` stops a run that would sleep on, with status 124).
TEST(Runner, AWindowOnAStillScreenEndsWhenItsSecondsOrFramesRunOut) {
    const fs::path d = scratch("still");
    for (const char* limit : {"--seconds 1", "--frames 30"}) {
        // Each limit is given alone, so each has to end the run by itself.
        Result r = run(std::string("--scene map ") + limit + " --data-dir " + (d / "data").string(), "", "timeout 30");
        EXPECT_EQ(r.status, 0) << limit << "\n" << r.output;
    }
    fs::remove_all(d);
}

// A window keeps the art it rasterised in the per-user cache folder, and the next start reads it back
// whatever its data folder; with PLUMTANGLE_RASTER_CACHE=off the folder is left alone.
TEST(Runner, AWindowKeepsItsArtInTheCacheFolderForTheNextStart) {
    const fs::path d = scratch("cache");
    // The export happens in the game's shell, so the test's own environment is untouched. Text
    // appended to this string joins the same export, as the next line does with its second
    // variable.
    const std::string env = "export XDG_CACHE_HOME=" + (d / "cache").string();
    // This run has to come first: once a later run has filled the cache, a missing folder could no
    // longer show that "off" wrote nothing.
    Result off = run("--frames 3 --data-dir " + (d / "a").string(), env + " PLUMTANGLE_RASTER_CACHE=off");
    ASSERT_EQ(off.status, 0) << off.output;
    EXPECT_FALSE(fs::exists(d / "cache"));

    Result first = run("--frames 3 --verbose --data-dir " + (d / "a").string(), env);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("textures: 0 read from the cache folder"), std::string::npos) << first.output;
    size_t kept = 0;
    for (const auto& e : fs::directory_iterator(d / "cache" / "plumtangle" / "rasters")) {
        EXPECT_EQ(e.path().extension(), ".raster") << e.path();
        ++kept;
    }
    // The loop above would also pass on an empty folder, so the count shows that something was
    // kept.
    EXPECT_GT(kept, 0u);

    // A different data folder from the first run, so art that is read back can't have come from
    // there.
    Result second = run("--frames 3 --verbose --data-dir " + (d / "b").string(), env);
    ASSERT_EQ(second.status, 0) << second.output;
    const size_t at = second.output.find(" read from the cache folder");
    ASSERT_NE(at, std::string::npos) << second.output;
    // "textures: " is 10 characters long. In "textures: 12 read from the cache folder", at is the
    // space after 12 and from is the 1, so the substring is "12".
    const size_t from = second.output.rfind("textures: ", at) + 10;
    EXPECT_GT(std::stoi(second.output.substr(from, at - from)), 0) << second.output;
    // Every entry the first run left must also be accepted, not just some of them.
    EXPECT_NE(second.output.find(" 0 entries there ignored"), std::string::npos) << second.output;
    fs::remove_all(d);
}
