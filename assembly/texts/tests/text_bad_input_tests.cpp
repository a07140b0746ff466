// Every text reader on random texts (control units, the 0xFFFE and 0xFFFF markers, surrogates, full
// fields without a terminator, empty texts) and random boxes: nothing is written past a field, and the
// sanitizers find nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "assembly/chord_symbol_texts.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/texts/chord_symbol_attach.h"
#include "assembly/texts/expression_texts.h"
#include "assembly/texts/shared_text_routines.h"
#include "assembly/texts/text_records.h"
#include "assembly/texts/word_lists.h"
#include "documents/page_store/page_buffer.h"
#include "handwriting/handwritten_objects.h"
#include "score/staves/stave_records.h"

namespace {

// Feeds random texts and boxes to the text readers, attachers, claims and handwriting writers, and
// checks that they stay inside their buffers. RandomText supplies the input, Fill turns it into
// records, and GuardsHold then looks at the units laid directly behind each buffer. Most return
// values are ignored: a call passes if the guards and counts hold and the sanitizers stay silent.
// The fixture sets up the word lists, staves and global settings that the calls depend on, and
// puts the globals back afterwards.
constexpr char16_t kGuard = 0xBEEF;
constexpr int kRounds = 600;

// The seed is fixed, so a failing round comes back on the next run. One generator feeds a whole
// test, so adding, removing or moving a draw changes every input after it.
class RandomText {
public:
    explicit RandomText(uint32_t seed) : random_(seed) {}
    // A quarter of the units each come from the special list, a to z, A to Z and the whole 16-bit
    // range. Drawn from the whole range alone, letters and brackets would be too rare to get far
    // into the word readers.
    char16_t Unit() {
        static const char16_t kSpecial[] = {0,      13,     15,     17,     31,     127,    0x85, 159,  u' ',
                                            u'.',   u'(',   u')',   u'-',   u'=',   u'j',   u'/', u'1', u'_',
                                            0xFFFE, 0xFFFF, 0xD800, 0xDFFF, 0x00FE, 0x00E9, u'?', u'8', 4};
        switch (Below(4)) {
            case 0:
                return kSpecial[Below(static_cast<int>(std::size(kSpecial)))];
            case 1:
                return static_cast<char16_t>(u'a' + Below(26));
            case 2:
                return static_cast<char16_t>(u'A' + Below(26));
            default:
                return static_cast<char16_t>(Below(0x10000));
        }
    }
    // A text of up to max units, 0 units included; with `terminate` false it may fill its field.
    std::u16string Text(int max) {
        std::u16string t;
        // The length runs from 0 to max inclusive, so both empty texts and texts that fill a field
        // occur.
        const int n = Below(max + 1);
        for (int i = 0; i < n; ++i) {
            char16_t c = Unit();
            // A 0 unit would end the text early for its reader, so it becomes an x and the text
            // keeps the length drawn.
            t.push_back(c == 0 ? u'x' : c);
        }
        return t;
    }
    // Gives 0 to n - 1; n must be above 0, as it is the divisor.
    int Below(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    // Gives -500 to 2499. The sides of a box are drawn independently, so left may lie right of
    // right and top below bottom.
    int16_t Coordinate() { return static_cast<int16_t>(Below(3000) - 500); }

private:
    std::mt19937 random_;
};

// Being members of one struct, the guard units follow the record in memory, so a write running
// past the record's end changes them.
template <typename Record>
struct Guarded {
    Record record;
    char16_t guard[4] = {kGuard, kGuard, kGuard, kGuard};
};

// Copies at most the field's capacity and adds no terminator, so a text as long as the field
// leaves it without a 0. Three records in four keep class 0, and the styles 16 to 19 are the four
// codes for plain, bold, italic and both.
template <typename Record>
void Fill(Record* r, const std::u16string& text, RandomText& rnd) {
    *r = Record();
    const size_t capacity = std::size(r->text);
    std::copy(text.begin(), text.begin() + std::min(text.size(), capacity), r->text);
    r->left = rnd.Coordinate();
    r->right = rnd.Coordinate();
    r->top = rnd.Coordinate();
    r->bottom = rnd.Coordinate();
    r->classByte = static_cast<uint8_t>(rnd.Below(4) == 0 ? rnd.Below(256) : 0);
    r->flags = static_cast<uint8_t>(rnd.Below(2));
    r->style = static_cast<int16_t>(16 + rnd.Below(4));
}

// Reads exactly four units, so the pointer must have that many behind it.
bool GuardsHold(const char16_t* guard) {
    return std::all_of(guard, guard + 4, [](char16_t c) { return c == kGuard; });
}

class TextBadInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // RecogScale and the page's resolution are globals shared with other tests, so they are
        // saved before the first change and restored in TearDown.
        saved_ = RecogScale;
        savedResolution_ = MainPageBuffer.resolution;
        MainPageBuffer.resolution = 300;
        RecogScale.HandwritingPass = false;
        // The length 26 is given because the literal holds zeros, at which a plain conversion
        // would stop after "dolce". It counts the five words with a 0 after each (6 + 3 + 5 + 4 +
        // 8), so it must change with the words. The added 0 leaves a second one after the last
        // word.
        const std::string words = std::string("dolce\0sf\0pizz\0rit\0Allegro\0", 26) + '\0';
        for (int list : {kWordListExpression, kWordListTechnique, kWordListTempo}) {
            TextWordList_Set(list, reinterpret_cast<const uint8_t*>(words.data()),
                             static_cast<long>(words.size()));
        }
        // Two systems of two staves, the second stave being a tablature. The staves are 80 high
        // and 250 apart, from y 100 to y 930, so random boxes fall above, on, between and below
        // them.
        for (int16_t i = 0; i < 4; ++i) {
            StaveRecord s = {};
            s.system = static_cast<int16_t>(i / 2);
            s.indexInSystem = static_cast<int16_t>(i % 2 + 1);
            s.kind = i == 1 ? kStaveTablature : kStaveOrdinary;
            s.lines = 5;
            s.topY = static_cast<int16_t>(100 + 250 * i);
            s.bottomY = static_cast<int16_t>(180 + 250 * i);
            s.leftX = 50;
            s.rightX = 2000;
            staves_.push_back(s);
        }
    }
    void TearDown() override {
        RecogScale = saved_;
        MainPageBuffer.resolution = savedResolution_;
        TextWordLists_Free();
    }

