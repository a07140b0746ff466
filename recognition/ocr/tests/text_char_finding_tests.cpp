// Finding character boxes around the staves, the density and dotted-row filters, and the grouping of
// boxes into lines, on small drawn pages at 300 dots per inch.
#include <algorithm>
#include <vector>

#include "recognition/ocr/tests/ocr_test_support.h"

namespace {

using namespace ocr_test;

class TextCharFindingTest : public OcrTest {
protected:
    std::vector<CharBoxRecord> Boxes() const {
        std::vector<CharBoxRecord> out;
        const auto* traced = static_cast<const InkObjectBox*>(CharBoxList.block);
        for (int32_t i = 0; traced != nullptr && i < CharBoxList.count; ++i) {
            CharBoxRecord b;
            b.left = InkBox_Left(traced[i]);
            b.right = int16_t(InkBox_Right(traced[i]) + 1);
            b.top = int16_t(InkBox_Top(traced[i]));
            b.bottom = int16_t(InkBox_Bottom(traced[i]) + 1);
            out.push_back(b);
        }
        return out;
    }
    static bool Holds(const std::vector<CharBoxRecord>& boxes, int32_t x, int32_t y) {
        return std::any_of(boxes.begin(), boxes.end(), [&](const CharBoxRecord& b) {
            return b.left <= x && x < b.right && b.top <= y && y < b.bottom;
        });
    }
};

CharBoxRecord Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    CharBoxRecord b;
    b.left = left;
    b.top = int16_t(top);
    b.right = int16_t(right);
    b.bottom = int16_t(bottom);
    b.density = 50;
    return b;
}

TEST_F(TextCharFindingTest, ReadTextOffFindsNothing) {
    Page page(800, 600);
    SetPage(800, 600, 300);
    page.Fill(100, 50, 120, 80);
    StaveRecord staves[1] = {StaveAt(100, 700, 200)};
    int32_t count = 1;
    ReadingSettings.readText = 0;
    EXPECT_TRUE(Findchars(page.bytes.data(), page.WordsMinus1(), page.height - 1, staves, &count));
    EXPECT_EQ(CharBoxList.count, 0);
    EXPECT_EQ(g_progressSteps, 0);
}

TEST_F(TextCharFindingTest, OneStaveIsSearchedAboveBelowAndLeft) {
    Page page(1200, 900);
    SetPage(1200, 900, 300);
    page.Stave(300, 1100, 300);
    page.Fill(500, 100, 530, 140);  // a title letter above
    page.Fill(500, 500, 530, 540);  // lyrics below
    page.Fill(100, 330, 130, 370);  // a part name left of the stave
    page.Fill(600, 320, 610, 335);  // a head between the lines: not in any region
    StaveRecord staves[1] = {StaveAt(300, 1100, 300)};
    int32_t count = 1;
    EraseStaveLines(page.bytes.data(), page.rowBytes, page.width, page.height, staves, 1);
    ASSERT_TRUE(Findchars(page.bytes.data(), page.WordsMinus1(), page.height - 1, staves, &count));
    const auto boxes = Boxes();
    EXPECT_TRUE(Holds(boxes, 510, 120));
    EXPECT_TRUE(Holds(boxes, 510, 520));
    EXPECT_TRUE(Holds(boxes, 110, 350));
    EXPECT_FALSE(Holds(boxes, 605, 325));
    EXPECT_EQ(g_progressSteps, 2);
}

