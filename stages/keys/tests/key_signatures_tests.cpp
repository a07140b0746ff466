// Key signatures on a drawn stave (gap 20 from y 100): sharps and flats drawn as strokes, and the 8 x 8
// templates of the test made from the same drawings by the program's own template maker, so that what
// the search matches is known exactly and the column tests decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "stages/keys/key_signatures.h"
#include "stages/keys/tests/key_signatures_fixture.h"
#include "stages/symbol_arrays.h"

namespace {

using key_signature_tests::KeySignaturesTest;
using key_signature_tests::kGap;
using key_signature_tests::kMarkNaturalClass;

TEST_F(KeySignaturesTest, AccidentalPositionsFollowTheClef) {
    EXPECT_EQ(KeyAccidentalCode(1, true, 0), 1);    // treble F sharp: top line, box from 3 codes above
    EXPECT_EQ(KeyAccidentalCode(1, true, 1), 4);    // then C
    EXPECT_EQ(KeyAccidentalCode(7, false, 6), 10);  // bass, seventh flat
    EXPECT_EQ(KeyAccidentalCode(8, true, 0), 0);    // no such clef
    EXPECT_EQ(KeyAccidentalCode(1, true, 7), 0);
}

// Treble clef, sharps on F (top line, y 100) and C (third space, y 130): one record of kind 17 with
// value 2 from the first sharp's x to the second's x + half a gap.
TEST_F(KeySignaturesTest, TwoSharpsAfterATrebleClef) {
    DrawSharp(&page_, 66, 100);
    DrawSharp(&page_, 86, 130);
    AddTemplate(kSymbolKeySharps, page_, 65, 90);
    AddClef(2, 30, 60);
    Find();
    const SymbolRecord* key = Key();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->kind, kSymbolKeySharps);
    EXPECT_EQ(key->value, 2);
    EXPECT_NEAR(key->left, 65, 3);
    EXPECT_NEAR(key->right, 85 + kGap / 2, 3);
    EXPECT_EQ(count_, 2);
}

// A key's sharps stand evenly (F, C and G a gap apart, from x 66): a fourth on D's place a gap further on
// is the key's, and one standing a gap and more beyond the row's step is a note's own, set before its head.
TEST_F(KeySignaturesTest, AnAccidentalStandingBeyondTheKeysStepIsNoPartOfIt) {
    struct Case {
        const char* what;
        int fourthX, value;
    } const cases[] = {{"the fourth sharp a step on", 126, 4},
                       {"the fourth sharp two steps and a quarter on", 151, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page_ = SymbolTestPage(700, 300);
        records_.clear();
        page_.AddStave(5);
        count_ = 0;
        DrawSharp(&page_, 66, 100);
        DrawSharp(&page_, 86, 130);
        DrawSharp(&page_, 106, 90);
        DrawSharp(&page_, c.fourthX, 120);
        AddTemplate(kSymbolKeySharps, page_, 65, 90);
        AddClef(2, 30, 60);
        Find();
        const SymbolRecord* key = Key();
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->kind, kSymbolKeySharps);
        EXPECT_EQ(key->value, c.value);
    }
}

// Anchors: a clef more than 8 gaps into the stave is none, nor is a single bar line; a double bar line
// with no clef before it reads the treble positions.
TEST_F(KeySignaturesTest, AnchorsAreClefsAtTheStartAndDoubleBarLines) {
    DrawSharp(&page_, 206, 100);
    DrawSharp(&page_, 226, 130);
    AddTemplate(kSymbolKeySharps, page_, 205, 90);
    struct Case {
        int kind, left, right;
        bool found;
    };
    const Case cases[] = {
        {2, 185, 200, false}, {48, 198, 200, false}, {54, 194, 200, true}, {57, 199, 200, true}};
    for (const Case& c : cases) {
        count_ = 0;
        AddClef(c.kind, c.left, c.right);
        Find();
        EXPECT_EQ(Key() != nullptr, c.found) << "kind " << c.kind;
    }
}

// Given the stave's heads, a single bar line is an anchor too, unless the accidentals after it are a
// note's: a head starts right against the last of them, or a lone accidental lies under a head. A bar
// line with no room for a key and music before the stave ends anchors nothing. Repeat signs anchor as
// single bar lines do.
TEST_F(KeySignaturesTest, SingleBarLinesAnchorKeysThatStandApartFromTheHeads) {
    DrawSharp(&page_, 206, 100);
    DrawSharp(&page_, 226, 130);
    DrawSharp(&page_, 606, 100);
    DrawSharp(&page_, 626, 130);
    AddTemplate(kSymbolKeySharps, page_, 205, 90);
    // Heads on C's row, where the second sharp stands.
    const auto head = HeadOnCsRow;
    struct Case {
        const char* what;
        int barLeft;
        std::vector<NoteRecord> notes;
        int value;  // accidentals of the key found, 0 for none
    };
    NoteRecord other = head(246, 272);
    other.staveInGroup = 1;
    NoteRecord discarded = head(246, 272);
    discarded.doubt = 6;
    const Case cases[] = {
        {"no heads", 198, {}, 2},
        {"the first head a gap and a half on", 198, {head(275, 301)}, 2},
        {"a head on the accidentals of a longer key", 198, {head(226, 244)}, 2},
        {"a head right against the last sharp", 198, {head(246, 272)}, 0},
        {"that head on another stave", 198, {other}, 2},
        {"that head discarded", 198, {discarded}, 2},
        {"too near the stave's end", 598, {}, 0},
    };
    const NoteRecord none[1] = {};
    for (const Case& c : cases) {
        count_ = 0;
        AddClef(48, c.barLeft, c.barLeft + 2);
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, c.notes.empty() ? none : c.notes.data(),
                                  int32_t(c.notes.size()));
        const SymbolRecord* key = Key();
        EXPECT_EQ(key == nullptr ? 0 : key->value, c.value) << c.what;
    }
    // Repeat signs open a bar of music as a single bar line does: the key may change after them, and a head
    // right against the sharps still makes them a note's.
    for (const int kind : {kSymbolBarStartRepeat, kSymbolBarEndRepeat, kSymbolBarEndStartRepeat}) {
        for (const bool hugged : {false, true}) {
            const std::vector<NoteRecord> notes = {hugged ? head(246, 272) : head(275, 301)};
            count_ = 0;
            AddClef(kind, 188, 200);
            FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                      symbols_, 0, &count_, notes.data(), 1);
            const SymbolRecord* key = Key();
            EXPECT_EQ(key == nullptr ? 0 : key->value, hugged ? 0 : 2)
                << "kind " << kind << " hugged " << hugged;
        }
        count_ = 0;
        AddClef(kind, 188, 200);
        Find();
        EXPECT_EQ(Key(), nullptr) << "kind " << kind << " without the stave's heads";
    }
    // One sharp only: a head over its middle makes it that head's ink.
    SymbolTestPage lone(700, 300);
    lone.AddStave(5);
    DrawSharp(&lone, 206, 100);
    page_ = lone;
    for (const bool underHead : {false, true}) {
        const std::vector<NoteRecord> notes = {underHead ? head(200, 228) : head(280, 306)};
        count_ = 0;
        AddClef(48, 198, 200);
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, notes.data(), 1);
        const SymbolRecord* key = Key();
        EXPECT_EQ(key == nullptr ? 0 : key->value, underHead ? 0 : 1) << "under a head " << underHead;
    }
}

