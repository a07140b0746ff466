// The music reference data beyond loading: size limits, names, the shape features and the density
// routines of the text reader; and the reference files' damage cases.
#include "engine/music_references.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "engine/maths/integer_maths.h"
#include "engine/tests/engine_test_support.h"

namespace fs = std::filesystem;

namespace {

std::string Int32(int32_t v);

// One notehead reference of kind 0 for each head type, as the engine requires.
std::string HeadFile() {
    std::string heads = Int32(4);
    for (int type : {0, 1, 2, 4}) {
        heads += Int32(type) + std::string(200, '\0');
    }
    return heads;
}

std::string Int32(int32_t v) {
    std::string s(4, 0);
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

struct Ref {
    const char* name;
    int32_t code;
    int32_t minW, maxW, minH, maxH;
};

std::string MusicFile(const std::vector<Ref>& refs, int32_t count) {
    std::string file = Int32(count);
    for (const Ref& r : refs) {
        file += Int32(11) + Int32(22);
        std::string name(32, '\0');
        std::memcpy(name.data(), r.name, std::min<size_t>(32, std::strlen(r.name)));
        file += name + Int32(r.code);
        file += std::string(180 + 8, '\0');
        file += Int32(r.minW) + Int32(r.maxW) + Int32(r.minH) + Int32(r.maxH);
    }
    return file;
}

class MusicReferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Imath_InitTables();
        root_ = fs::temp_directory_path() / ("music_refs_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Learned");
        Data_SetFolder(root_.c_str());
        Write("Learned/nhOLD", HeadFile());
    }
    void TearDown() override {
        Muslref_FreeAll();
        MuslrefOldStyle = 1;
        Data_SetFolder("");
        fs::remove_all(root_);
    }
    void Write(const char* relative, const std::string& bytes) {
        std::ofstream(root_ / relative, std::ios::binary | std::ios::trunc) << bytes;
    }
    fs::path root_;
};

TEST_F(MusicReferencesTest, SizeLimitsAndNames) {
    const std::vector<Ref> refs = {{"sharp-long-name", 90, 50, 150, 100, 300},
                                   {"flat", 91, 0, 1000, 0, 1000},
                                   {"sharp2", 90, 0, 1000, 0, 1000}};
    Write("Learned/fssOLD", MusicFile(refs, 3));
    ASSERT_EQ(Muslref_Load(), nullptr);
    ASSERT_EQ(Muslref_Count(), 3);
    EXPECT_EQ(Muslref_Code(1), 91);
    EXPECT_EQ(Muslref_First(0), 11);
    // Widths 50..150 % at a spacing of 20 px: 10 to 30 px.
    struct Case {
        int32_t w, h;
        bool fits;
    };
    for (const Case& c : {Case{20, 40, true}, Case{31, 40, false}, Case{10, 20, true}, Case{9, 40, false},
                          Case{30, 60, true}, Case{20, 61, false}, Case{20, 19, false}}) {
        EXPECT_EQ(Muslref_SizeFits(c.w, c.h, 20480, 0), c.fits) << c.w << " x " << c.h;
    }
    EXPECT_STREQ(Fixtype_Name(90), "sharp-lo");
    EXPECT_STREQ(Fixtype_Name(91), "flat");
    EXPECT_STREQ(Fixtype_Name(503), "ksig3#");
    EXPECT_STREQ(Fixtype_Name(512), "ksig2b");
    EXPECT_STREQ(Fixtype_Name(1032), "3/4");
    EXPECT_STREQ(Fixtype_Name(999), "??");
    EXPECT_ENGINE_STOP(Muslref_SizeFits(1, 1, 20480, 3), kEngineTagBadIndex);
}

TEST_F(MusicReferencesTest, DamagedFilesGiveTheTagAndKeepNothing) {
    const std::vector<Ref> refs = {{"sharp", 90, 0, 100, 0, 100}};
    const std::string whole = MusicFile(refs, 1);
    Write("Learned/fssOLD", whole.substr(0, whole.size() - 1));
    EXPECT_STREQ(Muslref_Load(), "Xrdomrdat");
    EXPECT_EQ(Muslref_Count(), 0);
    Write("Learned/fssOLD", Int32(INT32_MAX) + whole.substr(4));
    EXPECT_STREQ(Muslref_Load(), "Xrdomrdat");
    EXPECT_EQ(Muslref_Count(), 0);
    Write("Learned/fssOLD", whole);
    fs::remove(root_ / "Learned/nhOLD");
    EXPECT_STREQ(Muslref_Load(), "Xrdomrdat");
    // The standard selector reads the other pair of files.
    MuslrefOldStyle = 0;
    Write("Learned/fssSTD", MusicFile(refs, 1));
    Write("Learned/nhSTD", HeadFile());
    EXPECT_EQ(Muslref_Load(), nullptr);
    EXPECT_EQ(Muslref_Count(), 1);
}

