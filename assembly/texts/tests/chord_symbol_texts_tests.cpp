// Chord symbol texts: the names, the parsers that read them back, the cleaning of texts read from the
// page, and the reader that ties a chord text to its note or rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/chord_symbol_texts.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/texts/chord_symbol_attach.h"
#include "assembly/texts/text_marks.h"
#include "assembly/texts/text_records.h"
#include "documents/page_store/page_buffer.h"
#include "handwriting/handwritten_objects.h"
#include "score/staves/stave_records.h"
#include "shell/reading_settings.h"

namespace {

std::string Narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

TEST(ChordNames, SymbolTextsAndTheirEdges) {
    EXPECT_EQ(std::u16string(ChordSymbolText(0, 0, 0)), u"C");
    EXPECT_EQ(std::u16string(ChordSymbolText(9, 18, 16)), u"Gbm7/B");
    EXPECT_EQ(std::u16string(ChordSymbolText(13, 0, 13)), u"A");
    EXPECT_EQ(std::u16string(NoteNameText(17)), u"");
    EXPECT_EQ(std::u16string(ChordSuffixText(50)), u"");
}

TEST(ChordParsers, NamesSuffixesAndBasses) {
    int length = 0;
    EXPECT_EQ(ParseChordSuffix(u"maj7", &length), 20);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(ParseChordSuffix(u"M7", &length), 18);
    EXPECT_EQ(ParseChordSuffix(u"sus", &length), 6);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(ParseChordSuffix(u"5(omit3)", &length), 4);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(ParseChordSuffix(u"x", &length), -1);
    EXPECT_EQ(ParseChordSuffix(u"", &length), -1);
    EXPECT_EQ(ParseChordNoteName(u"db", &length), -1);
    EXPECT_EQ(ParseChordNoteName(u"c#", &length), 1);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(ParseChordNoteName(u"f", &length), 7);
    EXPECT_EQ(ParseChordNoteName(u"", &length), -1);
    char16_t bass[] = u"lBb";
    EXPECT_EQ(ParseChordBass(bass, &length), 15);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(std::u16string(bass), u"/Bb");
    char16_t notBass[] = u"lx";
    EXPECT_EQ(ParseChordBass(notBass, &length), -1);
    EXPECT_EQ(std::u16string(notBass), u"lx");
}

// Parsing every symbol text gives back its root, kind and bass.
TEST(ChordParsers, AreTheInverseOfTheSymbolTexts) {
    for (int root = 0; root < 17; ++root) {
        for (int kind = 0; kind < 50; ++kind) {
            for (int bass : {root, (root + 5) % 17}) {
                std::u16string text = ChordSymbolText(root, kind, bass);
                int a = 0;
                int b = 0;
                ASSERT_EQ(ParseChordNoteName(text.c_str(), &a), root) << Narrow(text);
                int parsedKind = 0;
                if (text[a] != 0 && text[a] != u'/') {
                    parsedKind = ParseChordSuffix(text.c_str() + a, &b);
                }
                EXPECT_EQ(parsedKind, kind) << Narrow(text);
                const size_t slash = a + b;
                if (bass != root) {
                    int c = 0;
                    EXPECT_EQ(ParseChordBass(text.data() + slash, &c), bass) << Narrow(text);
                } else {
                    EXPECT_EQ(slash, text.size()) << Narrow(text);
                }
            }
        }
    }
}

TEST(ChordParsers, CleaningAndJudgingTextsReadFromThePage) {
    const struct {
        std::u16string text;
        int answer;
        std::u16string cleaned;  // only when the answer is not -1
    } cases[] = {
        {u"Cm7", 0, u"Cm7"},
        {u"Pm", 1, u"Fm"},
        {u"C1E", 0, u"C/E"},
        {u"Xyz", -1, u""},
        {u"c", 0, u"c"},
        {u"c.", -1, u""},
        {u"C7(b9)", 0, u"C7b9"},
        {u"8b", 1, u"Bb"},
        {u"G?", 1, u"G7"},
        {u"Ctn7", 1, u"Cm7"},
        {u"OS", 2, u"D5"},
        {u"O", -1, u""},
        {u"EI.", 1, u"Eb"},
        {u"AP", 1, u"Ab"},
        {u"A\u00FE", 1, u"Ab"},
        {u"B\\,", 1, u"Bb"},
        {u"Gl>", 1, u"Gb"},
        {u"Cmaj7 sus", 0, u"Cmaj7sus"},
        {u"Cm7abcdef", 0, u"Cm7abcdef"},
        {u"Cm7abcdefg", -1, u""},
        {u"Cmaj7abcdef", 0, u"Cmaj7abcdef"},
        {u"Cmaj7abcdefgh", -1, u""},
        {u"CCCCCCCCCCCCCCCC", -1, u""},
        {u"\x0F"
         u"F#m",
         0, u"F#m"},
        {u"--", -1, u""},
        {u"Cx", -1, u""},
    };
    for (const auto& c : cases) {
        char16_t out[kChordTextUnits];
        EXPECT_EQ(ParseChordText(c.text.c_str(), out), c.answer) << Narrow(c.text);
        if (c.answer >= 0) {
            EXPECT_EQ(std::u16string(out), c.cleaned) << Narrow(c.text);
        }
    }
}

// The chord names of the chord-names test page as the page prints them: four of them chord symbols with
// their roots and suffix kinds, three of them (a mode name, a triangle, a degree sign) none.
TEST(ChordParsers, TheChordNamesPage) {
    const struct {
        std::u16string text;
        int root, kind;
    } cases[] = {
        {u"C5", 0, 4},     {u"B7#5#9", 16, 12},   {u"Ebsus2", 5, 5},     {u"G5", 10, 4},
        {u"Clyd", -1, -1}, {u"D#\u25B3", -1, -1}, {u"A\u00B07", -1, -1},
    };
    for (const auto& c : cases) {
        char16_t out[kChordTextUnits];
        const int answer = ParseChordText(c.text.c_str(), out);
        ASSERT_EQ(answer >= 0, c.root >= 0) << Narrow(c.text);
        if (answer < 0) {
            continue;
        }
        int a = 0;
        int b = 0;
        EXPECT_EQ(ParseChordNoteName(out, &a), c.root) << Narrow(c.text);
        EXPECT_EQ(ParseChordSuffix(out + a, &b), c.kind) << Narrow(c.text);
    }
}

StaveRecord Stave(int16_t system, int16_t number, int16_t top, int16_t bottom,
                  uint16_t kind = kStaveOrdinary) {
    StaveRecord s = {};
    s.system = system;
    s.indexInSystem = number;
    s.kind = kind;
    s.lines = 5;
    s.topY = top;
    s.bottomY = bottom;
    s.leftX = 50;
    s.rightX = 2000;
    return s;
}

NoteRecord Note(int16_t stave, int16_t left) {
    NoteRecord n;
    n.staveInGroup = stave;
    n.left = left;
    n.right = static_cast<int16_t>(left + 20);
    return n;
}

class ChordAttachTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = RecogScale;
        savedSettings_ = ReadingSettings;
        savedResolution_ = MainPageBuffer.resolution;
        MainPageBuffer.resolution = 300;
        RecogScale.HandwritingPass = false;
        // Stave gap 20: the left margin ends at 90.
        staves_ = {Stave(0, 1, 100, 180), Stave(0, 2, 260, 340), Stave(1, 1, 700, 780)};
    }
    void TearDown() override {
        RecogScale = saved_;
        ReadingSettings = savedSettings_;
        MainPageBuffer.resolution = savedResolution_;
    }
    int32_t AddText(const std::u16string& text, int16_t left, int16_t top, int16_t bottom,
                    uint8_t flags = 0) {
        TextItem t;
        std::copy(text.begin(), text.end(), t.text);
        t.left = left;
        t.right = static_cast<int16_t>(left + 60);
        t.top = top;
        t.bottom = bottom;
        t.flags = flags;
        items_.push_back(t);
        return static_cast<int32_t>(items_.size()) - 1;
    }
    bool Attach(int32_t id, int32_t first = 0) {
        return AttachChordSymbolText(items_.data(), static_cast<int32_t>(items_.size()), nullptr, 0, false,
                                     staves_.data(), static_cast<int32_t>(staves_.size()), notes_.data(),
                                     static_cast<int32_t>(notes_.size()), rests_.data(),
                                     static_cast<int32_t>(rests_.size()), first, id);
    }

    RecognitionScaleSettings saved_;
    ReadingSettingsRecord savedSettings_;
    int32_t savedResolution_ = 0;
    std::vector<StaveRecord> staves_;
    std::vector<TextItem> items_;
    std::vector<NoteRecord> notes_;
    std::vector<SymbolRecord> rests_;
};

