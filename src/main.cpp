// Plumtangle: command line, settings, back-end choice and the frame loop.
#include <CLI/CLI.hpp>
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "shell/Runner.h"

int main(int argc, char** argv) {
    RunOptions opt;
    CLI::App app{"Plumtangle: link tiles of one kind before the clock runs out."};
    app.add_flag("--headless", opt.headless, "no window or audio device; frames advance 1/60 s as fast as the CPU allows");
    app.add_option("--data-dir", opt.dataDir, "the persistent data folder (default: the per-user preference folder)");
    app.add_option("--settings", opt.settingsFile, "settings file (TOML)")->check(CLI::ExistingFile);
    app.add_option("--seed", opt.seed, "seed of every random draw, for reproducible runs");
    app.add_option("--scene", opt.scene, "first scene, by name or build index (default: index 0)");
    app.add_option("--level", opt.level, "chosen level when starting in the play scene")->check(CLI::Range(1, 300));
    app.add_option("--frames", opt.frames, "stop after N frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", opt.seconds, "stop after S seconds of game time")->check(CLI::PositiveNumber);
    app.add_flag("--autoplay", opt.autoplay, "a built-in player plays through the normal input path");
    app.add_option("--screenshot", opt.screenshot, "write a PNG of the last frame on exit");
    app.add_option("--report", opt.report, "write a JSON summary of the run on exit");
    app.add_option("--print-levels", opt.printLevels, "print the records of a level file and exit");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << e.what() << "\n\n" << app.help();
        return 2;
    }
    return runGame(opt);
}