    RecognitionScaleSettings saved_;
    int32_t savedResolution_ = 0;
    std::vector<StaveRecord> staves_;
};

TEST_F(TextBadInputTest, WordReadersAndParsersStayInTheirBuffers) {
    RandomText rnd(20261217);
    for (int round = 0; round < kRounds; ++round) {
        // Every third round may draw a long text of up to 255 units; the others stay within 15.
        const std::u16string text = rnd.Text(round % 3 == 0 ? 255 : 15);
        const int16_t l = rnd.Coordinate(), t = rnd.Coordinate(), r = rnd.Coordinate(), b = rnd.Coordinate();
        // Separate local arrays have no fixed order in memory; inside a struct the guard is sure
        // to follow the output.
        struct {
            char16_t out[kReadTextUnits];
            char16_t guard[4] = {kGuard, kGuard, kGuard, kGuard};
        } read;
        ReadExpressionText(text.c_str(), l, t, r, b, read.out);
        ReadTechniqueText(text.c_str(), l, t, r, b, read.out);
        // The tempo reader takes a writable text, so it gets a copy, and the parsers below still
        // see the text as drawn. The bass parser gets its own copy for the same reason.
        std::u16string tempo = text;
        ReadTempoText(tempo.data(), l, t, r, b, read.out);
        ASSERT_TRUE(GuardsHold(read.guard)) << round;
        struct {
            char16_t out[kChordTextUnits];
            char16_t guard[4] = {kGuard, kGuard, kGuard, kGuard};
        } chord;
        ParseChordText(text.c_str(), chord.out);
        ASSERT_TRUE(GuardsHold(chord.guard)) << round;
        int length = 0;
        std::u16string bass = text;
        ParseChordBass(bass.data(), &length);
        ParseChordSuffix(text.c_str(), &length);
        TextWordShape(text.c_str());
        Text_MatchWordCase(text.c_str(), rnd.Text(600).c_str());
        uint8_t marks[kStyleMarkBytes];
        TextStyleMarks(text.c_str(), marks);
    }
}