TEST_F(ChordAttachTest, AChordTextGoesToTheNearestNoteOrRestOfTheStaveBelow) {
    notes_ = {Note(0, 200), Note(0, 310), Note(1, 300)};
    SymbolRecord rest;
    rest.kind = 66;
    rest.left = 400;
    rests_ = {rest};
    const int32_t id = AddText(u"Pm7", 300, 40, 70);
    EXPECT_TRUE(Attach(id));
    EXPECT_EQ(std::u16string(items_[id].text), u"Fm7");
    EXPECT_EQ(items_[id].kind, kTextKindChord);
    ASSERT_EQ(notes_[1].markCount, 1);
    EXPECT_EQ(notes_[1].marks[0].code, kMarkChordSymbol);
    EXPECT_EQ(notes_[1].marks[0].reference, id);
    EXPECT_EQ(notes_[2].markCount, 0);

    // A rest nearer than any note takes it; a full note is no candidate.
    const int32_t second = AddText(u"G7", 395, 40, 70);
    EXPECT_TRUE(Attach(second));
    EXPECT_EQ(rests_[0].markCount, 1);
    EXPECT_EQ(rests_[0].marks[0].link, second);
    notes_[0].markCount = kMaxMarks;
    const int32_t third = AddText(u"D", 195, 40, 70);
    EXPECT_TRUE(Attach(third));
    EXPECT_EQ(notes_[0].markCount, kMaxMarks);
    EXPECT_EQ(notes_[1].markCount, 2);
}

