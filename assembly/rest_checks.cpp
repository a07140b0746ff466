// Rest checks. On a handwritten page rests and notes overlap loosely in x, so there the vertical extent
// decides: a note clearly above or below the rest shares its place in time, one beside it does not.
#include "assembly/rest_checks.h"

#include <cmath>

#include "assembly/stave_group_lookups.h"
#include "foundation/text/text_conversion.h"

namespace {

// Settles where the rests of one group of staves stand in time and how many bars a multi-bar rest
// lasts. CheckRestsAgainstNotes compares each rest with the notes and the other rests of its stave
// and moves it to just right of the event it shares a place with. SymbolExtent supplies the boxes
// in page pixels for that, and on handwritten pages the heights decide as well. Rests are moved in
// place, in index order, so later rests are compared with the new positions of earlier ones.
// ClassifyGroupTexts separately takes bar numbers from the texts above multi-bar rests.
constexpr int32_t kStemFactor = 4;  // stems stand this many scale units outside the head's edge
// Stands in a multi-bar rest's value until its number has been looked for; ClassifyGroupTexts
// touches only rests that still hold it.
constexpr int32_t kUnreadBars = 1000;

void NoBox(int32_t* x0, int32_t* x1, int32_t* y0, int32_t* y1) {
    *x0 = *x1 = *y0 = *y1 = kNoExtent;
}

constexpr uint16_t kWholeRestKind = 71;

// Kind 74, the multi-bar rest, lies outside this range, so it neither moves nor pushes another
// rest.
bool IsRest(uint16_t kind) {
    return kind >= 64 && kind <= 71;
}

// Expects the scale of this stave to be set already, as SymbolExtent does before the call. A stave
// of another kind or a stem without length leaves the box at kNoExtent.
void StemBox(const NoteRecord& n, const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t* x0,
             int32_t* x1, int32_t* y0, int32_t* y1) {
    NoBox(x0, x1, y0, y1);
    const StaveRecord& s = staves[stave];
    // On tablature the box covers the head's width from the first line to the last; a line count
    // of 0 is treated as one line, not as index -1.
    if (s.kind == kStaveTablature) {
        *x0 = n.left;
        *x1 = n.right;
        *y0 = s.topY + Stave_LineYRounded(staves, stave, 0, n.left);
        *y1 = s.topY + Stave_LineYRounded(staves, stave, s.lines > 0 ? s.lines - 1 : 0, n.left);
        return;
    }
    if (s.kind != kStaveOrdinary && s.kind != kStaveFewLines) {
        return;
    }
    const int k = ChosenStemCorner(n);
    const int32_t len = n.stemLength[k];
    const int32_t off = n.stemShape[k] & 0xFF;
    if (len < 1) {
        return;
    }
    // The box is two units wide and centred kStemFactor units outside the head, less the shape's
    // offset. With u = 2 and no offset, a head ending at 100 gives 106 to 110, centre 108; a head
    // starting at 80 gives 70 to 74, centre 72.
    const int32_t u = ScaleUnit();
    const float h = static_cast<float>(Stave_Gap(staves, staveCount, stave)) * 0.5f;
    const int32_t gr = Stave_GapRounded(staves, staveCount, stave);
    *x0 = n.stemRight != 0 ? n.right + u * (kStemFactor - 1) - off : n.left - u * (kStemFactor + 1) + off;
    *x1 = *x0 + 2 * u;
    // h is half a gap, so the length is len gaps and a half: len 3 at a gap of 10 gives 30 + 5 =
    // 35 px.
    const int32_t length = static_cast<int32_t>(static_cast<float>(len) * 2.0f * h + h);
    // A head is one gap tall, so a downward stem starts at its lower edge and an upward one ends
    // at its top; the stem box never includes the head.
    if (n.stemDown != 0) {
        *y0 = n.top + gr;
        *y1 = *y0 + length;
    } else {
        *y0 = n.top - length;
        *y1 = n.top;
    }
}

// A note's vertical extent on a handwritten page: its head, with its stem for values that carry one.
void NoteHeight(const NoteRecord* notes, int32_t noteCount, const SymbolRecord* symbols,
                const StaveRecord* staves, int32_t staveCount, int32_t group, int32_t i, int32_t* top,
                int32_t* bottom) {
    int32_t x0, x1, y0, y1;
    SymbolExtent(notes, noteCount, symbols, staves, staveCount, group, kExtentHead, i, &x0, &x1, &y0, &y1);
    *top = y0;
    *bottom = y1;
    // Longer values count with the head alone. For the others the two boxes are merged: a head
    // from 420 to 430 with an upward stem of 35 px reaches from 385 to 430.
    if (notes[i].value <= 6) {
        SymbolExtent(notes, noteCount, symbols, staves, staveCount, group, kExtentStem, i, &x0, &x1, &y0,
                     &y1);
        *top = y0 < *top ? y0 : *top;
        *bottom = y1 > *bottom ? y1 : *bottom;
    }
}

// Handwritten: a neighbour above or below the rest is a hit; beside it, only when it covers its middle.
bool HandwrittenHit(int32_t top, int32_t bottom, int32_t left, int32_t right, int32_t sL, int32_t sR,
                    int32_t sTop, int32_t sBot) {
    // The neighbour may overlap the rest by up to a third of its own height and still count as
    // above or below. From 385 to 430 the third is 15, so a rest ending at 400 is a hit and one
    // ending at 401 is not.
    const int32_t third = (bottom - top) / 3;
    if (top + third >= sBot || bottom - third <= sTop) {
        return true;
    }
    // Beside the rest, the neighbour has to span its whole middle third: for a rest from 100 to
    // 130 it must start before 110 and end after 120.
    const int32_t sThird = (sR - sL) / 3;
    return left < sL + sThird && right > sR - sThird;
}

}  // namespace

