// The expression, technique and tempo readers and attachers, the note texts and the small text tests,
// over word lists set by the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "assembly/texts/expression_texts.h"
#include "assembly/texts/text_marks.h"
#include "assembly/texts/text_records.h"
#include "assembly/texts/word_lists.h"
#include "documents/page_store/page_buffer.h"
#include "handwriting/handwritten_objects.h"
#include "platform/roots/roots.h"
#include "platform/strings/string_files.h"
#include "score/staves/stave_records.h"
#include "shell/reading_settings.h"

namespace {

// Keeps one byte of each unit, which is enough for the failure messages it serves.
std::string Narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// Packs words the way a list file holds them: a zero after each word and one more to close the
// list. "pizz" and "arco" make 5 + 5 + 1 = 11 bytes, and the size passed on counts the closing
// zero.
void SetList(int list, const std::vector<std::string>& words) {
    std::string bytes;
    for (const std::string& w : words) {
        bytes += w;
        bytes += '\0';
    }
    bytes += '\0';
    TextWordList_Set(list, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<long>(bytes.size()));
}

// A text that starts with this unit is read as italic. Several readers below give another answer
// for the same letters without it.
const std::u16string kItalic(1, kStyleItalicOn);

class TextReadersTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = RecogScale;
        savedSettings_ = ReadingSettings;
        savedResolution_ = MainPageBuffer.resolution;
        // The readers' size limits follow the page resolution, so it is fixed here to make the
        // pixel figures in the tests hold.
        MainPageBuffer.resolution = 300;
        RecogScale.HandwritingPass = false;
        // These short lists replace whatever was loaded, so a word is known to a test only if it
        // stands here or the reader knows it by itself.
        SetList(kWordListExpression, {"dolce", "espressivo", "sf", "molto", "sfz"});
        SetList(kWordListTechnique, {"pizz", "arco", "sul", "tasto"});
        SetList(kWordListTempo, {"rit", "Allegro", "a", "tempo"});
    }
    void TearDown() override {
        RecogScale = saved_;
        ReadingSettings = savedSettings_;
        MainPageBuffer.resolution = savedResolution_;
        // The word lists are shared by the whole program, so they are emptied before another test
        // can see them.
        TextWordLists_Free();
    }
    RecognitionScaleSettings saved_;
    ReadingSettingsRecord savedSettings_;
    int32_t savedResolution_ = 0;
};

// At 300 dpi a text must be at least 15 px tall and wide.
TEST_F(TextReadersTest, ExpressionWords) {
    // The style decides some cases: "rnf" is corrected to "mf" only in italic, while "pp" needs no
    // style mark. The "j" becomes "f", a usual misreading of the italic letter. "cresc." is
    // accepted although the list set above lacks it.
    const struct {
        std::u16string text;
        int32_t width, height;
        bool accepted;
        // What the reader writes, without the leading style unit. Digits drop out but the spaces
        // round them stay, so "molto 12 espressivo" keeps two spaces.
        std::u16string out;
    } cases[] = {
        {kItalic + u"rnf", 30, 30, true, u"mf"},
        {u"rnf", 30, 30, false, u""},
        {u"pp", 30, 30, true, u"pp"},
        {u"pp", 30, 14, false, u""},
        {u"pp", 14, 30, false, u""},
        {u"j", 30, 30, true, u"f"},
        {u"fz", 30, 30, true, u"fz"},
        {u"sf", 30, 30, true, u"sf"},
        {u"rf", 30, 30, false, u""},
        {u"SF", 30, 30, false, u""},
        {kItalic + u"ppp", 30, 30, true, u"ppp"},
        {kItalic + u"dolce.", 90, 30, true, u"dolce."},
        {kItalic + u"dolce-", 90, 30, true, u"dolce-"},
        {kItalic + u"(dolce)", 90, 30, true, u"(dolce)"},
        {kItalic + u"DOLCE", 90, 30, true, u"DOLCE"},
        {kItalic + u"molto 12 espressivo", 200, 30, true, u"molto  espressivo"},
        {kItalic + u"Allegro", 90, 30, false, u""},
        {kItalic + u"cresc.", 90, 30, true, u"cresc."},
    };
    for (const auto& c : cases) {
        char16_t out[kReadTextUnits];
        EXPECT_EQ(ReadExpressionText(c.text.c_str(), 100, 100, 100 + c.width, 100 + c.height, out),
                  c.accepted)
            << Narrow(c.text);
        // The output is compared only for accepted texts; for a refused one nothing is expected of
        // the buffer.
        if (c.accepted) {
            EXPECT_EQ(std::u16string(out), c.out) << Narrow(c.text);
        }
    }
    // Without lists "dolce" is unknown but "mf" is still read, so the dynamics do not depend on
    // the word lists.
    TextWordLists_Free();
    char16_t out[kReadTextUnits];
    EXPECT_FALSE(ReadExpressionText((kItalic + u"dolce").c_str(), 100, 100, 190, 130, out));
    EXPECT_TRUE(ReadExpressionText(u"mf", 100, 100, 130, 130, out));
}