TEST_F(TextBadInputTest, AttachersAndClaimsStayInTheirRecords) {
    RandomText rnd(7);
    std::vector<NoteRecord> notes(12);
    std::vector<SymbolRecord> rests(4);
    for (int round = 0; round < kRounds; ++round) {
        Guarded<TextItem> items[3];
        Guarded<TextLine> lines[2];
        for (auto& g : items) {
            // One item in three may draw 16 units and so fill its field to the last unit, without
            // a terminator.
            Fill(&g.record, rnd.Text(rnd.Below(3) == 0 ? 16 : 15), rnd);
        }
        for (auto& g : lines) {
            Fill(&g.record, rnd.Text(256), rnd);
        }
        for (size_t i = 0; i < notes.size(); ++i) {
            notes[i] = NoteRecord();
            notes[i].left = rnd.Coordinate();
            notes[i].right = static_cast<int16_t>(notes[i].left + 20);
            notes[i].staveInGroup = static_cast<int16_t>(rnd.Below(3));
            // Notes start with 0 to 10 marks, so the attachers meet both empty and well-filled
            // ones. This range must not exceed kMaxMarks, or the check at the end of the round
            // would fail without any attacher's doing.
            notes[i].markCount = static_cast<int16_t>(rnd.Below(11));
        }
        for (auto& s : rests) {
            s = SymbolRecord();
            s.kind = static_cast<uint16_t>(60 + rnd.Below(20));
            s.left = rnd.Coordinate();
            s.staveInGroup = static_cast<int16_t>(rnd.Below(3));
            s.markCount = static_cast<int16_t>(rnd.Below(11));
        }
        // The arrays are read through the guarded records: one record each, the guard after it.
        const int32_t first = rnd.Below(2) * 2;
        const int k = rnd.Below(3);
        TextItem* item = &items[k].record;
        TextLine* line = &lines[rnd.Below(2)].record;
        const int32_t staveCount = static_cast<int32_t>(staves_.size());
        RecogScale.HandwritingPass = rnd.Below(5) == 0;
        RecogScale.handwriting.resolution = 300;
        // The last argument is a text id: 0 names the only item and kTextLineIdBase the only line,
        // so either kind of record gets attached.
        AttachExpressionText(item, 1, line, 1, false, staves_.data(), staveCount, notes.data(),
                             static_cast<int32_t>(notes.size()), rests.data(),
                             static_cast<int32_t>(rests.size()), first,
                             rnd.Below(2) == 0 ? 0 : kTextLineIdBase);
        AttachChordSymbolText(item, 1, line, 1, false, staves_.data(), staveCount, notes.data(),
                              static_cast<int32_t>(notes.size()), rests.data(),
                              static_cast<int32_t>(rests.size()), first,
                              rnd.Below(2) == 0 ? 0 : kTextLineIdBase);
        // A TextRef stands for an item or a line, so one loop takes both kinds through the same
        // attachers.
        for (const TextRef& ref : {TextOf(item), TextOf(line)}) {
            AttachTechniqueText(ref, staves_.data(), staveCount, notes.data(),
                                static_cast<int32_t>(notes.size()), rests.data(),
                                static_cast<int32_t>(rests.size()), first, 0);
            AttachTempoText(ref, staves_.data(), staveCount, notes.data(), static_cast<int32_t>(notes.size()),
                            rests.data(), static_cast<int32_t>(rests.size()), first, 0);
            AttachNoteText(ref, staves_.data(), staveCount, notes.data(), static_cast<int32_t>(notes.size()),
                           first, 0);
        }
        // The capacity passed on is kTextItemUnits, so the last four units act as the guard. The
        // claim has at most 15 units and gets its own terminator; a hyphen taken over in merge
        // mode is what could run past the end.
        char16_t claimer[kTextItemUnits + 4];
        std::fill(std::begin(claimer), std::end(claimer), kGuard);
        const std::u16string claim = rnd.Text(15);
        std::copy(claim.begin(), claim.end(), claimer);
        claimer[claim.size()] = 0;
        ResolveOverlappingTexts(item, 1, line, 1, rnd.Coordinate(), rnd.Coordinate(), rnd.Coordinate(),
                                rnd.Coordinate(), claimer, kTextItemUnits, true, false, rnd.Below(2) == 0);
        ASSERT_TRUE(GuardsHold(claimer + kTextItemUnits)) << round;
        // Every record is checked, also those not handed over in this round.
        for (auto& g : items) {
            ASSERT_TRUE(GuardsHold(g.guard)) << round;
        }
        for (auto& g : lines) {
            ASSERT_TRUE(GuardsHold(g.guard)) << round;
        }
        for (const NoteRecord& n : notes) {
            ASSERT_LE(n.markCount, kMaxMarks) << round;
        }
        // Run after the claim, so the overlap searches also meet records already marked consumed.
        TextOverlapsBox(0, 0, 2000, 2000, item, 1, line, 1);
        OverlapsSymbolText(0, 0, 2000, 2000, item, 1, line, 1);
    }
    RecogScale.HandwritingPass = false;
}