// Right after the clef too, a lone accidental under a valid head is that head's ink, and so are
// accidentals under a head above or below the rows they stand in (a high sixteenth's stem and flags, stem
// down, read as a flat); one beside the head, or under a head of another stave, is a key. A lone sharp
// with a head right against it is that note's own (a high G sharp at the start of a line, its sharp a step
// above the key's F); with the head a gap and a half on it is the key.
TEST_F(KeySignaturesTest, AccidentalsUnderAHeadAfterTheClefAreTheHeadsInk) {
    DrawSharp(&page_, 66, 100);
    AddTemplate(kSymbolKeySharps, page_, 65, 90);
    const auto head = [](int left, int right, int top, int stave) {
        NoteRecord n;
        n.left = static_cast<int16_t>(left);
        n.right = static_cast<int16_t>(right);
        n.top = static_cast<int16_t>(top);
        n.bottom = static_cast<int16_t>(top + 16);
        n.doubt = -5;
        n.staveInGroup = static_cast<int16_t>(stave);
        return n;
    };
    struct Case {
        const char* what;
        NoteRecord note;
        int value;
    } const cases[] = {
        {"a head over the sharp", head(60, 88, 92, 0), 0},
        {"a head above the stave over the sharp", head(60, 88, 62, 0), 0},
        {"a head two gaps on", head(110, 136, 92, 0), 1},
        {"a head over it on another stave", head(60, 88, 62, 1), 1},
        {"a head right against the sharp", HeadOnCsRow(86, 112), 0},
        {"the first head a gap and a half on", HeadOnCsRow(115, 141), 1},
    };
    for (const Case& c : cases) {
        count_ = 0;
        AddClef(2, 30, 60);
        EXPECT_EQ(KeyValueGiven(c.note), c.value) << c.what;
    }
    // Two sharps, a head above the stave over them: their stems.
    DrawSharp(&page_, 86, 130);
    const NoteRecord above = head(60, 100, 62, 0);
    count_ = 0;
    AddClef(2, 30, 60);
    FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0, symbols_,
                              0, &count_, &above, 1);
    EXPECT_EQ(Key(), nullptr);
}

// A key stands before the time signature: a sharp after the time signature's figures is the first note's.
// Figures after the sharp, or on another stave, leave it a key.
TEST_F(KeySignaturesTest, AnAccidentalAfterTheTimeSignatureIsNoKey) {
    DrawSharp(&page_, 116, 100);
    AddTemplate(kSymbolKeySharps, page_, 115, 90);
    const auto figure = [](int left, int right, int top, int stave) {
        SymbolRecord r;
        r.kind = kSymbolDigitZero + 4;
        r.left = static_cast<int16_t>(left);
        r.right = static_cast<int16_t>(right);
        r.topCode = static_cast<int16_t>(top);
        r.bottomCode = static_cast<int16_t>(top + 4);
        r.staveInGroup = static_cast<int16_t>(stave);
        return r;
    };
    struct Case {
        const char* what;
        std::vector<SymbolRecord> figures;
        int value;
    } const cases[] = {
        {"no time signature", {}, 1},
        {"the time signature before the sharp", {figure(70, 92, 4, 0), figure(70, 92, 8, 0)}, 0},
        {"common time before the sharp",
         {[] {
             SymbolRecord c;
             c.kind = kSymbolCommonTime;
             c.left = 70;
             c.right = 92;
             return c;
         }()},
         0},
        {"figures on another stave", {figure(70, 92, 4, 1)}, 1},
        {"figures after the sharp", {figure(140, 162, 4, 0), figure(140, 162, 8, 0)}, 1},
    };
    const NoteRecord none[1] = {};
    for (const Case& c : cases) {
        count_ = 0;
        AddClef(2, 30, 60);
        for (const SymbolRecord& f : c.figures) {
            symbols_[count_++] = f;
        }
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, none, 0);
        const SymbolRecord* key = Key();
        EXPECT_EQ(key == nullptr ? 0 : key->value, c.value) << c.what;
    }
}

// After the clef, a head right against the last accidental of several makes that one the head's own, set
// where the key's next would stand; the accidentals before it are the key. So does a head a little further
// on that the engine gives that accidental as its own while another head of its chord carries one too: the
// chord's accidentals stand in columns before it. Alone, the head's own sign would stand against it; one a
// gap and a half before it is the key's next (two sharps before a chord on C sharp). After a single bar line
// such a head makes none of them a key.
TEST_F(KeySignaturesTest, TheFirstNotesAccidentalAfterTheKeyIsNoPartOfIt) {
    DrawSharp(&page_, 66, 100);
    DrawSharp(&page_, 86, 130);
    AddTemplate(kSymbolKeySharps, page_, 65, 90);
    const auto head = HeadOnCsRow;
    const NoteRecord owner = Owning(head(135, 161), {kMarkSharp});
    const NoteRecord flatBelow = Owning(HeadAt(135, 152), {kMarkFlat});
    struct Case {
        const char* what;
        int anchorKind, anchorLeft, anchorRight;
        std::vector<NoteRecord> notes;
        int value;
    } const cases[] = {
        {"the first head a gap and a half on", 2, 30, 60, {head(135, 161)}, 2},
        {"the engine's head owning the sharp, a flat on another", 2, 30, 60, {owner, flatBelow}, 1},
        {"the engine's head owning the sharp, alone", 2, 30, 60, {owner}, 2},
        {"a head right against the second sharp", 2, 30, 60, {head(106, 132)}, 1},
        {"after a double bar line", 54, 54, 60, {head(106, 132)}, 1},
        {"after a single bar line", 48, 58, 60, {head(106, 132)}, 0},
    };
    for (const Case& c : cases) {
        count_ = 0;
        AddClef(c.anchorKind, c.anchorLeft, c.anchorRight);
        EXPECT_EQ(KeyValueGiven(c.notes), c.value) << c.what;
        const SymbolRecord* key = Key();
        if (key != nullptr && c.value == 1) {
            EXPECT_NEAR(key->right, 65 + kGap / 2, 3) << c.what;
        }
    }
}

