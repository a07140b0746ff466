// The engine benchmarks' common ground: the real engraved 300 dpi A4 page 01a (2,480 x 3,508, four systems)
// read once, and ImageMagick's labelling of its 8-connected components, the outside reference each of them
// is measured against in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/benchmark_support/convert_reference.h"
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
    RunConnectedComponentsReference(state, folderName, EngravedPage(), options);
}

// The main of a benchmark measured against the labelling: runs the benchmarks and prints how many times the
// time of `measured` the labelling (BM_ConvertConnectedComponents) takes, beside its aim.
inline int RunAgainstLabelling(int argc, char** argv, const char* measured, const char* what, int aim) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double steps = reporter.Time(measured);
    const double labelling = reporter.Time("BM_ConvertConnectedComponents");
    if (steps > 0 && labelling > 0) {
        std::printf("page %d x %d: connected-component labelling / %s: %.1f (aim: %d)\n",
                    EngravedPage().width, EngravedPage().height, what, labelling / steps, aim);
    }
    benchmark::Shutdown();
    return 0;
}
