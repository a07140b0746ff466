// Naturals that cancel a key on a drawn stave (gap 20 from y 100): after a bar line, after the clef that
// opens a line, close together, thickened or among a chord's own accidentals, with the key after them.
#include <gtest/gtest.h>

#include <vector>

#include "stages/keys/key_signatures.h"
#include "stages/keys/tests/key_signatures_fixture.h"
#include "stages/symbol_arrays.h"

namespace {

using key_signature_tests::KeySignaturesTest;
using key_signature_tests::kGap;
using key_signature_tests::kMarkNaturalClass;

// Naturals on every place of the key in force after a bar line are a key without accidentals: the key
// read last on the stave before the bar line says which places and how many. Fewer naturals than the
// key has, naturals on other places, a clef as anchor or a head right against the last natural are no
// key change.
TEST_F(KeySignaturesTest, NaturalsOnTheKeysPlacesAfterABarLineCancelIt) {
    // Two naturals on the treble sharps' F (y 100) and C (y 130) after a bar line at 194-200; a sharp at
    // the right for the sharps' template.
    DrawNatural(&page_, 206, 100);
    DrawNatural(&page_, 226, 130);
    DrawSharp(&page_, 606, 100);
    AddTemplate(kSymbolKeySharps, page_, 605, 90);
    AddTemplate(kMarkNaturalClass, page_, 205, 90);
    const NoteRecord none[1] = {};
    NoteRecord hugging;
    hugging.left = 246;
    hugging.right = 272;
    hugging.doubt = -5;
    // A head of the engine's over the second natural's columns, below its rows: an eighth's flat and stem
    // after the bar line give two naturals.
    NoteRecord among;
    among.left = 214;
    among.right = 236;
    among.top = 150;
    among.bottom = 166;
    among.doubt = -5;
    among.support = kCertain;
    enum Head { kNone, kHugging, kAmong };
    struct Case {
        const char* what;
        int keyKind, keyValue;  // the key before the bar line; kind 0 for none
        int anchorKind;
        Head head;
        bool cancelled;
    };
    const Case cases[] = {
        {"two sharps, double bar line", kSymbolKeySharps, 2, 54, kNone, true},
        {"two sharps, single bar line", kSymbolKeySharps, 2, 48, kNone, true},
        {"two sharps, start repeat", kSymbolKeySharps, 2, kSymbolBarStartRepeat, kNone, true},
        {"two sharps, end repeat", kSymbolKeySharps, 2, kSymbolBarEndRepeat, kNone, true},
        {"a head against the naturals after a start repeat", kSymbolKeySharps, 2, kSymbolBarStartRepeat,
         kHugging, false},
        {"one sharp: the first natural is enough", kSymbolKeySharps, 1, 54, kNone, true},
        {"no key before", 0, 0, 54, kNone, false},
        {"a key already cancelled", kSymbolKeyNone, 0, 54, kNone, false},
        {"three sharps, two naturals", kSymbolKeySharps, 3, 54, kNone, false},
        {"one flat: its place has no natural", kSymbolKeyFlats, 1, 54, kNone, false},
        {"a head against the last natural", kSymbolKeySharps, 2, 48, kHugging, false},
        {"a clef is no anchor for naturals", kSymbolKeySharps, 2, 2, kNone, false},
        {"an engine head among the naturals", kSymbolKeySharps, 2, 54, kAmong, false},
    };
    for (const Case& c : cases) {
        count_ = 0;
        if (c.keyKind != 0) {
            AddClef(c.keyKind, 40, 60);
            symbols_[count_ - 1].value = c.keyValue;
        }
        AddClef(c.anchorKind, 194, 200);
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_,
                                  c.head == kHugging ? &hugging
                                  : c.head == kAmong ? &among
                                                     : none,
                                  c.head == kNone ? 0 : 1);
        const SymbolRecord* cancel = nullptr;
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].kind == kSymbolKeyNone && symbols_[i].left > 200) {
                cancel = &symbols_[i];
            }
        }
        EXPECT_EQ(cancel != nullptr, c.cancelled) << c.what;
        for (int i = 0; i < count_; ++i) {
            EXPECT_FALSE(IsAccidentalKey(symbols_[i]) && symbols_[i].left > 200)
                << c.what << ": read as a key";
        }
        if (cancel != nullptr && c.keyValue == 2) {
            EXPECT_EQ(cancel->value, 0);
            EXPECT_NEAR(cancel->left, 205, 3) << c.what;
            EXPECT_NEAR(cancel->right, 225 + kGap / 2, 3) << c.what;
        }
    }
}

