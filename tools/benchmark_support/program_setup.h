// What the benchmarks of the whole program start from: the tessarelle beside the benchmark, the picture
// named on the command line (else the sample page) and a scratch folder of their own, removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct ProgramBenchmarkSetup {
    std::string program;
    std::string picture;
    std::string scratch;

    // False when the scratch folder /tmp/tessarelle-<name>-bench-XXXXXX cannot be made.
    bool Begin(int argc, char** argv, const std::string& name) {
        namespace fs = std::filesystem;
        program = (fs::read_symlink("/proc/self/exe").parent_path() / "tessarelle").string();
        picture = argc > 1
                      ? fs::absolute(argv[1]).string()
                      : (fs::path(__FILE__).parent_path().parent_path().parent_path() / "samples/page.tif")
                            .string();
        std::string pattern = "/tmp/tessarelle-" + name + "-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            return false;
        }
        scratch = pattern;
        return true;
    }

    void End() const {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
};
