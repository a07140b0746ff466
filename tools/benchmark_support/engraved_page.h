// The engine benchmarks' common ground: the real engraved 300 dpi A4 page 01a (2,480 x 3,508, four systems)
// read once, and ImageMagick's labelling of its 8-connected components, the outside reference each of them
// is measured against in the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/benchmark_support/one_bit_page.h"
#include "tools/benchmark_support/ratio_reporter.h"

// The page, read on first use; empty (width 0) when the file cannot be read.
inline const OneBitPage& EngravedPage() {
    static const OneBitPage page = ReadOneBitTiff((std::filesystem::path(__FILE__).parent_path() / ".." /
                                                   ".." / "engine" / "staves" / "tests" / "data" / "01a.tif")
                                                      .string());
    return page;
}

// Times `convert page.pbm <options> -connected-components 8 null:` on the page, written once to a PBM file
// in a temporary folder named for the benchmark and the process; the folder is removed afterwards.
inline void RunConnectedComponentsReference(benchmark::State& state, const std::string& folderName,
                                            const std::vector<std::string>& options) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / (folderName + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string in = (folder / "page.pbm").string();
    WritePbm(EngravedPage(), in);
    std::vector<std::string> args = {"convert", in};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-connected-components", "8", "null:"});
    for (auto _ : state) {
        if (!RunProgram(args)) {
            state.SkipWithError("convert did not run");
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
