// The recognition display drawing into step pictures: a debug outline lands on the page at its box in the
// colour table's colour, as ImageMagick reads the picture back; steps without drawing write nothing; a
// folder or file that cannot be written answers its key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/screen.h"
#include "platform/tests/png_pixels.h"
#include "stages/recognition_step_dump.h"
#include "view/drawing.h"

namespace fs = std::filesystem;

namespace {

// The page is 40 by 30 pixels so that pixel counts can be checked by hand; columns run from 0 to
// 39 and rows from 0 to 29.
constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Gives each test a scratch folder and a small page with one ink block. The display state and the
// colour table are globals, so both are saved before a test and put back after it.
class StepDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and the folder's
        // name is known only after the call.
        std::string pattern = (fs::temp_directory_path() / "step-dump-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        savedDisplay_ = RecognitionDisplay;
        std::copy(std::begin(ColourTable), std::end(ColourTable), savedTable_);
        ColourTable_Fill();
        // An ink block at columns 30 to 35, rows 20 to 25.
        bits_.assign(size_t(8 * kHeight), 0);  // two 32-bit words a row
        for (int y = 20; y <= 25; ++y) {
            for (int x = 30; x <= 35; ++x) {
                // The leftmost pixel is the lowest bit of its byte: column 30 is bit 6 of byte 3,
                // column 35 bit 3 of byte 4. Forty columns need 5 bytes, but a row takes 8.
                bits_[size_t(y * 8 + x / 8)] |= uint8_t(1 << (x % 8));
            }
        }
    }
    void TearDown() override {
        RecognitionStepDump::SwitchOff();
        // The lock of the moment is carried into the saved state, so that restoring the rest does
        // not bring back the lock value from before the test.
        savedDisplay_.lock = RecognitionDisplay.lock;
        RecognitionDisplay = savedDisplay_;
        std::copy(std::begin(savedTable_), std::end(savedTable_), ColourTable);
        // With an error code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The second path lies beside the steps folder, not in it, so the listing of step pictures
    // stays free of it.
    PngPixels Read(const std::string& leaf) {
        return Png_ReadWithImageMagick((dir_ / leaf).string(), (dir_ / "read").string());
    }

    fs::path dir_;
    std::vector<uint8_t> bits_;
    RecognitionDisplayState savedDisplay_;
    RGBColour savedTable_[kColourTableSize];
};

TEST_F(StepDumpTest, OutlineLandsAtItsBoxInColourElevenOverThePage) {
    RecognitionStepDump dump((dir_ / "steps").string());
    ASSERT_EQ(dump.Open(), "");
    dump.SetPage(bits_.data(), kWidth, kHeight);
    dump.SwitchOn();
    Pen_SelectColour(3);
    const RGBColour pen = Pen_CurrentColour();
    // The box runs from column 5 to 20 and from row 4 to 12, both ends included.
    RecognitionDisplay_OutlinePageBox(5, 4, 20, 12, kDisplayHighlightColour);
    EXPECT_EQ(Draw_CurrentPort(), nullptr) << "the current port is given back";
    EXPECT_EQ(Pen_CurrentColour().red, pen.red) << "the pen is given back";
    ASSERT_EQ(dump.WriteStep("bands"), "");
    ASSERT_EQ(dump.StepsWritten(), 1);

    const PngPixels p = Read("steps/001-bands.png");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    const auto red = [&](int x, int y) { return p.Is(x, y, 221, 0, 0); };
    for (int x = 5; x <= 20; ++x) {
        EXPECT_TRUE(red(x, 4) && red(x, 12)) << "column " << x;
    }
    for (int y = 4; y <= 12; ++y) {
        EXPECT_TRUE(red(5, y) && red(20, y)) << "row " << y;
    }
    int reds = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            reds += red(x, y) ? 1 : 0;
        }
    }
    // The top and bottom edges have 16 pixels each (columns 5 to 20). The sides add 7 each, since
    // the corners of their 9 rows are already counted: 46 in all.
    EXPECT_EQ(reds, 2 * 16 + 2 * 7) << "nothing outside the one-pixel outline";
    EXPECT_TRUE(p.Is(30, 20, 0, 0, 0) && p.Is(35, 25, 0, 0, 0)) << "the page's ink";
    EXPECT_TRUE(p.Is(12, 8, 255, 255, 255) && p.Is(36, 25, 255, 255, 255)) << "the page's paper";
}