// Naturals cancelling a key are narrower than the window their template matched in: whether the first note
// after them hugs them is told from the last natural's ink (its right stem ends at column 238), not from
// the window's end. The stage reads the page with the stave lines taken away.
TEST_F(KeySignaturesTest, TheNoteAfterCancellingNaturalsIsMeasuredFromTheirInk) {
    SymbolTestPage page(700, 300);
    page.AddStave(5, 0, 100, false);
    DrawNatural(&page, 206, 100);  // F
    DrawNatural(&page, 226, 130);  // C
    DrawSharp(&page, 606, 100);
    UseSharpAndNaturalTemplates(page, 605, 205);
    struct Case {
        const char* what;
        int headLeft;
        bool cancelled;
    } const cases[] = {
        {"a head a quarter of a space after the ink", 244, false},
        {"a head seven tenths of a space after it, within the window's reach", 253, true},
    };
    for (const Case& c : cases) {
        StartWithTwoSharps();
        AddClef(48, 194, 200);
        NoteRecord head = HeadOnCsRow(c.headLeft, c.headLeft + 26);
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, &head, 1);
        int cancels = 0;
        for (int i = 0; i < count_; ++i) {
            cancels += symbols_[i].kind == kSymbolKeyNone ? 1 : 0;
        }
        EXPECT_EQ(cancels, c.cancelled ? 1 : 0) << c.what;
    }
}

// A natural after a bar line on the place of a key's one sharp that the engine gives to a head of a chord
// close after it, another head of the chord carrying an accidental too, is the chord's and cancels nothing;
// given to a note that comes alone, it still cancels the key.
TEST_F(KeySignaturesTest, AChordsNaturalAfterABarLineCancelsNoKey) {
    DrawNatural(&page_, 206, 100);  // F
    DrawSharp(&page_, 606, 100);
    AddTemplate(kSymbolKeySharps, page_, 605, 90);
    AddTemplate(kMarkNaturalClass, page_, 205, 90);
    struct Case {
        const char* what;
        std::vector<NoteRecord> notes;
        bool cancelled;
    };
    const Case cases[] = {
        {"the natural given to a head of a chord with a flat",
         {Owning(HeadAt(262, 92), {kMarkNatural}), Owning(HeadAt(262, 112), {kMarkFlat})},
         false},
        {"the natural given to a note alone", {Owning(HeadAt(262, 92), {kMarkNatural})}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OneSharpCancelledAfter(48, c.notes.data(), int32_t(c.notes.size())), c.cancelled) << c.what;
    }
}

// A sign after a single bar line and the bar's first note is that note's, not the naturals of a key change:
// a flat after a quaver, whose stem and bowl match a natural on a place of the key, cancelled the key for
// the bars after. With no note before it, the natural still cancels the key, and after a double bar line
// the note before it leaves it the key's too.
TEST_F(KeySignaturesTest, ANaturalAfterTheBarsFirstNoteCancelsNoKey) {
    DrawNatural(&page_, 236, 100);  // F
    DrawSharp(&page_, 606, 100);
    AddTemplate(kSymbolKeySharps, page_, 605, 90);
    AddTemplate(kMarkNaturalClass, page_, 235, 90);
    struct Case {
        const char* what;
        int anchorKind;
        bool noteBefore, cancelled;
    };
    const Case cases[] = {
        {"a note between the bar line and the natural", 48, true, false},
        {"no note before the natural", 48, false, true},
        {"a note before the natural after a double bar line", 54, true, true},
    };
    const NoteRecord notes[1] = {HeadAt(208, 140)};
    for (const Case& c : cases) {
        EXPECT_EQ(OneSharpCancelledAfter(c.anchorKind, notes, c.noteBefore ? 1 : 0), c.cancelled) << c.what;
    }
}