// A head that only the pixel search found, starting inside the last sharp's ink (85-101), is that
// sharp's ink (a slur starting against the sharp closes a loop that passes for a minim): the key keeps the
// sharp and the stave's stage drops the head. The engine's head there, or a searched head clear of the
// sharp, is the first note's and stays; the engine's takes the sharp as its own.
TEST_F(KeySignaturesTest, AHeadTheSearchFoundInsideTheLastSharpIsItsInk) {
    DrawSharp(&page_, 66, 100);
    DrawSharp(&page_, 86, 130);
    AddTemplate(kSymbolKeySharps, page_, 65, 90);
    struct Case {
        const char* what;
        NoteRecord note;
        int value, notesLeft;
    } const cases[] = {
        {"a searched head from inside the second sharp", HeadOnCsRow(92, 118), 2, 0},
        {"the engine's head there", Owning(HeadOnCsRow(92, 118), {}), 1, 1},
        {"a searched head right against the second sharp", HeadOnCsRow(106, 132), 1, 1},
        {"a searched head a gap and a half on", HeadOnCsRow(135, 161), 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        count_ = 0;
        AddClef(2, 30, 60);
        NoteRecord notes[1] = {c.note};
        int32_t noteCount = 1;
        KeySignatures_StaveStage(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, symbols_,
                                 &count_, notes, &noteCount);
        const SymbolRecord* key = Key();
        EXPECT_EQ(key == nullptr ? 0 : key->value, c.value);
        EXPECT_EQ(noteCount, c.notesLeft);
    }
}

// A blurred scan thickens a sharp's middle into a blob that the engine may take for a head, the sharp's
// right stroke its stem: about half as wide as a head (under 16 columns here). Such a head of the
// engine's, flagged, over the second sharp (85-101) or hugging it where a third sharp's middle would stand,
// is the key's ink and leaves both sharps; a flagged head of a head's width there is a note's, and its stem
// and flags are what matched the sharp.
TEST_F(KeySignaturesTest, AHeadAsNarrowAsASharpsMiddleIsTheKeysInk) {
    DrawSharp(&page_, 66, 100);
    DrawSharp(&page_, 86, 130);
    AddTemplate(kSymbolKeySharps, page_, 65, 90);
    const auto flagged = [](int left, int right) {
        NoteRecord n = HeadOnCsRow(left, right);
        n.support = kCertain;
        n.value = 3;
        return n;
    };
    struct Case {
        const char* what;
        NoteRecord note;
        int value;
    } const cases[] = {
        {"a narrow head on the second sharp's middle", flagged(89, 97), 2},
        {"a narrow head just after the second sharp", flagged(108, 116), 2},
        {"a head of a head's width on the second sharp", flagged(84, 103), 1},
        {"a head of a head's width just after the second sharp", flagged(108, 127), 1},
    };
    for (const Case& c : cases) {
        count_ = 0;
        AddClef(2, 30, 60);
        EXPECT_EQ(KeyValueGiven(c.note), c.value) << c.what;
    }
}

// Flats with a flagged or beamed head of the engine's among them are that note's stem, flags and chord
// partner (sixteenths, stems down, right after a bar line); a head of the engine's without flags, or one
// the stages found, may be a flat's bowl and leaves the key.
TEST_F(KeySignaturesTest, FlatsWithABeamedHeadAmongThemAreTheNotes) {
    DrawFlat(&page_, 66, 140, 30);
    DrawFlat(&page_, 86, 110, 30);
    AddTemplate(kSymbolKeyFlats, page_, 65, 130);
    const auto head = [](int value, int support) {
        NoteRecord n;
        n.left = 64, n.right = 82, n.top = 132, n.bottom = 148;
        n.value = value;
        n.support = static_cast<int16_t>(support);
        n.doubt = -5;
        return n;
    };
    struct Case {
        const char* what;
        int anchorKind;
        NoteRecord note;
        int value;
    } const cases[] = {
        {"a sixteenth of the engine's after a bar line", 48, head(3, 100), 0},
        {"a sixteenth of the engine's after the clef", 2, head(3, 100), 0},
        {"a crotchet of the engine's", 48, head(5, 100), 2},
        {"a sixteenth the stages found", 48, head(3, 0), 2},
    };
    for (const Case& c : cases) {
        count_ = 0;
        if (c.anchorKind == 48) {
            AddClef(48, 54, 56);
        } else {
            AddClef(2, 30, 56);
        }
        EXPECT_EQ(KeyValueGiven(c.note), c.value) << c.what;
    }
}

// A head within the window of one of the key's flats is that flat's bowl, even where its columns reach
// over another flat's set lower: the key's second flat (E) read as a head over the first (B). A head
// above the flats' windows and in none is the top of a note's stem and flags, which the flats are: no key.
TEST_F(KeySignaturesTest, AFlatsBowlReadAsAHeadIsNoNoteOverTheNextFlat) {
    DrawFlat(&page_, 66, 140, 30);
    DrawFlat(&page_, 80, 110, 30);
    AddTemplate(kSymbolKeyFlats, page_, 65, 130);
    struct Case {
        const char* what;
        NoteRecord note;
        int value;
    } const cases[] = {
        {"the second flat's bowl, over the first flat's columns", HeadAt(75, 104), 2},
        {"a head above the second flat, in no window", HeadAt(84, 60), 0},
    };
    for (const Case& c : cases) {
        count_ = 0;
        AddClef(2, 30, 56);
        EXPECT_EQ(KeyValueGiven(c.note), c.value) << c.what;
    }
}

// After a single bar line a lone flat on B's place, with no naturals before it, turns a key of sharps into
// one of flats only where nothing stands between the bar line and the flat (some engravers cancel the sharps
// with naturals, others set the flat alone): a grace note's stem and slash match a flat, with the grace
// note's head left of them. After a double bar line, or after those naturals, it is the new key. The window
// the flat matched in may start inside its stem (another music font's flat, a little further from the bar
// line): the stem is none of the ink between.
TEST_F(KeySignaturesTest, ALoneFlatAfterASingleBarLineTurnsNoSharpsIntoFlats) {
    struct Case {
        const char* what;
        int keyKind, keyValue;  // the key before the bar line; kind 0 for none
        int anchorKind;
        bool naturals;    // naturals on the two sharps' places before the flat
        bool headLeft;    // a small head between the bar line and the flat
        int flats;        // the key found after the bar line: its flats, 0 for none
        int flatX = 0;    // where the flat stands when not where the case puts it
        int window = -1;  // where its template's window starts, from the flat's stem
    };
    const Case cases[] = {
        {"no key before", 0, 0, 48, false, false, 1},
        {"two sharps before, the flat alone after the bar line", kSymbolKeySharps, 2, 48, false, false, 1},
        {"two sharps before, a grace note's head before the flat", kSymbolKeySharps, 2, 48, false, true, 0},
        {"no key before, a head before the flat", 0, 0, 48, false, true, 1},
        {"two sharps before a double bar line", kSymbolKeySharps, 2, 54, false, false, 1},
        {"two sharps cancelled first", kSymbolKeySharps, 2, 48, true, false, 1},
        {"two sharps before, the flat alone further on, its window starting inside its stem",
         kSymbolKeySharps, 2, 48, false, false, 1, 212, 1},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(700, 300);
        page.AddStave(5, 0, 100, false);  // the stage reads the page with the stave lines taken away
        const int flatX = c.flatX != 0 ? c.flatX : c.naturals || c.headLeft ? 246 : 206;
        if (c.naturals) {
            DrawNatural(&page, 206, 100);
            DrawNatural(&page, 226, 130);
        }
        if (c.headLeft) {
            page.Fill(226, 144, 238, 152);
        }
        DrawFlat(&page, flatX, 140, 30);
        DrawNatural(&page, 506, 100);
        page_ = page;
        records_.clear();
        AddTemplate(kSymbolKeyFlats, page_, flatX + c.window, 130);
        AddTemplate(kMarkNaturalClass, page_, 505, 90);
        count_ = 0;
        if (c.keyKind != 0) {
            AddClef(c.keyKind, 40, 60);
            symbols_[count_ - 1].value = c.keyValue;
        }
        AddClef(c.anchorKind, 194, 200);
        const NoteRecord none[1] = {};
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, none, 0);
        int flats = 0;
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].left > 200 && IsAccidentalKey(symbols_[i])) {
                EXPECT_EQ(symbols_[i].kind, kSymbolKeyFlats) << c.what;
                flats = symbols_[i].value;
            }
        }
        EXPECT_EQ(flats, c.flats) << c.what;
    }
}

