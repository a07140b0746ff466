// The order in which a text meets the readers decides what it becomes: flow-control and pedal words
// first, then musical marks (expressions, tempo, technique), page heading texts of large print, chord
// symbols and tuplet numbers, copyrights, lyrics and numbers, credits, and last titles or note texts.
// Decisions about page texts wait for the page's last stave group, so each group offers again what is
// still undecided.
#include "assembly/pagetexts/group_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "assembly/pagetexts/lyric_texts.h"
#include "assembly/pagetexts/number_texts.h"
#include "assembly/pagetexts/page_heading_texts.h"
#include "assembly/pagetexts/page_text_support.h"
#include "assembly/pagetexts/repeat_texts.h"
#include "assembly/stave_group_lookups.h"
#include "assembly/texts/chord_symbol_attach.h"
#include "assembly/texts/expression_texts.h"
#include "assembly/texts/shared_text_routines.h"
#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"
#include "recognition/reading/stave_group.h"

using namespace pagetexts;

namespace {

constexpr int16_t kArticulationFirst = 144;
constexpr int16_t kArticulationLast = 159;
// Articulation marks that a non-word may stand on (staccato dots read as letters).
constexpr int16_t kStaccato = 144;
constexpr int16_t kStaccatissimo = 145;
// A text with no more than this share of letters and digits (percent) is no word.
constexpr int32_t kLeastLetterPercent = 32;
// A note's value code of a semibreve, and the most signs the OCR kit makes of one.
constexpr int32_t kSemibreveValue = 7;
constexpr int32_t kSemibreveMisreadSigns = 3;
constexpr int32_t kJoinBufferUnits = 256;
constexpr int16_t kBottomLinePosition = 12;

int32_t TopLinePosition(int32_t lines) {
    return kBottomLinePosition + 2 * (std::max(lines, 1) - 1);
}

// A head of the engine's description on its stave's lines, or beyond the spaces next to its stave: the
// engine looks for heads out there only along the ledger lines it found, so the head hangs on a ledger
// line, or on the stave's own lines, which no letter does (two minims side by side, stems up over the
// stave's top line, read as "aa").
bool EngineHeadOnLines(const NoteRecord& n, int32_t lines) {
    return n.support >= kCertain && n.position != kBottomLinePosition - 1 &&
           n.position != TopLinePosition(lines) + 1;
}

// A head of the engine's description off its stave whose stem runs farther than a letter's stroke does: three
// spaces or more toward the stave (a minim under the stave, its stem up into it, read with the word under
// it), two or more away from it, where a letter's ascender or descender reaches half a space past its bowl
// (a minim of the upper voice over the stave, its stem shortened to two spaces and a half, read as "d" with
// its neighbours).
bool EngineHeadStemmedPastALetter(const NoteRecord& n, int32_t lines) {
    const bool below = n.position < kBottomLinePosition;
    const bool above = n.position > TopLinePosition(lines);
    if (n.support < kCertain || (!below && !above)) {
        return false;
    }
    const bool toward = below ? n.stemDown == 0 : n.stemDown != 0;
    return n.stemLength[ChosenStemCorner(n)] >= (toward ? 3 : 2);
}

bool IsMusicWordKind(uint8_t kind) {
    return kind == 6 || kind == 7 || kind == 8 || kind == 10 || kind == 19 || kind == 20 || kind == 21 ||
           (kind >= 50 && kind <= 99);
}

bool IsJoinableKind(uint8_t kind) {
    return !(kind == 0 || (kind >= 5 && kind <= 8) || kind == 10 || kind == 11 ||
             (kind >= 13 && kind <= 16) || (kind >= 19 && kind <= 21) || (kind >= 50 && kind <= 99) ||
             kind == kTextKindConsumed);
}

bool StartsItalic(const char16_t* text) {
    uint8_t marks[kStyleMarkBytes];
    TextStyleMarks(text, marks);
    return marks[kStyleMarkItalic] != 0;
}

struct Box {
    int32_t left, top, right, bottom;
};

// The text's box shrunk to the part where its letters stand.
Box CoreBox(const TextRef& t) {
    const int32_t h = t.Bottom() - t.Top();
    return {t.Left(), t.Top() + h / 4, t.Right(), t.Bottom() - h / 8};
}

class GroupTextPass {
public:
    GroupTextPass(TextItem* items, int32_t itemCount, TextLine* lines, int32_t lineCount,
                  const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t* noteCount,
                  int32_t first, SymbolRecord* symbols, int32_t* symbolCount, ArcRecord* arcs,
                  int32_t arcCount, LineRecord* lineRecords, int32_t lineRecordCount)
        : items_(items),
          itemCount_(itemCount),
          lines_(lines),
          lineCount_(lineCount),
          staves_(staves),
          staveCount_(staveCount),
          notes_(notes),
          noteCount_(noteCount),
          first_(first),
          symbols_(symbols),
          symbolCount_(symbolCount),
          arcs_(arcs),
          arcCount_(arcCount),
          lineRecords_(lineRecords),
          lineRecordCount_(lineRecordCount),
          lastGroup_(staves[first].system == staves[staveCount - 1].system),
          dpi_(PageScaleValue()) {}