// A type outside the known range leaves the four outputs untouched, whereas an item that has no
// box sets them to kNoExtent. The index is checked against noteCount for notes, but for symbols no
// count is passed, so the caller has to keep it in range.
void SymbolExtent(const NoteRecord* notes, int32_t noteCount, const SymbolRecord* symbols,
                  const StaveRecord* staves, int32_t staveCount, int32_t group, int32_t type, int32_t i,
                  int32_t* x0, int32_t* x1, int32_t* y0, int32_t* y1) {
    if (type < kExtentSymbol || type > kExtentNoteMark) {
        return;
    }
    NoBox(x0, x1, y0, y1);
    if (type == kExtentNone || i < 0) {
        return;
    }
    // Here i counts through the marks of all notes in order. If the notes hold 2, 0 and 3 marks, i
    // = 3 drops to 1 after the first note and finds the second mark of the third.
    if (type == kExtentNoteMark) {
        for (int32_t n = 0; n < noteCount; ++n) {
            // The count is held between 0 and kMaxMarks so that a bad record cannot lead past the
            // marks array or make i grow.
            const int32_t marks = notes[n].markCount < 0
                                      ? 0
                                      : (notes[n].markCount > kMaxMarks ? kMaxMarks : notes[n].markCount);
            if (i < marks) {
                const NoteMark& m = notes[n].marks[i];
                *x0 = m.left;
                *x1 = m.right;
                *y0 = m.top;
                *y1 = m.bottom;
                return;
            }
            i -= marks;
        }
        return;
    }
    if (type == kExtentSymbol) {
        const SymbolRecord& s = symbols[i];
        // Symbols store heights as quarter-step codes, which become pixels only through their
        // stave. Both are converted at the left edge, so the box stays upright on a sloping stave.
        const int32_t stave = FindStaveInGroup(staves, staveCount, group, s.staveInGroup);
        if (stave < 0) {
            return;
        }
        *x0 = s.left;
        *x1 = s.right;
        *y0 = Stave_YOfQuarterStep(staves, staveCount, stave, s.left, s.topCode);
        *y1 = Stave_YOfQuarterStep(staves, staveCount, stave, s.left, s.bottomCode);
        return;
    }
    if (i >= noteCount) {
        return;
    }
    const NoteRecord& n = notes[i];
    const int32_t stave = FindStaveInGroup(staves, staveCount, group, n.staveInGroup);
    if (stave < 0) {
        return;
    }
    // ScaleUnit is read after this, here and in StemBox, so the scale has to be that of the note's
    // own stave first.
    SetStaffScale(staves, stave);
    const int32_t u = ScaleUnit();
    const int32_t gr = Stave_GapRounded(staves, staveCount, stave);
    // Any type that is neither head nor stem ends in the last branch, the box of the dots: one gap
    // wide for each, so two dots at a gap of 10 take 20 px. Without dots the box stays at
    // kNoExtent.
    if (type == kExtentHead) {
        // Heads are narrowed on both sides so that a slight touch is no overlap: with u = 2, a
        // head from 100 to 120 of value 6 or less becomes 104 to 116.
        const int32_t narrow = n.value <= 6 ? 2 * u : (n.value == 7 ? u : 0);
        *x0 = n.left + narrow;
        *x1 = n.right - narrow;
        *y0 = n.top;
        *y1 = n.top + gr;
    } else if (type == kExtentStem) {
        StemBox(n, staves, staveCount, stave, x0, x1, y0, y1);
    } else if (n.dots > 0) {
        *x0 = n.right;
        *x1 = n.right + n.dots * gr;
        *y0 = n.top + u;
        *y1 = n.top + gr - u;
    }
}