TEST_F(TextReadersTest, TechniqueAndTempoWords) {
    char16_t out[kReadTextUnits];
    // The list holds "pizz" without a dot; the dot does not hinder the match and is kept in the
    // output.
    EXPECT_TRUE(ReadTechniqueText(u"pizz.", 100, 100, 190, 130, out));
    EXPECT_EQ(std::u16string(out), u"pizz.");
    // Each word is looked up by itself: "sul" and "tasto" are separate entries.
    EXPECT_TRUE(ReadTechniqueText(u"sul tasto", 100, 100, 190, 130, out));
    EXPECT_EQ(std::u16string(out), u"sul tasto");
    // Technique words are the reverse of expressions here: the italic mark makes a listed word
    // fail.
    EXPECT_FALSE(ReadTechniqueText((kItalic + u"pizz.").c_str(), 100, 100, 190, 130, out));
    EXPECT_FALSE(ReadTechniqueText(u"legato", 100, 100, 190, 130, out));
    EXPECT_FALSE(ReadTechniqueText(u"", 100, 100, 190, 130, out));
    // The box is only 10 px tall, under the 15 px limit, so even a listed word is refused.
    EXPECT_FALSE(ReadTechniqueText(u"arco", 100, 100, 190, 110, out));

    // The text is an array that can be written to, because ReadTempoText puts the quarter-note
    // code into its source. The output is copied earlier and still shows the "j".
    char16_t metronome[] = u"j = 60";
    EXPECT_TRUE(ReadTempoText(metronome, 100, 100, 190, 130, out));
    EXPECT_EQ(std::u16string(out), u"j = 60");
    EXPECT_EQ(metronome[0], kNoteGlyphQuarter);
    // One digit is too few for a metronome mark, and a refused text must keep its "j".
    char16_t oneDigit[] = u"j = 6";
    EXPECT_FALSE(ReadTempoText(oneDigit, 100, 100, 190, 130, out));
    EXPECT_EQ(oneDigit[0], u'j');
    char16_t glyph[] = u"\x05=72";
    EXPECT_TRUE(ReadTempoText(glyph, 100, 100, 190, 130, out));
    // "Lento" is not in the tempo list of SetUp and is accepted all the same, yet the last check
    // shows it refused once the lists are freed.
    char16_t word[] = u"Lento";
    EXPECT_TRUE(ReadTempoText(word, 100, 100, 190, 130, out));
    EXPECT_EQ(std::u16string(out), u"Lento");
    char16_t listed[] = u"rit.";
    EXPECT_TRUE(ReadTempoText(listed, 100, 100, 190, 130, out));
    EXPECT_EQ(std::u16string(out), u"rit.");
    // A dynamic must not be taken for a tempo word, though both may stand above a stave.
    char16_t dynamic[] = u"mf";
    EXPECT_FALSE(ReadTempoText(dynamic, 100, 100, 190, 130, out));
    TextWordLists_Free();
    EXPECT_FALSE(ReadTempoText(word, 100, 100, 190, 130, out));
}