    void Run() {
        for (int32_t i = 0; i < lineCount_; ++i) {
            Terminate(TextOf(&lines_[i]));
        }
        for (int32_t i = 0; i < itemCount_; ++i) {
            Terminate(TextOf(&items_[i]));
        }
        for (int32_t i = 0; i < lineCount_; ++i) {
            Offer(TextOf(&lines_[i]), kTextLineIdBase + i);
        }
        for (int32_t i = 0; i < itemCount_; ++i) {
            Offer(TextOf(&items_[i]), i);
        }
        if (lastGroup_) {
            OfferPageFoot();
        }
        AlignLyricLines(LyricPage());
        JoinAll(lines_, lineCount_, kJoinedLineUnits);
        JoinAll(items_, itemCount_, kJoinedItemUnits);
        MarkSubtitles();
        if (RecogScale.HandwritingPass) {
            return;
        }
        ForEachText([&](const TextRef& t, int32_t) { CheckSize(t); });
        for (int32_t i = 0; i < itemCount_; ++i) {
            SettleClashes(TextOf(&items_[i]));
        }
        for (int32_t i = 0; i < lineCount_; ++i) {
            SettleClashes(TextOf(&lines_[i]));
        }
        if (lastGroup_) {
            KeepOnePageNumber();
        }
    }

private:
    template <class Visit>
    void ForEachText(Visit visit) {
        for (int32_t i = 0; i < lineCount_; ++i) {
            visit(TextOf(&lines_[i]), kTextLineIdBase + i);
        }
        for (int32_t i = 0; i < itemCount_; ++i) {
            visit(TextOf(&items_[i]), i);
        }
    }

    RepeatTextContext RepeatPage() const {
        RepeatTextContext page;
        page.staves = staves_;
        page.staveCount = staveCount_;
        page.notes = notes_;
        page.noteCount = *noteCount_;
        page.symbols = symbols_;
        page.symbolCount = *symbolCount_;
        page.items = items_;
        page.itemCount = itemCount_;
        page.lines = lines_;
        page.lineCount = lineCount_;
        page.first = first_;
        return page;
    }

    LyricTextContext LyricPage() const {
        LyricTextContext page;
        page.items = items_;
        page.itemCount = itemCount_;
        page.lines = lines_;
        page.lineCount = lineCount_;
        page.staves = staves_;
        page.staveCount = staveCount_;
        page.notes = notes_;
        page.noteCount = *noteCount_;
        page.symbols = symbols_;
        page.symbolCount = *symbolCount_;
        page.first = first_;
        return page;
    }