// Changes the rests in place but adds and removes none, so the returned count is the one passed
// in. Rests whose stave is not in the group keep their old flag and position.
int32_t CheckRestsAgainstNotes(const StaveRecord* staves, int32_t staveCount, int32_t group,
                               SymbolRecord* symbols, int32_t* symbolCount, const NoteRecord* notes,
                               const int32_t* noteCount) {
    const bool hand = RecogScale.HandwrittenPage;
    for (int32_t i = 0; i < *symbolCount; ++i) {
        SymbolRecord& rest = symbols[i];
        if (!IsRest(rest.kind)) {
            continue;
        }
        if (FindStaveInGroup(staves, staveCount, group, rest.staveInGroup) < 0) {
            continue;
        }
        // Handwritten rests reach half a stave space further on either side; printed ones have to
        // overlap truly.
        const int32_t slack = hand ? rest.staveSpace / 2 : 0;
        int32_t sL, sR, sTop, sBot;
        SymbolExtent(notes, *noteCount, symbols, staves, staveCount, group, kExtentSymbol, i, &sL, &sR, &sTop,
                     &sBot);
        bool moved = false;
        int32_t maxLeft = 0;
        auto hit = [&](int32_t left) {
            moved = true;
            // With several hits the rightmost left edge wins, so the rest ends up after all of
            // them.
            maxLeft = left > maxLeft ? left : maxLeft;
        };
        for (int32_t n = 0; n < *noteCount; ++n) {
            const NoteRecord& note = notes[n];
            if (note.staveInGroup != rest.staveInGroup || note.doubt > kDoubtValid) {
                continue;
            }
            const int32_t nL = note.left;
            const int32_t nR = note.right;
            int32_t ny0 = 0, ny1 = 0;
            if (hand) {
                NoteHeight(notes, *noteCount, symbols, staves, staveCount, group, n, &ny0, &ny1);
            }
            // Both comparisons are strict: a note ending at 120 does not meet a printed rest
            // starting at 120.
            if (nL < sR + slack && sL - slack < nR) {
                if (!hand || HandwrittenHit(ny0, ny1, nL, nR, sL, sR, sTop, sBot)) {
                    hit(nL);
                }
            }
            // A second, wider test to the left. With a stave space of 12, a note ending less than
            // 18 px before the rest still counts, if it lies above or below it with an overlap
            // under 4 px.
            if (hand && nL < sR + slack && nR > sL - 1.5 * rest.staveSpace) {
                const int32_t t = rest.staveSpace / 3;
                if (sBot < ny0 + t || sTop > ny1 - t) {
                    hit(nL);
                }
            }
        }
        for (int32_t j = 0; j < *symbolCount; ++j) {
            const SymbolRecord& o = symbols[j];
            if (j == i || !IsRest(o.kind) || o.staveInGroup != rest.staveInGroup || o.doubt > kDoubtValid ||
                (o.originFlag != 0 && rest.originFlag != 0)) {
                continue;
            }
            // Only a rest further left, or an earlier one at the same place, can push this one, so
            // a pair never pushes each other. Of rests 3 and 5, both at 200, rest 3 stays and rest
            // 5 goes to 201.
            if (!(o.left < sL || (o.left == sL && j < i))) {
                continue;
            }
            if (o.left < sR + slack && sL - slack < o.right) {
                if (!hand) {
                    hit(o.left);
                    continue;
                }
                int32_t jx0, jx1, jy0, jy1;
                SymbolExtent(notes, *noteCount, symbols, staves, staveCount, group, kExtentSymbol, j, &jx0,
                             &jx1, &jy0, &jy1);
                if (HandwrittenHit(jy0, jy1, o.left, o.right, sL, sR, sTop, sBot)) {
                    hit(o.left);
                }
            }
        }
        // A whole rest in a bar that also holds heads of its stave fills the bar in a voice of its own:
        // engravers centre it, so wherever it stands it sounds from the bar's first event on. Grace heads
        // do not count, and a bar of rests alone is left as it is.
        if (!hand && rest.kind == kWholeRestKind) {
            // With no bar line on one side these limits keep that side open to the edge of the
            // page.
            int32_t barLeft = -1, barRight = 1 << 30;
            for (int32_t j = 0; j < *symbolCount; ++j) {
                const SymbolRecord& b = symbols[j];
                if (b.staveInGroup != rest.staveInGroup || b.kind < 48 || b.kind > 57) {
                    continue;
                }
                if (b.right <= rest.left) {
                    barLeft = b.right > barLeft ? b.right : barLeft;
                } else if (b.left >= rest.right) {
                    barRight = b.left < barRight ? b.left : barRight;
                }
            }
            int32_t first = rest.left;
            bool headsInBar = false;
            for (int32_t n = 0; n < *noteCount; ++n) {
                const NoteRecord& note = notes[n];
                if (note.staveInGroup == rest.staveInGroup && note.doubt <= kDoubtValid && !note.small &&
                    note.left > barLeft && note.right < barRight) {
                    headsInBar = true;
                    first = note.left < first ? note.left : first;
                }
            }
            // Other rests can move the first event further left, but they do not set headsInBar:
            // at least one full-size head has to be in the bar.
            for (int32_t j = 0; j < *symbolCount; ++j) {
                const SymbolRecord& o = symbols[j];
                if (j != i && IsRest(o.kind) && o.staveInGroup == rest.staveInGroup &&
                    o.doubt <= kDoubtValid && o.left > barLeft && o.right < barRight && o.left < first) {
                    first = o.left;
                }
            }
            // This replaces a hit found above instead of taking the larger. A rest at 300 that met
            // a note at 295 goes to 211 if the bar's first event stands at 210.
            if (headsInBar && first < rest.left) {
                moved = true;
                maxLeft = first;
            }
        }
        if (moved) {
            // The width has to be taken before left is overwritten, so that the rest moves without
            // changing its size.
            const int32_t width = rest.right - rest.left;
            rest.restFlag = 1;
            rest.left = static_cast<int16_t>(maxLeft + 1);
            rest.right = static_cast<int16_t>(maxLeft + 1 + width);
            if (!RecogScale.ScoreBuilderPass) {
                rest.voice = 0;
            }
        } else {
            // Clears the flag of an earlier run; the position is not moved back.
            rest.restFlag = 0;
        }
    }
    return *symbolCount;
}