// A flat is accepted with its stem rising above the window, and rejected when the strip above-left of
// the window is empty, however well the window itself matches.
TEST_F(KeySignaturesTest, FlatNeedsItsStemAbove) {
    for (int stemTop : {30, 8}) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        // Treble flats: B on the middle line (y 140), then E in the top space (y 110).
        DrawFlat(&page, 66, 140, stemTop);
        const SymbolRecord* key = FindFlatsAfterTrebleClef(page);
        if (stemTop == 30) {
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->kind, kSymbolKeyFlats);
            EXPECT_EQ(key->value, 1);
        } else {
            EXPECT_EQ(key, nullptr);
        }
    }
}

// A key's later accidentals are taken a little below the pass mark, as a key at 200 dots per inch
// matches: the second flat drawn with a thinner stem and top stroke still counts, one that has lost its
// bowl's foot as well does not. The template is made from the first flat.
TEST_F(KeySignaturesTest, ALaterFlatJustShortOfThePassMarkStillCounts) {
    struct Case {
        const char* what;
        int thinStem, thinTop, shortFoot;
        int32_t value;
    };
    const Case cases[] = {
        {"as the first", 0, 0, 0, 2},
        {"a thinner stem and top stroke", 1, 1, 0, 2},
        {"a thinner stem and top stroke, the bowl's right side and foot cut", 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        // Treble flats: B on the middle line (y 140), then E in the top space (y 110).
        DrawFlat(&page, 66, 140, 30);
        const int x = 86, y = 110;
        page.Fill(x, y - 30, x + 2 - c.thinStem, y + 10);
        page.Fill(x + 3, y - 2 + c.thinTop, x + 11, y);
        page.Fill(x + 9 + c.shortFoot, y, x + 12, y + 7);
        page.Fill(x + 3, y + 8 + c.shortFoot, x + 10, y + 10);
        const SymbolRecord* key = FindFlatsAfterTrebleClef(page);
        ASSERT_NE(key, nullptr) << c.what;
        EXPECT_EQ(key->kind, kSymbolKeyFlats) << c.what;
        EXPECT_EQ(key->value, c.value) << c.what;
    }
}

// A key's accidentals follow each other about a space apart. The E flat after the B flat, drawn a little
// thinner, matches just short of the pass mark; a sign further on at its place that matches the flats'
// template better (the lower half of a note's natural set after the key matches a flat) is not the key's
// next: the key is the two flats the E flat ends, not one reaching to the far sign.
TEST_F(KeySignaturesTest, TheKeysNextFlatIsTheOneAStepOnNotABetterOneFurther) {
    for (const bool farSign : {false, true}) {
        SCOPED_TRACE(farSign ? "a better matching sign further on" : "the key alone");
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawFlat(&page, 66, 140, 30);  // B
        const int x = 86, y = 110;     // E, a thinner stem and top stroke
        page.Fill(x, y - 30, x + 1, y + 10);
        page.Fill(x + 3, y - 1, x + 11, y);
        page.Fill(x + 9, y, x + 12, y + 7);
        page.Fill(x + 3, y + 8, x + 10, y + 10);
        if (farSign) {
            DrawFlat(&page, 120, 110, 30);
        }
        const SymbolRecord* key = FindFlatsAfterTrebleClef(page);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->value, 2);
        EXPECT_NEAR(key->right, 85 + kGap / 2, 3);
    }
}