TEST_F(ChordAttachTest, TextsTheReaderRefusesOrLeaves) {
    notes_ = {Note(0, 80), Note(0, 300), Note(0, 1500)};
    struct Case {
        const char* what;
        std::u16string text;
        int16_t left, top, bottom;
        int32_t first;
        bool answer;
    } cases[] = {
        {"in the left margin", u"C", 85, 40, 70, 0, false},
        {"no chord", u"Allegro", 300, 40, 70, 0, false},
        {"under the last stave: nothing below", u"C", 300, 800, 830, 0, false},
        {"more than an inch above", u"C", 300, -250, -220, 0, false},
        {"a lone A over the inner stave", u"A", 300, 200, 230, 0, false},
        {"a read O over the inner stave", u"O", 300, 200, 230, 0, false},
        {"belongs to the next group", u"C", 300, 600, 630, 0, true},
        {"no note on its stave", u"C", 300, 200, 230, 0, false},
    };
    for (const Case& c : cases) {
        items_.clear();
        const int32_t id = AddText(c.text, c.left, c.top, c.bottom);
        EXPECT_EQ(Attach(id, c.first), c.answer) << c.what;
        EXPECT_NE(items_[id].kind, kTextKindChord) << c.what;
        for (const NoteRecord& n : notes_) {
            EXPECT_EQ(n.markCount, 0) << c.what;
        }
    }
    // A "C" where the lone "A" was refused stands over the inner stave.
    items_.clear();
    notes_.push_back(Note(1, 300));
    EXPECT_FALSE(Attach(AddText(u"A", 300, 200, 230)));
    EXPECT_EQ(notes_[3].markCount, 0);
    EXPECT_TRUE(Attach(AddText(u"C", 300, 200, 230)));
    EXPECT_EQ(notes_[3].markCount, 1);
    // The switch for chord symbols off: nothing is read.
    ReadingSettings.readTextType[kSwitchChords] = 0;
    items_.clear();
    EXPECT_FALSE(Attach(AddText(u"C", 300, 40, 70)));
}

// A chord symbol names a chord of its own bar: a note nearer across a bar line of its stave is another
// bar's, and a text past a line's last bar line (a natural of the key announced there, read as an "A"
// above the stave) is no chord symbol. A bar line of another stave divides nothing.
TEST_F(ChordAttachTest, AChordTextNamesANoteOrRestOfItsOwnBar) {
    SymbolRecord bar;
    bar.kind = 48;
    bar.left = 500;
    bar.right = 504;
    bar.staveInGroup = 0;
    notes_ = {Note(0, 200), Note(0, 900)};
    rests_ = {bar};
    const int32_t id = AddText(u"C", 520, 40, 70);
    EXPECT_TRUE(Attach(id));
    EXPECT_EQ(notes_[0].markCount, 0);
    EXPECT_EQ(notes_[1].markCount, 1);

    notes_ = {Note(0, 200)};
    const int32_t past = AddText(u"A", 520, 40, 70);
    EXPECT_FALSE(Attach(past));
    EXPECT_NE(items_[past].kind, kTextKindChord);
    EXPECT_EQ(notes_[0].markCount, 0);

    rests_[0].staveInGroup = 1;
    EXPECT_TRUE(Attach(AddText(u"C", 520, 40, 70)));
    EXPECT_EQ(notes_[0].markCount, 1);
}