TEST_F(MusicReferencesTest, ShapeFeatures) {
    uint8_t f[3];
    Muslref_ShapeFeatures(f, 1, 499, 20480);
    EXPECT_EQ(f[0], 0);  // thin and upright
    Muslref_ShapeFeatures(f, 499, 1, 20480);
    EXPECT_GE(f[0], 254);  // flat and wide
    Muslref_ShapeFeatures(f, 20, 20, 20480);
    EXPECT_NEAR(f[0], 4500 * 29 / 1024, 1);
    // 64 ln(4 v / space + 1): one space gives 64 ln 5 = 103.
    EXPECT_NEAR(f[1], 103, 1);
    EXPECT_EQ(f[1], f[2]);
    Muslref_ShapeFeatures(f, 0, 0, 20480);
    EXPECT_EQ(f[1], 0);
    EXPECT_ENGINE_STOP(Muslref_ShapeFeatures(f, 500, 10, 20480), kEngineTagBadArgument);
}

TEST(MusicReferenceProfiles, FloorSmoothAndGaussian) {
    std::vector<int32_t> v(10, 0);
    EXPECT_EQ(Muslref_AddFloor(v.data(), 3, 10), 307);
    EXPECT_EQ(v, std::vector<int32_t>(10, 307));
    EXPECT_EQ(Muslref_AddFloor(v.data(), 3, 0), 0);
    EXPECT_EQ(Muslref_AddFloor(v.data(), (1 << 24) + 3, 10), 307);  // the amount is taken modulo 2^24

    const std::vector<int32_t> flat(40, 1000);
    std::vector<int32_t> smooth(40, 0);
    EXPECT_EQ(Muslref_Smooth(flat.data(), smooth.data(), 40, 4096), 40);
    for (int i = 9; i < 31; ++i)
        EXPECT_EQ(smooth[i], 1000) << i;
    EXPECT_LT(smooth[0], 1000);
    EXPECT_LT(smooth[39], 1000);
    EXPECT_LT(smooth[0], smooth[5]);

    // The table is built once a process: before that, a bump is refused. Another test in the same process
    // may have built it already, so the refusal is only asked for while the table is still empty.
    if (Muslref_GaussianEntry(0) == 0)
        EXPECT_ENGINE_STOP(Muslref_AddGaussian(v.data(), 5, 2, 100, 10), kEngineTagBadArgument);
    EXPECT_EQ(Muslref_InitGaussian(), 0);
    EXPECT_EQ(Muslref_GaussianEntry(0), 255);
    EXPECT_EQ(Muslref_GaussianEntry(256), 155);  // e^(-1/2) x 255
    EXPECT_ENGINE_STOP(Muslref_AddGaussian(v.data(), 5, 0, 100, 10), kEngineTagBadArgument);
    EXPECT_ENGINE_STOP(Muslref_AddGaussian(v.data(), 5, 2, 1024, 10), kEngineTagBadArgument);
    // The bump is symmetric, highest at its centre, and sums to about amount x 1,024 like the floor.
    std::vector<int32_t> bump(200, 0);
    Muslref_AddGaussian(bump.data(), 100, 8, 500, 200);
    int64_t total = 0;
    for (int i = 0; i < 200; ++i)
        total += bump[i];
    EXPECT_EQ(bump[95], bump[105]);
    EXPECT_GT(bump[100], bump[101]);
    EXPECT_NEAR(static_cast<double>(total), 500.0 * 1024, 500.0 * 1024 * 0.03);
    // Taps beyond the ends are left out.
    std::vector<int32_t> edge(5, 0);
    Muslref_AddGaussian(edge.data(), 0, 8, 500, 5);
    EXPECT_EQ(edge[0], bump[100]);
    std::vector<int32_t> none(5, 0);
    Muslref_AddGaussian(none.data(), 2, 8, 0, 5);
    EXPECT_EQ(none, std::vector<int32_t>(5, 0));
}

}  // namespace
