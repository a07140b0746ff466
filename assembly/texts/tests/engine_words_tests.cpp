// The engine's own words copied into the page's texts, from a score description the test builds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assembly/texts/engine_words.h"
#include "assembly/texts/text_records.h"
#include "engine/description/score_description.h"
#include "shell/reading_settings.h"

namespace {

// A description of two systems (two staves, then one) held by the test in place of the engine's.
class EngineWordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Mscript_Description hands out the one shared description by reference, so this copy is
        // what TearDown writes back.
        saved_ = Mscript_Description();
        savedSettings_ = ReadingSettings;
        staves_[0].resize(2);
        staves_[1].resize(1);
        for (auto& system : staves_) {
            for (ScoreStave& s : system) {
                // With every byte zero a stave has zero counts and null arrays, so a test fills in
                // only the marks it needs.
                std::memset(&s, 0, sizeof s);
            }
        }
        for (int i = 0; i < 2; ++i) {
            std::memset(&systems_[i], 0, sizeof systems_[i]);
            systems_[i].nstaves = static_cast<int32_t>(staves_[i].size());
            // The system points into the vector's storage. A test that resizes staves_ must set
            // this pointer again.
            systems_[i].staves = staves_[i].data();
        }
        std::memset(&page_, 0, sizeof page_);
        page_.nsystems = 2;
        page_.systems = systems_;
        ScoreDescription& d = Mscript_Description();
        d.npages = 1;
        d.pages = &page_;
        // The arrays get their full allocated size, because Read passes bare pointers and the
        // reader has only the two counts to tell how much is in use.
        items_.resize(kTextItemsAllocated);
        lines_.resize(kTextLinesAllocated);
    }
    void TearDown() override {
        // The shared description still points at page_ and systems_, which die with the fixture,
        // so it has to be restored here.
        Mscript_Description() = saved_;
        ReadingSettings = savedSettings_;
    }
    void Read() { InterpretTextWords(items_.data(), &itemCount_, lines_.data(), &lineCount_); }
    // Takes the box as left, top, right, bottom. The flow controls below are built with it too, so
    // both kinds of mark share this shape.
    static ScoreDynamic Mark(uint8_t type, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        ScoreDynamic d;
        std::memset(&d, 0, sizeof d);
        d.type = type;
        d.left = left;
        d.top = top;
        d.right = right;
        d.bottom = bottom;
        return d;
    }

    ScoreDescription saved_;
    ReadingSettingsRecord savedSettings_;
    std::vector<ScoreStave> staves_[2];
    ScoreSystem systems_[2];
    ScorePage page_;
    std::vector<TextItem> items_;
    std::vector<TextLine> lines_;
    int32_t itemCount_ = 0;
    int32_t lineCount_ = 0;
};

TEST_F(EngineWordsTest, DynamicsCodasAndOrnamentsBecomeEngineTexts) {
    // Only type 9 yields a text; types 1 and 19 add nothing. The same holds for flow type 6 below,
    // so seven marks leave four texts.
    ScoreDynamic dynamics[] = {Mark(9, 100, 200, 130, 230), Mark(1, 0, 0, 10, 10), Mark(19, 0, 0, 10, 10)};
    staves_[0][0].ndynamics = 3;
    staves_[0][0].dynamics = dynamics;
    ScoreFlowControl flows[] = {Mark(0, 300, 50, 340, 90), Mark(3, 400, 50, 420, 70), Mark(6, 0, 0, 1, 1)};
    staves_[0][1].nflowcontrols = 3;
    staves_[0][1].flowcontrols = flows;
    ScoreFloatingSymbol trill;
    std::memset(&trill, 0, sizeof trill);
    trill.type = 3;
    trill.left = 500, trill.top = 600, trill.right = 540, trill.bottom = 620;
    staves_[1][0].nfloatingsymbols = 1;
    staves_[1][0].floatingsymbols = &trill;
    Read();

    ASSERT_EQ(itemCount_, 4);
    const TextItem& ff = items_[0];
    EXPECT_EQ(std::u16string(ff.text), u"ff");
    EXPECT_EQ(ff.style, 19);
    EXPECT_EQ(ff.classByte, 0);
    EXPECT_EQ(ff.flags & kTextFromEngine, kTextFromEngine);
    // The top is raised by 10 px, from 200 to 190, while the bottom stays at 230 and serves as the
    // baseline.
    EXPECT_EQ(ff.top, 190);
    EXPECT_EQ(ff.bottom, 230);
    EXPECT_EQ(ff.baseline, 230);

    const TextItem& coda = items_[1];
    EXPECT_EQ(std::u16string(coda.text), std::u16string(1, kFlowWordMarker) + u"CODA");
    // Unlike a dynamic, a flow word takes the top of its mark as baseline, as the trill below does
    // with 600.
    EXPECT_EQ(coda.baseline, 50);
    EXPECT_EQ(coda.style, 16);
    EXPECT_EQ(std::u16string(items_[2].text), std::u16string(1, kFlowWordMarker) + u"ENDING2");
    EXPECT_EQ(items_[2].style, 1);

    // The trill is on the first stave of the second system, after a system of two: running stave 2.
    EXPECT_EQ(std::u16string(items_[3].text), std::u16string(1, kPedalWordMarker) + u"TRILL");
    EXPECT_EQ(items_[3].style, 2);
    EXPECT_EQ(items_[3].baseline, 600);
}