// Naturals on every place of the key in force after a bar line cancel it though a note's accidental
// follows them: the first note's sharp, its head right against it, is that note's and no key, and the key
// goes to none.
TEST_F(KeySignaturesTest, NaturalsBeforeANotesAccidentalStillCancelTheKey) {
    DrawNatural(&page_, 206, 100);  // F
    DrawNatural(&page_, 226, 130);  // C
    DrawSharp(&page_, 256, 100);    // the note's, on F's row
    DrawSharp(&page_, 606, 100);
    AddTemplate(kSymbolKeySharps, page_, 605, 90);
    AddTemplate(kMarkNaturalClass, page_, 205, 90);
    NoteRecord head;
    head.left = 272;
    head.right = 298;
    head.top = 92;
    head.bottom = 108;
    head.doubt = -5;
    StartWithTwoSharps();
    AddClef(48, 194, 200);
    FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0, symbols_,
                              0, &count_, &head, 1);
    int cancels = 0;
    for (int i = 0; i < count_; ++i) {
        cancels += symbols_[i].kind == kSymbolKeyNone ? 1 : 0;
        EXPECT_FALSE(IsAccidentalKey(symbols_[i]) && symbols_[i].left > 200) << "read as a key";
    }
    EXPECT_EQ(cancels, 1);
}

// Engravers set the naturals of a cancelled key as close as its sharps: each natural's stems reach into
// the columns beside the next, where a sharp's other stems would be. Three naturals cancelling three
// sharps, the C's two thirds of a space after the F and the G half a space after the C, each natural's
// right stem thick enough to reach the middle of its window (as at 400 dots per inch and over), are a
// key change all the same; three sharps set as close after the bar line are none.
TEST_F(KeySignaturesTest, NaturalsSetCloseTogetherStillCancelTheKey) {
    for (const bool naturals : {true, false}) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        for (const auto& [x, y] : {std::pair{206, 100}, {220, 130}, {230, 90}}) {  // F, C and G
            naturals ? DrawNatural(&page, x, y, 8) : DrawSharp(&page, x, y);
        }
        const auto after = ReadAfterBar(page, kSymbolKeySharps, 3, 48, 8);
        EXPECT_EQ(CountOf(after, kSymbolKeyNone), naturals ? 1 : 0) << (naturals ? "naturals" : "sharps");
    }
}

// The stems of two naturals set close, one over the next, may line up into a stroke as tall as the stave,
// found as a single bar line within the naturals: no bar line stands within a key, and it goes; one after
// the key stays.
TEST_F(KeySignaturesTest, ABarLineWithinCancellingNaturalsIsTheirStems) {
    SymbolTestPage page(700, 300);
    page.AddStave(5);
    DrawNatural(&page, 206, 100);  // F
    DrawNatural(&page, 226, 130);  // C
    const auto bar = [](int left, int right) {
        SymbolRecord r{};
        r.kind = 48;
        r.left = static_cast<int16_t>(left);
        r.right = static_cast<int16_t>(right);
        r.topCode = 4;
        r.bottomCode = 12;
        return r;
    };
    for (const int anchorKind : {48, int(kSymbolBarEndRepeat), 54}) {
        const auto after =
            ReadAfterBar(page, kSymbolKeySharps, 2, anchorKind, 10, {bar(226, 228), bar(320, 324)});
        EXPECT_EQ(CountOf(after, kSymbolKeyNone), 1) << "anchor " << anchorKind;
        ASSERT_EQ(CountOf(after, 48), 1) << "anchor " << anchorKind;
        for (const SymbolRecord& r : after) {
            if (r.kind == 48) {
                EXPECT_EQ(r.left, 320) << "anchor " << anchorKind;
            }
        }
    }
}

// Naturals found after a bar line within the columns of a clef changed there are the clef's strokes (a C
// clef's bars and bracket match a natural in some fonts): the key stays. Clear of the clef they cancel it.
TEST_F(KeySignaturesTest, NaturalsInAClefsColumnsCancelNoKey) {
    for (const bool clef : {true, false}) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawNatural(&page, 206, 100);  // F
        DrawNatural(&page, 226, 130);  // C
        SymbolRecord c{};
        c.kind = 6;
        c.left = 202;
        c.right = 250;
        c.topCode = 2;
        c.bottomCode = 10;
        const auto after = ReadAfterBar(page, kSymbolKeySharps, 2, 48, 10,
                                        clef ? std::vector<SymbolRecord>{c} : std::vector<SymbolRecord>{});
        EXPECT_EQ(CountOf(after, kSymbolKeyNone), clef ? 0 : 1) << (clef ? "in the clef" : "no clef");
    }
}