// A head over the last accidental found, above the rows they stand in, makes that one the head's ink (a
// chord set close after the key, its heads where the key's next flat would stand), not the whole row: the
// key is the flats before it. A head over the first two leaves no key.
TEST_F(KeySignaturesTest, AHeadOverTheLastFlatFoundLeavesTheFlatsBeforeIt) {
    SymbolTestPage page(700, 300);
    page.AddStave(5);
    DrawFlat(&page, 66, 140, 30);   // B
    DrawFlat(&page, 86, 110, 30);   // E
    DrawFlat(&page, 106, 150, 30);  // A
    page_ = page;
    AddTemplate(kSymbolKeyFlats, page_, 65, 130);
    const auto head = [](int left) {
        NoteRecord n;
        n.left = static_cast<int16_t>(left), n.right = static_cast<int16_t>(left + 18);
        n.top = 52, n.bottom = 68;  // above the stave
        n.doubt = -5;
        return n;
    };
    struct Case {
        const char* what;
        NoteRecord note;
        int value;
    } const cases[] = {
        {"a head over the third flat", head(110), 2},
        {"a head over the second and third", head(88), 0},
        {"no head over them", head(200), 3},
    };
    for (const Case& c : cases) {
        count_ = 0;
        AddClef(2, 30, 60);
        EXPECT_EQ(KeyValueGiven(c.note), c.value) << c.what;
    }
}

// A key of one flat after a bar line: the flat's bowl reads as a head. A head on the very rows its bowl
// matched in is that bowl when the flat stands where a key's first flat does, close after the bar line;
// one farther on is a note's (a minim whose head matched the bowl), and so is any head above it (a high
// sixteenth's, its stem and flags matching the flat).
TEST_F(KeySignaturesTest, AHeadOnALoneFlatsBowlAfterABarLineIsTheBowl) {
    SymbolTestPage page(700, 300);
    page.AddStave(5);
    DrawFlat(&page, 126, 140, 30);  // B on the middle line, its bowl in the space below
    page_ = page;
    AddTemplate(kSymbolKeyFlats, page_, 125, 130);
    const auto head = HeadOverColumn126;
    struct Case {
        const char* what;
        int barLeft;
        NoteRecord note;
        int value;
    } const cases[] = {
        {"on the bowl, close after the bar line", 112, head(132), 1},
        {"on the bowl, two spaces and a half after it", 72, head(132), 0},
        {"above the flat, close after the bar line", 112, head(92), 0},
        {"a gap below the bowl", 112, head(152), 0},
    };
    for (const Case& c : cases) {
        count_ = 0;
        AddClef(48, c.barLeft, c.barLeft + 2);
        EXPECT_EQ(KeyValueGiven(c.note), c.value) << c.what;
    }
}

// A lone flat after a single bar line is a key only when its stem rises over the whole of the space above
// its bowl: a head whose left side a slur's tip reaches from above (a thickened print) matches a flat
// whose stem rises half as far. After the clef that shorter stem still makes a key, as it always did; a
// stem that hardly rises makes none in either place.
TEST_F(KeySignaturesTest, ALoneFlatAfterABarLineNeedsItsStemOverTheSpaceAbove) {
    struct Case {
        int stemTop;  // rows the stem rises above the middle line
        int afterBar;
        int afterClef;
    } const cases[] = {{30, 1, 1}, {20, 0, 1}, {8, 0, 0}};
    // The template is the whole flat's, whatever the flats drawn.
    SymbolTestPage whole(700, 300);
    whole.AddStave(5);
    DrawFlat(&whole, 126, 140, 30);
    const NoteRecord none[1] = {};
    for (const Case& c : cases) {
        for (const bool afterBar : {true, false}) {
            // B on the middle line, its bowl in the space below, after the bar line at 312 or after the clef.
            const int x = afterBar ? 326 : 66;
            SymbolTestPage page(700, 300);
            page.AddStave(5);
            DrawFlat(&page, x, 140, c.stemTop);
            page_ = page;
            records_.clear();
            AddTemplate(kSymbolKeyFlats, whole, 125, 130);
            count_ = 0;
            AddClef(2, 30, 60);
            if (afterBar) {
                AddClef(48, 312, 314);
            }
            FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                      symbols_, 0, &count_, none, 0);
            const SymbolRecord* key = Key();
            EXPECT_EQ(key == nullptr ? 0 : key->value, afterBar ? c.afterBar : c.afterClef)
                << (afterBar ? "after the bar line" : "after the clef") << ", stem " << c.stemTop;
        }
    }
}

// A key of one sharp after a bar line, on a blurred scan: the sharp's thickened middle reads as a head. A
// head within 0.6 of a space of the sharp's middle is that ink when the sharp stands close after the bar
// line; one farther on, a space off the middle or above the sharp, is a note's, and so is one with its dot
// (a dotted chord of a third, set small, matches a sharp). After the clef such a head still makes the sharp
// its own.
TEST_F(KeySignaturesTest, AHeadOnALoneSharpsMiddleAfterABarLineIsItsInk) {
    SymbolTestPage page(700, 300);
    page.AddStave(5);
    DrawSharp(&page, 126, 100);  // F on the top line
    page_ = page;
    AddTemplate(kSymbolKeySharps, page_, 125, 90);
    const auto head = HeadOverColumn126;
    struct Case {
        const char* what;
        int anchorKind, anchorLeft;
        NoteRecord note;
        int value;
    } const cases[] = {
        {"on its middle, close after the bar line", 48, 112, head(92), 1},
        {"more than half a space below its middle", 48, 112, head(104), 1},
        {"a space below its middle", 48, 112, head(112), 0},
        {"on its middle, two spaces and a half after it", 48, 72, head(92), 0},
        {"above the sharp, close after the bar line", 48, 112, head(52), 0},
        {"on its middle, close after a clef", 2, 92, head(92), 0},
        {"on its middle with its dot, close after the bar line", 48, 112, Dotted(head(92)), 0},
    };
    for (const Case& c : cases) {
        count_ = 0;
        if (c.anchorKind != 2) {
            AddClef(2, 30, 60);
        }
        AddClef(c.anchorKind, c.anchorLeft, c.anchorLeft + (c.anchorKind == 2 ? 28 : 2));
        EXPECT_EQ(KeyValueGiven(c.note), c.value) << c.what;
    }
}

