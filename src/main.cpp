// Plumtangle: the command line, then the game.
#include <iostream>

#include "shell/CommandLine.h"
#include "shell/Runner.h"

int main(int argc, char** argv) {
    RunOptions options;
    if (const int status = CommandLine::parse(argc, argv, options, std::cout, std::cerr); status >= 0) return status;
    return runGame(options);
}