// A doubtful reading of the naturals after a bar line as sharps gives way to the naturals the search reads
// there; a certain key stays.
TEST_F(KeySignaturesTest, ADoubtfulKeyUnderCancellingNaturalsGoes) {
    SymbolTestPage page(700, 300);
    page.AddStave(5);
    DrawNatural(&page, 206, 100);  // F
    DrawNatural(&page, 226, 130);  // C
    for (const int doubt : {5, -50}) {
        SymbolRecord sharps{};
        sharps.kind = kSymbolKeySharps;
        sharps.value = 2;
        sharps.left = 205;
        sharps.right = 238;
        sharps.doubt = static_cast<int16_t>(doubt);
        const auto after = ReadAfterBar(page, kSymbolKeySharps, 2, 54, 10, {sharps});
        EXPECT_EQ(CountOf(after, kSymbolKeyNone), 1) << "doubt " << doubt;
        EXPECT_EQ(CountOf(after, kSymbolKeySharps), doubt > 0 ? 0 : 1) << "doubt " << doubt;
    }
}

// A key read after a double bar line taken before the clef that opens its line, the key in force not known
// yet, is doubtful: in some fonts the naturals cancelling that key match its template, and the reading
// gives way to them once the bar line is read again with the key known. With the clef taken first, or
// after a second reading, the key read is certain.
TEST_F(KeySignaturesTest, AKeyReadBeforeTheLinesClefIsDoubtful) {
    SymbolTestPage page(700, 300);
    page.AddStave(5);
    DrawSharp(&page, 206, 100);  // F
    DrawSharp(&page, 226, 130);  // C
    DrawSharp(&page, 606, 100);
    DrawNatural(&page, 506, 100);
    UseSharpAndNaturalTemplates(page, 605, 505);
    for (const bool barFirst : {true, false}) {
        count_ = 0;
        if (barFirst) {
            AddClef(54, 194, 200);
            AddClef(2, 10, 30);
        } else {
            AddClef(2, 10, 30);
            AddClef(54, 194, 200);
        }
        Find();
        const SymbolRecord* key = nullptr;
        for (int i = 0; i < count_; ++i) {
            key = symbols_[i].kind == kSymbolKeySharps && symbols_[i].left > 200 ? &symbols_[i] : key;
        }
        ASSERT_NE(key, nullptr) << barFirst;
        EXPECT_EQ(key->value, 2) << barFirst;
        EXPECT_EQ(key->doubt > 0, barFirst) << barFirst;
        EXPECT_LE(key->doubt, kDoubtValid) << barFirst;
    }
}

// Naturals right after the clef that opens a line, on the places of a key a doubtful reading took them
// for, cancel it again there: the key is none. Sharps there, or a certain reading, keep the key.
TEST_F(KeySignaturesTest, NaturalsAfterALinesClefCancelADoubtfulKey) {
    struct Case {
        const char* what;
        bool naturals;
        int doubt;
        bool cancelled;
    } const cases[] = {
        {"naturals, a doubtful key of two sharps", true, 5, true},
        {"naturals, a certain key", true, -50, false},
        {"sharps, a doubtful key", false, 5, false},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        for (const auto& [x, y] : {std::pair{76, 100}, {96, 130}}) {  // F and C
            c.naturals ? DrawNatural(&page, x, y) : DrawSharp(&page, x, y);
        }
        DrawSharp(&page, 606, 100);
        DrawNatural(&page, 506, 100);
        UseSharpAndNaturalTemplates(page, 605, 505);
        count_ = 0;
        AddClef(2, 30, 60);
        AddClef(kSymbolKeySharps, 75, 108);
        symbols_[1].value = 2;
        symbols_[1].doubt = static_cast<int16_t>(c.doubt);
        const NoteRecord none[1] = {};
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, none, 0);
        int cancels = 0, sharps = 0;
        for (int i = 0; i < count_; ++i) {
            cancels += symbols_[i].kind == kSymbolKeyNone ? 1 : 0;
            sharps += symbols_[i].kind == kSymbolKeySharps ? 1 : 0;
        }
        EXPECT_EQ(cancels, c.cancelled ? 1 : 0) << c.what;
        EXPECT_EQ(sharps == 0, c.cancelled) << c.what;
    }
}