// A sharp after a bar line that the engine gives as its own to a head on its line close after it is that
// note's, not a key of one sharp (a chord's sharp, where the key's F sharp would stand); so it is when the
// head stands a little further on beside a head of its chord set out close to the sharp, or beside one with
// an accidental of its own. A head without the sharp, one the engine does not hold, or one standing alone as
// far after the sharp as a key's first note (a space and a half after its ink, or three spaces), leaves the
// key: one engraver sets a key of one sign a space before the first note, which the engine may give it to.
TEST_F(KeySignaturesTest, AnEngineHeadOwningTheSharpAfterABarLineMakesItNoKey) {
    OneSharpAfterABarLine(326);  // F on the top line, well after the clef; its ink ends at column 341
    auto head = [](int left, bool engine, std::initializer_list<int16_t> codes) {
        return Owning(HeadAt(left, 92), codes, engine);
    };
    struct Case {
        const char* what;
        std::vector<NoteRecord> notes;
        int value;
    };
    const Case cases[] = {
        {"the engine's head with the sharp, seven tenths of a space on", {head(356, true, {kMarkSharp})}, 0},
        {"the engine's head with the sharp alone, a space and a half on", {head(370, true, {kMarkSharp})}, 1},
        {"that head without the sharp", {head(370, true, {})}, 1},
        {"that head not the engine's", {head(370, false, {kMarkSharp})}, 1},
        {"the engine's head with the sharp three spaces on", {head(410, true, {kMarkSharp})}, 1},
        {"that head beside its chord's head a space on",
         {head(370, true, {}), head(410, true, {kMarkSharp})},
         0},
        {"that head beside a head with an accidental of its own",
         {head(395, true, {kMarkFlatFlat}), head(410, true, {kMarkSharp})},
         0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyAfterTheBarLine(c.notes.data(), int32_t(c.notes.size())), c.value) << c.what;
    }
}

// A D close after two sharps following a bar line, which the engine gives a sharp of its own, takes the key's
// C sharp, a step under it, for its own, and the sharps are no key; with its own sharp drawn between the
// key's and the head, set against the head, the key's are not the head's: the key of two is read. So it is
// after a new key's two flats before a D flat. A second head beside it with an accidental makes the sign
// between a chord's, and the key's sharp the chord's too.
TEST_F(KeySignaturesTest, AHeadsOwnSignBetweenTheKeyAndTheHeadLeavesTheKey) {
    struct Case {
        const char* what;
        bool signBetween, chord;
        int value;
    } const cases[] = {
        {"the head alone, nothing between", false, false, 0},
        {"its own sharp between", true, false, 2},
        {"its own sharp between, a head of its chord with a flat beside it", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawSharp(&page, 326, 100);  // F
        DrawSharp(&page, 346, 130);  // C
        if (c.signBetween) {
            DrawSharp(&page, 384, 120);
        }
        page_ = page;
        records_.clear();
        AddTemplate(kSymbolKeySharps, page_, 325, 90);
        std::vector<NoteRecord> notes = {Owning(HeadAt(402, 112), {kMarkSharp})};
        if (c.chord) {
            notes.push_back(Owning(HeadAt(402, 152), {kMarkFlat}));
        }
        EXPECT_EQ(KeyAfterTheBarLine(notes.data(), int32_t(notes.size())), c.value);
    }
}

// A clef changed among a bar's notes stands over the row looked for after the bar line: its tail matches a
// flat, and a row found on a clef's ink is no key. A clef before the row leaves it, and so does a clef set
// right after the row, against its last sign's ink (the clef changed where the key changes).
TEST_F(KeySignaturesTest, AnAccidentalFoundOnAClefIsNoKey) {
    OneSharpAfterABarLine(326);
    struct Case {
        const char* what;
        int clefLeft, clefRight;  // 0: no clef after the bar line
        int value;
    };
    const Case cases[] = {
        {"no clef", 0, 0, 1},
        {"a clef over the sharp", 318, 352, 0},
        {"a clef from the sharp's middle", 333, 370, 0},
        {"a clef right after the bar line, before the sharp", 315, 322, 1},
        {"a clef against the sharp's ink, after it", 341, 380, 1},
    };
    for (const Case& c : cases) {
        // The stave's heads are in (a bar line anchors a key only then): one far on.
        const NoteRecord far = HeadAt(600, 92);
        EXPECT_EQ(KeyAfterTheBarLine(&far, 1, c.clefLeft, c.clefRight), c.value) << c.what;
    }
}

// A time signature set after a bar line and before a clef changed with it stands against that clef: a sign
// found on the time's figures, read as sure or still in doubt, is no key, while the same sign with no
// figure on it, the clef against it, is one.
TEST_F(KeySignaturesTest, AnAccidentalFoundOnATimeSignaturesFigureIsNoKey) {
    OneSharpAfterABarLine(326);
    struct Case {
        const char* what;
        bool figure;
        int16_t doubt;
        int value;
    };
    const Case cases[] = {
        {"no figure", false, 0, 1},
        {"a sure figure over the sharp", true, 0, 0},
        {"a figure in doubt over the sharp", true, 100, 0},
    };
    for (const Case& c : cases) {
        const NoteRecord far = HeadAt(600, 92);
        count_ = 0;
        AddClef(2, 30, 60);
        AddClef(48, 312, 314);
        if (c.figure) {
            AddClef(kSymbolDigitZero + 6, 322, 344);
            symbols_[count_ - 1].doubt = c.doubt;
        }
        AddClef(2, 341, 380);
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, &far, 1);
        const SymbolRecord* key = Key();
        EXPECT_EQ(key == nullptr ? 0 : key->value, c.value) << c.what;
    }
}

// A key is set right after its bar line, before the bar's first note: a sharp found after a chord of the
// bar, where a key's first sharp would stand, is a later chord's accidental, and the bar keeps the key it
// had. A head before the bar line, or a small head, changes nothing.
TEST_F(KeySignaturesTest, AnAccidentalAfterTheBarsFirstNoteIsNoKey) {
    OneSharpAfterABarLine(346);
    struct Case {
        const char* what;
        int headLeft;
        bool small;
        int value;
    };
    const Case cases[] = {
        {"no head before the sharp", 600, false, 1},
        {"a head between the bar line and the sharp", 318, false, 0},
        {"a head before the bar line", 280, false, 1},
        {"a small head between them", 318, true, 1},
    };
    for (const Case& c : cases) {
        NoteRecord notes[2] = {HeadAt(c.headLeft, 112), HeadAt(600, 92)};
        notes[0].small = c.small ? 1 : 0;
        EXPECT_EQ(KeyAfterTheBarLine(notes, 2), c.value) << c.what;
    }
}