    // Step by step, the first reader that deals with the text ends its turn.
    void Offer(const TextRef& t, int32_t id) {
        if (t.Kind() != kTextKindNone && t.Kind() != kTextKindHeldBack) {
            return;
        }
        const bool isLine = t.line != nullptr;
        const char16_t lead = t.Text()[0];
        if (lead == kFlowWordMarker) {
            AttachRepeatText(t, id, RepeatPage());
            return;
        }
        if (lead == kPedalWordMarker) {
            AttachPedalOrnamentText(t, id, RepeatPage());
            return;
        }
        if (AttachRepeatText(t, id, RepeatPage())) {
            return;
        }
        if (OverlapsSymbolText(t.Left(), t.Top(), t.Right(), t.Bottom(), items_, itemCount_, lines_,
                               lineCount_)) {
            t.Kind() = kTextKindConsumed;
            return;
        }
        const int32_t notes = *noteCount_;
        const int32_t symbols = *symbolCount_;
        if (AttachExpressionText(items_, itemCount_, lines_, lineCount_, isLine, staves_, staveCount_, notes_,
                                 notes, symbols_, symbols, first_, id) ||
            AttachTempoText(t, staves_, staveCount_, notes_, notes, symbols_, symbols, first_, id) ||
            AttachTechniqueText(t, staves_, staveCount_, notes_, notes, symbols_, symbols, first_, id)) {
            return;
        }
        const int32_t firstTop = staves_[0].topY;
        if (!RecogScale.HandwritingPass && t.Bottom() < firstTop && t.Bottom() - t.Top() > dpi_ / 3) {
            ReadTitleText(t, staves_, staveCount_, lastGroup_);
            return;
        }
        if (AttachChordSymbolText(items_, itemCount_, lines_, lineCount_, isLine, staves_, staveCount_,
                                  notes_, notes, symbols_, symbols, first_, id) ||
            (!isLine &&
             ReadTupletNumber(t.item, staves_, staveCount_, notes_, notes, first_, id, symbols_, symbols))) {
            return;
        }
        if (ReadCopyrightText(t, staves_, staveCount_, lastGroup_)) {
            ExtendCopyright(items_, itemCount_, lines_, lineCount_);
            return;
        }
        if (AttachLyricText(LyricPage(), id) ||
            ReadBarNumber(t, staves_, staveCount_, notes_, notes, first_, id, symbols_, symbols) ||
            ReadPageNumber(t, staves_, staveCount_, lastGroup_) ||
            ReadCreditWords(t, staves_, staveCount_, lastGroup_) ||
            ReadComposerByPosition(t, staves_, staveCount_, lastGroup_) ||
            ReadLyricistByPosition(t, staves_, staveCount_, lastGroup_)) {
            return;
        }
        if (t.Bottom() <= firstTop) {
            ReadTitleText(t, staves_, staveCount_, lastGroup_);
        } else if (!AttachNoteText(t, staves_, staveCount_, notes_, notes, first_, id)) {
            ReadTitleText(t, staves_, staveCount_, lastGroup_);
        }
    }

    // A word on a row of syllables under the last stave, or above the first such row, is a syllable the
    // lyric reader could not place (the lyric rows take it up yet) or a sign read as letters, not a page
    // foot text: made one, it would carry the rows of syllables under it into the page foot. A row holds
    // two syllables at least: a line of the foot read as one long syllable makes no row.
    bool AmongTheSyllables(const TextRef& t) {
        const int32_t tol = dpi_ / 24;
        const int32_t lastBottom = staves_[staveCount_ - 1].bottomY;
        std::vector<TextRef> syllables;
        ForEachText([&](const TextRef& o, int32_t) {
            if (o.Kind() == kTextKindLyric && TextCentreY(o) > lastBottom) {
                syllables.push_back(o);
            }
        });
        for (const TextRef& o : syllables) {
            const bool row = std::any_of(syllables.begin(), syllables.end(), [&](const TextRef& p) {
                return !(p.item == o.item && p.line == o.line) && std::abs(p.Baseline() - o.Baseline()) < tol;
            });
            if (row && (std::abs(o.Baseline() - t.Baseline()) < tol || t.Top() < o.Top())) {
                return true;
            }
        }
        return false;
    }

    void OfferPageFoot() {
        ForEachText([&](const TextRef& t, int32_t) {
            const uint8_t kind = t.Kind();
            if ((kind == kTextKindNone || kind == kTextKindNote ||
                 (kind == kTextKindConsumed && t.FromEngine())) &&
                !AmongTheSyllables(t)) {
                ReadPageFootText(t, staves_, staveCount_, true);
            }
        });
        ExtendPageFoot(items_, itemCount_, lines_, lineCount_);
    }

