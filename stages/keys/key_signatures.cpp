// Each accidental is looked for in turn, from its expected staff position, until one is missing; the
// expected width J follows the best template so far, from accidental to accidental and anchor to anchor,
// because the print of one page keeps its accidentals alike. Every window sampled is kept inside the
// page image, whatever the stave's geometry says.
#include "stages/keys/key_signatures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "assembly/description_walks.h"
#include "assembly/stave_group_lookups.h"
#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_files.h"
#include "recognition/templates/template_matching.h"
#include "stages/appendages/appendage_passes.h"
#include "stages/symbol_arrays.h"

namespace {

constexpr int32_t kRecordBytes = 40;
constexpr int32_t kGroupRecords = 8;
constexpr int32_t kSampleBytes = 34;
constexpr int32_t kStopScore = 92;
constexpr int32_t kAccept = 90;
constexpr int32_t kAcceptRecord = 92;
constexpr int32_t kRejectRecord = 90;
constexpr int kAccidentals = 7;
constexpr int16_t kSingleBarline = 48;

// Whether a bar line of this kind is followed by music as a single one is: so are repeat signs, after
// which a key may change too.
bool OpensLikeASingleBar(int32_t kind) {
    return kind == kSingleBarline || kind == kSymbolBarStartRepeat || kind == kSymbolBarEndRepeat ||
           kind == kSymbolBarEndStartRepeat;
}

// The template class of the note accidentals' natural, which the naturals of a cancelled key match too.
constexpr int32_t kNaturalClass = 128;
// Engravers leave at least about a stave space between a key signature and the first head after it;
// a note's own accidentals stand a fraction of one from its head.
constexpr double kKeyToHeadGaps = 0.6;
// The most a column between a bar line and a key after it may hold of the stave's height, in per cent:
// specks.
constexpr int32_t kClearColumnShare = 5;
// How far after a note's accidental, in stave spaces from the end of its window, the head that owns it may
// start: past a head of its chord set out on the other side of the stem.
constexpr double kOwnAccidentalReach = 3.5;
// The widest step, in stave spaces, from one accidental of a key to the next.
constexpr double kKeyStepGaps = 1.5;
// The share, in per cent, of the rows over a head that a column of a sign before it inks.
constexpr int32_t kSignBetweenInked = 70;
// A chord's accidentals, in columns, stand at most about this many stave spaces before its first head; a key
// of one accidental a little more than two before the first note.
constexpr double kKeyToNextHeadGaps = 2.0;
// A note's own accidental stands at most about this many stave spaces before its head, from its ink: a head
// further on that owns a lone sign alone is the first note after a key of one, which one engraver sets a
// space before it.
constexpr double kLoneAccidentalToHeadGaps = 0.85;
// The first accidental of a key must match its templates by the pass mark; each one after it stands where
// the key's order puts it, beside the one before, and is taken this many points below the mark. Below 300
// dots per inch a key's later flats match one or two points short of it, and the key was cut short.
constexpr int32_t kFollowingSlack = 2;

// Top codes of the search boxes (the accidental's own position - 3), per clef code, in writing order.
constexpr int8_t kSharpCodes[8][kAccidentals] = {
    {3, 6, 2, 5, 1, 4, 0}, {1, 4, 0, 3, 6, 2, 5}, {6, 2, 5, 1, 4, 0, 3}, {4, 7, 3, 6, 2, 5, 1},
    {2, 5, 1, 4, 7, 3, 6}, {7, 3, 6, 2, 5, 1, 4}, {5, 1, 4, 0, 3, 6, 2}, {3, 6, 2, 5, 8, 4, 7}};
constexpr int8_t kFlatCodes[8][kAccidentals] = {
    {7, 4, 8, 5, 2, 6, 3}, {5, 2, 6, 3, 7, 4, 8}, {3, 0, 4, 1, 5, 2, 6}, {1, 5, 2, 6, 3, 7, 4},
    {6, 3, 7, 4, 8, 5, 9}, {4, 1, 5, 2, 6, 3, 7}, {2, 6, 3, 7, 4, 8, 5}, {7, 4, 8, 5, 9, 6, 10}};

bool IsClef(int32_t kind) {
    return kind >= 1 && kind <= 8;
}

struct Search {
    const BitPage& page;
    const StaveRecord* staves;
    int32_t staveCount;
    int32_t stave;
    double gap, halfGap;
    int32_t g, U, H, pass;
    int32_t J;
    bool nearStart = false;
    const TemplateBlock* block;
    // The stave's heads, for telling a sharp's middle taken for one from the music's.
    const NoteRecord* notes = nullptr;
    int32_t noteCount = 0;
    int32_t staveInGroup = -1;
};

// A blurred scan thickens the middle of a key's sharp, where its strokes cross, into a blob the engine may
// take for a head, the sharp's right stroke its stem: it is about half as wide as a head. A head narrower
// than this many stave spaces is such a blob (a black head is about 1.3 wide, a grace note's about 1).
constexpr double kSharpsMiddleGaps = 0.8;
bool SharpsMiddle(const NoteRecord& n, double gap) {
    return n.right - n.left + 1 < kSharpsMiddleGaps * gap;
}

// Whether the only heads of the stave over columns left..right are sharps' middles, at least one.
bool OnlySharpsMiddlesOver(const Search& s, int32_t left, int32_t right) {
    bool middle = false;
    for (int32_t j = 0; j < s.noteCount; ++j) {
        const NoteRecord& n = s.notes[j];
        if (n.doubt > kDoubtValid || n.staveInGroup != s.staveInGroup || n.right < left || n.left > right) {
            continue;
        }
        if (!SharpsMiddle(n, s.gap)) {
            return false;
        }
        middle = true;
    }
    return middle;
}

// Whether the engine's description holds something over the box: near the start of the stave the search
// leaves what the engine read alone. A sharp's middle it took for a head, with that head's stem, is the
// key's ink: it would hide the sharp and cut the key short there.
bool ReadByTheEngine(const Search& s, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (MscriptWalkSymbols(s.staves, s.staveCount, s.stave, left, top, right, bottom, kWalkNoKeys, 0) <= 0) {
        return false;
    }
    constexpr uint32_t kBesidesTheHeads =
        kWalkNoKeys | kWalkNoHeads | kWalkNoChordExtents | kWalkNoAccidentals | kWalkNoArticulations;
    return !OnlySharpsMiddlesOver(s, left, right) ||
           MscriptWalkSymbols(s.staves, s.staveCount, s.stave, left, top, right, bottom, kBesidesTheHeads,
                              0) > 0;
}

// The best window of one scan.
struct Best {
    int32_t score = 0;
    int32_t x = 0, y = 0, height = 0, width = 0;
    const uint8_t* entry = nullptr;
};

// Samples a window moved and cut to lie inside the page.
void SampleWindow(const BitPage& page, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t* out) {
    std::fill(out, out + kSampleBytes, 0);
    x = std::clamp(x, 0, page.width - 1);
    y = std::clamp(y, 0, page.height - 1);
    w = std::min(w, page.width - x);
    h = std::min(h, page.height - y);
    if (w > 0 && h > 0) {
        Bitmap_SampleGrid(page.bits, x, y, w, h, page.rowWords, 8, 8, 8, 8, 2, 2, out);
    }
}

int32_t TemplateWidth(const uint8_t* entry, int32_t windowWidth) {
    const int32_t n = (entry[2] >> 2) & 3;
    return windowWidth - windowWidth * n / 16;
}

// Scores every window of one size over the box against every template of the class.
void Scan(const Search& s, int32_t cls, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t w,
          int32_t h, Best* best, int32_t* J) {
    if (w <= 0 || h <= 0) {
        return;
    }
    uint8_t sample[kSampleBytes];
    for (int32_t x = left; x <= right - w / 2; x += s.H) {
        if (s.nearStart && ReadByTheEngine(s, x, top, x + w, bottom)) {
            continue;
        }
        for (int32_t y = top; y <= bottom - h; y += s.H) {
            bool sampled = false;
            for (int32_t t = 0; t + kGroupRecords <= s.block->count; t += kGroupRecords) {
                const uint8_t* entry = s.block->records + size_t(t) * kRecordBytes;
                if (entry[0] != cls) {
                    continue;
                }
                if (!sampled) {
                    SampleWindow(s.page, x, y, w, h, sample);
                    sampled = true;
                }
                const int32_t score = Template_BestMatch40(sample, entry, s.block->count - t, kStopScore, 0);
                if (score >= best->score && score > 0) {
                    *best = Best{score, x, y, h, w, entry};
                    *J = TemplateWidth(entry, w);
                }
            }
        }
    }
}

int32_t MostSet(const BitPage& p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t* offset) {
    return Bitmap_MostSetColumn(p.bits, p.rowWords, p.width, p.height, x, y, w, h, offset);
}
int32_t MostClear(const BitPage& p, int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t offset = 0;
    return Bitmap_MostClearColumn(p.bits, p.rowWords, p.width, p.height, x, y, w, h, &offset);
}

// The stem over a window's left half (a flat's over its bowl, a sharp's left one): the most rows inked, in
// per cent, of a column of that half (and a little before it) over the rows above the window. A flat's
// stem inks more than kFlatStemInked.
constexpr int32_t kFlatStemInked = 60;
int32_t StemOverTheWindow(const Search& s, const Best& b, int32_t* offset) {
    return MostSet(s.page, b.x - s.U, b.y - b.height, s.U + s.J / 2, b.height, offset);
}

// 100 adjusted by the ink of the columns above and below the best window.
int32_t ColumnScore(const Search& s, bool sharps, const Best& b) {
    const int32_t hw = s.J / 2;
    const int32_t width = s.U + hw;
    const int32_t bh = b.height;
    int32_t oa = 0, ob = 0, oc = 0, od = 0;
    const int32_t a = StemOverTheWindow(s, b, &oa);
    const int32_t bb = MostSet(s.page, b.x + hw, b.y - bh, width, bh, &ob);
    const int32_t c = MostSet(s.page, b.x - s.U, b.y + bh, width, bh, &oc);
    const int32_t d = MostSet(s.page, b.x + hw, b.y + bh, width, bh, &od);
    int32_t score = 100;
    if (!sharps) {
        score += a > kFlatStemInked ? 16 : a <= 39 ? -32 : 0;
        score += bb < 40 ? 6 : bb >= 61 ? -16 : 0;
        score += c < 40 ? 6 : c >= 61 ? -16 : 0;
        score += d <= 39 ? 6 : d >= 61 ? -16 : 0;
        return score;
    }
    if (a >= 41 && bb >= 61) {
        const int32_t from = b.x + oa, to = b.x + hw + ob;
        const int32_t m = MostClear(s.page, from, b.y - bh, to - from, bh);
        score += m >= 41 ? 12 : m <= 19 ? -8 : 0;
    } else {
        score += a > 40 ? 8 : a <= 29 ? -16 : 0;
        score += bb >= 61 ? 8 : bb <= 39 ? -16 : 0;
    }
    if (c >= 61 && d >= 41) {
        const int32_t from = b.x + oc, to = b.x + hw + od;
        const int32_t m = MostClear(s.page, from, b.y + bh, to - from, bh);
        score += m >= 41 ? 12 : m <= 19 ? -8 : 0;
    } else {
        score += c > 60 ? 8 : c <= 39 ? -16 : 0;
        score += d >= 41 ? 8 : d <= 29 ? -16 : 0;
    }
    return score;
}

// 100 adjusted by the ink above and below a natural's window, its halves split at column split: its left
// stem rises above the window and its right stem reaches below it, while a sharp's stems do both on both
// sides. The naturals of a cancelled key after the first (following) stand so close beside the next that
// its stems reach above-right of the window, and a thick right stem of their own reaches the window's
// middle below it: for those only the stems a natural has count, the first having shown that the row is of
// naturals.
int32_t NaturalStemsScore(const Search& s, const Best& b, int32_t split, bool following) {
    const int32_t width = s.U + s.J / 2;
    const int32_t bh = b.height;
    int32_t offset = 0;
    const int32_t a = MostSet(s.page, split - width, b.y - bh, width, bh, &offset);
    const int32_t bb = MostSet(s.page, split, b.y - bh, width, bh, &offset);
    const int32_t c = MostSet(s.page, split - width, b.y + bh, width, bh, &offset);
    const int32_t d = MostSet(s.page, split, b.y + bh, width, bh, &offset);
    int32_t score = 100;
    score += a > 60 ? 8 : a <= 39 ? -16 : 0;
    score += d > 60 ? 8 : d <= 39 ? -16 : 0;
    if (!following) {
        score += bb >= 61 ? -16 : 0;
        score += c >= 61 ? -16 : 0;
    }
    return score;
}

// A natural's score, its window split at half the width the template matched at. A natural is narrower
// than that width, and a thickened print (a blurred scan) brings its right stem onto that split, where it
// reads as ink on both sides: a natural refused so is scored again with its halves split midway between its
// two stems, the columns inked through the window's rows.
int32_t NaturalColumnScore(const Search& s, const Best& b, bool following) {
    const int32_t hw = s.J / 2;
    const int32_t score = NaturalStemsScore(s, b, b.x + hw, following);
    if (score >= kAccept) {
        return score;
    }
    int32_t offset = 0;
    const int32_t leftWidth = s.U + hw;
    if (MostSet(s.page, b.x - s.U, b.y, leftWidth, b.height, &offset) < 90) {
        return score;
    }
    const int32_t left = b.x - s.U + offset;
    const int32_t from = left + 2 * s.U + 1;
    if (MostSet(s.page, from, b.y, b.x + s.J + s.U - from, b.height, &offset) < 90) {
        return score;
    }
    const int32_t right = from + offset;
    return std::max(score, NaturalStemsScore(s, b, (left + right + 1) / 2, following));
}

struct ClassResult {
    int32_t count = 0;
    int32_t firstX = 0, lastX = 0, firstScore = 0;
    int32_t firstMatch = 0;   // how well the first matched its template
    int32_t firstStem = 0;    // a flat's: StemOverTheWindow of the first
    int32_t beforeLastX = 0;  // the x of the accidental before the last, when there are two or more
    // The rows of the window the last accidental matched in, and the one before it.
    int32_t lastY = 0, lastHeight = 0;
    int32_t beforeLastY = 0, beforeLastHeight = 0;
    // The rows of the windows the accidentals were found in.
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    // The window each accidental matched in: its left column, top row and height.
    int32_t windowX[kAccidentals] = {}, windowY[kAccidentals] = {}, windowHeight[kAccidentals] = {};
    // How well each matched its template.
    int32_t match[kAccidentals] = {};
    const uint8_t* entry = nullptr;  // the best template of the last scan
};

int32_t Y(const Search& s, int32_t x, int32_t code) {
    return Stave_YOfQuarterStep(s.staves, s.staveCount, s.stave, x, code);
}

// Scans the box again in windows of the width in force and the height given; a window that passes the mark
// and the test accepted becomes the best, with its width, in place of the one found before.
template <typename Accepted>
void TakeNearer(Search& s, int32_t cls, int32_t left, int32_t top, int32_t right, int32_t bottom,
                int32_t height, int32_t mark, Best* best, Accepted accepted) {
    Best nearer;
    int32_t nearerJ = s.J;
    Scan(s, cls, left, top, right, bottom, s.J, height, &nearer, &nearerJ);
    if (nearer.entry != nullptr && nearer.score >= mark && accepted(nearer)) {
        *best = nearer;
        s.J = nearerJ;
    }
}

// Looks for up to limit accidentals of template class cls at the positions of the sharps' or the flats'
// row, each scored by the column tests of its kind.
ClassResult SearchRow(Search& s, const SymbolRecord& anchor, int32_t clefCode, bool sharps, int32_t cls,
                      int32_t limit, int32_t from = 0) {
    ClassResult r;
    const int32_t maxX = s.page.width - 1, maxY = s.page.height - 1;
    const int32_t places = std::min(limit, kAccidentals) - from;
    int32_t x = anchor.right + s.U;
    for (int32_t k = 0; k < places; ++k) {
        const int32_t code = KeyAccidentalCode(clefCode, sharps, from + k);
        const int32_t y0 = Y(s, x, code);
        const int32_t reach = static_cast<int32_t>((k == 0 ? 8 : 4) * s.halfGap);
        int32_t left = std::clamp(x, 0, maxX), right = std::clamp(x + s.J + reach, 0, maxX);
        int32_t top = std::clamp(y0, 0, maxY);
        int32_t bottom = std::clamp(y0 + static_cast<int32_t>(6 * s.halfGap), 0, maxY);
        Bitmap_TrimBox(s.page.bits, s.page.rowWords, s.page.width, s.page.height, &left, &top, &right,
                       &bottom);
        const int32_t g = s.g;
        if (bottom - top < (3 * g) / 4 || right - left <= s.J / 2 || top >= y0 + s.gap + g / 3 ||
            bottom <= y0 + s.gap + g - g / 3) {
            break;
        }
        if (right - left < s.J) {
            right = left + s.J;
        }
        top = std::max(0, Y(s, x, code + 2) - s.U);
        bottom = std::min(maxY, Y(s, x, code + 4) + s.U);
        left = std::clamp(left - s.U, 0, maxX);
        right = std::clamp(right + s.U, 0, maxX);

        Best best;
        Scan(s, cls, left, top, right, bottom, s.J, g, &best, &s.J);
        if (best.score < s.pass) {
            const int32_t wide = s.J + s.U;
            for (int32_t h = std::max(s.U, g - s.U); h <= g + s.U; h += s.H) {
                if (h != g) {
                    Scan(s, cls, left, top, right, bottom, wide, h, &best, &s.J);
                }
            }
        }
        // A later accidental is taken a little below the pass mark.
        const int32_t mark = k == 0 ? s.pass : s.pass - kFollowingSlack;
        if (best.score < mark && s.J != g) {
            // The width kept from the searches before may be another anchor's (naturals, or the wider
            // windows of searches that found nothing): the sign is looked for again in windows a space wide.
            Scan(s, cls, left, top, right, bottom, g, g, &best, &s.J);
        }
        if (cls == kNaturalClass && k == 0 && best.score >= s.pass) {
            // Naturals cancelling a key stand close, and a later one may lie a step from the first's place
            // (a key of three sharps in the bass clef puts its G a step above its F): a window that passes
            // left of the best of the box is the first natural.
            TakeNearer(s, cls, left, top, best.x, bottom, best.height, s.pass, &best,
                       [&](const Best& b) { return NaturalColumnScore(s, b, places >= 2) >= kAccept; });
        }
        const int32_t step = static_cast<int32_t>(kKeyStepGaps * s.gap);
        if (cls != kNaturalClass && k > 0 && r.count > 0 && best.entry != nullptr &&
            best.x - r.lastX > step) {
            // A key's accidentals follow each other about a space apart: a sign that passes within a step of
            // the one before is the key's next, rather than one matching better further on (the lower half of
            // a note's natural, set after a key of flats, matches a flat).
            const int32_t reach = std::min(right, r.lastX + step + s.J);
            TakeNearer(s, cls, left, top, reach, bottom, g, mark, &best, [&](const Best& b) {
                return b.x - r.lastX <= step && ColumnScore(s, sharps, b) >= kAccept;
            });
        }
        if (best.entry != nullptr) {
            r.entry = best.entry;
        }
        if (best.score < mark) {
            break;
        }
        const int32_t score = cls == kNaturalClass ? NaturalColumnScore(s, best, k > 0 || places >= 2)
                                                   : ColumnScore(s, sharps, best);
        if (score < kAccept) {
            break;
        }
        // A key's accidentals stand evenly: one that stands a space further on than the row's widest step
        // so far is a note's own, set before its head (the sharp of a chord's E sharp after a key of five).
        if (cls != kNaturalClass && r.count >= 2) {
            int32_t widest = 0;
            for (int32_t j = 1; j < r.count; ++j) {
                widest = std::max(widest, r.windowX[j] - r.windowX[j - 1]);
            }
            if (best.x - r.lastX > widest + static_cast<int32_t>(2 * s.halfGap)) {
                break;
            }
        }
        if (r.count == 0) {
            r.firstX = best.x;
            r.firstScore = score;
            r.firstMatch = best.score;
            int32_t offset = 0;
            r.firstStem = sharps || cls == kNaturalClass ? 0 : StemOverTheWindow(s, best, &offset);
        }
        r.beforeLastX = r.lastX;
        r.beforeLastY = r.lastY;
        r.beforeLastHeight = r.lastHeight;
        r.lastX = best.x;
        r.lastY = best.y;
        r.lastHeight = best.height;
        r.top = std::min(r.top, top);
        r.bottom = std::max(r.bottom, bottom);
        r.windowX[r.count] = best.x;
        r.windowY[r.count] = best.y;
        r.windowHeight[r.count] = best.height;
        r.match[r.count] = best.score;
        ++r.count;
        x = best.x + static_cast<int32_t>(s.halfGap);
    }
    return r;
}

ClassResult SearchClass(Search& s, const SymbolRecord& anchor, int32_t clefCode, bool sharps) {
    return SearchRow(s, anchor, clefCode, sharps, sharps ? kSymbolKeySharps : kSymbolKeyFlats, kAccidentals);
}

// The clef in force at a bar line: the nearest clef left of it on its stave.
int32_t ClefCodeAt(const SymbolRecord* symbols, int32_t first, int32_t count, const SymbolRecord& bar) {
    int32_t found = -1;
    for (int32_t i = first; i < count; ++i) {
        const SymbolRecord& r = symbols[i];
        if (r.doubt <= kDoubtValid && r.staveInGroup == bar.staveInGroup && IsClef(r.kind) &&
            r.left < bar.left && (found < 0 || r.left >= symbols[found].left)) {
            found = i;
        }
    }
    return found < 0 ? 1 : symbols[found].kind - 1;
}

// The clef code an anchor gives, or -1 when the record is none. A single bar line is one only when
// singles is set, and only with room for a key and music after it before the stave ends: a key printed
// after the last bar line of a line announces the next line's key, which that line shows again.
int32_t AnchorClefCode(const Search& s, const SymbolRecord* symbols, int32_t first, int32_t count, int32_t i,
                       bool singles) {
    const SymbolRecord& r = symbols[i];
    if (r.doubt > kDoubtValid) {
        return -1;
    }
    const StaveRecord& st = s.staves[s.stave];
    const int32_t reach = static_cast<int32_t>(8 * s.gap);
    if (IsClef(r.kind)) {
        const bool atStart = r.left <= st.leftX + reach;
        const bool afterLine = st.linkB >= 0 && r.left <= st.linkB + reach && r.right > st.linkB;
        return atStart || afterLine ? r.kind - 1 : -1;
    }
    if (r.kind == 49 || r.kind == 54 || r.kind == 56 || r.kind == 57) {
        return ClefCodeAt(symbols, first, count, r);
    }
    if (singles && OpensLikeASingleBar(r.kind) && r.right + reach < st.rightX) {
        return ClefCodeAt(symbols, first, count, r);
    }
    return -1;
}

// Whether a record is a valid single bar line or end repeat with room for naturals after it but none for a
// key and music before the stave ends: the line's last bar line, where a key changed at the next line is
// announced.
bool LineEndBar(const Search& s, const SymbolRecord& r) {
    const StaveRecord& st = s.staves[s.stave];
    return (r.kind == kSingleBarline || r.kind == kSymbolBarEndRepeat) && r.doubt <= kDoubtValid &&
           r.right + static_cast<int32_t>(8 * s.gap) >= st.rightX &&
           r.right + static_cast<int32_t>(2 * s.gap) < st.rightX;
}

// Whether a valid head of the stave lies over the middle of a lone accidental found: the accidental is that
// head's own ink (a high sixteenth's stem and flags, stem down, right after the clef, read as a flat).
// Heads found on the accidentals of a longer key (a flat's bowl looks like one) are no evidence, and
// neither is a head on the very rows where a lone accidental set as a key's (keyAccidental) has its body:
// that head is the flat's bowl (a key of one flat after a bar line), matched within a quarter space of the
// rows its window matched in, or the middle of a sharp thickened by a blurred scan, within 0.6 of a space of
// them; the sixteenth's head stands at the top of its stem, above its flags. A head with its augmentation
// dot is a note's wherever it stands (a dotted chord of a third after a bar line, set small, matches a
// sharp).
bool HeadOverLoneAccidental(const Search& s, const ClassResult& r, bool keyAccidental, bool sharp,
                            int32_t staveInGroup, const NoteRecord* notes, int32_t noteCount) {
    const int32_t middle = r.firstX + s.J / 2;
    const int32_t bodyMiddle = r.lastY + r.lastHeight / 2;
    const double reach = sharp ? 0.6 : 0.25;  // the body's reach, in stave spaces
    for (int32_t j = 0; j < noteCount && r.count == 1; ++j) {
        const NoteRecord& n = notes[j];
        if (n.doubt <= kDoubtValid && n.staveInGroup == staveInGroup && n.left <= middle &&
            n.right >= middle) {
            const bool onTheBody = keyAccidental && n.dots == 0 &&
                                   std::abs((n.top + n.bottom) / 2 - bodyMiddle) <= reach * s.gap;
            if (!onTheBody) {
                return true;
            }
        }
    }
    return false;
}

// Whether a valid head of the stave stands over the accidentals found, above or below the rows they were
// found in: they are its stem and flags (high sixteenths, stems down, inside the stave match flats). A
// head within those rows may be a flat's bowl and is no evidence.
bool HeadOutsideTheAccidentals(const Search& s, const ClassResult& r, int32_t staveInGroup,
                               const NoteRecord* notes, int32_t noteCount) {
    for (int32_t j = 0; j < noteCount && r.count > 0; ++j) {
        const NoteRecord& n = notes[j];
        const int32_t middle = (n.top + n.bottom) / 2;
        if (n.doubt <= kDoubtValid && n.staveInGroup == staveInGroup && n.right >= r.firstX &&
            n.left <= r.lastX + s.J && (middle < r.top || middle > r.bottom)) {
            return true;
        }
    }
    return false;
}

// Whether a valid head of the stave stands over the columns of a flat found, more than half a space above
// the window the flat matched in and within four spaces of it: the flat is a note's stem, stem down, and
// its flags, which curl back like a flat's bowl (the first sixteenth after a bar line), and the head stands
// at the top of that stem. A flat's bowl taken for a head lies in the flat's own window, which may reach
// over the next flat's columns when the key's flats stand close.
bool HeadAboveAFlat(const Search& s, const ClassResult& r, int32_t staveInGroup, const NoteRecord* notes,
                    int32_t noteCount) {
    const int32_t found = std::min(r.count, kAccidentals);
    const auto inAWindow = [&](int32_t across, int32_t middle) {
        for (int32_t k = 0; k < found; ++k) {
            if (across >= r.windowX[k] && across <= r.windowX[k] + s.J && middle >= r.windowY[k] &&
                middle <= r.windowY[k] + r.windowHeight[k]) {
                return true;
            }
        }
        return false;
    };
    for (int32_t k = 0; k < found; ++k) {
        const int32_t x0 = r.windowX[k], x1 = r.windowX[k] + s.J;
        for (int32_t j = 0; j < noteCount; ++j) {
            const NoteRecord& n = notes[j];
            const int32_t across = (n.left + n.right) / 2;
            const int32_t middle = (n.top + n.bottom) / 2;
            if (n.doubt <= kDoubtValid && n.staveInGroup == staveInGroup && across >= x0 && across <= x1 &&
                middle < r.windowY[k] - s.halfGap && middle >= r.windowY[k] - 4 * s.gap &&
                !inAWindow(across, middle)) {
                return true;
            }
        }
    }
    return false;
}

// Whether a flagged or beamed head that the engine's description holds stands among the accidentals found:
// they are its stem, flags and chord partner (the first chord of sixteenths after a bar line, stems down,
// matches two flats). A flat's bowl taken for a head gets no stem with flags or beams.
bool BeamedHeadAmongTheAccidentals(const Search& s, const ClassResult& r, int32_t staveInGroup,
                                   const NoteRecord* notes, int32_t noteCount) {
    for (int32_t j = 0; j < noteCount && r.count > 0; ++j) {
        const NoteRecord& n = notes[j];
        if (n.doubt <= kDoubtValid && n.staveInGroup == staveInGroup && n.support >= kCertain &&
            n.value >= 0 && n.value <= 4 && !SharpsMiddle(n, s.gap) && n.right >= r.firstX &&
            n.left < r.lastX + s.J) {
            return true;
        }
    }
    return false;
}

// Whether a head the engine's description holds stands among the naturals found: naturals cancelling a
// key stand alone, and the ones found are a note's accidental and its stem (a flat and the stem of the
// eighth after a bar line match two naturals).
bool HeadAmongTheNaturals(const Search& s, const ClassResult& r, int32_t staveInGroup,
                          const NoteRecord* notes, int32_t noteCount) {
    for (int32_t j = 0; j < noteCount && r.count > 0; ++j) {
        const NoteRecord& n = notes[j];
        if (n.doubt <= kDoubtValid && n.staveInGroup == staveInGroup && n.support >= kCertain &&
            n.right >= r.firstX && n.left < r.lastX + s.J) {
            return true;
        }
    }
    return false;
}

// Whether a head that only the stages' own pixel search found starts within the ink of the accidental whose
// window starts at column x: it is that accidental's ink, not a head of its own. A slur that starts against
// a sharp's stroke closes a loop with a stave line that passes for a minim, the stroke its stem (a blurred
// scan thickens the join). The ink spans about three quarters of a space of the window; a note's head
// stands clear of it, if inside the window. The engine's heads are left to the checks that read them.
constexpr double kAccidentalInkGaps = 0.75;
bool SearchedHeadInTheAccidental(const NoteRecord& n, int32_t x, double gap) {
    return n.support < kCertain && n.left < x + static_cast<int32_t>(kAccidentalInkGaps * gap);
}

// The column after the ink of the last accidental of a row: its window is as wide as the template it
// matched, which is wider than a natural's or a flat's ink.
int32_t AccidentalEnd(const Search& s, int32_t x, int32_t y, int32_t height) {
    int32_t left = x, right = x + s.J - 1;
    int32_t top = y, bottom = y + std::max(height, 1) - 1;
    Bitmap_TrimBox(s.page.bits, s.page.rowWords, s.page.width, s.page.height, &left, &top, &right, &bottom);
    return right >= x && right < x + s.J ? right + 1 : x + s.J;
}

int32_t LastAccidentalEnd(const Search& s, const ClassResult& r) {
    return AccidentalEnd(s, r.lastX, r.lastY, r.lastHeight);
}

// A key signature stands apart from the music after it, while a note's accidentals sit right against
// their head: accidentals found after a single bar line with a valid head of the stave starting just
// right of the last of them are the note's, not a key change.
bool HeadHugsAccidentals(const Search& s, const ClassResult& r, int32_t staveInGroup, const NoteRecord* notes,
                         int32_t noteCount) {
    const int32_t end = LastAccidentalEnd(s, r);
    const int32_t beyond = end + static_cast<int32_t>(s.halfGap);
    const int32_t reach = end + static_cast<int32_t>(kKeyToHeadGaps * s.gap);
    for (int32_t j = 0; j < noteCount; ++j) {
        const NoteRecord& n = notes[j];
        if (n.doubt > kDoubtValid || n.staveInGroup != staveInGroup ||
            SearchedHeadInTheAccidental(n, r.lastX, s.gap) || SharpsMiddle(n, s.gap)) {
            continue;
        }
        if (n.left > r.firstX && n.right > beyond && n.left <= reach) {
            return true;
        }
    }
    return false;
}

// Whether a head the engine's description holds carries an accidental of the row's kind (mark code) as its
// own and stands close after accidental k of those found (a chord's head beside the stem, right of the one
// set out left of it, included), its middle within a space of that accidental's, while the accidental stands
// among the chord's: a head starts less than kKeyToNextHeadGaps after it, or another head as near as the
// owner carries an accidental too. That accidental is the head's (a chord's sharp after a bar line, where a
// key's would stand, or a chord's flat close after a key where the key's next flat would). The engine mostly
// gives a key's accidentals to the key; it may give the lone flat of a new key to the B flat after it, which
// then stands further on, alone. With amongOthers only another head with an accidental makes the accidental
// the chord's: the naturals cancelling a key may be given to the note after them too, but that note comes
// alone. With againstTheHead, a sign of a longer row is the first head's alone only when it stands right
// before it too: a key's next sign stands a stave space from the first note, where a chord's lone accidental
// stands against its head. HeadOwnsAnAccidentalOfTheRow asks it of every accidental found.
bool HeadOwnsTheAccidental(const Search& s, const ClassResult& r, int32_t k, int16_t code,
                           int32_t staveInGroup, const NoteRecord* notes, int32_t noteCount,
                           bool amongOthers = false, bool againstTheHead = false) {
    const auto live = [&](const NoteRecord& n) {
        return n.doubt <= kDoubtValid && n.staveInGroup == staveInGroup;
    };
    const auto accidental = [](const NoteRecord& n) {
        for (int32_t m = 0; m < std::clamp<int32_t>(n.markCount, 0, kMaxMarks); ++m) {
            if (n.marks[m].code >= kMarkNatural && n.marks[m].code <= kMarkNaturalFlat) {
                return true;
            }
        }
        return false;
    };
    const int32_t end = r.windowX[k] + s.J;
    const int32_t middle = r.windowY[k] + r.windowHeight[k] / 2;
    int32_t nearest = INT32_MAX;
    int32_t withAccidentals = 0;
    for (int32_t j = 0; j < noteCount; ++j) {
        const NoteRecord& n = notes[j];
        if (!live(n) || n.left <= r.windowX[k]) {
            continue;
        }
        nearest = std::min<int32_t>(nearest, n.left);
        withAccidentals += n.left <= end + kOwnAccidentalReach * s.gap && accidental(n) ? 1 : 0;
    }
    const bool among = withAccidentals >= 2;
    const bool close = among || (!amongOthers && nearest - end <= kKeyToNextHeadGaps * s.gap);
    // A lone sign whose owner is the first head after it, with no other accidental near, is that note's only
    // when it stands right before the head.
    const bool lone = (r.count == 1 || againstTheHead) && !among &&
                      nearest - AccidentalEnd(s, r.windowX[k], r.windowY[k], r.windowHeight[k]) >
                          kLoneAccidentalToHeadGaps * s.gap;
    // A sign standing between the row's last accidental and a head, a stroke over most of the rows from a
    // space above the head to its foot, is that head's own accidental set against it when no other head
    // near carries one (a D flat right after a new key's two flats): the row's are not the head's.
    const int32_t rowEnd = close ? LastAccidentalEnd(s, r) + s.U : 0;
    const auto signBefore = [&](const NoteRecord& n) {
        const int32_t to = n.left - s.U;
        int32_t offset = 0;
        return to - rowEnd >= s.U && MostSet(s.page, rowEnd, n.top - s.g, to - rowEnd, n.bottom - n.top + s.g,
                                             &offset) >= kSignBetweenInked;
    };
    for (int32_t j = 0; j < noteCount && close; ++j) {
        const NoteRecord& n = notes[j];
        if (!live(n) || n.support < kCertain || n.left <= r.windowX[k] ||
            n.left > end + kOwnAccidentalReach * s.gap || std::abs((n.top + n.bottom) / 2 - middle) > s.gap ||
            (lone && n.left == nearest) || (!among && signBefore(n))) {
            continue;
        }
        for (int32_t m = 0; m < std::clamp<int32_t>(n.markCount, 0, kMaxMarks); ++m) {
            if (n.marks[m].code == code) {
                return true;
            }
        }
    }
    return false;
}

bool HeadOwnsAnAccidentalOfTheRow(const Search& s, const ClassResult& r, int16_t code, int32_t staveInGroup,
                                  const NoteRecord* notes, int32_t noteCount, bool amongOthers = false) {
    for (int32_t k = 0; k < std::min(r.count, kAccidentals); ++k) {
        if (HeadOwnsTheAccidental(s, r, k, code, staveInGroup, notes, noteCount, amongOthers)) {
            return true;
        }
    }
    return false;
}

// Whether a clef of the stave other than the anchor stands over the accidentals found: a clef changed among
// a bar's notes, its tail found as a flat, is no key. A clef that begins past the middle of the last
// accidental's window stands after the row, against the ink of its last sign: a clef changed where the key
// changes, which some engravers set after the key's signs.
bool ClefOverTheAccidentals(const Search& s, const SymbolRecord* symbols, int32_t first, int32_t count,
                            int32_t staveInGroup, const SymbolRecord& anchor, const ClassResult& r) {
    for (int32_t i = first; i < count && r.count > 0; ++i) {
        const SymbolRecord& c = symbols[i];
        if (c.doubt <= kDoubtValid && c.staveInGroup == staveInGroup && IsClef(c.kind) &&
            c.left != anchor.left && c.left < r.lastX + s.J / 2 && r.firstX < c.right) {
            return true;
        }
    }
    return false;
}

// Whether a head of the stave stands between the bar line and the first accidental found: a key is set
// right after its bar line, before the bar's first note, so accidentals after a note are a later chord's.
bool NoteBeforeTheRow(const ClassResult& r, const SymbolRecord& anchor, int32_t staveInGroup,
                      const NoteRecord* notes, int32_t noteCount) {
    for (int32_t j = 0; j < noteCount && r.count > 0; ++j) {
        const NoteRecord& n = notes[j];
        if (n.doubt <= kDoubtValid && n.staveInGroup == staveInGroup && n.small == 0 &&
            n.left > anchor.right && n.right <= r.firstX) {
            return true;
        }
    }
    return false;
}

// A record of a time signature: one of its figures, or its common or cut time sign.
bool IsTimeRecord(const SymbolRecord& t) {
    return (t.kind >= kSymbolDigitZero && t.kind <= kSymbolDigitZero + 9) || t.kind == kSymbolCommonTime ||
           t.kind == kSymbolCutTime;
}

// Whether a time signature of the stave stands between the anchor and the first accidental found: a key
// is printed before the time, never after it, so accidentals after one are the first note's own.
bool TimeSignatureBefore(const SymbolRecord* symbols, int32_t first, int32_t count, int32_t staveInGroup,
                         const SymbolRecord& anchor, const ClassResult& r) {
    for (int32_t i = first; i < count && r.count > 0; ++i) {
        const SymbolRecord& t = symbols[i];
        if (IsTimeRecord(t) && t.doubt <= kDoubtValid && t.staveInGroup == staveInGroup &&
            t.left >= anchor.right && t.right <= r.firstX) {
            return true;
        }
    }
    return false;
}

// Whether a figure of a time signature of the stave, sure or still in doubt, stands on the accidentals
// found: a time set before a clef changed with it, against the clef, is no key either.
bool TimeSignatureOnTheRow(const Search& s, const SymbolRecord* symbols, int32_t first, int32_t count,
                           int32_t staveInGroup, const ClassResult& r) {
    for (int32_t i = first; i < count && r.count > 0; ++i) {
        const SymbolRecord& t = symbols[i];
        if (IsTimeRecord(t) && t.staveInGroup == staveInGroup && t.left < r.lastX + s.J &&
            r.firstX < t.right) {
            return true;
        }
    }
    return false;
}

// Whether a time signature or a clef accounts for the accidentals found, so that they are no key: a time
// before them, a time's figure on them, or a clef over them.
bool SignatureOrClefClaimsTheRow(const Search& s, const SymbolRecord* symbols, int32_t first, int32_t count,
                                 int32_t staveInGroup, const SymbolRecord& anchor, const ClassResult& r) {
    return TimeSignatureBefore(symbols, first, count, staveInGroup, anchor, r) ||
           TimeSignatureOnTheRow(s, symbols, first, count, staveInGroup, r) ||
           ClefOverTheAccidentals(s, symbols, first, count, staveInGroup, anchor, r);
}

// The key printed last before an anchor on its stave line: the nearest key record left of it. A line
// shows its key again after its clef, so a key of an earlier line is never the one in force here.
const SymbolRecord* KeyBefore(const SymbolRecord* symbols, int32_t first, int32_t count, int32_t staveInGroup,
                              const SymbolRecord& anchor) {
    const SymbolRecord* found = nullptr;
    for (int32_t i = first; i < count; ++i) {
        const SymbolRecord& r = symbols[i];
        if (r.doubt <= kDoubtValid && r.staveInGroup == staveInGroup &&
            (r.kind == kSymbolKeyFlats || r.kind == kSymbolKeySharps || r.kind == kSymbolKeyNone) &&
            r.right < anchor.left && (found == nullptr || r.left >= found->left)) {
            found = &r;
        }
    }
    return found;
}

// The key in force before an anchor when it has flats or sharps; null when there is none or it is none.
const SymbolRecord* AccidentalKeyBefore(const SymbolRecord* symbols, int32_t first, int32_t count,
                                        int32_t staveInGroup, const SymbolRecord& anchor) {
    const SymbolRecord* key = KeyBefore(symbols, first, count, staveInGroup, anchor);
    return key == nullptr || key->kind == kSymbolKeyNone || key->value < 1 || key->value > kAccidentals
               ? nullptr
               : key;
}

// The naturals after an anchor on the places of key's accidentals from place `from` on. They are looked for
// at the width the line's accidentals gave, and when a row of two or more is not found whole, again at the
// width of a stave space: naturals are narrower than sharps, and at 16 points one on the top line matched no
// template as wide as the line's sharps. A lone natural is not looked for again: at that width a note's
// own ink matches one. The width found for them is given in width (when asked for) and not kept for
// the searches after.
ClassResult NaturalsRow(Search& s, const SymbolRecord& anchor, int32_t clefCode, const SymbolRecord& key,
                        int32_t from, int32_t* width) {
    const int32_t J = s.J;
    ClassResult r =
        SearchRow(s, anchor, clefCode, key.kind == kSymbolKeySharps, kNaturalClass, key.value, from);
    if (r.count < key.value - from && key.value - from >= 2 && J > s.g) {
        s.J = s.g;
        const ClassResult narrower =
            SearchRow(s, anchor, clefCode, key.kind == kSymbolKeySharps, kNaturalClass, key.value, from);
        if (narrower.count > r.count) {
            r = narrower;
        }
    }
    if (width != nullptr) {
        *width = s.J;
    }
    s.J = J;
    return r;
}

// Whether naturals cancelling the key in force before an anchor, on all its places or on its last ones, stand
// between the anchor and x (a row reaching past x is some other ink). The width found for them is not kept.
bool NaturalsPrecede(Search& s, const SymbolRecord* symbols, int32_t first, int32_t symbolCount,
                     const SymbolRecord& anchor, int32_t clefCode, int32_t staveInGroup, int32_t x) {
    const SymbolRecord* key = AccidentalKeyBefore(symbols, first, symbolCount, staveInGroup, anchor);
    for (int32_t kept = 0; key != nullptr && kept < key->value; ++kept) {
        const ClassResult r = NaturalsRow(s, anchor, clefCode, *key, kept, nullptr);
        if (r.count == key->value - kept && r.entry != nullptr && r.lastX < x) {
            return true;
        }
    }
    return false;
}

// Whether a clef of the stave left of the anchor (index at) stands after it among the records, still to be
// taken: the key it brings is not known yet.
bool ClefStillToCome(const SymbolRecord* symbols, int32_t at, int32_t count, int32_t staveInGroup,
                     const SymbolRecord& anchor) {
    for (int32_t i = std::max(at + 1, 0); i < count; ++i) {
        const SymbolRecord& r = symbols[i];
        if (r.doubt <= kDoubtValid && r.staveInGroup == staveInGroup && IsClef(r.kind) &&
            r.right < anchor.left) {
            return true;
        }
    }
    return false;
}

// The row of a key's flats or sharps after an anchor, whichever is the longer.
struct KeyRow {
    ClassResult r;
    bool sharps = false;
};

KeyRow KeyRowAfter(Search& s, const SymbolRecord& anchor, int32_t clefCode, bool single, int32_t staveInGroup,
                   const NoteRecord* notes, int32_t noteCount) {
    const ClassResult flats = SearchClass(s, anchor, clefCode, false);
    const ClassResult sharps = SearchClass(s, anchor, clefCode, true);
    KeyRow row{sharps.count > flats.count ? sharps : flats, sharps.count > flats.count};
    if (!single && row.r.count >= 1 && HeadHugsAccidentals(s, row.r, staveInGroup, notes, noteCount)) {
        // The first note's own accidental, set close after the key in the place of the key's next, or
        // after the clef in the place of its first: a lone one leaves no key.
        --row.r.count;
        row.r.lastX = row.r.beforeLastX;
    }
    return row;
}

// Whether no ink stands between an anchor and the first accidental found after it, from a space above the
// stave to a space below it: a key's accidentals follow the bar line with nothing between, while a grace
// note's stem and slash, which may match a flat, have the grace note's head left of them. The window the
// accidental matched in may start a column or two inside its ink (a flat's stem): the columns looked at end
// a unit before it.
bool ClearAfterTheAnchor(const Search& s, const SymbolRecord& anchor, const ClassResult& r) {
    const int32_t from = anchor.right + s.U + 1;
    const int32_t to = r.firstX - s.U;
    if (to - from < s.U) {
        return true;
    }
    const StaveRecord& st = s.staves[s.stave];
    int32_t offset = 0;
    return MostSet(s.page, from, st.topY - s.g, to - from, st.bottomY - st.topY + 2 * s.g, &offset) <
           kClearColumnShare;
}

// Adds the key of a row found after an anchor, unless the row is the music's own ink; whether it did. The
// record covers the columns from left on, which lies before the row when naturals cancelling the key
// before come first: no other symbol is looked for in them.
bool AddKeyRow(Search& s, SymbolRecord* symbols, int32_t first, int32_t* symbolCount,
               const SymbolRecord& anchor, int32_t clefCode, int32_t staveInGroup, const KeyRow& row,
               bool single, const NoteRecord* notes, int32_t noteCount, int32_t left) {
    // A lone sign after a single bar line that would turn a key of sharps into one of flats, or flats into
    // sharps, with no naturals cancelling the key before it: engravers print those naturals, and a lone sign
    // there is the music's (a grace note's stem and slash, blurred, match a flat). A row found past such
    // naturals, its record starting at them, has them already.
    const auto turnsTheKind = [&](const ClassResult& r) {
        const SymbolRecord* key = AccidentalKeyBefore(symbols, first, *symbolCount, staveInGroup, anchor);
        return key != nullptr && (key->kind == kSymbolKeySharps) != row.sharps &&
               !NaturalsPrecede(s, symbols, first, *symbolCount, anchor, clefCode, staveInGroup, r.firstX);
    };
    const auto refused = [&](const ClassResult& r) {
        // A lone flat set where a key's stands, close after the anchor or after naturals cancelling the key
        // before, may have its bowl taken for a head; so may a lone sharp after a bar line its middle, which
        // a blurred scan thickens.
        const bool keyAccidental =
            r.count == 1 && (!row.sharps || !IsClef(anchor.kind)) &&
            (r.firstX - anchor.right <= 2 * s.gap ||
             NaturalsPrecede(s, symbols, first, *symbolCount, anchor, clefCode, staveInGroup, r.firstX));
        return r.count == 0 || r.entry == nullptr ||
               SignatureOrClefClaimsTheRow(s, symbols, first, *symbolCount, staveInGroup, anchor, r) ||
               (single && HeadHugsAccidentals(s, r, staveInGroup, notes, noteCount)) ||
               (single && NoteBeforeTheRow(r, anchor, staveInGroup, notes, noteCount)) ||
               (single && HeadOwnsAnAccidentalOfTheRow(s, r, row.sharps ? kMarkSharp : kMarkFlat,
                                                       staveInGroup, notes, noteCount)) ||
               HeadOverLoneAccidental(s, r, keyAccidental, row.sharps, staveInGroup, notes, noteCount) ||
               (single && !row.sharps && r.count == 1 && r.firstStem <= kFlatStemInked) ||
               (single && r.count == 1 && left >= r.firstX && turnsTheKind(r) &&
                !ClearAfterTheAnchor(s, anchor, r));
    };
    const auto headOver = [&](const ClassResult& r) {
        return HeadOutsideTheAccidentals(s, r, staveInGroup, notes, noteCount) ||
               BeamedHeadAmongTheAccidentals(s, r, staveInGroup, notes, noteCount) ||
               (!row.sharps && HeadAboveAFlat(s, r, staveInGroup, notes, noteCount));
    };
    ClassResult r = row.r;
    if (refused(r)) {
        return false;
    }
    // After a clef or a double bar line, the last accidental found may be the first chord's own, set close
    // after the key where its next accidental would stand; the engine gives it to that chord's head. It is
    // the chord's when it stands against that head or among the chord's other accidentals.
    const bool lastOwned =
        !single && r.count >= 2 &&
        HeadOwnsTheAccidental(s, r, std::min(r.count, kAccidentals) - 1, row.sharps ? kMarkSharp : kMarkFlat,
                              staveInGroup, notes, noteCount, /*amongOthers=*/false, /*againstTheHead=*/true);
    if (lastOwned || headOver(r)) {
        // The last accidental found may be the first note's ink (a chord's heads set close after the key,
        // where its next flat would stand): without it the row may be the key.
        if (r.count < 2) {
            return false;
        }
        --r.count;
        r.lastX = r.beforeLastX;
        r.lastY = r.beforeLastY;
        r.lastHeight = r.beforeLastHeight;
        if (refused(r) || headOver(r)) {
            return false;
        }
    }
    const int32_t before = *symbolCount;
    if (!Symbols_AddClassified(symbols, symbolCount, r.entry, r.firstX, s.J / 2,
                               KeyAccidentalCode(clefCode, row.sharps, 0), staveInGroup, r.firstScore,
                               kAcceptRecord, kRejectRecord, s.halfGap, s.staves[s.stave].topY + s.U) ||
        *symbolCount <= before) {
        return false;
    }
    SymbolRecord& added = symbols[*symbolCount - 1];
    added.value = r.count;
    added.left = static_cast<int16_t>(std::min(left, r.firstX));
    added.right = static_cast<int16_t>(r.lastX + static_cast<int32_t>(s.halfGap));
    return true;
}

// Removes the rests of the stave that start in columns from..to - 1; how many of them stood before index at.
int32_t RemoveRestsIn(SymbolRecord* symbols, int32_t* symbolCount, int32_t first, int32_t at,
                      int32_t staveInGroup, int32_t from, int32_t to) {
    int32_t before = 0;
    for (int32_t j = *symbolCount - 1; j >= first; --j) {
        const SymbolRecord& r = symbols[j];
        if (r.staveInGroup == staveInGroup && r.kind >= kSymbolRestBase && r.kind < kSymbolMultiRest &&
            r.left >= from && r.left < to) {
            Symbols_RemoveAt(symbols, symbolCount, j);
            before += j < at ? 1 : 0;
        }
    }
    return before;
}

// How well the first `places` accidentals of a row matched their templates, together.
int32_t MatchOfTheFirst(const ClassResult& r, int32_t places) {
    int32_t sum = 0;
    for (int32_t k = 0; k < std::min({places, r.count, kAccidentals}); ++k) {
        sum += r.match[k];
    }
    return sum;
}

// Whether the row of flats or sharps found after a bar line is the naturals cancelling the key in force: on
// a thickened print (a blurred scan) a natural's stems and bars match a sharp's, and its left stem and
// upper bar a flat's. The naturals on every place of that key start where the row does and their first
// matches its template better than the row's first did; where the two firsts match alike, the naturals
// on the places the row holds match better together than the row's accidentals did (the first of seven
// naturals, blurred, matches a sharp as well as a natural, the ones after it naturals only).
bool RowIsTheNaturals(Search& s, const SymbolRecord* symbols, int32_t first, int32_t symbolCount,
                      const SymbolRecord& anchor, int32_t clefCode, int32_t staveInGroup, const KeyRow& row) {
    if (row.r.count == 0) {
        return false;
    }
    const SymbolRecord* key = AccidentalKeyBefore(symbols, first, symbolCount, staveInGroup, anchor);
    // A row of the key's own kind longer than the key is a key of more of them (three flats to four): a new
    // key after naturals cancelling the whole key starts again at its first place.
    if (key == nullptr || (row.sharps == (key->kind == kSymbolKeySharps) && row.r.count > key->value)) {
        return false;
    }
    const ClassResult n = NaturalsRow(s, anchor, clefCode, *key, 0, nullptr);
    const bool matchesBetter = n.firstMatch > row.r.firstMatch ||
                               (n.firstMatch == row.r.firstMatch &&
                                MatchOfTheFirst(n, row.r.count) > MatchOfTheFirst(row.r, row.r.count));
    return n.count == key->value && n.entry != nullptr && matchesBetter &&
           std::abs(n.firstX - row.r.firstX) <= s.halfGap;
}

// Appends the record of naturals r (windows of the width given) cancelling a key of sharps or flats: a key of
// none over their columns. Whether it did.
bool AddNaturalsRecord(Search& s, SymbolRecord* symbols, int32_t* symbolCount, const ClassResult& r,
                       int32_t width, int32_t clefCode, bool sharps, int32_t staveInGroup) {
    const int32_t before = *symbolCount;
    if (!Symbols_AddClassified(symbols, symbolCount, r.entry, r.firstX, width / 2,
                               KeyAccidentalCode(clefCode, sharps, 0), staveInGroup, r.firstScore,
                               kAcceptRecord, kRejectRecord, s.halfGap, s.staves[s.stave].topY + s.U) ||
        *symbolCount <= before) {
        return false;
    }
    SymbolRecord& added = symbols[*symbolCount - 1];
    added.kind = kSymbolKeyNone;
    added.value = 0;
    added.left = static_cast<int16_t>(r.firstX);
    added.right = static_cast<int16_t>(r.lastX + static_cast<int32_t>(s.halfGap));
    return true;
}

// A bar line followed by naturals on every place of the key in force changes the key: to the flats or
// sharps after the naturals (a long key cancelled leaves the new one beyond the reach of the search from
// the bar line), or to none; naturals on its last places only, followed by its first accidentals, change
// it to those. Single bar lines ask, as for keys, that no head hug the naturals: those would be the head's
// own, unless the new key's accidentals follow them; and that no note stand before them: a key change
// follows its bar line, and a sign after the bar's first note (a flat whose stem and bowl match a natural)
// is a note's. The width found for the naturals is not kept for the searches after. After a line's last
// bar line (lineEnd) only naturals cancelling the whole key count, alone or followed by the next line's
// key: that line shows its key again, but the announcement is taken as the key change all the same, so
// that its signs hold no music (a flat's bowl read as a head would make a bar of its own after the line's
// last bar line). Naturals on the key's last places there change nothing.
void CancelledKeyAfterBar(Search& s, SymbolRecord* symbols, int32_t first, int32_t* symbolCount,
                          const SymbolRecord& anchor, int32_t clefCode, int32_t staveInGroup,
                          const NoteRecord* notes, int32_t noteCount, bool lineEnd = false) {
    const SymbolRecord* key = AccidentalKeyBefore(symbols, first, *symbolCount, staveInGroup, anchor);
    if (key == nullptr) {
        return;
    }
    const bool sharps = key->kind == kSymbolKeySharps;
    // The naturals stand on the places of the accidentals that go: all of them when the key goes to none or
    // to accidentals of the other kind; its last ones when it keeps the first `kept`, which follow them.
    ClassResult r;
    int32_t width = s.J;
    int32_t kept = 0;
    for (; kept < key->value; ++kept) {
        r = NaturalsRow(s, anchor, clefCode, *key, kept, &width);
        if (r.count == key->value - kept && r.entry != nullptr) {
            break;
        }
    }
    const bool single = OpensLikeASingleBar(anchor.kind);
    if (kept == key->value ||
        SignatureOrClefClaimsTheRow(s, symbols, first, *symbolCount, staveInGroup, anchor, r) ||
        (single && NoteBeforeTheRow(r, anchor, staveInGroup, notes, noteCount)) ||
        HeadAmongTheNaturals(s, r, staveInGroup, notes, noteCount) ||
        (single && HeadOverLoneAccidental(s, r, false, false, staveInGroup, notes, noteCount)) ||
        (single && HeadOwnsAnAccidentalOfTheRow(s, r, kMarkNatural, staveInGroup, notes, noteCount, true))) {
        return;
    }
    SymbolRecord after = anchor;
    after.left = static_cast<int16_t>(std::max<int32_t>(anchor.right, r.lastX + width - s.U));
    after.right = after.left;
    const int32_t J = s.J;
    const KeyRow row = KeyRowAfter(s, after, clefCode, single, staveInGroup, notes, noteCount);
    // A head right against the naturals makes them its own, unless a new key's accidentals follow them: that
    // head is the bowl of the key's flat. The new key must then be taken.
    const bool hugged = single && HeadHugsAccidentals(s, r, staveInGroup, notes, noteCount);
    if ((hugged && row.r.count == 0) || (lineEnd && kept > 0)) {
        s.J = J;
        return;
    }
    if (kept > 0) {
        // Only the key's own first accidentals, as many as it keeps, follow naturals on its last places.
        if (row.sharps == sharps && row.r.count == kept) {
            AddKeyRow(s, symbols, first, symbolCount, after, clefCode, staveInGroup, row, single, notes,
                      noteCount, r.firstX);
        }
        return;
    }
    if (AddKeyRow(s, symbols, first, symbolCount, after, clefCode, staveInGroup, row, single, notes,
                  noteCount, r.firstX) ||
        hugged) {
        return;
    }
    AddNaturalsRecord(s, symbols, symbolCount, r, width, clefCode, sharps, staveInGroup);
}

// Drops the heads of the stave that only the pixel search found, starting in the ink of the last accidental
// of a key the search kept: they are that ink. The record of a key ends half a space into the window of
// its last accidental.
void DropSearchedHeadsInTheKeys(const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t inGroup,
                                const SymbolRecord* symbols, int32_t first, int32_t count, NoteRecord* notes,
                                int32_t* noteCount) {
    const double gap = Stave_Gap(staves, staveCount, stave);
    const int32_t halfGap = static_cast<int32_t>(gap / 2);
    for (int32_t i = first; i < count; ++i) {
        const SymbolRecord& key = symbols[i];
        if (key.staveInGroup != inGroup || key.doubt > kDoubtValid ||
            (key.kind != kSymbolKeyFlats && key.kind != kSymbolKeySharps)) {
            continue;
        }
        const int32_t lastX = key.right - halfGap;
        for (int32_t j = *noteCount - 1; j >= 0; --j) {
            const NoteRecord& n = notes[j];
            if (n.staveInGroup == inGroup && n.doubt <= kDoubtValid && n.left >= lastX &&
                SearchedHeadInTheAccidental(n, lastX, gap)) {
                Notes_RemoveAt(notes, noteCount, j);
            }
        }
    }
}

// The search of KeyAfterAnchor, before the bar lines within the key found are taken away.
int32_t KeyRowAfterAnchor(Search& s, SymbolRecord* symbols, int32_t first, int32_t* symbolCount, int32_t at,
                          const SymbolRecord& anchor, int32_t clefCode, int32_t staveInGroup,
                          const NoteRecord* notes, int32_t noteCount) {
    const bool single = OpensLikeASingleBar(anchor.kind);
    const KeyRow row = KeyRowAfter(s, anchor, clefCode, single, staveInGroup, notes, noteCount);
    if (!IsClef(anchor.kind) &&
        RowIsTheNaturals(s, symbols, first, *symbolCount, anchor, clefCode, staveInGroup, row)) {
        const int32_t before = *symbolCount;
        CancelledKeyAfterBar(s, symbols, first, symbolCount, anchor, clefCode, staveInGroup, notes,
                             noteCount);
        if (*symbolCount <= before || symbols[*symbolCount - 1].kind != kSymbolKeyNone) {
            return 0;
        }
        // The row read as a key after another record of the same bar line, when the key in force was not
        // known yet, goes with the naturals read here: they match its signs better.
        int32_t removed = 0;
        for (int32_t j = *symbolCount - 2; j >= first; --j) {
            const SymbolRecord& k = symbols[j];
            if (k.staveInGroup == staveInGroup && (k.kind == kSymbolKeyFlats || k.kind == kSymbolKeySharps) &&
                k.value == row.r.count && (k.kind == kSymbolKeySharps) == row.sharps &&
                std::abs(k.left - row.r.firstX) <= s.halfGap) {
                Symbols_RemoveAt(symbols, symbolCount, j);
                removed += j < at ? 1 : 0;
            }
        }
        return removed;
    }
    if (!AddKeyRow(s, symbols, first, symbolCount, anchor, clefCode, staveInGroup, row, single, notes,
                   noteCount, row.r.firstX)) {
        // No key of flats or sharps here, or only a note's accidental after the bar line (a C flat after
        // the naturals cancelling two sharps): naturals may still cancel the key.
        if (!IsClef(anchor.kind)) {
            CancelledKeyAfterBar(s, symbols, first, symbolCount, anchor, clefCode, staveInGroup, notes,
                                 noteCount);
        }
        return 0;
    }
    if (IsClef(anchor.kind)) {
        return 0;
    }
    if (KeyBefore(symbols, first, *symbolCount, staveInGroup, anchor) == nullptr &&
        ClefStillToCome(symbols, at, *symbolCount, staveInGroup, anchor)) {
        // Read before the key in force (the bar line taken before the clef that opens its line): the row may
        // be the naturals cancelling that key, which match its template in some fonts. It is doubtful, and
        // gives way to the naturals when the bar line is read again with the key known.
        SymbolRecord& added = symbols[*symbolCount - 1];
        added.doubt = std::max<int16_t>(added.doubt, kDoubtValid);
    }
    // Naturals cancelling the key in force before the new key's accidentals are no rest, nor are the
    // strokes of them that a scan leaves matching no natural: no rest stands between a bar line and the key
    // after it.
    const int32_t from = AccidentalKeyBefore(symbols, first, *symbolCount, staveInGroup, anchor) != nullptr
                             ? anchor.right + 1
                             : row.r.firstX;
    return from < row.r.firstX
               ? RemoveRestsIn(symbols, symbolCount, first, at, staveInGroup, from, row.r.firstX)
               : 0;
}

// Reads the key after an anchor of the stave: a row of flats or sharps, or naturals cancelling the key in
// force, with or without a new key after them; the anchor stands at index at, or is none of the records.
// Returns how many records before at it removed; keyAdded, when given, tells whether a key was read, as
// the array's last record.
int32_t KeyAfterAnchor(Search& s, SymbolRecord* symbols, int32_t first, int32_t* symbolCount, int32_t at,
                       const SymbolRecord& anchor, int32_t clefCode, int32_t staveInGroup,
                       const NoteRecord* notes, int32_t noteCount, bool* keyAdded = nullptr) {
    const SymbolRecord last = *symbolCount > first ? symbols[*symbolCount - 1] : SymbolRecord{};
    const int32_t removed = KeyRowAfterAnchor(s, symbols, first, symbolCount, at, anchor, clefCode,
                                              staveInGroup, notes, noteCount);
    // A key found is appended after the records there were.
    const SymbolRecord key = *symbolCount > first ? symbols[*symbolCount - 1] : SymbolRecord{};
    const bool added =
        (key.kind == kSymbolKeyFlats || key.kind == kSymbolKeySharps || key.kind == kSymbolKeyNone) &&
        key.staveInGroup == staveInGroup && key.left > anchor.left &&
        (key.kind != last.kind || key.left != last.left || key.right != last.right);
    if (keyAdded != nullptr) {
        *keyAdded = added;
    }
    if (!added || IsClef(anchor.kind)) {
        return removed;
    }
    // No bar line stands within a key: the stems of naturals set close, one over the next, line up into a
    // stroke as tall as the stave. Nor does another key: a doubtful reading of the same signs (naturals
    // read as flats) gives way to the key read here.
    int32_t gone = 0;
    for (int32_t j = *symbolCount - 2; j >= first; --j) {
        const SymbolRecord& r = symbols[j];
        const int32_t middle = (r.left + r.right) / 2;
        const bool doubtfulKey = (r.kind == kSymbolKeyFlats || r.kind == kSymbolKeySharps) && r.doubt > 0;
        if (r.staveInGroup == staveInGroup && (r.kind == kSingleBarline || doubtfulKey) &&
            middle > key.left && middle < key.right) {
            Symbols_RemoveAt(symbols, symbolCount, j);
            gone += j < at - removed ? 1 : 0;
        }
    }
    return removed + gone;
}

// Naturals after the clef that opens a line, on every place of a key that a doubtful reading took them for
// (four naturals read as four flats), matching better as naturals: some engravers cancel a key changed at a
// line break again at the next line's start. They are no key, and the doubtful reading goes. Returns how many
// records before index at (the clef's) it removed.
int32_t NaturalsAfterTheClef(Search& s, SymbolRecord* symbols, int32_t first, int32_t* symbolCount,
                             int32_t at, int32_t clefCode, int32_t staveInGroup) {
    const SymbolRecord clef = symbols[at];
    for (int32_t j = first; j < *symbolCount; ++j) {
        const SymbolRecord k = symbols[j];
        if (k.staveInGroup != staveInGroup || (k.kind != kSymbolKeyFlats && k.kind != kSymbolKeySharps) ||
            k.doubt <= 0 || k.doubt > kDoubtValid || k.value < 1 || k.value > kAccidentals ||
            k.left < clef.right || k.left > clef.right + 3 * s.gap) {
            continue;
        }
        int32_t width = s.J;
        const ClassResult n = NaturalsRow(s, clef, clefCode, k, 0, &width);
        const int32_t J = s.J;  // the look for the key again is only a test: the width it finds is not kept
        const KeyRow row = KeyRowAfter(s, clef, clefCode, false, staveInGroup, nullptr, 0);
        s.J = J;
        const bool matchesBetter = row.r.count == 0 || n.firstMatch > row.r.firstMatch;
        if (n.count != k.value || n.entry == nullptr || !matchesBetter ||
            std::abs(n.firstX - k.left) > s.halfGap) {
            continue;
        }
        if (!AddNaturalsRecord(s, symbols, symbolCount, n, width, clefCode, k.kind == kSymbolKeySharps,
                               staveInGroup)) {
            return 0;
        }
        Symbols_RemoveAt(symbols, symbolCount, j);
        return j < at ? 1 : 0;
    }
    return 0;
}

// Some engravers set a key that changes where a repeat starts before the repeat's bar line, with no bar line
// before it: its row stands between the last note of the bar before and the repeat. Where no key follows
// the repeat, the key is read after the last head or symbol of the stave before it as after a single bar
// line, and kept only when its row ends close before the repeat. Returns how many records before index at
// (the repeat's) it removed.
int32_t KeyBeforeStartRepeat(Search& s, SymbolRecord* symbols, int32_t first, int32_t* symbolCount,
                             int32_t at, int32_t clefCode, int32_t staveInGroup, const NoteRecord* notes,
                             int32_t noteCount) {
    const SymbolRecord repeat = symbols[at];
    // The last head or symbol; and the last but for heads that only the stages' pixel search found, which
    // may be the bowls of the key's own flats (another music font's, nearly filled): where the heads found
    // leave no room for a key, the key is looked for after the others.
    int32_t last = -1, lastHeld = -1;
    for (int32_t j = 0; j < noteCount; ++j) {
        const NoteRecord& n = notes[j];
        if (n.doubt <= kDoubtValid && n.staveInGroup == staveInGroup && n.right < repeat.left) {
            last = std::max<int32_t>(last, n.right);
            lastHeld = n.support >= kCertain ? std::max<int32_t>(lastHeld, n.right) : lastHeld;
        }
    }
    for (int32_t j = first; j < *symbolCount; ++j) {
        const SymbolRecord& r = symbols[j];
        if (j != at && r.doubt <= kDoubtValid && r.staveInGroup == staveInGroup && r.right < repeat.left) {
            last = std::max<int32_t>(last, r.right);
            lastHeld = std::max<int32_t>(lastHeld, r.right);
        }
    }
    if (repeat.left - last < 2 * s.gap) {
        last = lastHeld;
    }
    // Room for one accidental at least, and no more than a long key's width.
    if (last < 0 || repeat.left - last < 2 * s.gap || repeat.left - last > 12 * s.gap) {
        return 0;
    }
    SymbolRecord after = repeat;
    after.kind = kSingleBarline;
    after.left = static_cast<int16_t>(last);
    after.right = after.left;
    s.nearStart = false;
    bool added = false;
    const int32_t removed = KeyAfterAnchor(s, symbols, first, symbolCount, at, after, clefCode, staveInGroup,
                                           notes, noteCount, &added);
    // The key found must end close before the repeat: a row farther from it is no key printed there, and
    // one reaching into it took the repeat's own strokes.
    const int32_t room = added ? repeat.left - symbols[*symbolCount - 1].right : 0;
    if (added && (room <= 0 || room > 2 * s.gap)) {
        Symbols_RemoveAt(symbols, symbolCount, *symbolCount - 1);
    }
    return removed;
}

}  // namespace