// After a line's last bar line, too near the stave's end for a key and music, naturals on every place of
// the key in force cancel it: the next line shows no key. A new key's accidental close enough after them
// to be found from the bar line leaves the key to the next line, which shows it; naturals on some places
// only, or a search given no heads, change nothing.
TEST_F(KeySignaturesTest, NaturalsAfterTheLinesLastBarLineCancelTheKey) {
    struct Case {
        const char* what;
        bool secondNatural, sharpAfter, heads;
        int barKind;
        bool cancelled;
    } const cases[] = {
        {"two naturals for two sharps", true, false, true, 48, true},
        {"two naturals after an end repeat", true, false, true, kSymbolBarEndRepeat, true},
        {"a sharp after them", true, true, true, 48, false},
        {"one natural for two sharps", false, false, true, 48, false},
        {"one natural after an end repeat", false, false, true, kSymbolBarEndRepeat, false},
        {"no heads given", true, false, false, 48, false},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawSharp(&page, 406, 100);
        DrawNatural(&page, 306, 100);
        DrawNatural(&page, 576, 100);  // F
        if (c.secondNatural) {
            DrawNatural(&page, 596, 130);  // C
        }
        if (c.sharpAfter) {
            DrawSharp(&page, 626, 100);
        }
        UseSharpAndNaturalTemplates(page, 405, 305);
        StartWithTwoSharps();
        AddClef(c.barKind, 564, 570);  // 110 columns before the stave's end at 680
        const NoteRecord none[1] = {};
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, c.heads ? none : nullptr, 0);
        int cancels = 0;
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].kind == kSymbolKeyNone) {
                ++cancels;
                EXPECT_NEAR(symbols_[i].left, 575, 3) << c.what;
            }
            EXPECT_FALSE(IsAccidentalKey(symbols_[i]) && symbols_[i].left > 570)
                << c.what << ": read as a key";
        }
        EXPECT_EQ(cancels, c.cancelled ? 1 : 0) << c.what;
    }
}

// A key that changes where a repeat starts may be set before the repeat's bar line, after the last note of
// the bar before, with no bar line before it: two naturals there cancel two sharps. Without the stave's
// heads, or with the naturals standing farther than two spaces from the repeat, or with a head between
// them and the repeat (they are its own), nothing is read. A head that only the stages' search found in the
// row, leaving no room for a key after it, is the bowl of a sign (another music font's flat): the key is
// looked for after the engine's last note.
TEST_F(KeySignaturesTest, NaturalsCloseBeforeAStartRepeatCancelTheKey) {
    struct Case {
        const char* what;
        int repeatLeft;
        bool heads, headAfter;
        bool cancelled;
        // The last note the engine's, and a head that only the stages' search found in the C natural.
        bool bowl = false;
    } const cases[] = {
        {"two naturals close before the repeat", 360, true, false, true},
        {"the stave's heads not given", 360, false, false, false},
        {"the naturals three spaces before the repeat", 420, true, false, false},
        {"a head between the naturals and the repeat", 400, true, true, false},
        {"a searched head in the last natural, leaving no room", 360, true, false, true, true},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawSharp(&page, 146, 100);
        DrawNatural(&page, 106, 100);
        DrawNatural(&page, 306, 100);  // F
        DrawNatural(&page, 326, 130);  // C
        UseSharpAndNaturalTemplates(page, 145, 105);
        StartWithTwoSharps();
        AddClef(kSymbolBarStartRepeat, c.repeatLeft, c.repeatLeft + 12);
        std::vector<NoteRecord> notes = {c.bowl ? Owning(HeadOnCsRow(240, 266), {}) : HeadOnCsRow(240, 266)};
        if (c.headAfter) {
            notes.push_back(HeadOnCsRow(340, 366));
        }
        if (c.bowl) {
            notes.push_back(HeadOnCsRow(328, 344));
        }
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, c.heads ? notes.data() : nullptr,
                                  c.heads ? int32_t(notes.size()) : 0);
        int cancels = 0;
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].kind == kSymbolKeyNone) {
                ++cancels;
                EXPECT_NEAR(symbols_[i].left, 305, 3) << c.what;
                EXPECT_LT(symbols_[i].right, c.repeatLeft) << c.what;
            }
            EXPECT_FALSE(IsAccidentalKey(symbols_[i]) && symbols_[i].left > 60)
                << c.what << ": read as a key";
        }
        EXPECT_EQ(cancels, c.cancelled ? 1 : 0) << c.what;
    }
}

// After a line's last bar line, naturals cancelling two sharps and the next line's two flats after them, the
// flats close enough to the bar line to be found from it: the flats are read as the key, their record
// covering the naturals, so that no music is read among them. With no heads given nothing is read.
TEST_F(KeySignaturesTest, AKeyOfTheOtherKindAfterTheNaturalsAtALinesEndIsRead) {
    for (const bool heads : {true, false}) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawSharp(&page, 406, 100);
        DrawNatural(&page, 306, 100);
        DrawFlat(&page, 206, 140, 30);
        DrawNatural(&page, 576, 100);   // F
        DrawNatural(&page, 596, 130);   // C
        DrawFlat(&page, 618, 140, 30);  // B
        DrawFlat(&page, 636, 110, 30);  // E
        UseSharpAndNaturalTemplates(page, 405, 305);
        AddTemplate(kSymbolKeyFlats, page_, 205, 130);
        StartWithTwoSharps();
        AddClef(48, 564, 570);  // 110 columns before the stave's end at 680
        const NoteRecord none[1] = {};
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, heads ? none : nullptr, 0);
        const SymbolRecord* flats = nullptr;
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].kind == kSymbolKeyFlats && symbols_[i].left > 570) {
                flats = &symbols_[i];
            }
        }
        if (!heads) {
            EXPECT_EQ(flats, nullptr);
            continue;
        }
        ASSERT_NE(flats, nullptr);
        EXPECT_EQ(flats->value, 2);
        EXPECT_NEAR(flats->left, 575, 3);
    }
}

