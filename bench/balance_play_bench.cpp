/*
 * Times whole runs of the game as child processes: an iteration spawns the binary, waits for it
 * and fails the benchmark unless it exits with status 0. Wall time comes from the benchmark's
 * clock, and processor time from the usage of waited-for children read before and after the run.
 * The data folder is removed ahead of each play, so no run inherits files from the one before.
 */
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A child's usage is added to this total only once it has been waited for, so a reading taken
// after waitpid covers that play.
double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One play of scripts/balance: the game binary, headless, autoplaying level 150 with seed 1 in a fresh
// data folder, start-up included. cpu_s is the game's own processor time per play.
void BM_BalancePlay(benchmark::State& state, const char* skill) {
    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("plumtangle-bench-play-" + std::to_string(::getpid()));
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
        std::vector<std::string> args{PLUMTANGLE_BINARY, "--headless", "--scene", "Play", "--level", "150",
                                      "--autoplay", "--autoplay-skill", skill, "--seed", "1",
                                      "--data-dir", data.string()};
        // The pointers lead into the strings of args, which must stay alive and unchanged until
        // the spawn; the closing null marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const double before = childCpuSeconds();
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game did not finish its play");
            break;
        }
        cpu += childCpuSeconds() - before;
    }
    fs::remove_all(data);
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
// Real time is used because the work happens in another process, which this process's own CPU time
// leaves out.
BENCHMARK_CAPTURE(BM_BalancePlay, novice, "novice")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_BalancePlay, casual, "casual")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_BalancePlay, expert, "expert")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
