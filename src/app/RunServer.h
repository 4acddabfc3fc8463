#pragma once
// Many short runs without a process start each (scripts/balance plays thousands of levels): the
// program is loaded once, and every run happens in a forked copy of it made before anything of
// the game is set up, so each starts as fresh as a new process would.
#include <cstdio>
#include <functional>

// Reads one run a line from `in`: fields separated by tabs, the first a file that takes the run's
// standard output and error (a regular file, made or emptied), the rest its arguments (so none holds
// a tab, a line break or a NUL byte). Each run ends with the server: it is sent SIGTERM when the
// server dies. `run` is called in the copy with the program's name and those arguments, and its
// result becomes the copy's exit status. Each line is answered by one line on `out` once the run
// has ended: its exit status (128 plus the signal for a run that was killed), or "error: ..." for
// a line that could not be run. Returns 0 at the end of the input.
int serveRuns(std::FILE* in, std::FILE* out, const char* program, const std::function<int(int, char**)>& run);
