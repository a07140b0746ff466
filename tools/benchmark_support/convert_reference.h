// The outside reference most benchmarks are measured against: ImageMagick's convert run on a page written
// once into a temporary folder of the benchmark's own, timed by the benchmark loop. The ratio line that
// compares a benchmark with its reference is in ratio_reporter.h.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/ratio_reporter.h"

struct ConvertReference {
    // The temporary folder's stem; the process id is added, and the folder is removed afterwards.
    std::string folderName;
    // Writes the page convert reads into the folder and names the file; false skips the benchmark.
    std::function<bool(const std::filesystem::path& folder, std::string* input)> writeInput;
    // convert's arguments after its name, for that input.
    std::function<std::vector<std::string>(const std::string& input, const std::filesystem::path& folder)>
        arguments;
    // Output to /dev/null (a verbose labelling prints every component).
    bool quiet = false;
    // MAGICK_THREAD_LIMIT=1 while the timed runs go, for a reference that must not spread over the cores.
    bool oneThread = false;
};

inline void RunConvertReference(benchmark::State& state, const ConvertReference& reference) {
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::temp_directory_path() / (reference.folderName + "-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::string input;
    if (!reference.writeInput(folder, &input)) {
        state.SkipWithError("convert did not run");
    } else {
        if (reference.oneThread) {
            setenv("MAGICK_THREAD_LIMIT", "1", 1);
        }
        std::vector<std::string> args = {"convert"};
        const std::vector<std::string> rest = reference.arguments(input, folder);
        args.insert(args.end(), rest.begin(), rest.end());
        for (auto _ : state) {
            if (!RunProgram(args, {}, reference.quiet)) {
                state.SkipWithError("convert did not run");
                break;
            }
        }
        if (reference.oneThread) {
            unsetenv("MAGICK_THREAD_LIMIT");
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The page as a PBM file in the folder, for references that read it so.
inline std::function<bool(const std::filesystem::path&, std::string*)> PbmOf(const OneBitPage& page) {
    return [&page](const std::filesystem::path& folder, std::string* input) {
        *input = (folder / "page.pbm").string();
        WritePbm(page, *input);
        return true;
    };
}

// `convert page.pbm <options> -connected-components 8 null:`: the labelling of the page's 8-connected
// components.
inline void RunConnectedComponentsReference(benchmark::State& state, const std::string& folderName,
                                            const OneBitPage& page, const std::vector<std::string>& options,
                                            bool quiet = false) {
    RunConvertReference(state,
                        ConvertReference{folderName, PbmOf(page),
                                         [&options](const std::string& input, const std::filesystem::path&) {
                                             std::vector<std::string> args = {input};
                                             args.insert(args.end(), options.begin(), options.end());
                                             args.insert(args.end(), {"-connected-components", "8", "null:"});
                                             return args;
                                         },
                                         quiet});
}
