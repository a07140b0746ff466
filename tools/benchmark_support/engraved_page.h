// The engine benchmarks' common ground: the real engraved 300 dpi A4 page 01a (2,480 x 3,508, four systems)
// read once, and ImageMagick's labelling of its 8-connected components, the outside reference each of them
// is measured against in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/benchmark_support/convert_reference.h"
#include "tools/benchmark_support/one_bit_page.h"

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
