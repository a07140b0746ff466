// Chord frames drawn above a five-line stave (lines 250 to 330): the grid's strings, crosses and base
// fret, the clean-up of what lay under the grid, its name and the note or rest it is tied to.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "documents/page_store/page_buffer.h"
#include "recognition/reading/ink_objects.h"
#include "shell/reading_settings.h"
#include "stages/components_in_box.h"
#include "stages/tablature/chord_frames.h"
#include "stages/tablature/tests/tab_test_page.h"

namespace {

// The grid: five fret lines 15 apart from row kGridTop, six strings 15 apart from column kGridLeft.
constexpr int32_t kGridLeft = 100;
// Fill takes inclusive corners, so with these values the grid's ink covers columns 100 to 176 and
// rows 120 to 181, all above the stave's top line at 250.
constexpr int32_t kGridTop = 120;
constexpr int32_t kSpacing = 15;

// A test draws its ink with Grid, then either hands ReadChordFrame the box from Frame, or fills
// the record arrays below and calls Run, which passes them all to the stage. The stage changes
// records and counts in place, so a test that calls Run in a loop must reset the counts it uses.
class ChordFramesTest : public TabTestPage {
protected:
    void SetUp() override {
        TabTestPage::SetUp();
        ASSERT_TRUE(OutlineStepTable_Load());
        // The stream count and the reading settings are globals shared with other tests, so
        // TearDown puts the count back and resets the settings.
        savedStreams_ = MainPageBuffer.streamCount;
        // With a count of 1 the stage finds no frame even when the setting is on, as
        // NothingWithTheSettingOffOrWithoutStaves shows.
        MainPageBuffer.streamCount = 2;
        ReadingSettings = ReadingSettingsRecord{};
        stave_.topY = 250;
        stave_.bottomY = 330;
        stave_.rightY = 250;
        stave_.lines = 5;
        stave_.kind = kStaveOrdinary;
    }
    void TearDown() override {
        MainPageBuffer.streamCount = savedStreams_;
        ReadingSettings = ReadingSettingsRecord{};
        TabTestPage::TearDown();
    }

    // Dots: per string, the fret space (1 to 4) or 0; 7 draws a cross above the string.
    void Grid(const std::vector<int>& marks, int32_t left = kGridLeft) {
        // Fret lines are two pixels thick: rows 120 and 121, then 135 and 136, down to 180 and
        // 181.
        for (int32_t k = 0; k < 5; ++k) {
            Fill(left, kGridTop + k * kSpacing, left + 5 * kSpacing + 1, kGridTop + k * kSpacing + 1);
        }
        for (int32_t n = 0; n < 6; ++n) {
            const int32_t x = left + n * kSpacing;
            Fill(x, kGridTop, x + 1, kGridTop + 4 * kSpacing + 1);
            // A list shorter than six leaves the remaining strings unmarked.
            const int mark = n < int32_t(marks.size()) ? marks[size_t(n)] : 0;
            if (mark >= 1 && mark <= 4) {
                // Centres the dot between two fret lines. Space 1 gives 120 + 0 + 7 + 1 = 128, the
                // middle of the open rows 122 to 134, so a disc of radius 5 (rows 123 to 133)
                // touches neither line.
                const int32_t cy = kGridTop + (mark - 1) * kSpacing + kSpacing / 2 + 1;
                for (int32_t dy = -5; dy <= 5; ++dy) {
                    for (int32_t dx = -5; dx <= 5; ++dx) {
                        if (dx * dx + dy * dy <= 25) {
                            Set(x + dx, cy + dy);
                        }
                    }
                }
            } else if (mark == 7) {
                // The two strokes span rows 102 to 113 and columns x - 6 to x + 6, which leaves
                // six blank rows between the cross and the top fret line.
                for (int32_t d = 0; d < 12; ++d) {
                    Fill(x - 6 + d, kGridTop - 18 + d, x - 5 + d, kGridTop - 18 + d);
                    Fill(x + 5 - d, kGridTop - 18 + d, x + 6 - d, kGridTop - 18 + d);
                }
            }
        }
    }
    // The right and bottom edges are exclusive: 177 and 182 for the default grid, one past its
    // last inked column and row.
    ChordFrameRecord Frame(int32_t left = kGridLeft) {
        ChordFrameRecord f;
        f.left = static_cast<int16_t>(left);
        f.top = kGridTop;
        f.right = static_cast<int16_t>(left + 5 * kSpacing + 2);
        f.bottom = kGridTop + 4 * kSpacing + 2;
        return f;
    }
    std::string Strings(const ChordFrameRecord& f) {
        std::string s;
        for (uint8_t v : f.strings) {
            // The uint8_t is promoted to int, so a value prints as its digit and not as a
            // character.
            s += std::to_string(v);
        }
        return s;
    }
    // Returns the slot itself so that a test can adjust it before Run. The reference names a
    // position in notes_, not a note: once the stage removes an earlier or the same entry, another
    // note may stand there.
    NoteRecord& Note(int16_t left, int16_t stave = 0) {
        NoteRecord& n = notes_[noteCount_++];
        // Clears marks left by an earlier case that used the same slot; otherwise a later
        // markCount check would count them too.
        n = NoteRecord{};
        n.left = left;
        n.right = static_cast<int16_t>(left + 20);
        n.top = 280;
        n.bottom = 300;
        n.staveInGroup = stave;
        n.value = 5;
        return n;
    }
    bool Run() {
        return RecogniseGuitarFrames(Page(), &stave_, 1, notes_, &noteCount_, symbols_.get(), &symbolCount_,
                                     texts_, &textCount_, textLines_, &textLineCount_, arcs_, &arcCount_,
                                     lines_, &lineCount_, frames_, &frameCount_, 0);
    }