    // Whether l may join k: the same kind (for note texts, of the same slant), or a page number, note
    // text or lyric of the same slant beside a page text.
    static bool JoinCandidate(const TextRef& k, const TextRef& l, int32_t longest) {
        const uint8_t kind = k.Kind();
        const uint8_t other = l.Kind();
        bool styleTest = false;
        if (other == kind) {
            styleTest = kind == kTextKindNote;
        } else if (other == kTextKindPageNumber || other == kTextKindNote || other == kTextKindLyric) {
            styleTest = true;
        } else {
            return false;
        }
        if (styleTest && StartsItalic(k.Text()) != StartsItalic(l.Text())) {
            return false;
        }
        const int32_t m = CentreOf(k.Top(), k.Bottom());
        const int32_t g = (k.Bottom() - k.Top()) / 2;
        if (!(l.Top() <= m && m <= l.Bottom() && l.Top() >= k.Top() - g && l.Bottom() <= k.Bottom() + g)) {
            return false;
        }
        if (l.Length() + k.Length() + 1 > longest) {
            return false;
        }
        const int32_t h = k.Bottom() - k.Top();
        return k.Left() - h < l.Right() && l.Left() < k.Right() + h;
    }

    static void Join(const TextRef& k, const TextRef& l) {
        Text_StripControlChars(l.Text(), l.Text());
        const bool kFirst = k.Left() < l.Left();
        char16_t joined[kJoinBufferUnits] = {};
        Str_Format(joined, kJoinBufferUnits, u"%s %s", kFirst ? k.Text() : l.Text(),
                   kFirst ? l.Text() : k.Text());
        if (k.Kind() == kTextKindCopyright) {
            NormaliseCopyrightSign(joined);
        }
        const int32_t n = std::min(TextLength(joined, kJoinBufferUnits), k.Capacity() - 1);
        std::copy(joined, joined + n, k.Text());
        k.Text()[n] = 0;
        k.Left() = std::min(k.Left(), l.Left());
        k.Top() = std::min(k.Top(), l.Top());
        k.Right() = std::max(k.Right(), l.Right());
        k.Bottom() = std::max(k.Bottom(), l.Bottom());
        l.Kind() = kTextKindConsumed;
    }

    // Sweeps until a sweep joins nothing; each join consumes a text, so the sweeps end.
    template <class Record>
    static void JoinAll(Record* records, int32_t count, int32_t longest) {
        bool joined = true;
        while (joined) {
            joined = false;
            for (int32_t i = 0; i < count; ++i) {
                const TextRef k = TextOf(&records[i]);
                if (!IsJoinableKind(k.Kind())) {
                    continue;
                }
                for (int32_t j = 0; j < count && IsJoinableKind(k.Kind()); ++j) {
                    const TextRef l = TextOf(&records[j]);
                    if (j != i && JoinCandidate(k, l, longest)) {
                        Join(k, l);
                        joined = true;
                    }
                }
            }
        }
    }

    void MarkSubtitles() {
        int32_t tallest = 0;
        ForEachText([&](const TextRef& t, int32_t) {
            if (t.Kind() == kTextKindTitle) {
                tallest = std::max({tallest, t.Bottom() - t.Top(), 1});
            }
        });
        if (tallest == 0) {
            return;
        }
        ForEachText([&](const TextRef& t, int32_t) {
            if (t.Kind() == kTextKindTitle && (t.Bottom() - t.Top()) * 100 / tallest <= kSubtitlePercent) {
                t.Kind() = kTextKindSubtitle;
            }
        });
    }

    static bool IsSignKind(uint8_t kind) { return (kind >= 19 && kind <= 21) || (kind >= 50 && kind <= 99); }

    void CheckSize(const TextRef& t) {
        const uint8_t kind = t.Kind();
        const int32_t w = t.Right() - t.Left();
        const int32_t h = t.Bottom() - t.Top();
        if (lastGroup_ && kind != kTextKindConsumed && kind != kTextKindNone && kind != kTextKindTitle &&
            kind != kTextKindSubtitle && !IsSignKind(kind) && (h > dpi_ / 3 || t.Top() >= t.Bottom())) {
            t.Kind() = kTextKindConsumed;
            return;
        }
        if (kind == kTextKindConsumed || kind == kTextKindNone || IsSignKind(kind)) {
            return;
        }
        const int32_t tiny = dpi_ / 40;
        if ((w <= tiny && h <= tiny) || (kind == kTextKindLyric && (w <= dpi_ / 100 || h <= tiny))) {
            t.Kind() = kTextKindConsumed;
        }
    }

