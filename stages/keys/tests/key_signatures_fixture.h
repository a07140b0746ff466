// The drawn stave of the key-signature tests (gap 20 from y 100): sharps, flats and naturals drawn as
// strokes, the 8 x 8 templates made from the same drawings by the program's own template maker, the
// records of the anchors, and the search over them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "recognition/templates/bitmap_transforms.h"
#include "recognition/templates/template_files.h"
#include "stages/appendages/appendage_passes.h"
#include "stages/keys/key_signatures.h"
#include "stages/symbol_arrays.h"
#include "stages/symbols/tests/symbol_test_page.h"

namespace key_signature_tests {

constexpr int kGap = 20;
// The template class of the note accidentals' natural.
constexpr uint8_t kMarkNaturalClass = 128;

class KeySignaturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *TemplateStore_Block(8, 8);
        page_.AddStave(5);
    }
    void TearDown() override { *TemplateStore_Block(8, 8) = saved_; }

    // A sharp centred on row y: two stems, the right one higher, and two thick bars.
    void DrawSharp(SymbolTestPage* p, int x, int y) {
        p->Fill(x, y - 26, x + 2, y + 30);
        p->Fill(x + 12, y - 30, x + 14, y + 26);
        p->Fill(x - 1, y - 10, x + 15, y - 7);
        p->Fill(x - 1, y + 7, x + 15, y + 10);
    }
    // A flat whose bowl sits in the space below row y; the stem rises stemTop rows above y.
    void DrawFlat(SymbolTestPage* p, int x, int y, int stemTop) {
        p->Fill(x, y - stemTop, x + 2, y + 10);
        p->Fill(x + 3, y - 2, x + 11, y);
        p->Fill(x + 9, y, x + 12, y + 7);
        p->Fill(x + 3, y + 8, x + 10, y + 10);
    }
    static bool IsAccidentalKey(const SymbolRecord& r) {
        return r.kind == kSymbolKeyFlats || r.kind == kSymbolKeySharps;
    }
    // A natural centred on row y: the left stem rises above it, the right one, from rightStem, falls
    // below it.
    void DrawNatural(SymbolTestPage* p, int x, int y, int rightStem = 10) {
        p->Fill(x, y - 30, x + 2, y + 10);
        p->Fill(x + rightStem, y - 10, x + 12, y + 30);
        p->Fill(x, y - 8, x + 12, y - 5);
        p->Fill(x, y + 5, x + 12, y + 8);
    }
    // Six naturals set close from column x on the places of six flats, B E A D G C.
    void DrawSixNaturals(SymbolTestPage* p, int x) {
        const int places[6] = {140, 110, 150, 120, 160, 130};
        for (int k = 0; k < 6; ++k) {
            DrawNatural(p, x + 16 * k, places[k], 8);
        }
    }
    // A template group of the class from a gap-square window of a drawing at (x, y).
    void AddTemplate(uint8_t cls, const SymbolTestPage& drawing, int x, int y) {
        std::vector<uint8_t> crop(size_t(4 * kGap), 0);
        for (int r = 0; r < kGap; ++r) {
            for (int c = 0; c < kGap; ++c) {
                const int sx = x + c, sy = y + r;
                if ((drawing.bits[size_t(sy * 4 * (drawing.rowWords + 1) + sx / 8)] >> (sx % 8)) & 1) {
                    crop[size_t(r * 4 + c / 8)] |= uint8_t(1 << (c % 8));
                }
            }
        }
        const size_t at = records_.size();
        records_.resize(at + 8 * 40, 0);
        records_[at] = cls;
        records_[at + 1] = 15;
        TemplateRecord_MakeVariants(crop.data(), kGap, kGap, 0, 8, 8, 8, 8, 2, 2, records_.data() + at);
        TemplateBlock* block = TemplateStore_Block(8, 8);
        block->records = records_.data();
        block->count = static_cast<uint16_t>(records_.size() / 40);
    }
    // Reads page, the templates of the key's sharp and of the natural made from the windows at (sharpX, 90)
    // and (naturalX, 90).
    void UseSharpAndNaturalTemplates(const SymbolTestPage& page, int sharpX, int naturalX) {
        page_ = page;
        records_.clear();
        AddTemplate(kSymbolKeySharps, page_, sharpX, 90);
        AddTemplate(kMarkNaturalClass, page_, naturalX, 90);
    }
    // Empties the records but for a key of two sharps at the stave's start.
    void StartWithTwoSharps() {
        count_ = 0;
        AddClef(kSymbolKeySharps, 40, 60);
        symbols_[0].value = 2;
    }
    void AddClef(int kind, int left, int right) {
        SymbolRecord& r = symbols_[count_++];
        r = SymbolRecord{};
        r.kind = static_cast<uint16_t>(kind);
        r.left = static_cast<int16_t>(left);
        r.right = static_cast<int16_t>(right);
        r.topCode = 4;
        r.bottomCode = 12;
    }
    void Find(int first = 0) {
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, first, &count_);
    }
    // Reads the key after a treble clef on the page, with the templates made from the flat drawn at x 66
    // on the middle line.
    const SymbolRecord* FindFlatsAfterTrebleClef(const SymbolTestPage& page) {
        page_ = page;
        records_.clear();
        AddTemplate(kSymbolKeyFlats, page_, 65, 130);
        count_ = 0;
        AddClef(2, 30, 60);
        Find();
        return Key();
    }
    // A valid head of the first stave on C's row (the third space, y 130), columns left to right.
    static NoteRecord HeadOnCsRow(int left, int right) {
        NoteRecord n;
        n.left = static_cast<int16_t>(left);
        n.right = static_cast<int16_t>(right);
        n.top = 122;
        n.bottom = 138;
        n.doubt = -5;
        return n;
    }
    // The crotchet head as the engine's description holds it (or, with engine false, as the stages found
    // it), with the accidentals of the codes given as its own, on its box.
    static NoteRecord Owning(NoteRecord n, std::initializer_list<int16_t> codes, bool engine = true) {
        n.support = engine ? kCertain : 0;
        n.value = 5;
        for (const int16_t code : codes) {
            n.marks[n.markCount++] = NoteMark{n.left, n.right, n.top, n.bottom, code, 0, 0, -1, 0};
        }
        return n;
    }
    // A valid head from column left and row top, the size of a head on the test pages.
    static NoteRecord HeadAt(int left, int top) {
        NoteRecord n;
        n.left = static_cast<int16_t>(left), n.right = static_cast<int16_t>(left + 18);
        n.top = static_cast<int16_t>(top), n.bottom = static_cast<int16_t>(top + 16);
        n.doubt = -5;
        return n;
    }
    // Reads the key after a bar line of the kind given at 194-200, a key of one sharp before it, with the
    // notes given: whether a key of none was read after the bar line.
    bool OneSharpCancelledAfter(int anchorKind, const NoteRecord* notes, int32_t noteCount) {
        count_ = 0;
        AddClef(kSymbolKeySharps, 40, 60);
        symbols_[count_ - 1].value = 1;
        AddClef(anchorKind, 194, 200);
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, notes, noteCount);
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].kind == kSymbolKeyNone && symbols_[i].left > 200) {
                return true;
            }
        }
        return false;
    }
    // The head with an augmentation dot.
    static NoteRecord Dotted(NoteRecord n) {
        n.dots = 1;
        return n;
    }
    // A valid head over the columns of an accidental drawn at x 126, from row top.
    static NoteRecord HeadOverColumn126(int top) {
        NoteRecord n;
        n.left = 124, n.right = 142, n.top = static_cast<int16_t>(top),
        n.bottom = static_cast<int16_t>(top + 16);
        n.doubt = -5;
        return n;
    }
    // The accidentals of the key read after the records added, given one head of the stave; 0 for none.
    int KeyValueGiven(const NoteRecord& note) { return KeyValueGiven(std::vector<NoteRecord>{note}); }
    int KeyValueGiven(const std::vector<NoteRecord>& notes) {
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, notes.data(), int32_t(notes.size()));
        const SymbolRecord* key = Key();
        return key == nullptr ? 0 : key->value;
    }
    const SymbolRecord* Key() const {
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].kind == kSymbolKeyFlats || symbols_[i].kind == kSymbolKeySharps) {
                return &symbols_[i];
            }
        }
        return nullptr;
    }
    // A five-line stave with one sharp drawn on the top line at column x, after a bar line at 312, and the
    // template of that sharp.
    void OneSharpAfterABarLine(int x) {
        SymbolTestPage page(700, 300);
        page.AddStave(5);
        DrawSharp(&page, x, 100);
        page_ = page;
        AddTemplate(kSymbolKeySharps, page_, x - 1, 90);
    }
    // The key the search after that bar line gives (0 none), with the clef at the line's start, a further
    // clef when clefRight is not 0, and the heads given.
    int KeyAfterTheBarLine(const NoteRecord* notes, int32_t noteCount, int clefLeft = 0, int clefRight = 0) {
        count_ = 0;
        AddClef(2, 30, 60);
        AddClef(48, 312, 314);
        if (clefRight > 0) {
            AddClef(2, clefLeft, clefRight);
        }
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, notes, noteCount);
        const SymbolRecord* key = Key();
        return key == nullptr ? 0 : key->value;
    }

    // Reads the page after a bar line of kind anchorKind at 194-200, a key of keyValue accidentals of
    // keyKind in force before it (kind 0 for none) and the extra records given, with the templates made
    // from a sharp and a natural (its right stem from naturalStem) drawn at the page's right: the records
    // that stand beyond the bar line after the search.
    std::vector<SymbolRecord> ReadAfterBar(SymbolTestPage page, int keyKind, int keyValue, int anchorKind,
                                           int naturalStem = 10,
                                           const std::vector<SymbolRecord>& extra = {}) {
        DrawSharp(&page, 606, 100);
        DrawNatural(&page, 506, 100, naturalStem);
        UseSharpAndNaturalTemplates(page, 605, 505);
        return SearchAfterBar(keyKind, keyValue, anchorKind, extra);
    }
    // The search of ReadAfterBar on page_ with the templates already made.
    std::vector<SymbolRecord> SearchAfterBar(int keyKind, int keyValue, int anchorKind,
                                             const std::vector<SymbolRecord>& extra = {}) {
        count_ = 0;
        if (keyKind != 0) {
            AddClef(keyKind, 40, 60);
            symbols_[count_ - 1].value = keyValue;
        }
        AddClef(anchorKind, 194, 200);
        for (const SymbolRecord& r : extra) {
            symbols_[count_++] = r;
        }
        const NoteRecord none[1] = {};
        FindKeySignatureAfterClef(page_.Page(), page_.staves.data(), int32_t(page_.staves.size()), 0, 0,
                                  symbols_, 0, &count_, none, 0);
        std::vector<SymbolRecord> after;
        for (int i = 0; i < count_; ++i) {
            if (symbols_[i].left > 200) {
                after.push_back(symbols_[i]);
            }
        }
        return after;
    }
    static int CountOf(const std::vector<SymbolRecord>& records, uint16_t kind) {
        return static_cast<int>(std::count_if(records.begin(), records.end(),
                                              [kind](const SymbolRecord& r) { return r.kind == kind; }));
    }

    TemplateBlock saved_;
    std::vector<uint8_t> records_;
    SymbolTestPage page_{700, 300};
    SymbolRecord symbols_[kSymbolsAllocated];
    int32_t count_ = 0;
};

}  // namespace key_signature_tests