TEST_F(StepDumpTest, StepsWithoutDrawingWriteNothingAndEachStepStartsClean) {
    RecognitionStepDump dump((dir_ / "steps").string());
    ASSERT_EQ(dump.Open(), "");
    EXPECT_EQ(dump.WriteStep("before-any-page"), "");
    dump.SetPage(bits_.data(), kWidth, kHeight);
    dump.SwitchOn();
    // A step without drawing uses up no number either: the next one written is still 001.
    EXPECT_EQ(dump.WriteStep("quiet"), "");
    RecognitionDisplay_OutlinePageBox(-10, -10, 39, 29, kDisplayHighlightColour);  // clipped to the page
    RecognitionDisplay_PageRect(2, 2, 6, 6, 9, true);
    ASSERT_EQ(dump.WriteStep("first"), "");
    RecognitionDisplay_OutlinePageBox(1, 1, 3, 3, 10);
    ASSERT_EQ(dump.WriteStep("second"), "");
    RecognitionStepDump::SwitchOff();
    RecognitionDisplay_OutlinePageBox(1, 1, 3, 3, 10);
    EXPECT_EQ(dump.WriteStep("off"), "");

    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir_ / "steps")) {
        files.push_back(e.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"001-first.png", "002-second.png"}));
    const PngPixels first = Read("steps/001-first.png");
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(first.Is(39, 29, 221, 0, 0)) << "the page's last pixel carries the clipped outline";
    EXPECT_TRUE(first.Is(4, 4, 238, 238, 0)) << "a filled rectangle in colour 9";
    const PngPixels second = Read("steps/002-second.png");
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(second.Is(1, 1, 34, 153, 34)) << "colour 10";
    EXPECT_TRUE(second.Is(39, 29, 255, 255, 255) && second.Is(4, 4, 255, 255, 255))
        << "the first step's drawing is gone";
}

TEST_F(StepDumpTest, FoldersAndFilesThatCannotBeWrittenAnswerTheirKey) {
    // The unnamed stream closes at the end of the statement, so the file is there before Open
    // tries to make a folder beneath it.
    std::ofstream(dir_ / "plain") << "a file where the folder should be";
    RecognitionStepDump blocked((dir_ / "plain" / "steps").string());
    EXPECT_EQ(blocked.Open(), "ER_stepfolder");

    RecognitionStepDump gone((dir_ / "gone").string());
    ASSERT_EQ(gone.Open(), "");
    gone.SetPage(bits_.data(), kWidth, kHeight);
    gone.SwitchOn();
    RecognitionDisplay_OutlinePageBox(1, 1, 3, 3, kDisplayHighlightColour);
    // remove takes away a folder only when it is empty, which holds here because no step has been
    // written yet.
    fs::remove(dir_ / "gone");
    EXPECT_EQ(gone.WriteStep("lost"), "ER_steppicture");
    // The path is kept even when writing fails, while the count of written steps stays at 0.
    EXPECT_EQ(gone.LastPath(), (dir_ / "gone" / "001-lost.png").string());
    EXPECT_EQ(gone.StepsWritten(), 0);
    EXPECT_FALSE(fs::exists(dir_ / "gone"));

    // A page that is no page draws nowhere and writes nothing.
    RecognitionStepDump none((dir_ / "none").string());
    ASSERT_EQ(none.Open(), "");
    none.SetPage(nullptr, kWidth, kHeight);
    none.SwitchOn();
    RecognitionDisplay_OutlinePageBox(1, 1, 3, 3, kDisplayHighlightColour);
    EXPECT_EQ(none.WriteStep("nothing"), "");
    EXPECT_EQ(none.StepsWritten(), 0);
}

// Without a current port, or with a vector context that has no drawing here, Draw_FrameRect draws nothing.
TEST_F(StepDumpTest, FrameRectNeedsACurrentPort) {
    RecognitionStepDump dump((dir_ / "steps").string());
    ASSERT_EQ(dump.Open(), "");
    dump.SetPage(bits_.data(), kWidth, kHeight);
    // Rows count upwards in the port, so page row 1 is y -1 and a negative height runs down the
    // page.
    Draw_FrameRect(1, -1, 5, -5, 1, nullptr);
    EXPECT_EQ(dump.WriteStep("no-port"), "");
    // The dump is made the current port by hand here, without SwitchOn, so only Draw_FrameRect is
    // tested.
    DrawingPort* const previous = Draw_SetPort(&dump);
    int context = 0;
    Draw_FrameRect(1, -1, 5, -5, 1, &context);
    EXPECT_EQ(dump.WriteStep("vector"), "");
    Pen_SelectColour(kDisplayHighlightColour);
    // A pen width of 0 still draws a line. From x 1 with width 5 it covers columns 1 to 5, which
    // leaves column 6 white.
    Draw_FrameRect(1, -1, 5, -5, 0, nullptr);
    // The previous port is put back before the dump goes out of scope, or the global would point
    // to a destroyed object.
    EXPECT_EQ(Draw_SetPort(previous), &dump);
    ASSERT_EQ(dump.WriteStep("drawn"), "");
    const PngPixels p = Read("steps/001-drawn.png");
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.Is(1, 1, 221, 0, 0) && p.Is(5, 5, 221, 0, 0));
    EXPECT_TRUE(p.Is(6, 6, 255, 255, 255)) << "the rectangle runs to, not including, x + width";
}

}  // namespace