    // The stave of a note or symbol of the group by the stave number it carries; -1 when there is none.
    int32_t StaveOf(int32_t number) const { return FindStaveInGroup(staves_, staveCount_, first_, number); }

    static bool Meets(const Box& a, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return left <= a.right && a.left <= right && top <= a.bottom && a.top <= bottom;
    }

    // Step 3 of the clash rules: a word over notes. Answers false when the text was dropped. A text of
    // one sign says too little to unmake a note: the OCR kit reads a semibreve or a grace note alone as
    // "o", "e" or "i", so such a text gives way where a longer one would remove the note. Below 300 dots
    // per inch it reads a semibreve with its ledger line or a neighbour as two or three signs ("oo",
    // "al", "05"), and a text that short gives way to a semibreve as well.
    bool SettleNotes(const TextRef& t, const Box& core, int shape, bool isProtected, int32_t signs) {
        const bool nonWord = shape == 2;
        for (int32_t i = 0; i < *noteCount_;) {
            const NoteRecord& n = notes_[i];
            const int32_t stave = StaveOf(n.staveInGroup);
            if (!LiveNote(n) || stave < 0 || staves_[stave].lines == 4 || staves_[stave].lines == 6) {
                ++i;
                continue;
            }
            const int32_t space = Stave_GapRounded(staves_, staveCount_, stave);
            if (!(n.right >= t.Left() && t.Right() >= n.left && n.top <= core.bottom &&
                  n.top + space >= core.top)) {
                ++i;
                continue;
            }
            bool remove = false;
            if (!nonWord) {
                if (n.confidence > 99 || (!isProtected && staves_[stave].lines > 3 && n.value <= 5 &&
                                          n.doubt != 5 && n.small == 0)) {
                    t.Kind() = kTextKindConsumed;
                    return false;
                }
                remove = shape == 0 || n.small != 0 || n.value > 5;
            } else {
                if (n.confidence > 99 || n.small == 0) {
                    t.Kind() = kTextKindConsumed;
                    return false;
                }
                remove = true;
            }
            const bool semibreve = n.value == kSemibreveValue && n.small == 0;
            if (remove && (signs == 1 || (semibreve && signs <= kSemibreveMisreadSigns) ||
                           EngineHeadOnLines(n, staves_[stave].lines) ||
                           EngineHeadStemmedPastALetter(n, staves_[stave].lines))) {
                t.Kind() = kTextKindConsumed;
                return false;
            }
            if (remove) {
                Notes_RemoveAt(notes_, noteCount_, i);
            } else {
                ++i;
            }
        }
        return true;
    }

    bool SettleMarks(const TextRef& t, const Box& core, int shape, bool isProtected) {
        const bool nonWord = shape == 2;
        for (int32_t i = 0; i < *noteCount_; ++i) {
            NoteRecord& n = notes_[i];
            if (!LiveNote(n)) {
                continue;
            }
            for (int32_t k = 0; k < std::clamp<int32_t>(n.markCount, 0, kMaxMarks);) {
                const NoteMark& m = n.marks[k];
                if (m.code < kArticulationFirst || m.code > kArticulationLast ||
                    !Meets(core, m.left, m.top, m.right, m.bottom)) {
                    ++k;
                    continue;
                }
                // A chord symbol of one letter over a sure mark is the mark's own ink read as text (a
                // strong accent read as "A"): the text gives way as an unprotected one would.
                if ((nonWord && m.code != kStaccato && m.code != kStaccatissimo) ||
                    ((!isProtected || t.Kind() == kTextKindChord) && m.doubt <= 0 && t.Length() < 2)) {
                    t.Kind() = kTextKindConsumed;
                    return false;
                }
                if (shape == 0) {
                    std::copy(n.marks + k + 1, n.marks + n.markCount, n.marks + k);
                    --n.markCount;
                } else {
                    ++k;
                }
            }
        }
        return true;
    }