// A long "MGS_space" (a language that writes spaces wide), from a resources folder of the test's own.
class WideSpace {
public:
    // The process id in the folder name keeps test programs that run at the same time apart. Each
    // stream is a temporary that closes at the end of its statement, so the files are complete
    // before the root is switched.
    WideSpace() {
        folder_ = std::filesystem::temp_directory_path() / ("tessarelle_space_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "en.lproj");
        std::ofstream(folder_ / "en.lproj" / "BrindleafCommon.strings") << "\"MGS_space\" = \"        \";\n";
        std::ofstream(folder_ / "en.lproj" / "Common.strings") << "";
        Roots_SetResources(folder_.string());
        // The tables are reset after the root changes, so that strings come from the new folder
        // and not from an earlier load.
        StringTables_Reset();
    }
    // Runs however the test ends, so the short space and the usual resources return even after a
    // failed assertion. The folder goes last, when nothing refers to it.
    ~WideSpace() {
        Roots_SetResources("");
        StringTables_Reset();
        std::filesystem::remove_all(folder_);
    }

private:
    std::filesystem::path folder_;
};

// The word scan's output then grows longer than the text it read; it is cut to the reader's buffer.
TEST_F(TextReadersTest, AWideSpaceNeverWritesPastTheBuffer) {
    WideSpace wide;
    // One style unit, 253 spaces and "sf" make 256 units. Since a space can grow to eight, the
    // scan's output far exceeds its input.
    std::u16string text = kItalic;
    while (text.size() < 254) {
        text += u" ";
    }
    text += u"sf";
    // Eight spare units filled with "#" stand behind the part the reader may use, so a write past
    // it shows up.
    char16_t out[kReadTextUnits + 8];
    std::fill(std::begin(out), std::end(out), u'#');
    EXPECT_TRUE(ReadExpressionText(text.c_str(), 100, 100, 190, 130, out));
    // The length shows that the terminator sits in the last unit of the reader's buffer; the next
    // check looks at the unit just behind.
    EXPECT_EQ(std::u16string(out).size(), size_t(kReadTextUnits - 1));
    EXPECT_EQ(out[kReadTextUnits], u'#');
}

// Builds a five-line stave with everything else zero. A height of 80 px over four spaces gives the
// gap of 20. The number in the system counts from 1, while a note's staveInGroup counts from 0.
StaveRecord Stave(int16_t system, int16_t number, int16_t top, int16_t bottom) {
    StaveRecord s = {};
    s.system = system;
    s.indexInSystem = number;
    s.lines = 5;
    s.topY = top;
    s.bottomY = bottom;
    s.leftX = 50;
    s.rightX = 2000;
    return s;
}

// Builds a note 20 px wide; staveInGroup is an index into staves_.
NoteRecord Note(int16_t stave, int16_t left) {
    NoteRecord n;
    n.staveInGroup = stave;
    n.left = left;
    n.right = static_cast<int16_t>(left + 20);
    return n;
}

// A grand staff (staves 0 and 1, gap 20) and the first stave of the next system.
class TextAttachTest : public TextReadersTest {
protected:
    void SetUp() override {
        // The base must run first, as it saves the shared settings and loads the word lists these
        // tests rely on.
        TextReadersTest::SetUp();
        staves_ = {Stave(0, 1, 100, 180), Stave(0, 2, 300, 380), Stave(1, 1, 800, 880)};
    }
    // Returns the text's index, which the tests keep instead of a pointer because push_back may
    // move the records. The marks on notes and rests refer to a text by the same index.
    int32_t AddText(const std::u16string& text, int16_t left, int16_t top, int16_t bottom, uint8_t flags = 0,
                    int16_t style = 16, uint8_t classByte = 0) {
        TextItem t;
        // At most 15 units are copied, which leaves the last of the record's 16 for the
        // terminator.
        std::copy(text.begin(), text.begin() + std::min<size_t>(text.size(), 15), t.text);
        t.left = left;
        t.right = static_cast<int16_t>(left + 60);
        t.top = top;
        t.bottom = bottom;
        t.flags = flags;
        t.style = style;
        t.classByte = classByte;
        items_.push_back(t);
        return static_cast<int32_t>(items_.size()) - 1;
    }
    // Gets the whole item array, not one text, because an engine text may consume others that
    // overlap it. There are no long lines, hence the null and zero. The value first is the index
    // of the first stave of the group being read.
    bool Expression(int32_t id, int32_t first = 0) {
        return AttachExpressionText(items_.data(), static_cast<int32_t>(items_.size()), nullptr, 0, false,
                                    staves_.data(), static_cast<int32_t>(staves_.size()), notes_.data(),
                                    static_cast<int32_t>(notes_.size()), rests_.data(),
                                    static_cast<int32_t>(rests_.size()), first, id);
    }
    bool Technique(int32_t id, int32_t first = 0) {
        // TextOf is given the record in place, so what the attacher changes shows in items_
        // afterwards.
        return AttachTechniqueText(TextOf(&items_[id]), staves_.data(), static_cast<int32_t>(staves_.size()),
                                   notes_.data(), static_cast<int32_t>(notes_.size()), rests_.data(),
                                   static_cast<int32_t>(rests_.size()), first, id);
    }
    bool Tempo(int32_t id, int32_t first = 0) {
        return AttachTempoText(TextOf(&items_[id]), staves_.data(), static_cast<int32_t>(staves_.size()),
                               notes_.data(), static_cast<int32_t>(notes_.size()), rests_.data(),
                               static_cast<int32_t>(rests_.size()), first, id);
    }
    // Takes no rests: a note text can only go to a note.
    bool NoteText(int32_t id, int32_t first = 0) {
        return AttachNoteText(TextOf(&items_[id]), staves_.data(), static_cast<int32_t>(staves_.size()),
                              notes_.data(), static_cast<int32_t>(notes_.size()), first, id);
    }
    // Gives the index of the first note that carries a mark of this kind, or -1. Rests are not
    // searched, so a test that expects a mark on a rest looks at rests_ itself.
    int Marked(int16_t kind) const {
        for (size_t i = 0; i < notes_.size(); ++i) {
            for (int m = 0; m < notes_[i].markCount; ++m) {
                if (notes_[i].marks[m].code == kind) {
                    return static_cast<int>(i);
                }
            }
        }
        return -1;
    }