// A rehearsal letter in its frame, read with the frame's sides (or one of them) as brackets, is no chord
// symbol: the text goes. A chord symbol with brackets of its own height is still one.
TEST_F(ChordAttachTest, ALetterInAFrameIsARehearsalMarkNoChordSymbol) {
    const struct {
        std::u16string text;
        int16_t top;
        bool chord;
    } cases[] = {
        {u"[B]", 0, false},               // five gaps tall, over the stave at 100
        {u"(D)", 0, false},               // the other brackets
        {u"\x000D(B]\x000E ", 0, false},  // in the reading's bold marks, a space after
        {u". (B]", 0, false},             // a speck by the frame read as a dot
        {u"D)", 0, false},                // one side of the frame read, from a grey scan
        {u"B", 0, true},                  // no brackets
        {u"(Am)", 40, true},              // brackets of the text's own height
        {u"C7(b9)", 40, true},
    };
    for (const auto& c : cases) {
        items_.clear();
        notes_ = {Note(0, 300)};
        const int32_t id = AddText(c.text, 290, c.top, 95);
        EXPECT_TRUE(Attach(id));
        EXPECT_EQ(items_[id].kind, c.chord ? kTextKindChord : kTextKindConsumed);
        EXPECT_EQ(notes_[0].markCount, c.chord ? 1 : 0);
    }
}

TEST_F(ChordAttachTest, ATextJustUnderATablatureStaveThatClosesItsGroupIsItsChord) {
    staves_ = {Stave(0, 1, 100, 180), Stave(0, 2, 220, 320, kStaveTablature), Stave(1, 1, 700, 780)};
    notes_ = {Note(0, 300), Note(1, 300), Note(0, 1500)};
    const int32_t id = AddText(u"Am", 300, 330, 360);
    EXPECT_TRUE(Attach(id));
    EXPECT_EQ(notes_[1].markCount, 1);
    EXPECT_EQ(notes_[0].markCount, 0);
}

TEST_F(ChordAttachTest, EngineTextsClaimTheirBoxAndMayNeedOneRepairAtMost) {
    notes_ = {Note(0, 300)};
    const int32_t twoRepairs = AddText(u"OS", 300, 40, 70, kTextFromEngine);
    EXPECT_FALSE(Attach(twoRepairs));
    items_.clear();
    const int32_t id = AddText(u"Pm", 300, 40, 70, kTextFromEngine);
    const int32_t overlapped = AddText(u"Fm", 310, 42, 68);
    const int32_t apart = AddText(u"x", 600, 42, 68);
    EXPECT_TRUE(Attach(id));
    EXPECT_EQ(items_[id].kind, kTextKindChord);
    EXPECT_EQ(items_[overlapped].kind, kTextKindConsumed);
    EXPECT_EQ(items_[apart].kind, 0);
}

TEST_F(ChordAttachTest, HandwrittenChordSymbolsKeepTheirText) {
    HandwrittenChordObject chord;
    chord.root = 9;
    chord.kind = 18;
    chord.bass = 16;
    chord.rect = {40, 300, 70, 360};
    int32_t itemCount = 0;
    int32_t lineCount = 0;
    items_.resize(4);
    EXPECT_TRUE(AddHandwrittenChordSymbol(chord, items_.data(), &itemCount, nullptr, &lineCount));
    ASSERT_EQ(itemCount, 1);
    items_.resize(1);
    EXPECT_EQ(std::u16string(items_[0].text), u"Gbm7/B");
    EXPECT_EQ(items_[0].classByte, kTextClassChord);
    EXPECT_EQ(items_[0].baseline, 70);

    RecogScale.HandwritingPass = true;
    RecogScale.handwriting.resolution = 300;
    notes_ = {Note(0, 300)};
    // Only texts of the chord class are read in the handwriting mode, and their words are not judged.
    const int32_t other = AddText(u"C", 300, 40, 70);
    EXPECT_FALSE(Attach(other));
    EXPECT_TRUE(Attach(0));
    EXPECT_EQ(std::u16string(items_[0].text), u"Gbm7/B");
    EXPECT_EQ(notes_[0].markCount, 1);
}

}  // namespace