    // A bar line is no text's ink: it runs through the stave, and a word or mark that meets it (a pedal or
    // ornament word read from a speck beside it) leaves it standing, as a bar line lost merges two bars.
    bool SettleSymbols(const TextRef& t, const Box& core, int shape, bool isProtected) {
        for (int32_t i = 0; i < *symbolCount_;) {
            const SymbolRecord& s = symbols_[i];
            const int32_t stave = StaveOf(s.staveInGroup);
            if (!LiveSymbol(s) || stave < 0 || IsBarlineKind(s.kind)) {
                ++i;
                continue;
            }
            const int32_t y0 = Stave_YOfQuarterStep(staves_, staveCount_, stave, s.left, s.topCode);
            const int32_t y1 = Stave_YOfQuarterStep(staves_, staveCount_, stave, s.left, s.bottomCode);
            if (!Meets(core, s.left, std::min(y0, y1), s.right, std::max(y0, y1))) {
                ++i;
                continue;
            }
            if (isProtected && shape == 0) {
                Symbols_RemoveAt(symbols_, symbolCount_, i);
                continue;
            }
            t.Kind() = kTextKindConsumed;
            return false;
        }
        return true;
    }

    bool ClearOfCurves(const TextRef& t, const Box& core) const {
        for (int32_t i = 0; i < arcCount_; ++i) {
            const ArcRecord& a = arcs_[i];
            if (!(a.x0 <= t.Right() && t.Left() <= a.x1)) {
                continue;
            }
            int32_t low = std::min(a.y0, a.y1);
            int32_t high = std::max(a.y0, a.y1);
            if (a.peakPosition != kArcUnused) {
                // The peak stands off the chord, at its stored share of the chord's length.
                const double length = std::hypot(double(a.x1 - a.x0), double(a.y1 - a.y0));
                const double along = a.y0 + (a.y1 - a.y0) * (a.peakPosition & 0x7F) / 128.0;
                const double off = length * (a.peakDistance & 0x7F) / 128.0;
                const int32_t peak = static_cast<int32_t>(
                    std::lround((a.peakDistance & kArcBulgesUp) != 0 ? along - off : along + off));
                low = std::min(low, peak);
                high = std::max(high, peak);
            }
            if (low <= core.bottom && core.top <= high) {
                return false;
            }
        }
        for (int32_t i = 0; i < lineRecordCount_; ++i) {
            const LineRecord& l = lineRecords_[i];
            if ((l.flags & kLineUsed) != 0 && Meets(core, std::min(l.x0, l.x1), std::min(l.y0, l.y1),
                                                    std::max(l.x0, l.x1), std::max(l.y0, l.y1))) {
                return false;
            }
        }
        return true;
    }

    // A letter on a stem, or among the flags and beams beside it, is part of the note.
    bool ClearOfStems(const TextRef& t) const {
        const int32_t yc = TextCentreY(t);
        for (int32_t i = 0; i < *noteCount_; ++i) {
            const NoteRecord& n = notes_[i];
            const int32_t stave = StaveOf(n.staveInGroup);
            if (!LiveNote(n) || n.value > 5 || stave < 0) {
                continue;
            }
            const int32_t s = Stave_GapRounded(staves_, staveCount_, stave);
            const int k = 2 * (n.stemDown != 0 ? 1 : 0) + (n.stemRight != 0 ? 1 : 0);
            const int32_t offset = n.stemShape[k] & 0xFF;
            const int32_t x =
                n.stemRight != 0 ? n.right + 4 * ScaleUnit() - offset : n.left - 4 * ScaleUnit() + offset;
            const bool elementsRight = n.beamFlags[1] != 0;
            int32_t bandLeft = 0;
            int32_t bandRight = 0;
            if (n.stemRight != 0) {
                bandLeft = elementsRight ? x - s / 2 : x - s / 2 - 2 * s;
                bandRight = elementsRight ? x + 2 * s : x;
            } else {
                bandLeft = elementsRight ? x : x - 2 * s;
                bandRight = elementsRight ? x + 2 * s + s / 2 : x + s / 2;
            }
            if (bandLeft < t.Right() && t.Left() < bandRight && n.extentTop < yc && yc < n.extentBottom) {
                return false;
            }
            const int32_t reach = std::max<int32_t>(n.stemLength[k], 0) * s;
            const int32_t y1 = n.stemDown != 0 ? n.top : n.top - reach;
            const int32_t y2 = n.stemDown != 0 ? n.top + s + reach : n.top + s;
            if (t.Left() <= x && x <= t.Right() && y1 < yc && yc < y2) {
                return false;
            }
        }
        return true;
    }

