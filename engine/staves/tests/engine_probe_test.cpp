// The engine probe as outside checks run it: one tab-separated line per stave, and clear failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/tests/engine_probe_run.h"

namespace {

using engine_probe::Fields;
using engine_probe::ProbeRun;
using engine_probe::RunProbe;

TEST(EngineProbe, PrintsOneLinePerStave) {
    const ProbeRun run = RunProbe(
        {std::string(TESSARELLE_SOURCE_DIR) + "/engine/staves/tests/data/01c.tif", "--until", "staves"});
    // These stop the test at once because the later steps depend on them: back() needs a non-empty
    // string, and the fields are read by index up to f[10].
    ASSERT_EQ(run.status, 0);
    ASSERT_FALSE(run.out.empty());
    ASSERT_EQ(run.out.back(), '\n');
    // The closing newline is cut off first so that it cannot end up in the last field.
    const std::vector<std::string> f = Fields(run.out.substr(0, run.out.size() - 1));
    // kind, stave, left, top, right, bottom, top line, bottom line, lines, system, spacing
    ASSERT_EQ(f.size(), 11u) << run.out;
    EXPECT_EQ(f[0], "stave");
    EXPECT_EQ(f[1], "0");
    EXPECT_EQ(f[8], "5");
    EXPECT_EQ(f[9], "0");
    // Four gaps between five lines: 4 * 21248 / 1024 = 83 rows, with the spacing below given in
    // 1/1024 pixel.
    EXPECT_NEAR(std::stoi(f[7]) - std::stoi(f[6]), 83, 2);
    EXPECT_NEAR(std::stoi(f[10]), 21248, 300);
    EXPECT_LT(std::stoi(f[2]), std::stoi(f[4]));
}

// Status 1 means the picture could not be read; status 2 means the command line itself was wrong.
TEST(EngineProbe, RefusesWhatItCannotRead) {
    EXPECT_EQ(
        RunProbe({std::string(TESSARELLE_SOURCE_DIR) + "/engine/staves/tests/staves_test_support.h"}).status,
        1);
    EXPECT_EQ(RunProbe({"/no/such/page.tif"}).status, 1);
    // The picture is the one read successfully above, so the 2 comes from the stage name alone.
    EXPECT_EQ(RunProbe({std::string(TESSARELLE_SOURCE_DIR) + "/engine/staves/tests/data/01c.tif", "--until",
                        "noteheads"})
                  .status,
              2);
    EXPECT_EQ(RunProbe({}).status, 2);
}

TEST(EngineProbe, DamagedPicturesAreRefusedCleanly) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("engine-probe-damaged-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ifstream tiffIn(std::string(TESSARELLE_SOURCE_DIR) + "/engine/staves/tests/data/01c.tif",
                         std::ios::binary);
    const std::string tiff((std::istreambuf_iterator<char>(tiffIn)), std::istreambuf_iterator<char>());
    const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);
    // Explicit lengths are needed because these bytes contain zeros, at which a plain C string
    // would end.
    const std::string ihdr = std::string("\0\0\0\x0dIHDR", 8) +
                             std::string("\0\0\x10\0\0\0\x10\0\x08\0\0\0\0", 13) + std::string(4, '\0');
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The sizes declared outrun the data: 100 x 100 one-bit pixels take 13 bytes a row, 1300 in
    // all, but short.pbm carries 10.
    const Case cases[] = {
        {"truncated.tif", tiff.substr(0, tiff.size() / 2)},
        {"header-only.tif", tiff.substr(0, 16)},
        {"no-data.png", pngSignature + ihdr},
        {"bad-idat.png",
         pngSignature + ihdr + std::string("\0\0\0\x04IDAT\x78\x9c\xff\xff", 12) + std::string(4, '\0')},
        {"chunk-too-long.png", pngSignature + std::string("\x7f\xff\xff\xffIHDR", 8)},
        {"short.pbm", "P4\n100 100\n" + std::string(10, '\xff')},
        {"huge.pbm", "P4\n99999999 99999999\n"},
        {"zero.pgm", "P5\n0 5\n255\n"},
    };
    for (const Case& c : cases) {
        const std::string path = (folder / c.name).string();
        // The unnamed stream closes at the end of this statement, so the bytes are on disk before
        // the probe opens the file.
        std::ofstream(path, std::ios::binary) << c.bytes;
        // EXPECT rather than ASSERT lets the remaining cases run and the folder be removed after a
        // failure.
        EXPECT_EQ(RunProbe({path}).status, 1) << c.name;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