int32_t KeyAccidentalCode(int32_t clefCode, bool sharps, int32_t k) {
    if (clefCode < 0 || clefCode > 7 || k < 0 || k >= kAccidentals) {
        return 0;
    }
    return sharps ? kSharpCodes[clefCode][k] : kFlatCodes[clefCode][k];
}

void FindKeySignatureAfterClef(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                               int32_t stave, int32_t staveInGroup, SymbolRecord* symbols, int32_t first,
                               int32_t* symbolCount, const NoteRecord* notes, int32_t noteCount) {
    if (page.bits == nullptr || page.width <= 0 || page.height <= 0 || staves == nullptr ||
        symbols == nullptr || symbolCount == nullptr || stave < 0 || stave >= staveCount || first < 0 ||
        *symbolCount <= first) {
        return;
    }
    const StaveRecord& st = staves[stave];
    if (st.kind == kStaveTablature || st.kind == kStaveFewLines) {
        return;
    }
    const TemplateBlock* block = TemplateStore_Block(8, 8);
    if (block == nullptr || block->records == nullptr) {
        return;
    }
    SetStaffScale(staves, stave);
    const double gap = Stave_Gap(staves, staveCount, stave);
    const int32_t g = Stave_GapRounded(staves, staveCount, stave);
    if (!(gap >= 1.0) || g < 1) {
        return;
    }
    Search s{page,
             staves,
             staveCount,
             stave,
             gap,
             gap * 0.5,
             g,
             std::max(ScaleUnit(), 1),
             std::max(HalfScaleUnit(), 1),
             g < 12 ? 88 : 89,
             g,
             false,
             block,
             notes,
             notes != nullptr ? std::max(noteCount, 0) : 0,
             staveInGroup};
    const int32_t notesIn = std::max(noteCount, 0);
    for (int32_t i = first; i < *symbolCount && i < kMaxSymbols; ++i) {
        const int32_t clefCode = AnchorClefCode(s, symbols, first, *symbolCount, i, notes != nullptr);
        if (clefCode < 0) {
            if (notes != nullptr && LineEndBar(s, symbols[i])) {
                // Only where no key of flats or sharps is announced right after the bar line: a flat's stem
                // and bowl match a natural. On a scan the naturals may match that key's template in turn:
                // then they announce none. A key of the other kind announced after the naturals cancelling
                // the key in force is read with them.
                const SymbolRecord bar = symbols[i];
                const int32_t code = ClefCodeAt(symbols, first, *symbolCount, bar);
                s.nearStart = false;
                const int32_t J = s.J;  // the look for a key is only a test: the width it finds is not kept
                const KeyRow row = KeyRowAfter(s, bar, code, true, staveInGroup, notes, notesIn);
                s.J = J;
                const bool announced = row.r.count > 0 && !RowIsTheNaturals(s, symbols, first, *symbolCount,
                                                                            bar, code, staveInGroup, row);
                const SymbolRecord* inForce =
                    AccidentalKeyBefore(symbols, first, *symbolCount, staveInGroup, bar);
                const bool otherKind =
                    inForce != nullptr && (inForce->kind == kSymbolKeySharps) != row.sharps;
                if (!announced || (otherKind && NaturalsPrecede(s, symbols, first, *symbolCount, bar, code,
                                                                staveInGroup, row.r.firstX))) {
                    CancelledKeyAfterBar(s, symbols, first, symbolCount, bar, code, staveInGroup, notes,
                                         notesIn, true);
                }
            }
            continue;
        }
        const SymbolRecord anchor = symbols[i];
        s.nearStart = anchor.left <= st.leftX + static_cast<int32_t>(8 * gap);
        bool keyAdded = false;
        i -= KeyAfterAnchor(s, symbols, first, symbolCount, i, anchor, clefCode, staveInGroup, notes, notesIn,
                            &keyAdded);
        if (IsClef(anchor.kind) && s.nearStart) {
            i -= NaturalsAfterTheClef(s, symbols, first, symbolCount, i, clefCode, staveInGroup);
        }
        if (notes != nullptr && !keyAdded &&
            (anchor.kind == kSymbolBarStartRepeat || anchor.kind == kSymbolBarEndStartRepeat)) {
            i -= KeyBeforeStartRepeat(s, symbols, first, symbolCount, i, clefCode, staveInGroup, notes,
                                      notesIn);
        }
    }
}

void KeySignatures_StaveStage(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                              int32_t stave, SymbolRecord* symbols, int32_t* count, NoteRecord* notes,
                              int32_t* noteCount) {
    if (staves == nullptr || symbols == nullptr || count == nullptr || stave < 0 || stave >= staveCount) {
        return;
    }
    const int32_t inGroup = Stave_IndexInSystem(staves, staveCount, stave);
    int32_t first = std::clamp(*count, 0, kMaxSymbols);
    while (first > 0 && symbols[first - 1].staveInGroup == inGroup) {
        --first;
    }
    // The stave's heads are in: a key change after a single bar line can be told from a note's accidentals.
    static const NoteRecord kNoNotes[1] = {};
    const bool haveNotes = notes != nullptr && noteCount != nullptr;
    FindKeySignatureAfterClef(page, staves, staveCount, stave, inGroup, symbols, first, count,
                              haveNotes ? notes : kNoNotes, haveNotes ? *noteCount : 0);
    if (haveNotes) {
        DropSearchedHeadsInTheKeys(staves, staveCount, stave, inGroup, symbols, first, *count, notes,
                                   noteCount);
    }
}