// The text has to lie within the rest's width and below the stave above, if there is one. Only its
// top must be over the stave: a text that dips into it gives a negative distance and passes.
bool TextStandsOverRest(const TextItem& t, const SymbolRecord& rest, const StaveRecord* staves,
                        int32_t stave) {
    const int32_t staveTop = staves[stave].topY;
    return t.left >= rest.left && t.right <= rest.right && t.top < staveTop &&
           (stave == 0 || t.top > staves[stave - 1].bottomY) && staveTop - t.bottom < PageScaleValue() / 4;
}

void ClassifyGroupTexts(const StaveRecord* staves, int32_t staveCount, int32_t group, SymbolRecord* symbols,
                        const int32_t* symbolCount, TextItem* texts, const int32_t* textCount,
                        const TextLine* lines, const int32_t* lineCount) {
    (void)lines;
    (void)lineCount;
    for (int32_t i = 0; i < *symbolCount; ++i) {
        SymbolRecord& rest = symbols[i];
        if (rest.kind != 74 || rest.value != kUnreadBars) {
            continue;
        }
        // The default is set before the search, so it holds when no stave or text is found, and a
        // second call passes over this rest.
        rest.value = kUnreadRestBarsDefault;
        const int32_t stave = FindStaveInGroup(staves, staveCount, group, rest.staveInGroup);
        if (stave < 0) {
            continue;
        }
        // Larger than any distance between the middles of two 16-bit boxes, so the first number in
        // range is taken.
        int32_t best = 65536;
        int32_t bestValue = 0;
        int32_t bestText = -1;
        for (int32_t j = 0; j < *textCount; ++j) {
            const TextItem& t = texts[j];
            if (!TextStandsOverRest(t, rest, staves, stave)) {
                continue;
            }
            // The conversion works on a copy, so the text itself keeps its letters. The extra unit
            // ends the copy even when the text fills its whole array.
            char16_t copy[kTextItemUnits + 1] = {};
            for (int k = 0; k < kTextItemUnits && t.text[k] != 0; ++k) {
                copy[k] = t.text[k];
            }
            Str_LettersToDigits(copy);
            int32_t number = 0;
            for (int k = 0; copy[k] != 0; ++k) {
                if (copy[k] >= u'0' && copy[k] <= u'9') {
                    // Other characters are skipped, so "1 2" reads as 12. Once the number is over
                    // the limit it stops growing, which prevents overflow in a long run of digits,
                    // and the range check then rejects it.
                    number = number > kMostRestBars ? number : number * 10 + (copy[k] - u'0');
                }
            }
            if (number < kFewestRestBars || number > kMostRestBars) {
                continue;
            }
            const int32_t d = std::abs((t.left + t.right) / 2 - (rest.left + rest.right) / 2);
            // At equal distance the earlier text stays.
            if (d < best) {
                best = d;
                bestValue = number;
                bestText = j;
            }
        }
        if (bestText >= 0) {
            rest.value = bestValue;
            // Only the text that gave the number changes its kind; other candidates remain free
            // for other uses.
            texts[bestText].kind = kTextMultiRestNumber;
        }
    }
}