    void SettleClashes(const TextRef& t) {
        const uint8_t kind = t.Kind();
        if (kind == kTextKindNone || kind == kTextKindConsumed) {
            return;
        }
        int shape = TextWordShape(t.Text());
        if (kind == kTextKindChord || IsSignKind(kind)) {
            shape = 0;
        }
        const bool isProtected = shape != 2 && IsMusicWordKind(kind);
        int32_t letters = 0;
        int32_t characters = 0;
        for (int32_t i = 0; i < t.Length(); ++i) {
            letters += Char_IsAlnum(t.Text()[i]) ? 1 : 0;
            characters += IsControlChar(t.Text()[i]) ? 0 : 1;
        }
        if (!isProtected &&
            (letters == 0 || letters * 100 / std::max(characters, 1) <= kLeastLetterPercent)) {
            t.Kind() = kTextKindConsumed;
            return;
        }
        const Box core = CoreBox(t);
        if (!SettleNotes(t, core, shape, isProtected, characters) || letters > 1) {
            return;
        }
        if (!SettleMarks(t, core, shape, isProtected) || !SettleSymbols(t, core, shape, isProtected)) {
            return;
        }
        if (!isProtected && (!ClearOfCurves(t, core) || !ClearOfStems(t))) {
            t.Kind() = kTextKindConsumed;
        }
    }

    void KeepOnePageNumber() {
        int32_t kept = -1;
        for (int32_t i = 0; i < itemCount_; ++i) {
            if (items_[i].kind == kTextKindPageNumber && (kept < 0 || items_[i].style < items_[kept].style)) {
                kept = i;
            }
        }
        for (int32_t i = 0; i < itemCount_; ++i) {
            if (i != kept && items_[i].kind == kTextKindPageNumber) {
                items_[i].kind = kTextKindConsumed;
            }
        }
    }

    TextItem* items_;
    int32_t itemCount_;
    TextLine* lines_;
    int32_t lineCount_;
    const StaveRecord* staves_;
    int32_t staveCount_;
    NoteRecord* notes_;
    int32_t* noteCount_;
    int32_t first_;
    SymbolRecord* symbols_;
    int32_t* symbolCount_;
    ArcRecord* arcs_;
    int32_t arcCount_;
    LineRecord* lineRecords_;
    int32_t lineRecordCount_;
    bool lastGroup_;
    int32_t dpi_;
};

}  // namespace

bool InterpretGroupTexts(TextItem* texts, int32_t* textCount, TextLine* lines, int32_t* lineCount,
                         const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t* noteCount,
                         int32_t first, SymbolRecord* symbols, int32_t* symbolCount, ArcRecord* arcs,
                         int32_t* arcCount, LineRecord* lineRecords, int32_t* lineRecordCount) {
    if (staves == nullptr || staveCount < 1 || first < 0 || first >= staveCount) {
        return true;
    }
    // Counts from outside the pass are kept within the arrays' limits.
    *noteCount = std::clamp(*noteCount, 0, kMaxNotes);
    *symbolCount = std::clamp(*symbolCount, 0, kMaxSymbols);
    GroupTextPass pass(texts, std::clamp(*textCount, 0, kMaxTextItems), lines,
                       std::clamp(*lineCount, 0, kMaxTextLines), staves, staveCount, notes, noteCount, first,
                       symbols, symbolCount, arcs, std::clamp(*arcCount, 0, kMaxArcs), lineRecords,
                       std::clamp(*lineRecordCount, 0, kMaxLines));
    pass.Run();
    return true;
}

bool InterpretGroupTexts_Stage(StaveGroupContext* group) {
    PageArrays* a = group->arrays;
    return InterpretGroupTexts(a->texts, &a->textCount, a->textLines, &a->textLineCount, group->staves,
                               *group->staveCount, a->notes, &a->noteCount, group->first, a->symbols,
                               &a->symbolCount, a->arcs, &a->arcCount, a->lines, &a->lineCount);
}
