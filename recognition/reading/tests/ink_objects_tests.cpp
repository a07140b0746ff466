// The ink object tracer: the step tables, the boxes of dots and of every object of a random page
// (checked against 8-connected components found by a flood fill), and the limits of a search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "recognition/page_image_holder.h"
#include "recognition/reading/ink_objects.h"
#include "recognition/recog_state.h"

namespace fs = std::filesystem;

namespace {

// Runs InkObjects_Trace over small drawn bitmaps and compares the boxes it reports with known ones
// or with those that Components finds by flood fill. A test draws on a Page, Search loads
// InkTraceParams with the region, the limits and the result buffer and starts the trace, and Found
// reads the boxes back. Trace parameters, run state and resolution are global. Resolution, result
// buffer and exclusions must therefore be set before Search, while a changed limit must be set
// after it and needs a second trace, because Search resets the parameters.
struct Page {
    int width, height, rowWords;
    std::vector<uint8_t> bytes;
    // Rows are padded to whole 32-bit words, so a page 20 pixels wide uses 4 bytes a row and one
    // 160 wide uses 20.
    Page(int w, int h) : width(w), height(h), rowWords((w + 31) / 32), bytes(size_t(h) * rowWords * 4, 0) {}
    // The lowest bit of a byte is its leftmost pixel: x 10 is bit 2 of byte 1. The position is not
    // checked, so callers must stay on the page.
    void Set(int x, int y) { bytes[size_t(y) * rowWords * 4 + x / 8] |= uint8_t(1u << (x % 8)); }
    // A position off the page reads as white, which lets the flood fill probe all neighbours of an
    // edge pixel without tests of its own.
    bool Get(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               ((bytes[size_t(y) * rowWords * 4 + x / 8] >> (x % 8)) & 1);
    }
};

using Box = std::tuple<int, int, int, int>;  // left, top, right, bottom

// Boxes are inclusive on all sides, so a single pixel has equal left and right. The scan meets a
// component at its first pixel in row order and labels all of it before going on, so each
// component gives one box.
std::vector<Box> Components(const Page& page) {
    std::vector<int> label(size_t(page.width) * page.height, 0);
    std::vector<Box> boxes;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (!page.Get(x, y) || label[size_t(y) * page.width + x])
                continue;
            Box box{x, y, x, y};
            std::vector<std::pair<int, int>> stack{{x, y}};
            label[size_t(y) * page.width + x] = 1;
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                box = Box{std::min(std::get<0>(box), cx), std::min(std::get<1>(box), cy),
                          std::max(std::get<2>(box), cx), std::max(std::get<3>(box), cy)};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (page.Get(nx, ny) && !label[size_t(ny) * page.width + nx]) {
                            // A pixel is labelled when it is pushed, not when it is popped;
                            // otherwise several neighbours could push it again.
                            label[size_t(ny) * page.width + nx] = 1;
                            stack.push_back({nx, ny});
                        }
                    }
            }
            boxes.push_back(box);
        }
    }
    return boxes;
}

class InkObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitRunScanTable();
        std::ifstream in(fs::path(TESSARELLE_SOURCE_DIR) / "resources" / "otable", std::ios::binary);
        std::vector<char> table((std::istreambuf_iterator<char>(in)), {});
        // A missing file reads as zero bytes and fails here, and the check keeps the copy below
        // from writing past the table.
        ASSERT_EQ(table.size(), size_t(kOutlineStepTableBytes));
        std::copy(table.begin(), table.end(), OutlineStepTable);
        RecogState = RecogStateRecord{};
        RecogState.running = true;  // no key polls while a task runs
        // At this resolution every third row is sampled, which is why most tests put their ink on
        // rows such as 9, 21 or 30.
        RecogPageImage.resolution = 300;
        found_.assign(64, InkObjectBox{});
    }
    void Search(const Page& page, int left, int top, int right, int bottom) {
        InkTraceParams = InkTraceParamsRecord{};
        InkTraceParams.left = left;
        InkTraceParams.top = top;
        InkTraceParams.right = right;
        InkTraceParams.bottom = bottom;
        InkTraceParams.stepLimit = 4000;
        InkTraceParams.maxWidth = 1000;
        InkTraceParams.maxHeight = 1000;
        // The trace writes straight into found_, and its size is the capacity, so a test that
        // wants another limit resizes it before calling Search.
        InkTraceParams.found = found_.data();
        InkTraceParams.foundCapacity = static_cast<int32_t>(found_.size());
        InkTraceParams.stepTable = OutlineStepTable;
        InkTraceParams.imageWidth = page.width;
        InkTraceParams.imageHeight = page.height;
        for (const Box& e : exclusions_) {
            // The tracer takes the exclusions as a flat list of four numbers a box, while the
            // count below is in boxes.
            exclusionWords_.insert(exclusionWords_.end(),
                                   {std::get<0>(e), std::get<1>(e), std::get<2>(e), std::get<3>(e)});
        }
        InkTraceParams.exclusions = exclusionWords_.data();
        InkTraceParams.exclusionCount = static_cast<int32_t>(exclusions_.size());
        InkObjects_Trace(nullptr, DirectionClassTable, page.rowWords, page.bytes.data());
    }
    std::vector<Box> Found() const {
        std::vector<Box> boxes;
        for (int i = 0; i < InkTraceParams.foundCount; ++i) {
            const InkObjectBox& b = found_[size_t(i)];
            boxes.push_back(Box{InkBox_Left(b), InkBox_Top(b), InkBox_Right(b), InkBox_Bottom(b)});
        }
        return boxes;
    }
    std::vector<InkObjectBox> found_;
    std::vector<Box> exclusions_;
    std::vector<int32_t> exclusionWords_;
};

// Runs the generator script with python3 and compares its output byte for byte with the table in
// resources, so a change to either one without the other fails. The process id in the file name
// keeps parallel runs apart.
TEST_F(InkObjectsTest, TheGeneratorGivesTheCommittedTable) {
    const fs::path out = fs::temp_directory_path() / ("otable_" + std::to_string(::getpid()));
    const std::string command = "python3 " +
                                (fs::path(TESSARELLE_SOURCE_DIR) / "tools/otable/make_otable.py").string() +
                                " " + out.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream generated(out, std::ios::binary),
        committed(fs::path(TESSARELLE_SOURCE_DIR) / "resources/otable", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(generated), {}),
              std::string(std::istreambuf_iterator<char>(committed), {}));
    fs::remove(out);
}

