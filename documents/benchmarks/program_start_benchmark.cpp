// What a user waits for: the whole program run into a fresh store, once with no file and once on the
// 300 dpi A4 sample page, each compared with `tiffcp -c none` copying that page, measured in the same
// run. The program is the tessarelle beside this benchmark; every round gets a documents folder of its
// own. Usage: program_start_benchmark [benchmark flags] [picture.tif]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/benchmark_support/program_setup.h"
#include "tools/benchmark_support/ratio_reporter.h"

namespace {

namespace fs = std::filesystem;

constexpr double kNoFileAim = 2.0;
constexpr double kPageAim = 4.0;

ProgramBenchmarkSetup g_setup;

// Runs a program with the environment given, its output thrown away; true when it ended with 0. The
// processor time it took (user and system) is added to *cpuSeconds: on a busy machine that figure
// varies less than the time on the clock.
bool RunQuietly(const std::vector<std::string>& args, const std::vector<std::string>& env,
                double* cpuSeconds) {
    std::vector<std::string> argv = args, envp = env;
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) {
        cargv.push_back(a.data());
    }
    cargv.push_back(nullptr);
    for (auto& e : envp) {
        cenv.push_back(e.data());
    }
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return false;
    }
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return false;
    }
    *cpuSeconds += usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + usage.ru_stime.tv_sec +
                   usage.ru_stime.tv_usec * 1e-6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The processor time of the runs, in milliseconds a run, as a counter of the benchmark.
void SetProcessorTime(benchmark::State& state, double cpuSeconds) {
    if (state.iterations() > 0) {
        state.counters["cpu_ms"] = cpuSeconds * 1000.0 / static_cast<double>(state.iterations());
    }
}

std::vector<std::string> FreshHome(const std::string& home) {
    fs::remove_all(home);
    fs::create_directories(home);
    return {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
            "LANG=C.UTF-8", "PATH=/usr/bin:/bin"};
}

void BM_TiffcpCopy(benchmark::State& state) {
    const std::string copy = g_setup.scratch + "/copy.tif";
    double cpu = 0;
    for (auto _ : state) {
        if (!RunQuietly({"/usr/bin/tiffcp", "-c", "none", g_setup.picture, copy}, {"PATH=/usr/bin:/bin"},
                        &cpu)) {
            state.SkipWithError("tiffcp failed");
            break;
        }
        state.PauseTiming();
        fs::remove(copy);
        state.ResumeTiming();
    }
    SetProcessorTime(state, cpu);
}
BENCHMARK(BM_TiffcpCopy)->Unit(benchmark::kMillisecond);

void RunProgram(benchmark::State& state, const std::vector<std::string>& files) {
    const std::string home = g_setup.scratch + "/home";
    std::vector<std::string> args = {g_setup.program};
    args.insert(args.end(), files.begin(), files.end());
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<std::string> env = FreshHome(home);
        state.ResumeTiming();
        if (!RunQuietly(args, env, &cpu)) {
            state.SkipWithError("the program did not end with 0");
            break;
        }
    }
    SetProcessorTime(state, cpu);
}

void BM_ProgramWithNoFile(benchmark::State& state) {
    RunProgram(state, {});
}
BENCHMARK(BM_ProgramWithNoFile)->Unit(benchmark::kMillisecond);

void BM_ProgramOnThePage(benchmark::State& state) {
    RunProgram(state, {g_setup.picture});
}
BENCHMARK(BM_ProgramOnThePage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!g_setup.Begin(argc, argv, "start")) {
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("picture %s\n", g_setup.picture.c_str());
    struct Ratio {
        const char* what;
        const char* name;
        double aim;
    };
    const Ratio kRatios[] = {{"program with no file", "BM_ProgramWithNoFile", kNoFileAim},
                             {"program on the page", "BM_ProgramOnThePage", kPageAim}};
    const double tiffcp = reporter.Time("BM_TiffcpCopy");
    const double tiffcpCpu = reporter.Counter("BM_TiffcpCopy", "cpu_ms");
    for (const Ratio& ratio : kRatios) {
        const double time = reporter.Time(ratio.name);
        const double cpu = reporter.Counter(ratio.name, "cpu_ms");
        if (tiffcp > 0 && time > 0) {
            std::printf(
                "%s / tiffcp -c none: %.2f on the clock, %.2f in processor time (aim: at most %.0f)\n",
                ratio.what, time / tiffcp, tiffcpCpu > 0 ? cpu / tiffcpCpu : 0.0, ratio.aim);
        }
    }
    benchmark::Shutdown();
    g_setup.End();
    return 0;
}