// Six naturals after a line's last bar line cancel six flats, and the next line's sharp follows them,
// beyond the search from the bar line: the sharp is read as the key there, its record covering the
// naturals, so that no note is read among them; with no sign after the naturals the key goes to none.
TEST_F(KeySignaturesTest, ANewKeyAfterCancellingNaturalsAtALinesEndIsRead) {
    for (const bool sharp : {true, false}) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawSixNaturals(&page, 532);
        if (sharp) {
            DrawSharp(&page, 656, 100);
        }
        const int barLine = 520;  // 154 columns before the stave's end at 680
        DrawSharp(&page, 406, 100);
        DrawNatural(&page, 306, 100, 8);
        UseSharpAndNaturalTemplates(page, 405, 305);
        count_ = 0;
        AddClef(kSymbolKeyFlats, 40, 60);
        symbols_[0].value = 6;
        AddClef(48, barLine, barLine + 6);
        const NoteRecord none[1] = {};
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, none, 0);
        std::vector<SymbolRecord> after;
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].left > barLine + 6) {
                after.push_back(symbols_[i]);
            }
        }
        const char* what = sharp ? "a sharp after the naturals" : "naturals alone";
        ASSERT_EQ(after.size(), 1u) << what;
        EXPECT_EQ(after[0].kind, sharp ? kSymbolKeySharps : kSymbolKeyNone) << what;
        EXPECT_EQ(after[0].value, sharp ? 1 : 0) << what;
        EXPECT_NEAR(after[0].left, 532, 4) << what;
    }
}

// Records before `first` are no anchors; tablature staves are left alone; staves at the page's edges
// keep every window inside the page; a full array takes nothing.
TEST_F(KeySignaturesTest, BadInputAddsNothing) {
    DrawSharp(&page_, 66, 100);
    AddTemplate(kSymbolKeySharps, page_, 65, 90);
    AddClef(2, 30, 60);
    count_ = 1;
    Find(1);  // nothing from first on
    EXPECT_EQ(count_, 1);
    page_.staves[0].kind = kStaveTablature;
    Find();
    EXPECT_EQ(count_, 1);
    page_.staves[0].kind = kStaveOrdinary;
    // A stave running off the page: every window stays inside it.
    page_.staves[0].topY = 5;
    page_.staves[0].bottomY = 85;
    page_.staves[0].rightY = 5;
    symbols_[0].left = 600, symbols_[0].right = 690;
    symbols_[0].kind = 54;
    Find();
    page_.staves[0].topY = 280;
    page_.staves[0].bottomY = 360;
    Find();
    count_ = kMaxSymbols;
    Find();
    EXPECT_EQ(count_, kMaxSymbols);
}

}  // namespace

namespace {

// Random anchors and ink under the sanitizers: clefs and bar lines anywhere, staves at the page's edges;
// every window stays inside the page and the array.
TEST_F(KeySignaturesTest, RandomAnchorsStayInsideThePage) {
    DrawSharp(&page_, 66, 100);
    AddTemplate(kSymbolKeySharps, page_, 65, 90);
    DrawFlat(&page_, 120, 140, 30);
    AddTemplate(kSymbolKeyFlats, page_, 119, 130);
    uint32_t seed = 7;
    auto next = [&](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % range);
    };
    for (int i = 0; i < 40; ++i) {
        const int x = next(700), y = next(300);
        page_.Fill(x, y, x + next(20), y + next(60));
    }
    for (int round = 0; round < 6; ++round) {
        page_.staves[0].topY = static_cast<int16_t>(next(400) - 60);
        page_.staves[0].bottomY = static_cast<int16_t>(page_.staves[0].topY + 80);
        page_.staves[0].rightY = page_.staves[0].topY;
        page_.staves[0].linkA = static_cast<int16_t>(next(3) == 0 ? 10 : -1);
        page_.staves[0].linkB = static_cast<int16_t>(page_.staves[0].linkA >= 0 ? 20 : -1);
        count_ = 0;
        for (int i = 0; i < 16; ++i) {
            const int kinds[] = {1, 2, 5, 8, 48, 49, 54, 56, 57, 17};
            const int left = next(760) - 30;
            AddClef(kinds[next(10)], left, left + next(40));
            symbols_[count_ - 1].staveInGroup = static_cast<int16_t>(next(2));
            symbols_[count_ - 1].doubt = static_cast<int16_t>(next(10) - 3);
        }
        Find();
        EXPECT_LE(count_, kMaxSymbols);
    }
}

// The windows keep the width of the best match found after the anchors before, which grows by a unit each
// time the wider scan wins: after three double bar lines, each followed by a flat drawn at 1.6 times the
// size, a window a space and a half wide misses the second flat of the key after the clef. The sign is
// looked for again in windows a space wide.
TEST_F(KeySignaturesTest, TheKeyAfterTheClefIsFoundAfterWiderSignsOfOtherAnchors) {
    for (const int bars : {0, 3}) {
        SCOPED_TRACE(bars);
        SymbolTestPage page(900, 300);
        page.AddStave(5);
        DrawFlat(&page, 66, 140, 30);  // B
        DrawFlat(&page, 86, 110, 30);  // E
        const auto large = [](int v) { return v * 16 / 10; };
        for (int a = 0; a < bars; ++a) {
            const int x = 320 + 150 * a, y = 140;
            page.Fill(x, y - large(30), x + large(2), y + large(10));
            page.Fill(x + large(3), y - large(2), x + large(11), y);
            page.Fill(x + large(9), y, x + large(12), y + large(7));
            page.Fill(x + large(3), y + large(8), x + large(10), y + large(10));
        }
        page_ = page;
        records_.clear();
        AddTemplate(kSymbolKeyFlats, page_, 65, 130);
        count_ = 0;
        for (int a = 0; a < bars; ++a) {
            AddClef(54, 300 + 150 * a, 306 + 150 * a);
        }
        AddClef(2, 30, 60);  // the clef's record comes last: its key is looked for after the bar lines'
        Find();
        const SymbolRecord* key = nullptr;
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].kind == kSymbolKeyFlats && symbols_[i].left < 100) {
                key = &symbols_[i];
            }
        }
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->value, 2);
        EXPECT_NEAR(key->left, 65, 3);
    }
}

}  // namespace