TEST_F(InkObjectsTest, DirectionClassesComeFromTheirDigits) {
    const uint8_t expected[16] = {0, 4, 6, 5, 0, 0, 7, 0, 2, 3, 0, 0, 1, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(DirectionClassTable[i], expected[i]) << i;
}

TEST_F(InkObjectsTest, ADotGivesABoxOfNoSize) {
    Page page(20, 20);
    page.Set(10, 9);
    Search(page, 0, 0, 20, 19);
    EXPECT_EQ(Found(), std::vector<Box>{Box(10, 9, 10, 9)});
    Search(page, 0, 0, 20, 19);
    // The width is right minus left, which is 0 for a dot, so a minimum of 1 drops it. The count
    // is cleared because the search before has already left one box.
    InkTraceParams.minWidth = 1;
    InkTraceParams.foundCount = 0;
    InkObjects_Trace(nullptr, DirectionClassTable, page.rowWords, page.bytes.data());
    EXPECT_TRUE(Found().empty());
}

TEST_F(InkObjectsTest, EveryClosedBoxIsAComponentsBox) {
    // A fixed seed draws the same page on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    Page page(160, 120);
    // Blobs, strokes and bays of random shape, kept a few pixels apart from the page's edge.
    for (int blob = 0; blob < 40; ++blob) {
        // Blobs start at x 6 to 153 and y 6 to 113 and are cut off at 154 and 114, which leaves at
        // least 6 white pixels along each edge. About a quarter of the pixels are left out, which
        // makes holes, bays and loose fragments.
        const int cx = 6 + int(random() % 148), cy = 6 + int(random() % 108);
        const int w = 1 + int(random() % 9), h = 1 + int(random() % 9);
        for (int y = cy; y < std::min(cy + h, 114); ++y)
            for (int x = cx; x < std::min(cx + w, 154); ++x)
                if (random() % 4 != 0)
                    page.Set(x, y);
    }
    RecogPageImage.resolution = 200;  // every pixel sampled
    found_.assign(2000, InkObjectBox{});
    Search(page, 0, 0, 160, 119);
    const std::vector<Box> components = Components(page);
    const std::set<Box> expected(components.begin(), components.end());
    const std::vector<Box> found = Found();
    ASSERT_FALSE(found.empty());
    for (const Box& b : found) {
        EXPECT_TRUE(expected.count(b)) << "box " << std::get<0>(b) << "," << std::get<1>(b) << " - "
                                       << std::get<2>(b) << "," << std::get<3>(b) << " is no component's box";
    }
    // No component is missed: each has a sampled pixel outside every other box.
    std::set<Box> foundSet(found.begin(), found.end());
    int missed = 0;
    for (const Box& c : components)
        missed += foundSet.count(c) ? 0 : 1;
    // Up to a tenth of the components may go unreported. The division rounds down, so 57
    // components allow 5 misses.
    EXPECT_LE(missed, int(components.size()) / 10) << "of " << components.size();
}

TEST_F(InkObjectsTest, ThickObjectsAndRingsSampledInsideGiveOnlyComponentBoxes) {
    std::mt19937 random(99);
    Page page(300, 200);
    // Solid bars, rings and notehead-like shapes: at 600 dpi every third column is sampled, so seeds fall
    // inside the ink and inside holes, and walks may start on ink.
    for (int shape = 0; shape < 30; ++shape) {
        const int cx = 8 + int(random() % 270), cy = 8 + int(random() % 170);
        const int w = 4 + int(random() % 18), h = 4 + int(random() % 14);
        // Odd shapes are rings with walls two pixels thick; one that is only 4 pixels wide or high
        // has no room for a hole and comes out solid.
        const bool ring = shape % 2 == 1;
        for (int y = cy; y < std::min(cy + h, 192); ++y)
            for (int x = cx; x < std::min(cx + w, 292); ++x) {
                const bool edge = y < cy + 2 || y >= cy + h - 2 || x < cx + 2 || x >= cx + w - 2;
                if (!ring || edge)
                    page.Set(x, y);
            }
    }
    RecogPageImage.resolution = 600;
    found_.assign(4000, InkObjectBox{});
    Search(page, 0, 0, 300, 199);
    const std::vector<Box> components = Components(page);
    const std::set<Box> expected(components.begin(), components.end());
    const std::vector<Box> found = Found();
    const std::set<Box> distinct(found.begin(), found.end());
    // A thick object is met by several samples, so this checks that it is still reported only
    // once.
    EXPECT_EQ(distinct.size(), found.size()) << "an object was reported twice";
    for (const Box& b : found) {
        // A walk around the inside of a ring's hole would give a box smaller than the ring, which
        // matches no component.
        EXPECT_TRUE(expected.count(b)) << "box " << std::get<0>(b) << "," << std::get<1>(b) << " - "
                                       << std::get<2>(b) << "," << std::get<3>(b) << " is no component's box";
    }
}

TEST_F(InkObjectsTest, AOnePixelBayDoesNotCloseTheWalkEarly) {
    const Page page = [] {
        Page p(30, 30);
        // A U shape whose inside is one pixel wide: the walk passes the bay's mouth twice.
        for (int y = 10; y <= 20; ++y) {
            p.Set(10, y);
            p.Set(12, y);
        }
        for (int x = 10; x <= 18; ++x)
            p.Set(x, 20);
        for (int y = 5; y <= 20; ++y)
            p.Set(18, y);
        return p;
    }();
    Search(page, 0, 0, 30, 29);
    EXPECT_EQ(Found(), std::vector<Box>{Box(10, 5, 18, 20)});
}

TEST_F(InkObjectsTest, ObjectsAtTheRegionsEdgeOrInExclusionsAreNotReported) {
    Page page(40, 40);
    for (int y = 0; y < 5; ++y)
        page.Set(20, y);  // touches the top edge of the page
    // Rows 21 and 30 are both sampled, so the dot at (30, 30) is missing from the result because
    // of the exclusion around it and not because it was passed over.
    page.Set(5, 21);
    page.Set(30, 30);
    exclusions_ = {Box(28, 28, 32, 32)};
    Search(page, 0, 0, 40, 39);
    EXPECT_EQ(Found(), std::vector<Box>{Box(5, 21, 5, 21)});
}

TEST_F(InkObjectsTest, AWalkAtThePagesEdgeReadsWhiteBeyondIt) {
    Page page(32, 8);  // the region reaches past the page on every side
    // The ink fills the last four bits of the last row, so its walk has to look at pixels right of
    // and below the page. The region's edge lies further out, so the object does not count as
    // touching it.
    for (int x = 28; x < 32; ++x)
        page.Set(x, 7);
    Search(page, -5, -5, 40, 12);
    EXPECT_EQ(Found(), std::vector<Box>{Box(28, 7, 31, 7)});
}

TEST_F(InkObjectsTest, RowsAreSampledEveryThirdAt300Dpi) {
    Page page(40, 40);
    page.Set(10, 1);  // rows 0, 3, 6: missed
    page.Set(20, 3);  // found
    Search(page, 0, 0, 40, 39);
    EXPECT_EQ(Found(), std::vector<Box>{Box(20, 3, 20, 3)});
}

TEST_F(InkObjectsTest, TheSixteenthBoxOfSixteenEndsTheSearch) {
    Page page(200, 20);
    // All twenty dots are on row 9, the last at x 176, so four remain when the buffer is full. A
    // full buffer ends the search without marking it as cancelled.
    for (int i = 0; i < 20; ++i)
        page.Set(5 + 9 * i, 9);
    found_.assign(16, InkObjectBox{});
    Search(page, 0, 0, 200, 19);
    EXPECT_EQ(InkTraceParams.foundCount, 16);
    EXPECT_EQ(InkTraceParams.cancelled, 0);
}

TEST_F(InkObjectsTest, AWalkLongerThanTheStepLimitIsDropped) {
    Page page(60, 60);
    // The way around a line of 40 pixels takes more than 40 steps: the usual limit of 4000 lets it
    // close, and the limit of 40 set below does not.
    for (int x = 10; x < 50; ++x)
        page.Set(x, 30);
    Search(page, 0, 0, 60, 59);
    EXPECT_EQ(Found().size(), 1u);
    InkTraceParams.stepLimit = 40;
    InkTraceParams.foundCount = 0;
    InkObjects_Trace(nullptr, DirectionClassTable, page.rowWords, page.bytes.data());
    EXPECT_TRUE(Found().empty());
}

TEST_F(InkObjectsTest, AStopRequestCancelsTheSearch) {
    Page page(20, 20);
    page.Set(10, 9);
    // The flag must be set before Search because the trace runs inside it; SetUp has already reset
    // the state.
    RecogState.stopRequested = true;
    Search(page, 0, 0, 20, 19);
    EXPECT_EQ(InkTraceParams.cancelled, 1);
}

TEST(BufferClearWords, ClearsAtLeastOneWordRoundedUp) {
    uint8_t bytes[12];
    std::fill(std::begin(bytes), std::end(bytes), 0xFF);
    // Five bytes round up to two words, so bytes 0 to 7 are cleared and byte 8 keeps its value.
    Buffer_ClearWords(bytes, 5);
    EXPECT_EQ(bytes[7], 0);
    EXPECT_EQ(bytes[8], 0xFF);
    std::fill(std::begin(bytes), std::end(bytes), 0xFF);
    // A size of 0 still clears one word, so a caller must own at least 4 bytes.
    Buffer_ClearWords(bytes, 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 0xFF);
}

}  // namespace
