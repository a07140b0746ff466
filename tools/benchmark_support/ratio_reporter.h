// The reporter that keeps each benchmark's time for the ratio against a reference measured in the same run,
// and running an outside program with an argument vector, never through a shell.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char** environ;

// Reports to the console as usual and keeps, by function name, the run that stands for each benchmark: the
// median when it is repeated, otherwise its one run. Runs that failed are not kept, so a benchmark that could
// not run reads as 0 and no ratio is printed from it.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_.insert_or_assign(run.run_name.function_name, run);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                runs_.insert_or_assign(run.run_name.function_name, run);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Real time per iteration in the benchmark's own unit; 0 when it did not run.
    double Time(const std::string& name) const {
        const Run* run = Find(name);
        return run != nullptr ? run->GetAdjustedRealTime() : 0.0;
    }

    // A counter the benchmark set, as reported; 0 when it did not run or set no such counter.
    double Counter(const std::string& name, const std::string& counter) const {
        const Run* run = Find(name);
        if (run == nullptr) {
            return 0.0;
        }
        const auto found = run->counters.find(counter);
        return found != run->counters.end() ? double(found->second) : 0.0;
    }

private:
    const Run* Find(const std::string& name) const {
        auto found = medians_.find(name);
        if (found != medians_.end()) {
            return &found->second;
        }
        found = runs_.find(name);
        return found != runs_.end() ? &found->second : nullptr;
    }

    std::map<std::string, Run> runs_;
    std::map<std::string, Run> medians_;
};

// Runs args[0], found on PATH, with args as its argument vector and waits for it; true when it started and
// exited with 0. A folder given is the program's working folder; quiet sends its output to /dev/null.
inline bool RunProgram(const std::vector<std::string>& args, const std::filesystem::path& folder = {},
                       bool quiet = false) {
    if (args.empty()) {
        return false;
    }
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = 0;
    const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The shortest wall time in seconds of three runs of the program, as RunProgram runs it; 0 when a run
// fails, so that no ratio is printed from it.
inline double BestOfThreeSeconds(const std::vector<std::string>& args,
                                 const std::filesystem::path& folder = {}, bool quiet = false) {
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        if (!RunProgram(args, folder, quiet)) {
            return 0;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// The ratio line of a benchmark measured against a reference in the same run: "<label>: <ratio> (aim: at
// most <aim>)", the ratio being the measured benchmark's time over the reference's.
struct RatioLine {
    std::string measured;  // the benchmark functions' names
    std::string reference;
    std::function<std::string()> label;  // made after the runs, when what was measured is known
    int decimals = 2;
    std::string aim;
};

// A benchmark program's main: runs the benchmarks with the ratio reporter, prints the ratio line when both
// ran, then after() (which gives back what the benchmarks held) before the library shuts down.
inline int RunBenchmarksWithRatio(int argc, char** argv, const RatioLine& line,
                                  const std::function<void()>& after = {}) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double measured = reporter.Time(line.measured);
    const double reference = reporter.Time(line.reference);
    if (measured > 0 && reference > 0) {
        std::printf("%s: %.*f (aim: at most %s)\n", line.label().c_str(), line.decimals, measured / reference,
                    line.aim.c_str());
    }
    if (after) {
        after();
    }
    benchmark::Shutdown();
    return 0;
}

// "page <width> x <height>", the start of the label of a benchmark over one page.
inline std::string PageSizeLabel(int width, int height) {
    return "page " + std::to_string(width) + " x " + std::to_string(height);
}