// A natural cancelling one sharp as a blurred scan prints it: its strokes thickened, the right stem rising
// well above the upper bar and reaching over the middle of the window the template matched in, so that its
// ink lies on both sides of that middle above and below the window, as a sharp's does. Scored again with
// its halves split midway between its stems, it cancels the key; a sharp, scored so, still does not.
TEST_F(KeySignaturesTest, AThickenedNaturalStillCancelsTheKey) {
    for (const bool natural : {true, false}) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        if (natural) {
            page.Fill(206, 70, 208, 110);   // the left stem
            page.Fill(212, 76, 216, 130);   // the right stem, from 24 rows above the middle
            page.Fill(206, 92, 216, 95);    // the upper bar
            page.Fill(206, 105, 216, 108);  // the lower bar
        } else {
            DrawSharp(&page, 206, 100);
        }
        const auto after = ReadAfterBar(page, kSymbolKeySharps, 1, 48, 8);
        EXPECT_EQ(CountOf(after, kSymbolKeyNone), natural ? 1 : 0) << (natural ? "natural" : "sharp");
    }
}

// Three sharps cancelled after a bar line on a blurred scan, where a natural's stems thicken into a sharp's:
// the first natural matches the sharps' template just as well as the naturals', and a row of sharps is found
// on the naturals' places. The naturals after the first match the naturals' templates better than the
// sharps': the row is the naturals, and the key goes to none. Where the signs after the first match the
// sharps' template the better, the row stays a key of three sharps. The row read already as a key of three
// sharps, after another record of the same bar line when the key in force was not known yet, goes with the
// naturals, however certain that reading. Drawn as sharps of two cuts, A (the
// first) and B (the ones after, with thin bars), whose templates each class is given as the case says.
TEST_F(KeySignaturesTest, NaturalsMatchingBetterAfterATiedFirstAreTheNaturals) {
    const auto drawThinBarredSharp = [](SymbolTestPage* p, int x, int y) {
        p->Fill(x, y - 26, x + 2, y + 30);
        p->Fill(x + 12, y - 30, x + 14, y + 26);
        p->Fill(x - 1, y - 9, x + 15, y - 8);
        p->Fill(x - 1, y + 8, x + 15, y + 9);
    };
    struct Case {
        const char* what;
        bool naturalsMatchB;  // otherwise the sharps' class holds B's template
        bool cancelled;
        bool readBefore = false;  // the row read as a certain key already, after another record of the bar
    };
    const Case cases[] = {
        {"the signs after the first match the naturals better", true, true},
        {"the signs after the first match the sharps better", false, false},
        {"the naturals, read before as a key of three sharps", true, true, true},
    };
    for (const Case& c : cases) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawSharp(&page, 206, 100);            // F, cut A
        drawThinBarredSharp(&page, 226, 130);  // C, cut B
        drawThinBarredSharp(&page, 246, 90);   // G, cut B
        DrawSharp(&page, 606, 100);            // the template of cut A
        drawThinBarredSharp(&page, 506, 100);  // the template of cut B
        UseSharpAndNaturalTemplates(page, 605, 605);
        AddTemplate(c.naturalsMatchB ? kMarkNaturalClass : kSymbolKeySharps, page_, 505, 90);
        SymbolRecord before{};
        before.kind = kSymbolKeySharps;
        before.value = 3;
        before.left = 205;
        before.right = 258;
        before.doubt = -50;
        const std::vector<SymbolRecord> after = SearchAfterBar(
            kSymbolKeySharps, 3, 48, c.readBefore ? std::vector{before} : std::vector<SymbolRecord>{});
        EXPECT_EQ(CountOf(after, kSymbolKeyNone), c.cancelled ? 1 : 0) << c.what;
        ASSERT_EQ(CountOf(after, kSymbolKeySharps), c.cancelled ? 0 : 1) << c.what;
        for (const SymbolRecord& key : after) {
            if (key.kind == kSymbolKeySharps) {
                EXPECT_EQ(key.value, 3) << c.what;
            }
        }
    }
}