    int32_t savedStreams_ = 0;
    NoteRecord notes_[16];
    int32_t noteCount_ = 0;
    std::unique_ptr<SymbolRecord[]> symbols_{new SymbolRecord[kSymbolsAllocated]};
    int32_t symbolCount_ = 0;
    TextItem texts_[4];
    int32_t textCount_ = 0;
    TextLine textLines_[2];
    int32_t textLineCount_ = 0;
    ArcRecord arcs_[4];
    int32_t arcCount_ = 0;
    LineRecord lines_[4];
    int32_t lineCount_ = 0;
    ChordFrameRecord frames_[kChordFramesAllocated];
    int32_t frameCount_ = 0;
};

TEST_F(ChordFramesTest, TheStringsOfAGrid) {
    Grid({7, 2, 2, 0, 1, 0});
    ChordFrameRecord f = Frame();
    ASSERT_TRUE(ReadChordFrame(Page(), &f));
    // A cross reads as 7, a dot as the number of its fret space, and a string with neither as 0.
    EXPECT_EQ(Strings(f), "722010");
    EXPECT_EQ(f.baseFret, 0);
}

TEST_F(ChordFramesTest, BoxesThatAreNoGrid) {
    // Only four fret lines.
    Grid({0, 0, 0, 0, 0, 0});
    // Erases the fifth line from column 102 on. The two columns of the first string stay, so ink
    // still reaches the bottom of the box.
    Fill(kGridLeft + 2, kGridTop + 4 * kSpacing, kGridLeft + 5 * kSpacing + 1, kGridTop + 4 * kSpacing + 1,
         false);
    ChordFrameRecord f = Frame();
    EXPECT_FALSE(ReadChordFrame(Page(), &f));
    // Two spaces of a string more than half full besides its fullest.
    bits_.assign(bits_.size(), 0);
    Grid({0, 0, 0, 0, 0, 0});
    // The block covers columns 123 to 137 and rows 120 to 165, so the third string, at column 130,
    // has its first three spaces filled: the fullest and two more.
    Fill(kGridLeft + 2 * kSpacing - 7, kGridTop, kGridLeft + 2 * kSpacing + 7, kGridTop + 3 * kSpacing);
    f = Frame();
    EXPECT_FALSE(ReadChordFrame(Page(), &f));
    // An empty box and a box turned inside out.
    bits_.assign(bits_.size(), 0);
    f = Frame();
    EXPECT_FALSE(ReadChordFrame(Page(), &f));
    f.right = f.left;
    EXPECT_FALSE(ReadChordFrame(Page(), &f));
}

TEST_F(ChordFramesTest, TheBaseFretRightOfTheGrid) {
    struct Case {
        const char* digits;
        int fret;
    };
    // A second digit is not always joined to the first: 12 reads as 12, but 17 gives 1 and 35
    // gives 3. With no digit the base fret is 0.
    for (const Case c : {Case{"12", 12}, Case{"17", 1}, Case{"3", 3}, Case{"35", 3}, Case{"", 0}}) {
        bits_.assign(bits_.size(), 0);
        Grid({0, 1, 0, 0, 0, 0});
        // The first digit starts at column 183, outside the box that ends at 177, so the reader
        // has to look beyond the frame it is given.
        int32_t x = kGridLeft + 5 * kSpacing + 8;
        for (const char* d = c.digits; *d != 0; ++d) {
            const Glyph g = LoadGlyph(*d);
            for (int32_t y = 0; y < g.height; ++y) {
                for (int32_t k = 0; k < g.width; ++k) {
                    if (g.ink[size_t(y) * g.width + k] != 0) {
                        Set(x + k, kGridTop + 2 + y);
                    }
                }
            }
            x += g.width + 3;
        }
        ChordFrameRecord f = Frame();
        ASSERT_TRUE(ReadChordFrame(Page(), &f)) << c.digits;
        EXPECT_EQ(f.baseFret, c.fret) << c.digits;
    }
}

TEST_F(ChordFramesTest, CrossMarksAndDensities) {
    Fill(10, 10, 29, 29);  // a solid square: no empty side middles
    // The order is left, right, top, bottom, with exclusive right and bottom edges, unlike the
    // left, top, right, bottom of a ChordFrameRecord.
    const int32_t square[] = {10, 30, 10, 30};
    EXPECT_FALSE(IsCrossMark(Page(), square));
    // The strokes cross at row 19, where only columns 59 and 60 are inked, so the middles of the
    // box's sides stay empty as a cross needs.
    for (int32_t d = 0; d < 20; ++d) {
        Fill(50 + d, 10 + d, 51 + d, 10 + d);
        Fill(68 - d, 10 + d, 69 - d, 10 + d);
    }
    const int32_t cross[] = {50, 70, 10, 30};
    EXPECT_TRUE(IsCrossMark(Page(), cross));
    EXPECT_FLOAT_EQ(InkDensity(Page(), 10, 10, 20, 20), 1.0f);
    // A box without area has density 0 rather than a division by zero.
    EXPECT_FLOAT_EQ(InkDensity(Page(), 10, 10, 0, 20), 0.0f);
    EXPECT_FLOAT_EQ(InkDensity(Page(), 10, 10, 20, -1), 0.0f);
}

TEST_F(ChordFramesTest, AFrameIsStoredNamedAndTiedToTheNearestNote) {
    Grid({7, 2, 2, 0, 1, 0});
    Note(70);
    NoteRecord& onDot = Note(kGridLeft + kSpacing - 5);  // the head stage's reading of a grid dot
    // Moves only the top, to 135. The bottom stays at 300, so the head's top left corner (110,
    // 135) lies in the grid while its box reaches down into the stave.
    onDot.top = kGridTop + kSpacing;
    Note(120);
    TextItem& name = texts_[textCount_++];
    // copy writes no terminator, so the units after the three letters must already be zero.
    std::u16string(u"Am7").copy(name.text, 3);
    name.kind = 10;
    name.left = kGridLeft, name.right = kGridLeft + 30, name.top = kGridTop - 40, name.bottom = kGridTop - 22;
    TextItem& fingering = texts_[textCount_++];
    fingering.kind = 0;
    fingering.left = kGridLeft + 20, fingering.right = kGridLeft + 26;
    fingering.top = kGridTop + 20, fingering.bottom = kGridTop + 28;
    arcs_[arcCount_++] = ArcRecord{kGridLeft + 10, kGridTop + 30, kGridLeft + 40, kGridTop + 30, 60, 10};
    lines_[lineCount_++] =
        LineRecord{kGridLeft, kGridTop + 10, kGridLeft + 50, kGridTop + 12, 0, 0, kLineUsed};
    ASSERT_TRUE(Run());
    ASSERT_EQ(frameCount_, 1);
    const ChordFrameRecord& f = frames_[0];
    EXPECT_EQ(Strings(f), "722010");
    EXPECT_EQ(std::u16string(f.name), u"Am7");
    EXPECT_EQ(f.top, kGridTop - 40) << "the box takes in the name";
    // Used or covered texts, arcs and lines are retired in their own slots, each by its own
    // marker, whereas a covered note is taken out of the array and the count drops.
    EXPECT_EQ(name.kind, 255);
    EXPECT_EQ(fingering.kind, 255);
    EXPECT_EQ(arcs_[0].peakPosition, kArcUnused);
    EXPECT_EQ(lines_[0].flags & kLineUsed, 0);
    ASSERT_EQ(noteCount_, 2) << "the head on the dot is gone";
    EXPECT_EQ(notes_[0].markCount, 0) << "its right edge lies left of the grid";
    // The note at 120 has moved from slot 2 to slot 1, so onDot now refers to it and no longer to
    // the removed head.
    ASSERT_EQ(notes_[1].markCount, 1);
    EXPECT_EQ(notes_[1].marks[0].code, kChordFrameMark);
    // The reference is the frame's index in frames_.
    EXPECT_EQ(notes_[1].marks[0].reference, 0);
}

TEST_F(ChordFramesTest, NamesFromTextLinesAreCutToFifteenUnits) {
    struct Case {
        int32_t units;
        size_t kept;
    };
    // Sixteen units are cut to fifteen, but seventeen are refused outright: the frame stays
    // unnamed and the line keeps its kind 10, while a line that gave a name becomes 255.
    for (const Case c : {Case{16, 15}, Case{17, 0}, Case{4, 4}}) {
        bits_.assign(bits_.size(), 0);
        Grid({0, 1, 0, 0, 0, 0});
        noteCount_ = 0, frameCount_ = 0, textCount_ = 0, textLineCount_ = 0;
        // The frame needs an owner, or it would not be stored and there would be no name to check.
        Note(200);
        // An empty chord-symbol item sends the search on to the text lines.
        TextItem& empty = texts_[textCount_++];
        empty = TextItem{};
        empty.kind = 10;
        empty.left = kGridLeft, empty.right = kGridLeft + 30, empty.top = kGridTop - 40,
        empty.bottom = kGridTop - 22;
        TextLine& line = textLines_[textLineCount_++];
        line = TextLine{};
        line.kind = 10;
        line.left = kGridLeft, line.right = kGridLeft + 200, line.top = kGridTop - 40,
        line.bottom = kGridTop - 22;
        for (int32_t k = 0; k < c.units; ++k) {
            line.text[k] = char16_t(u'A' + k);
        }
        ASSERT_TRUE(Run());
        ASSERT_EQ(frameCount_, 1);
        EXPECT_EQ(std::u16string(frames_[0].name).size(), c.kept) << c.units;
        EXPECT_EQ(line.kind, c.kept > 0 ? 255 : 10) << c.units;
    }
}

TEST_F(ChordFramesTest, AGridTooNarrowForItsStringsHasNoDots) {
    // Five lines four pixels long: the strings' windows are less than a pixel wide.
    for (int32_t k = 0; k < 5; ++k) {
        Fill(200, 100 + 4 * k, 203, 100 + 4 * k);
    }
    ChordFrameRecord f;
    f.left = 200, f.top = 100, f.right = 205, f.bottom = 118;
    // No strings are drawn here, yet the box passes as a grid on its five fret lines, and its
    // strings all read 0.
    ASSERT_TRUE(ReadChordFrame(Page(), &f));
    EXPECT_EQ(Strings(f), "000000");
}

TEST_F(ChordFramesTest, ARestTakesTheFrameOnlyWhenStrictlyNearer) {
    struct Case {
        int16_t restLeft;
        bool rest;
    };
    // The note spans 100 to 120. A rest at 100 has the same extent and the tie goes to the note;
    // one at 95 ends at 115, still right of the grid's left edge at 100 but before the note's end,
    // and takes the frame.
    for (const Case c : {Case{100, false}, Case{95, true}}) {
        bits_.assign(bits_.size(), 0);
        Grid({0, 1, 0, 0, 0, 0});
        noteCount_ = 0, symbolCount_ = 0, frameCount_ = 0;
        Note(100);
        SymbolRecord& r = symbols_[symbolCount_++];
        r = SymbolRecord{};
        // Kind 68 is one of the rest kinds.
        r.kind = 68;
        r.left = c.restLeft;
        r.right = static_cast<int16_t>(c.restLeft + 20);
        ASSERT_TRUE(Run());
        ASSERT_EQ(frameCount_, 1) << c.restLeft;
        EXPECT_EQ(symbols_[0].markCount, c.rest ? 1 : 0) << c.restLeft;
        EXPECT_EQ(notes_[0].markCount, c.rest ? 0 : 1) << c.restLeft;
    }
}

TEST_F(ChordFramesTest, FramesWithoutOwnerOrRoomStillClearTheirInk) {
    Grid({0, 1, 0, 0, 0, 0});
    NoteRecord& onDot = Note(kGridLeft + kSpacing - 5);
    onDot.top = kGridTop + kSpacing;
    // The only note is the head on the dot, and it is dropped instead of becoming the owner, so
    // the frame goes unstored although the clean-up has run.
    ASSERT_TRUE(Run());
    EXPECT_EQ(frameCount_, 0) << "no note or rest right of the grid's left edge";
    EXPECT_EQ(noteCount_, 0);
    Note(200);
    // Only the count is raised, to stand for a full list. The stage must then neither add a frame
    // nor leave on the note a mark that refers to none.
    frameCount_ = kMaxChordFrames;
    ASSERT_TRUE(Run());
    EXPECT_EQ(frameCount_, kMaxChordFrames);
    EXPECT_EQ(notes_[0].markCount, 0);
}

TEST_F(ChordFramesTest, NothingWithTheSettingOffOrWithoutStaves) {
    Grid({0, 1, 0, 0, 0, 0});
    Note(200);
    ReadingSettings.readGuitarFrames = 0;
    // Having nothing to do counts as success, so Run returns true in both halves of this test.
    ASSERT_TRUE(Run());
    EXPECT_EQ(frameCount_, 0);
    ReadingSettings.readGuitarFrames = 1;
    MainPageBuffer.streamCount = 1;
    ASSERT_TRUE(Run());
    EXPECT_EQ(frameCount_, 0);
}

TEST_F(ChordFramesTest, BoxesAtAndPastThePageEdges) {
    // With the whole page black, a box is refused although every pixel it covers on the page is
    // ink.
    Fill(0, 0, kWidth - 1, kHeight - 1);
    for (const ChordFrameRecord& box :
         {ChordFrameRecord{0, {}, {}, -50, -50, 80, 80},
          ChordFrameRecord{0, {}, {}, kWidth - 40, kHeight - 40, kWidth + 60, kHeight + 60},
          ChordFrameRecord{0, {}, {}, -32000, -32000, 32000, 32000}}) {
        ChordFrameRecord f = box;
        EXPECT_FALSE(ReadChordFrame(Page(), &f));
    }
    const int32_t outside[] = {-40, 10, -40, 10};
    // No particular answer is required for a box that straddles the page corner; what matters is
    // that the call returns.
    EXPECT_TRUE(IsCrossMark(Page(), outside) || !IsCrossMark(Page(), outside));
    const int32_t far[] = {kWidth + 10, kWidth + 40, kHeight + 10, kHeight + 40};
    EXPECT_FALSE(IsCrossMark(Page(), far));
    // Room for four values per component, up to the most the search can report.
    int32_t out[4 * kComponentsInBox];
    EXPECT_EQ(FindComponentsInBox(Page(), out, -100, -100, kWidth + 100, kHeight + 100), 0);
}

}  // namespace