TEST_F(TextCharFindingTest, ScannerEdgeMovesTheLeftBorderInside) {
    Page page(1200, 900);
    SetPage(1200, 900, 300);
    page.Fill(0, 0, 42, 900);       // a black scanner edge
    page.Fill(44, 100, 49, 130);    // ink just right of the edge, left of the new border
    page.Fill(150, 100, 180, 130);  // a title letter well inside
    page.Stave(300, 1100, 300);
    StaveRecord staves[1] = {StaveAt(300, 1100, 300)};
    EraseStaveLines(page.bytes.data(), page.rowBytes, page.width, page.height, staves, 1);
    int32_t count = 1;
    ASSERT_TRUE(Findchars(page.bytes.data(), page.WordsMinus1(), page.height - 1, staves, &count));
    const auto boxes = Boxes();
    EXPECT_TRUE(Holds(boxes, 160, 110));
    // x = 41 is the first tested byte column inked on every row: the border lies 8 pixels on, at 49.
    EXPECT_FALSE(Holds(boxes, 46, 110));
}

TEST_F(TextCharFindingTest, DensityThresholdsFollowTheShape) {
    Page page(400, 300);
    SetPage(400, 300, 300);
    // A square box of 20 x 20 whose buffer (with its one-pixel border) is 22 x 22: 56 ink pixels give 11 %.
    for (int i = 0; i < 56; ++i)
        page.Set(101 + (i % 18), 101 + 2 * (i / 18));
    // A box twice as tall (20 x 40, buffer 22 x 42): 102 pixels give 11 %.
    for (int i = 0; i < 102; ++i)
        page.Set(201 + (i % 18), 101 + 2 * (i / 18));
    std::vector<CharBoxRecord> boxes = {Box(100, 100, 120, 120), Box(200, 100, 220, 140)};
    int32_t count = 2;
    FilterCharBoxes(page.bytes.data(), page.WordsMinus1(), boxes.data(), &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(boxes[0].left, 200);
    EXPECT_EQ(boxes[0].density, 11);
}

TEST_F(TextCharFindingTest, InkReachingInFromANeighbourDoesNotCount) {
    Page page(400, 300);
    SetPage(400, 300, 300);
    page.Fill(90, 105, 115, 115);  // a bar from the left into the box
    std::vector<CharBoxRecord> boxes = {Box(100, 100, 120, 120)};
    int32_t count = 1;
    FilterCharBoxes(page.bytes.data(), page.WordsMinus1(), boxes.data(), &count);
    EXPECT_EQ(count, 0);
}

TEST_F(TextCharFindingTest, DottedRowLosesAllButItsFirstDot) {
    std::vector<CharBoxRecord> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(Box(100 + 30 * i, 200, 108 + 30 * i, 208));
    boxes.push_back(Box(100, 300, 140, 340));  // a letter elsewhere
    int32_t count = int32_t(boxes.size());
    RemoveDottedRows(boxes.data(), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(boxes[0].left, 100);
    EXPECT_EQ(boxes[0].top, 200);
    EXPECT_EQ(boxes[1].top, 300);
    // Four dots are no row.
    std::vector<CharBoxRecord> four;
    for (int i = 0; i < 4; ++i)
        four.push_back(Box(100 + 30 * i, 200, 108 + 30 * i, 208));
    count = 4;
    RemoveDottedRows(four.data(), &count);
    EXPECT_EQ(count, 4);
}

// Lines of a row of letters 30 high, 20 wide, with the given gaps between them.
std::vector<int32_t> LineSizes(std::vector<CharBoxRecord> boxes, const StaveRecord* staves,
                               int32_t staveCount) {
    int32_t count = int32_t(boxes.size());
    std::vector<OcrLineRecord> lines(kMaxOcrLines);
    int32_t lineCount = 0;
    FindTextLines(boxes.data(), &count, lines.data(), &lineCount, staves, staveCount);
    std::vector<int32_t> sizes;
    for (int32_t l = 0; l < lineCount; ++l)
        sizes.push_back(lines[size_t(l)].endIndex - (l == 0 ? 0 : lines[size_t(l) - 1].endIndex));
    return sizes;
}

TEST_F(TextCharFindingTest, GapsThatEndALine) {
    // Gap 40 between two words of seed height 30: more than 1.5 x 30 apart far from staves? No; 50 is.
    struct Case {
        int32_t gap;
        bool nearStave;
        std::vector<int32_t> sizes;
    };
    const Case kCases[] = {{40, false, {4}}, {50, false, {2, 2}}, {25, true, {4}}, {40, true, {2, 2}}};
    StaveRecord staves[1] = {StaveAt(50, 1100, 500)};
    for (const Case& c : kCases) {
        const int32_t top = c.nearStave ? 620 : 1500;  // 620: 40 under the stave's bottom line
        std::vector<CharBoxRecord> boxes = {Box(100, top, 120, top + 30), Box(125, top, 145, top + 30),
                                            Box(145 + c.gap, top, 165 + c.gap, top + 30),
                                            Box(170 + c.gap, top, 190 + c.gap, top + 30)};
        EXPECT_EQ(LineSizes(boxes, staves, 1), c.sizes)
            << "gap " << c.gap << (c.nearStave ? " near" : " far");
    }
}

TEST_F(TextCharFindingTest, ANameLeftOfTheLastStaveEndsAtTheStave) {
    // Beside the page's last stave (which has no next stave): the line left of it stops at its left end.
    StaveRecord staves[1] = {StaveAt(300, 1100, 500)};
    std::vector<CharBoxRecord> boxes = {Box(200, 520, 220, 550), Box(225, 520, 245, 550),
                                        Box(250, 520, 270, 550), Box(305, 520, 325, 550)};
    EXPECT_EQ(LineSizes(boxes, staves, 1), (std::vector<int32_t>{3, 1}));
}

TEST_F(TextCharFindingTest, OneTrailingDashJoins) {
    // A flat dash 60 pixels after the line (beyond the largest gap, within dpi / 3), then a second one.
    std::vector<CharBoxRecord> boxes = {Box(100, 1500, 120, 1530), Box(125, 1500, 145, 1530),
                                        Box(205, 1512, 235, 1516), Box(245, 1512, 275, 1516)};
    const auto sizes = LineSizes(boxes, nullptr, 0);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes[0], 3);
    EXPECT_EQ(sizes.size(), 2u);
}

TEST_F(TextCharFindingTest, LinesBeyondThreeHundredAreDropped) {
    std::vector<CharBoxRecord> boxes;
    for (int i = 0; i < 320; ++i)
        boxes.push_back(
            Box(100 + 200 * (i % 10), 100 + 100 * (i / 10), 120 + 200 * (i % 10), 130 + 100 * (i / 10)));
    int32_t count = int32_t(boxes.size());
    std::vector<OcrLineRecord> lines(kMaxOcrLines);
    int32_t lineCount = 0;
    FindTextLines(boxes.data(), &count, lines.data(), &lineCount, nullptr, 0);
    EXPECT_EQ(lineCount, kMaxOcrLines);
    EXPECT_EQ(count, kMaxOcrLines);
    EXPECT_EQ(lines[kMaxOcrLines - 1].endIndex, kMaxOcrLines);
}

TEST_F(TextCharFindingTest, PagesOfAFewRowsAreSearchedWithoutTheEdgeTests) {
    for (int32_t height : {1, 3, 4}) {
        Page page(600, height);
        SetPage(600, height, 300);
        page.Fill(0, 0, 600, height);
        StaveRecord staves[1] = {StaveAt(200, 500, 0)};
        int32_t count = 1;
        EXPECT_TRUE(Findchars(page.bytes.data(), page.WordsMinus1(), height - 1, staves, &count)) << height;
    }
}

TEST_F(TextCharFindingTest, StaveExtents) {
    StaveRecord s = StaveAt(100, 900, 300);
    s.middleY = 310;
    s.rightY = 290;
    EXPECT_EQ(Stave_TopExtent(s), 290);
    EXPECT_EQ(Stave_BottomExtent(s), 390);
    EXPECT_EQ(Stave_QuarterMargin(s), 20);
    s.lines = 6;
    EXPECT_EQ(Stave_QuarterMargin(s), 0);
}

}  // namespace