// Six flats cancelled: six naturals set close on the flats' places, B E A D G C, then the new key's F
// sharp, which stands beyond the reach of the search for a key from the bar line. The key becomes one
// sharp; with no sharp after the naturals it becomes none.
TEST_F(KeySignaturesTest, ALongKeyCancelledIsFollowedByTheNewKey) {
    for (const bool sharp : {true, false}) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawSixNaturals(&page, 206);
        if (sharp) {
            DrawSharp(&page, 330, 100);
        }
        const auto after = ReadAfterBar(page, kSymbolKeyFlats, 6, 54, 8);
        EXPECT_EQ(CountOf(after, kSymbolKeyNone), sharp ? 0 : 1) << (sharp ? "sharp" : "none");
        ASSERT_EQ(CountOf(after, kSymbolKeySharps), sharp ? 1 : 0);
        EXPECT_EQ(CountOf(after, kSymbolKeyFlats), 0);
        for (const SymbolRecord& key : after) {
            if (key.kind == kSymbolKeySharps) {
                EXPECT_EQ(key.value, 1);
                // The key's record covers the naturals too: no rest or note is looked for among them.
                EXPECT_NEAR(key.left, 206, 4);
                EXPECT_NEAR(key.right, 330 + kGap / 2, 4);
            }
        }
    }
}

// Two flats cancelled before the new key's sharp, close enough after the bar line for the search from it: a
// rest read in the naturals goes, the key is the sharp's. With no key in force before the bar line there are
// no naturals to cancel it, and the rest stays.
TEST_F(KeySignaturesTest, ARestReadInTheNaturalsBeforeANewKeyGoes) {
    for (const bool flats : {true, false}) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawNatural(&page, 206, 140);  // B
        DrawNatural(&page, 222, 110);  // E
        DrawSharp(&page, 244, 100);
        SymbolRecord rest;
        rest.kind = kSymbolRestBase;
        rest.left = 208;
        rest.right = 216;
        rest.topCode = 4;
        rest.bottomCode = 12;
        const auto after = ReadAfterBar(page, flats ? kSymbolKeyFlats : 0, 2, 54, 10, {rest});
        const char* what = flats ? "after flats" : "no key before";
        ASSERT_EQ(CountOf(after, kSymbolKeySharps), 1) << what;
        for (const SymbolRecord& key : after) {
            if (key.kind == kSymbolKeySharps) {
                EXPECT_EQ(key.value, 1) << what;
                EXPECT_NEAR(key.left, 243, 3) << what;
            }
        }
        EXPECT_EQ(CountOf(after, kSymbolRestBase), flats ? 0 : 1) << what;
    }
}

// Three sharps to one: naturals on the C's and the G's places only, then the F sharp the key keeps, beyond
// the reach of the search from the bar line. The key becomes one sharp; naturals on those places with no
// sharp after them change nothing, the F's place having no natural.
TEST_F(KeySignaturesTest, NaturalsOnTheLastPlacesLeaveTheFirstAccidentals) {
    for (const bool sharp : {true, false}) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawNatural(&page, 206, 130);  // C
        DrawNatural(&page, 226, 90);   // G
        if (sharp) {
            DrawSharp(&page, 320, 100);  // F
        }
        const auto after = ReadAfterBar(page, kSymbolKeySharps, 3, 54);
        const char* what = sharp ? "sharp" : "none";
        EXPECT_EQ(CountOf(after, kSymbolKeyNone), 0) << what;
        ASSERT_EQ(CountOf(after, kSymbolKeySharps), sharp ? 1 : 0) << what;
        for (const SymbolRecord& key : after) {
            if (key.kind == kSymbolKeySharps) {
                EXPECT_EQ(key.value, 1);
                EXPECT_NEAR(key.left, 206, 4);
            }
        }
    }
}

}  // namespace