TEST_F(TextBadInputTest, HandwrittenObjectsWithoutTerminatorsAreCut) {
    RandomText rnd(99);
    std::vector<TextItem> items(kTextItemsAllocated);
    std::vector<TextLine> lines(kTextLinesAllocated);
    for (int round = 0; round < kRounds / 4; ++round) {
        HandwrittenTextObject object;
        const std::u16string text = rnd.Text(kHandwrittenTextUnits);
        // The field is filled with z first, so without a terminator the text runs on to the end of
        // the field and holds no 0 at all.
        std::fill(std::begin(object.text), std::end(object.text), u'z');
        std::copy(text.begin(), text.end(), object.text);
        // A text that fills the whole field has no unit left for a terminator, hence the test of
        // its size.
        if (rnd.Below(2) == 0 && text.size() < kHandwrittenTextUnits) {
            object.text[text.size()] = 0;
        }
        // The sides range from -50000 to 99999, so many do not fit in 16 bits.
        object.rect = {rnd.Below(100000) - 50000, rnd.Below(100000) - 50000, rnd.Below(100000),
                       rnd.Below(100000)};
        RecogScale.HandwritingPass = rnd.Below(2) == 0;
        // Half the rounds start one record below the limit. The first text can then take the last
        // place, and the calls after it meet a full array.
        int32_t itemCount = rnd.Below(2) == 0 ? kMaxTextItems - 1 : 0;
        int32_t lineCount = rnd.Below(2) == 0 ? kMaxTextLines - 1 : 0;
        // The two numbers run from -2 to 17 and from -2 to 67, so a time signature with zero or
        // negative parts is covered.
        AddHandwrittenText8(object, items.data(), &itemCount, lines.data(), &lineCount, rnd.Below(20) - 2,
                            rnd.Below(70) - 2);
        AddHandwrittenText6(object, items.data(), &itemCount, lines.data(), &lineCount);
        AddHandwrittenCodaSegno(object, items.data(), &itemCount, lines.data(), &lineCount);
        AddHandwrittenOrnamentWord(object, items.data(), &itemCount, lines.data(), &lineCount);
        AddHandwrittenEnding(object.text, rnd.Below(5), object.rect, items.data(), &itemCount, lines.data(),
                             &lineCount);
        ASSERT_LE(itemCount, kMaxTextItems);
        ASSERT_LE(lineCount, kMaxTextLines);
    }
    RecogScale.HandwritingPass = false;
}

}  // namespace