    std::vector<StaveRecord> staves_;
    std::vector<TextItem> items_;
    std::vector<NoteRecord> notes_;
    std::vector<SymbolRecord> rests_;
};

TEST_F(TextAttachTest, ADynamicBetweenTheStavesGoesDownOnlyWhenClearlyNearer) {
    // The text's centre (215) is nearer the upper stave; the lower one qualifies as the second stave.
    notes_ = {Note(0, 330), Note(1, 315)};
    EXPECT_TRUE(Expression(AddText(u"mf", 300, 200, 230)));
    EXPECT_EQ(Marked(kMarkExpression), 0);
    // New notes clear the earlier mark. Now the left edges are 100 px and 10 px away, and the
    // lower stave wins.
    notes_ = {Note(0, 400), Note(1, 310)};
    EXPECT_TRUE(Expression(AddText(u"mf", 300, 200, 230)));
    EXPECT_EQ(Marked(kMarkExpression), 1);
    EXPECT_EQ(items_.back().kind, kTextKindExpression);
    // The first text is still item 0, so the mark must refer to item 1.
    EXPECT_EQ(notes_[1].marks[0].reference, 1);
}

TEST_F(TextAttachTest, ExpressionTextsAreLowerCasedAndFullNotesPassedOver) {
    notes_ = {Note(0, 300), Note(0, 360)};
    // The note right at the text has no free mark slot, so the text has to go to the one 60 px
    // further on.
    notes_[0].markCount = kMaxMarks;
    const int32_t id = AddText(kItalic + u"Dolce", 300, 40, 70);
    EXPECT_TRUE(Expression(id));
    EXPECT_EQ(std::u16string(items_[id].text), u"dolce");
    EXPECT_EQ(Marked(kMarkExpression), 1);

    // With the switch off the text is attached but consumed.
    ReadingSettings.readTextType[kSwitchExpressions] = 0;
    // True means here that the text is dealt with, not that it is kept; the consumed kind tells
    // the two apart.
    const int32_t off = AddText(u"pp", 300, 40, 70);
    EXPECT_TRUE(Expression(off));
    EXPECT_EQ(items_[off].kind, kTextKindConsumed);
}

// An expression of 15 units whose spaces grow in the word scan is copied back cut to its TextItem.
TEST_F(TextAttachTest, AGrownExpressionIsCutToItsRecord) {
    WideSpace wide;
    notes_ = {Note(0, 300)};
    // One style unit, four times "sf" and three pairs of spaces are exactly 15 units, the most a
    // record takes.
    items_.reserve(2);
    // A space after a word is kept as it is; the second of two spaces becomes "MGS_space".
    const int32_t id = AddText(kItalic + u"sf  sf  sf  sf", 300, 40, 70);
    // This record lies directly behind the expression's in the vector, so copying back too many
    // units would overwrite its "#".
    TextItem guard;
    guard.text[0] = u'#';
    items_.push_back(guard);
    EXPECT_TRUE(Expression(id));
    // The first pair of spaces becomes 1 + 8 = 9, so "sf", nine spaces and "sf" take 13 units. Two
    // spaces of the next pair fill the record's 15.
    EXPECT_EQ(std::u16string(items_[id].text), u"sf         sf  ");
    EXPECT_EQ(items_[id + 1].text[0], u'#');
}

TEST_F(TextAttachTest, EngineDynamicsInBoldItalicStyleAreExpressions) {
    notes_ = {Note(0, 300)};
    const int32_t ppp = AddText(u"ppp", 300, 40, 70, kTextFromEngine, 19);
    // Lies wholly inside the engine text's box, so the claim consumes it although its letters are
    // capitals.
    const int32_t ocr = AddText(u"PPP", 305, 45, 68);
    EXPECT_TRUE(Expression(ppp));
    EXPECT_EQ(items_[ppp].kind, kTextKindExpression);
    EXPECT_EQ(items_[ocr].kind, kTextKindConsumed);
    EXPECT_EQ(Marked(kMarkExpression), 0);
    // The same text in plain style fails the style test, and an engine lyric is never an expression.
    EXPECT_FALSE(Expression(AddText(u"sfz", 300, 40, 70, kTextFromEngine, 16)));
    EXPECT_FALSE(Expression(AddText(u"pp", 300, 40, 70, kTextFromEngine, 19, kTextClassLyric)));
}

TEST_F(TextAttachTest, TextsOfAnEarlierGroupAndTheChordF) {
    notes_ = {Note(0, 300)};
    // Nearest stave 0, of the group before the one read: an expression is dealt with, a technique not.
    const int32_t pp = AddText(u"pp", 300, 40, 70);
    // Stave 2 opens the group being read. True with the kind still 0 means that the text needs no
    // further reader but was not attached.
    EXPECT_TRUE(Expression(pp, 2));
    EXPECT_EQ(items_[pp].kind, 0);
    const int32_t pizz = AddText(u"pizz.", 300, 40, 70);
    EXPECT_FALSE(Technique(pizz, 2));
    // The refusal left the text untouched, so the same item can be attached when its own group is
    // read.
    EXPECT_TRUE(Technique(pizz));
    EXPECT_EQ(items_[pizz].kind, kTextKindTechnique);
    EXPECT_EQ(Marked(kMarkTechnique), 0);
    // A lone F is offered as a chord symbol first.
    const int32_t f = AddText(u"F", 300, 40, 70);
    // Here the expression reader answers true although the text ended as a chord symbol, so the
    // kind has to be checked as well.
    EXPECT_TRUE(Expression(f));
    EXPECT_EQ(items_[f].kind, kTextKindChord);
}

TEST_F(TextAttachTest, TempoTextsGoToTheStaveBelow) {
    notes_ = {Note(0, 320), Note(0, 500)};
    // The rest starts 2 px from the text's left edge and the nearest note 20 px, so the rest must
    // get the mark.
    SymbolRecord rest;
    rest.kind = 70;
    rest.left = 302;
    rests_ = {rest};
    const int32_t metronome = AddText(u"j = 60", 300, 40, 70);
    EXPECT_TRUE(Tempo(metronome));
    EXPECT_EQ(items_[metronome].kind, kTextKindTempo);
    // The record takes the reader's copy, made before the quarter-note code went into the source.
    EXPECT_EQ(std::u16string(items_[metronome].text), u"j = 60");
    EXPECT_EQ(rests_[0].markCount, 1);
    // A rest's mark holds its code in the field kind, where a note's mark uses code.
    EXPECT_EQ(rests_[0].marks[0].kind, kMarkTempo);
    // An engine text, or a tempo word of the group below, is no tempo text here.
    EXPECT_FALSE(Tempo(AddText(u"Lento", 300, 40, 70, kTextFromEngine)));
    EXPECT_FALSE(Tempo(AddText(u"Lento", 300, 600, 630)));
}

TEST_F(TextAttachTest, NoteTextsNeedThreeUnitsAndALetterOrDigit) {
    // Note 0 starts 20 px from the text's left edge and note 1 30 px, yet note 1 gets the text, so
    // the left edges alone do not decide.
    notes_ = {Note(0, 280), Note(0, 330)};
    EXPECT_FALSE(NoteText(AddText(u"ab", 300, 40, 70)));
    EXPECT_FALSE(NoteText(AddText(u"...", 300, 40, 70)));
    const int32_t id = AddText(u"div", 300, 40, 70);
    // Turning tempo texts off must not touch note texts, which have a switch of their own, tried
    // below.
    ReadingSettings.readTextType[kSwitchTempo] = 0;
    EXPECT_TRUE(NoteText(id));
    EXPECT_EQ(items_[id].kind, kTextKindNote);
    EXPECT_EQ(Marked(kMarkNoteText), 1);
    ReadingSettings.readTextType[kSwitchNoteTexts] = 0;
    EXPECT_FALSE(NoteText(AddText(u"div", 300, 40, 70)));
}

TEST(TextTests, OverlapsAndWordShapes) {
    std::vector<TextItem> items(3);
    items[0].left = 100, items[0].right = 200, items[0].top = 100, items[0].bottom = 140;
    // The copies are made before any marker or kind is set, so item 0 stays an ordinary text.
    items[1] = items[0];
    items[1].left = 400, items[1].right = 500;
    items[1].text[0] = kFlowWordMarker;
    items[2] = items[0];
    items[2].left = 700, items[2].right = 720;
    items[2].kind = kTextKindSegno;
    // A box reaching 10 px into a 40 px text is not over it; 11 px is.
    EXPECT_FALSE(TextOverlapsBox(150, 130, 160, 200, items.data(), 1, nullptr, 0));
    EXPECT_TRUE(TextOverlapsBox(150, 129, 160, 200, items.data(), 1, nullptr, 0));
    // The box lies inside item 0, but an ordinary text does not count as a symbol text.
    EXPECT_FALSE(OverlapsSymbolText(150, 110, 160, 120, items.data(), 1, nullptr, 0));
    // Item 1 counts because its text starts with the flow word marker.
    EXPECT_TRUE(OverlapsSymbolText(420, 110, 480, 120, items.data(), 3, nullptr, 0));
    // The segno text is narrower than three quarters of the box.
    EXPECT_FALSE(OverlapsSymbolText(690, 110, 730, 120, items.data(), 3, nullptr, 0));

    // Near pairs mark the borders between the answers: "Bb7" and "b7" differ by one letter, and so
    // do "-" and "--" by one unit.
    const struct {
        std::u16string text;
        int shape;
    } shapes[] = {{u"", 1},    {u"a", 1},  {u"la", 0},  {u"12", 1}, {u"-", 1}, {u"x-y", 0},
                  {u"xyz", 2}, {u"--", 2}, {u"Bb7", 0}, {u"b7", 1}, {u"ff", 2}};
    for (const auto& s : shapes) {
        EXPECT_EQ(TextWordShape(s.text.c_str()), s.shape) << Narrow(s.text);
    }
}

TEST(WordLists, LoadFromTheResourcesAndDropADamagedTail) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tessarelle_lists_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        std::ofstream f(folder / "exprtext", std::ios::binary);
        // The length is given because the data holds zeros: 5 + 1 for "dolce", 4 + 1 for the
        // second word and 1 to close the list make 12 bytes. The block closes the stream, so the
        // file is complete before loading.
        f.write("dolce\0tr\xe8s\0\0", 12);
    }
    {
        std::ofstream f(folder / "techntext", std::ios::binary);
        // Ends in the middle of a word, without its zero or the closing one. Only "pizz" may
        // survive.
        f.write("pizz\0arc", 8);
    }
    Roots_SetResources(folder.string());
    // Two of the lists have a file in the folder; the tempo list has none and stays unloaded.
    EXPECT_EQ(TextWordLists_Load(), 2);
    Roots_SetResources("");
    // The folder is gone before the entries are read, so the checks below show that the lists live
    // in memory.
    std::filesystem::remove_all(folder);

    EXPECT_FALSE(TextWordList_Loaded(kWordListTempo));
    ASSERT_EQ(TextWordList_Count(kWordListExpression), 2);
    // The single byte E8 in the file becomes the one unit U+00E8.
    EXPECT_EQ(std::u16string(TextWordList_Entry16(kWordListExpression, 1)), u"tr\u00E8s");
    EXPECT_EQ(TextWordList_Count(kWordListTechnique), 1);
    // An index past the end, a negative index and an unknown list all give null, so callers can
    // probe without checking the range first.
    EXPECT_EQ(TextWordList_Entry16(kWordListTechnique, 1), nullptr);
    EXPECT_EQ(TextWordList_Entry(kWordListTechnique, -1), nullptr);
    EXPECT_EQ(TextWordList_Entry(99, 0), nullptr);
    TextWordLists_Free();
}

}  // namespace