TEST_F(EngineWordsTest, ATrillOnTheSecondStaveOfTheSecondSystemGetsStyleThree) {
    // Growing the vector may move its staves, hence the new pointer in systems_[1] below.
    staves_[1].resize(2);
    std::memset(&staves_[1][1], 0, sizeof staves_[1][1]);
    systems_[1].nstaves = 2;
    systems_[1].staves = staves_[1].data();
    ScoreFloatingSymbol trill;
    std::memset(&trill, 0, sizeof trill);
    trill.type = 3;
    staves_[1][1].nfloatingsymbols = 1;
    staves_[1][1].floatingsymbols = &trill;
    Read();
    ASSERT_EQ(itemCount_, 1);
    // Two staves in the first system plus index 1 in the second give running stave 3.
    EXPECT_EQ(items_[0].style, 3);
}

TEST_F(EngineWordsTest, LyricsFollowTheInstrumentLanguage) {
    ScoreLyricElement syllables[2];
    std::memset(syllables, 0, sizeof syllables);
    std::strcpy(syllables[0].text, "Tr\xe4");
    const int32_t box[4] = {100, 400, 140, 424};
    std::memcpy(syllables[0].box, box, sizeof box);
    // The field is filled to its last byte, so the reader has to stop at the field's length and
    // not at a zero.
    std::memset(syllables[1].text, 'x', kSyllableTextBytes);  // no terminator within the field
    std::memcpy(syllables[1].box, box, sizeof box);
    ScoreLyricLine line;
    std::memset(&line, 0, sizeof line);
    line.style = 2;
    // The end points hold the vertical position first. The baseline expected below, 422, lies
    // midway between 420 and 424.
    line.p0 = {420, 100};
    line.p1 = {424, 300};
    line.nelements = 2;
    line.elements = syllables;
    staves_[0][1].nlyriclines = 1;
    staves_[0][1].lyriclines = &line;
    ScoreDynamic p = Mark(5, 100, 200, 130, 230);
    staves_[0][1].ndynamics = 1;
    staves_[0][1].dynamics = &p;

    // With language 6 the lyric line is passed over and only the dynamic of the same stave comes
    // through.
    ReadingSettings.instrumentLanguage = 6;
    Read();
    ASSERT_EQ(itemCount_, 1);
    EXPECT_EQ(std::u16string(items_[0].text), u"p");

    // Reading appends at the count, so it is set back. lineCount_ is not, and the single line
    // expected below shows that the first read added none.
    itemCount_ = 0;
    ReadingSettings.instrumentLanguage = 103;
    Read();
    ASSERT_EQ(itemCount_, 2);
    ASSERT_EQ(lineCount_, 1);
    const TextItem& tra = items_[0];
    EXPECT_EQ(std::u16string(tra.text), u"Tr\u00E4");
    EXPECT_EQ(tra.classByte, kTextClassLyric);
    EXPECT_EQ(tra.style, 18);
    // The syllable's box, 400 to 424, is widened by 6 px above and 8 px below.
    EXPECT_EQ(tra.top, 394);
    EXPECT_EQ(tra.bottom, 432);
    EXPECT_EQ(tra.baseline, 422);
    // The syllable that fills its field goes to the lines, not the items, and keeps every unit.
    EXPECT_EQ(std::u16string(lines_[0].text), std::u16string(kSyllableTextBytes, u'x'));
}

TEST_F(EngineWordsTest, FullArraysAndAMissingDescriptionAddNothing) {
    ScoreDynamic dynamics[] = {Mark(9, 100, 200, 130, 230)};
    staves_[0][0].ndynamics = 1;
    staves_[0][0].dynamics = dynamics;
    // Both counts start at their limits, so the dynamic finds no room and must be dropped without
    // moving either count.
    itemCount_ = kMaxTextItems;
    lineCount_ = kMaxTextLines;
    Read();
    EXPECT_EQ(itemCount_, kMaxTextItems);
    EXPECT_EQ(lineCount_, kMaxTextLines);

    itemCount_ = 0;
    lineCount_ = 0;
    Mscript_Description().npages = 0;
    // A description without pages still counts as success; only the unchanged count shows that
    // nothing was read.
    EXPECT_TRUE(InterpretTextWords(items_.data(), &itemCount_, lines_.data(), &lineCount_));
    EXPECT_EQ(itemCount_, 0);
    EXPECT_FALSE(OcrHookNoop(nullptr));
    EXPECT_FALSE(OcrHookNoop2());
}

}  // namespace
