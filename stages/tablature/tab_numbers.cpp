// The fret-number reader of tablature staves and the per-stave stage that scans the string lines with it.
// A number is one or two characters standing on a line: its box is found from the ink around the line,
// the line is erased from a copy of it where it runs on both sides, and the templates read it.
#include "stages/tablature/tab_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "recognition/characters/char_templates.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/user_cancel.h"
#include "stages/symbol_arrays.h"

namespace {

// A stretch of line longer than this share of the box is the stave line, not a stroke of the digit.
constexpr int32_t kLineShareOfBox = 5;
// Caps the runs remembered for one stretch. Columns beyond it still lengthen the stretch, which
// decides whether it is erased, but their own ink is not recorded and so stays in the copy.
constexpr int32_t kMostStretchColumns = 1024;
// The doubt of a number found to be part of a bar line.
constexpr int16_t kDroppedNumber = 100;
// The highest fret a tablature chord byte holds.
constexpr int32_t kMostFret = 31;

// Ink tally of one column. offLine is the part of all that lies outside the stave line's rows, so
// offLine == 0 with all > 0 means that only the line was met.
struct Counts {
    int32_t all = 0;
    int32_t offLine = 0;
};

// Reads a single number of one or two characters. The text, the joint box and the best score build
// up across the recursive ReadCharacter calls and are not reset, so an instance serves one Read;
// ReadTabNumber builds a new one per call.
class TabReader {
public:
    TabReader(const BitPage& image, float halfGap, const StaveRecord* staves, int32_t staveCount,
              int32_t stave, int32_t line, int32_t rowStep, int32_t unit, int32_t mode)
        : image_(image),
          halfGap_(halfGap),
          staves_(staves),
          count_(staveCount),
          stave_(stave),
          line_(line),
          rowStep_(std::max(1, rowStep)),
          unit_(std::max(1, unit)),
          half_(std::max(1, HalfScaleUnit())),
          mode_(mode),
          gap_(static_cast<float>(Stave_Gap(staves, staveCount, stave))),
          w_(staves[stave].valueB) {}

    // Keeps the starting band for both characters, since ReadCharacter restarts its running band
    // from callerTop_ and callerBottom_. The box outputs are written only on success, but right
    // moves in either case because ReadCharacter writes through it.
    int32_t Read(int32_t x, int32_t yTop, int32_t yBottom, int32_t* top, int32_t* bottom, int32_t* left,
                 int32_t* right, int32_t* confidence) {
        startX_ = x;
        callerTop_ = yTop;
        callerBottom_ = yBottom;
        if (mode_ == 1) {
            // The band of the position below to the one above, taken at the starting column.
            callerTop_ = Stave_YOfStep(staves_, count_, stave_, x, line_);
            callerBottom_ = Stave_YOfStep(staves_, count_, stave_, x, line_ + 2);
        }
        int32_t result = ReadCharacter(0, x, right);
        // Two digits can make a number no fret has: a 3 followed by a 5 gives 35, above 31, and
        // the whole reading is refused instead of being cut back to the 3. The dead-note code is
        // exempt from the limit.
        if (result > kMostFret && result != kTabDeadNote) {
            result = 0;
            *confidence = 0;
            return 0;
        }
        // Both tests are needed. bestScore_ is the maximum over all attempts, so it stays high
        // when a well-matched 'I' is thrown out afterwards as a stem; in that case textLength_ is
        // 0 and the reading fails.
        if (bestScore_ >= kTabAcceptScore && textLength_ > 0) {
            *confidence = 100;
            *left = unionLeft_, *right = unionRight_, *top = unionTop_, *bottom = unionBottom_;
            return result;
        }
        *confidence = 0;
        return 0;
    }

private:
    bool Ink(int32_t x, int32_t y) const { return Bit_IsInk(image_, x, y); }
    bool InPage(int32_t x) const { return x >= 0 && x < image_.width; }

    int32_t LineY(int32_t x) const {
        if (mode_ == 1) {
            return Stave_YOfStep(staves_, count_, stave_, x, line_ + 1);
        }
        return staves_[stave_].topY + Stave_LineYRounded(staves_, stave_, line_, x);
    }
    // The band is w_ rows to each side of the line's computed row, 2 * w_ + 1 rows in all, which
    // leaves room for a line that is drawn a little off its computed place.
    bool OnLine(int32_t x, int32_t y) const { return std::abs(y - LineY(x)) <= w_; }

    // Set pixels of column x in rows from .. to (inclusive), and how many lie off the line.
    Counts Column(int32_t x, int32_t from, int32_t to, int32_t step) const {
        Counts c;
        for (int32_t y = std::max(0, from); y <= to && y < image_.height; y += step) {
            if (Ink(x, y)) {
                ++c.all;
                c.offLine += OnLine(x, y) ? 0 : 1;
            }
        }
        return c;
    }

    // Ink of row y in [left, right): count and the greatest distance from the middle column.
    void Row(int32_t y, int32_t left, int32_t right, int32_t* count, int32_t* spread) const {
        *count = 0;
        *spread = 0;
        const int32_t middle = (left + right) / 2;
        for (int32_t x = std::max(0, left); x < right && x < image_.width; ++x) {
            if (Ink(x, y)) {
                ++*count;
                *spread = std::max(*spread, std::abs(x - middle));
            }
        }
    }

    bool RowHasInk(int32_t y, int32_t left, int32_t right) const {
        int32_t count, spread;
        Row(y, left, right, &count, &spread);
        return count > 0;
    }

    // The column of the fewest set pixels from `from` stepping by `dir` to `to` (exclusive), stopping
    // after the first column of line ink only; -1 when no column was looked at. The line-only column that
    // stops the search is the edge whenever the kept column has ink off the line: inside a thin-stroked
    // character (a light 0 whose arcs are thinner than the line) a column of the character can hold fewer
    // pixels than the line beside it, and taking it would cut the character in two.
    int32_t FewestColumn(int32_t from, int32_t to, int32_t dir) const {
        // Ties keep the earlier column, because a later one must have strictly fewer pixels. The
        // result is therefore the thin column closest to where the search began.
        int32_t kept = -1, least = 0, keptOffLine = 0;
        for (int32_t c = from; dir > 0 ? c < to : c > to; c += dir) {
            if (!InPage(c)) {
                continue;
            }
            const Counts n = Column(c, bandTop_, bandBottom_, 1);
            // An empty column passes this test too. With w_ 3, four pixels on the line still count
            // as bare line, while five are taken for a stroke lying along it and the search goes
            // on.
            const bool lineOnly = n.offLine == 0 && n.all <= w_ + 1;
            if (kept < 0 || n.all < least || (lineOnly && keptOffLine > 0)) {
                kept = c;
                least = n.all;
                keptOffLine = n.offLine;
            }
            if (lineOnly) {
                break;
            }
        }
        return kept;
    }

    int32_t ReadCharacter(int32_t j, int32_t x, int32_t* rightOut);
    bool Attempt(int32_t pass, int32_t j, int32_t x, int32_t edge, int32_t s);

    const BitPage& image_;
    float halfGap_;
    const StaveRecord* staves_;
    int32_t count_;
    int32_t stave_;
    int32_t line_;
    int32_t rowStep_;
    int32_t unit_;
    int32_t half_;
    int32_t mode_;
    float gap_;
    int32_t w_;
    int32_t startX_ = 0;
    int32_t callerTop_ = 0, callerBottom_ = 0;
    int32_t bandTop_ = 0, bandBottom_ = 0;  // the running band of the right-edge walk
    // Room for two characters and the terminator; ReadCharacter does not recurse beyond j == 1.
    char text_[3] = {};
    int32_t textLength_ = 0;
    int32_t bestScore_ = 0;
    // Box around all characters accepted so far, and the one Read reports; boxLeft_ and its
    // fellows hold just the latest character.
    int32_t unionLeft_ = 0, unionRight_ = 0, unionTop_ = 0, unionBottom_ = 0;
    bool haveUnion_ = false;
    // The accepted attempt's box and character.
    int32_t boxLeft_ = 0, boxRight_ = 0, boxTop_ = 0, boxBottom_ = 0;
    // Set when ink runs on above or below the box, or when a box no wider than two line widths had
    // no empty row at an end. It is consulted only for an 'I', to tell a digit 1 from a stem.
    bool joined_ = false;
    uint8_t character_ = 0;
};

// Reads character j (0 or 1) starting near column x and returns the value of the text so far. A
// failure at j == 1 is not a failure of the number: the text is cut back to the first digit and
// that digit's value is returned. rightOut receives the accepted box's edge or, failing that, the
// last edge tried, which lets the caller move on.
int32_t TabReader::ReadCharacter(int32_t j, int32_t x, int32_t* rightOut) {
    // 1. The right edge: walk right while ink crosses the line band, up to a run of line-only columns.
    bandTop_ = callerTop_;
    bandBottom_ = callerBottom_;
    const int32_t staveRight = staves_[stave_].rightX;
    // firstClear keeps the first column without ink off the line and is not reset when ink
    // returns, while clearRun is. The two thus offer a near and a far candidate for the right edge
    // when the character has a gap in it.
    int32_t r = x + 1, clearRun = 0, firstClear = -1;
    for (; r < staveRight; ++r) {
        if (!InPage(r)) {
            continue;
        }
        // A character is taken to be narrower than one line gap, so the walk ends there even if
        // ink continues.
        if (static_cast<float>(r - x) >= gap_) {
            break;
        }
        int32_t bt, bb;
        if (mode_ == 1) {
            bt = callerTop_;
            bb = callerBottom_;
        } else {
            const int32_t ly = LineY(r);
            bt = static_cast<int32_t>(static_cast<float>(ly) - halfGap_);
            bb = static_cast<int32_t>(static_cast<float>(ly) + halfGap_);
        }
        if (bt < 0 || bb >= image_.height) {
            break;
        }
        // On a leaning line the band of each column sits a little higher or lower. Collecting the
        // extremes gives Attempt a band that holds the character over its whole width, and s, its
        // height, scales the later search ranges.
        bandTop_ = std::min(bandTop_, bt);
        bandBottom_ = std::max(bandBottom_, bb);
        const Counts c = Column(r, bt, bb, rowStep_);
        if (c.offLine > 0) {
            clearRun = 0;
            continue;
        }
        if (firstClear < 0) {
            firstClear = r;
        }
        if (c.all == 0) {
            break;
        }
        // A quarter of a gap of bare line ends the character. With gap_ 16 the walk stops at the
        // fourth such column in a row, and edgeR then falls back before that run; shorter runs are
        // bridged as part of the character.
        if (static_cast<float>(++clearRun) >= gap_ / 4) {
            break;
        }
    }
    const int32_t edgeR = r - clearRun;
    if (firstClear < 0) {
        firstClear = edgeR;
    }
    const int32_t s = bandBottom_ - bandTop_;
    bool accepted = false;
    // Pass 0 tries the far edge and pass 1 the near one. The far edge is tried only for the first
    // character and only if it differs from the near one; mode 1 does without the near edge. The
    // first accepted pass wins.
    for (int32_t pass = 0; pass < 2 && !accepted; ++pass) {
        if (pass == 0 && (firstClear == edgeR || j != 0)) {
            continue;
        }
        if (mode_ == 1 && pass == 1) {
            continue;
        }
        const int32_t edge = pass == 0 ? edgeR : firstClear;
        *rightOut = edge;
        if (edge - x < w_) {
            continue;
        }
        accepted = Attempt(pass, j, x, edge, s);
        if (pass == 0 || accepted) {
            *rightOut = accepted ? boxRight_ : *rightOut;
        }
    }
    // Cutting the text at j is what preserves a good first digit: after "2" and an unreadable
    // second character the text is still "2" and the answer 2. At j == 0 nothing is left, and Read
    // sees textLength_ 0.
    if (!accepted) {
        text_[j] = 0;
        textLength_ = j;
        return j == 0 ? 0 : std::atoi(text_);
    }
    // 14. An 'I' is a 1 unless it runs on beyond its box, as a stem or a bar line does.
    if (character_ == 'I') {
        // This must come before the joint box is extended, so that a stem or bar line beside a
        // first digit does not widen the number's box.
        if (joined_) {
            text_[j] = 0;
            textLength_ = j;
            return j == 0 ? 0 : std::atoi(text_);
        }
        character_ = '1';
    }
    if (!haveUnion_) {
        unionLeft_ = boxLeft_, unionRight_ = boxRight_, unionTop_ = boxTop_, unionBottom_ = boxBottom_;
        haveUnion_ = true;
    } else {
        unionLeft_ = std::min(unionLeft_, boxLeft_);
        unionRight_ = std::max(unionRight_, boxRight_);
        unionTop_ = std::min(unionTop_, boxTop_);
        unionBottom_ = std::max(unionBottom_, boxBottom_);
    }
    *rightOut = boxRight_;
    // 15. A dead note.
    if (character_ == 'x') {
        // A cross counts as a dead note only when it stands first; after a digit it is left out of
        // the text and the digit alone is the fret.
        if (j == 0) {
            text_[0] = 'x';
            text_[1] = 0;
            textLength_ = 1;
            return kTabDeadNote;
        }
        text_[j] = 0;
        textLength_ = j;
        return std::atoi(text_);
    }
    text_[j] = static_cast<char>(character_);
    text_[j + 1] = 0;
    textLength_ = j + 1;
    // Mode 1 callers get no fret: the return value is 0 for a digit, and success shows in the
    // confidence and the box.
    if (mode_ == 1) {
        return 0;
    }
    const int32_t value = text_[0] >= '0' && text_[0] <= '9' ? std::atoi(text_) : 0;
    // With 31 as the highest fret, only 1, 2 and 3 can begin a two-digit number, so 0 and 4 to 9
    // are final at once. The test on j ends the recursion after the second character.
    if (j != 0 || value < 1 || value > 3) {
        return value;
    }
    // 16. A 1, 2 or 3 may be the first digit of a two-digit fret: after a clear column, the next ink.
    const int32_t right = boxRight_;
    // The second digit must begin within half a gap of the first one's box. With a half gap of 8
    // and a right edge of 100, columns below 108 are probed, half_ apart.
    const int32_t end = std::min(image_.width, static_cast<int32_t>(static_cast<float>(right) + halfGap_));
    bool clearSeen = false;
    for (int32_t c = right + half_; c < end; c += half_) {
        const int32_t ly = LineY(c);
        const int32_t from = static_cast<int32_t>(static_cast<float>(ly) - halfGap_);
        const int32_t to = static_cast<int32_t>(static_cast<float>(ly) + halfGap_);
        if (from < 0 || to >= image_.height) {
            break;
        }
        bool ink = false;
        for (int32_t y = from; y <= to && !ink; y += unit_) {
            ink = !OnLine(c, y) && Ink(c, y);
        }
        // Ink that follows directly on the box is the first character's own remainder. Only ink
        // met after a column with none off the line can begin another digit, and the line itself
        // is not counted as ink here.
        if (!ink) {
            clearSeen = true;
        } else if (clearSeen) {
            int32_t secondRight = c;
            const int32_t two = ReadCharacter(1, c, &secondRight);
            *rightOut = std::max(*rightOut, secondRight);
            return two;
        }
    }
    return value;
}

// Makes one try at a box and character for a given right edge. The box, character_ and joined_ are
// stored only when the templates accept, so a failed pass leaves nothing behind for the next one
// except a possibly higher bestScore_.
bool TabReader::Attempt(int32_t pass, int32_t j, int32_t x, int32_t edge, int32_t s) {
    const int32_t yTop = bandTop_, yBottom = bandBottom_;
    // 3. Left edge: the thinnest column near x.
    const int32_t d = pass == 0 ? unit_ : s / 3;
    // The search runs leftwards from inside the character, and the column it keeps is the clear
    // one just before it, hence the + 1. Pass 0 looks only unit_ columns to each side of x, pass 1
    // a third of the band's height. On the right the kept column serves directly as the exclusive
    // edge.
    const int32_t keptLeft = FewestColumn(std::min(edge - 1, x + d), x - d, -1);
    const int32_t left = keptLeft < 0 ? x + 1 : keptLeft + 1;
    // 4. Right edge: the thinnest column near the walk's edge.
    int32_t right = FewestColumn(std::max(left + 1, edge - s / 3), edge + s / 3, 1);
    if (right < 0) {
        right = edge;
    }
    // 5. Is the line continuous under the character?
    bool continuous = true;
    // The line is followed half a gap beyond both sides of the box, with one row of tolerance. A
    // single column without ink there means that the line is interrupted around the number, and
    // step 11 then erases nothing, since what lies on the line's rows may be the digit's own
    // strokes.
    for (int32_t c = static_cast<int32_t>(left - halfGap_); c <= static_cast<int32_t>(right + halfGap_);
         ++c) {
        if (!InPage(c)) {
            continue;
        }
        const int32_t ly = LineY(c);
        if (!Ink(c, ly) && !Ink(c, ly - 1) && !Ink(c, ly + 1)) {
            continuous = false;
            break;
        }
    }
    // 6. Top edge.
    bool joined = false;
    int32_t top = yTop;
    {
        // The last empty row in the range wins, which cuts off specks above the character. With s
        // 16 and yTop 100, rows 96 to 103 are looked at; if 101 is the last empty one, top is 102.
        // Without an empty row, the cut goes where the ink keeps closest to the middle column,
        // within s / 6 of yTop.
        bool metEmpty = false;
        int32_t lastEmpty = 0, candidate = -1, leastSpread = 0;
        for (int32_t y = std::max(0, std::min(yBottom - 1, yTop - s / 4));
             y < yTop + s / 4 && y < image_.height; ++y) {
            int32_t n, spread;
            Row(y, left, right, &n, &spread);
            if (n == 0) {
                metEmpty = true;
                lastEmpty = y;
            } else if (!metEmpty && y >= yTop - s / 6 && y < yTop + s / 6 &&
                       (candidate < 0 || spread <= leastSpread)) {
                candidate = y;
                leastSpread = spread;
            }
        }
        if (metEmpty) {
            top = lastEmpty + 1;
        } else {
            if (candidate >= 0) {
                top = candidate;
            }
            joined = joined || right - left <= 2 * w_;
        }
    }
    // 7. Bottom edge.
    int32_t bottom = yBottom + 1;
    {
        // Mirror of the top edge, but the first empty row ends the search, so ink below a gap
        // stays out. bottom is exclusive, which is why the fallback adds 1 to the candidate row.
        bool metEmpty = false;
        int32_t candidate = -1, leastSpread = 0;
        for (int32_t y = std::max({0, top + 1, yBottom - s / 4}); y < yBottom + s / 4 && y < image_.height;
             ++y) {
            if (y < yBottom - s / 6) {
                continue;
            }
            int32_t n, spread;
            Row(y, left, right, &n, &spread);
            if (n == 0) {
                metEmpty = true;
                bottom = y;
                break;
            }
            if (y < yBottom + s / 6 && (candidate < 0 || spread < leastSpread)) {
                candidate = y;
                leastSpread = spread;
            }
        }
        if (!metEmpty) {
            bottom = candidate >= 0 ? candidate + 1 : yBottom + 1;
            joined = joined || right - left <= 2 * w_;
        }
    }
    // 8. The character must stand across the line and be tall enough.
    if (left >= right || top >= bottom) {
        return false;
    }
    const float ly = static_cast<float>(LineY(right));
    // For a gap of 16 and a line at row 200, top may be at most 196, bottom at least 204 and the
    // height must exceed 10 rows. Marks lying wholly above or below the line, and thickenings of
    // the line itself, fail here.
    if (static_cast<float>(top) > ly - gap_ / 4 || static_cast<float>(bottom) < ly + gap_ / 4 ||
        static_cast<float>(bottom - top) <= 0.625f * gap_) {
        return false;
    }
    // 9. Ink running on beyond the box: joined, or (running to the limit) no character at all.
    const StaveRecord& st = staves_[stave_];
    const int32_t belowLimit =
        mode_ == 1 ? std::min(Stave_YOfStep(staves_, count_, stave_, right, 20), image_.height)
                   : std::min(static_cast<int32_t>(st.bottomY + 0.75f * gap_), image_.height);
    const int32_t aboveLimit = mode_ == 1 ? std::max(Stave_YOfStep(staves_, count_, stave_, right, 12), 0)
                                          : std::max(static_cast<int32_t>(st.topY - 0.75f * gap_), 0);
    {
        bool found = false;
        // Follows the ink down from the box until a row is empty. Ink reaching unit_ rows past the
        // box only sets joined, which matters for an 'I'; ink that is still unbroken at the limit,
        // three quarters of a gap outside the stave in the ordinary mode, rejects the box whatever
        // its shape.
        for (int32_t y = bottom; y < belowLimit; ++y) {
            if (!RowHasInk(y, left, right)) {
                found = true;
                break;
            }
            joined = joined || y >= bottom + unit_;
        }
        if (!found && bottom < belowLimit) {
            return false;
        }
        found = false;
        for (int32_t y = top - 1; y >= aboveLimit; --y) {
            if (!RowHasInk(y, left, right)) {
                found = true;
                break;
            }
            joined = joined || y <= top - unit_;
        }
        if (!found && top - 1 >= aboveLimit) {
            return false;
        }
    }
    // 10. A copy of the box with the row above it, rows byte-aligned and padded to 32 bytes.
    const int32_t width = right - left;
    // Row 0 of the copy is page row top - 1, so a page row y is found at y - (top - 1); the line's
    // row is converted in the same way below. Widths up to 256 columns take 32 bytes a row.
    const int32_t rows = bottom - top + 1;
    const int32_t rowBytes = ((width + 7) / 8 + 31) / 32 * 32;
    std::vector<uint8_t> scratch(size_t(rowBytes) * size_t(rows + 1), 0);
    // Positions outside the copy read as blank, which ends the run and reach loops below at the
    // borders without separate bounds tests.
    auto scratchInk = [&](int32_t c, int32_t r) {
        return r >= 0 && r < rows && c >= 0 && c < width &&
               ((scratch[size_t(r) * rowBytes + c / 8] >> (c & 7)) & 1);
    };
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            if (Ink(left + c, top - 1 + r)) {
                scratch[size_t(r) * rowBytes + c / 8] |= uint8_t(1u << (c & 7));
            }
        }
    }
    // 11. Erase the line where it runs through, keeping the short inner stretches that are strokes.
    if (continuous) {
        struct LineRun {
            int32_t column, from, to;
        };
        std::vector<LineRun> stretch;
        int32_t stretchStart = -1;
        // Decides the fate of the stretch collected so far. One that touches a side of the box is
        // the line entering or leaving. An inner one is erased only if it covers more than a fifth
        // of the width: with width 20, four columns stay as a stroke of the digit and five go.
        auto close = [&](int32_t lastColumn) {
            if (stretchStart >= 0) {
                const bool edgeTouch = stretchStart == 0 || lastColumn == width - 1;
                if (edgeTouch || (lastColumn - stretchStart + 1) * kLineShareOfBox > width) {
                    for (const LineRun& run : stretch) {
                        for (int32_t r = run.from; r <= run.to; ++r) {
                            scratch[size_t(r) * rowBytes + run.column / 8] &=
                                uint8_t(~(1u << (run.column & 7)));
                        }
                    }
                }
            }
            stretch.clear();
            stretchStart = -1;
        };
        // How far the ink of scratch column c reaches up (dir -1) or down from row `from`.
        auto reach = [&](int32_t c, int32_t from, int32_t dir) {
            int32_t r = from;
            while (scratchInk(c, r + dir)) {
                r += dir;
            }
            return std::abs(r - from);
        };
        for (int32_t c = 0; c < width; ++c) {
            const int32_t lineRow = LineY(left + c) - (top - 1);
            int32_t at = -1;
            if (scratchInk(c, lineRow)) {
                at = lineRow;
            } else {
                // The line may sit a few rows off its computed place, so the nearest ink within
                // unit_ - 1 rows is taken, the upper row first at equal distance.
                for (int32_t dist = 1; dist <= unit_ - 1 && at < 0; ++dist) {
                    if (scratchInk(c, lineRow - dist)) {
                        at = lineRow - dist;
                    } else if (scratchInk(c, lineRow + dist)) {
                        at = lineRow + dist;
                    }
                }
            }
            // A column with no ink near the line does not end the stretch, and it still counts
            // towards the stretch's length.
            if (at < 0) {
                continue;
            }
            int32_t from = at, to = at;
            while (scratchInk(c, from - 1)) {
                --from;
            }
            while (scratchInk(c, to + 1)) {
                ++to;
            }
            // A run taller than the line could be is a stroke of the character crossing it, and it
            // ends the stretch in the column before. With half_ 2 and w_ 3, a run of six rows is
            // such a stroke and one of five is still line.
            if (to - from + 1 > half_ + w_) {
                close(c - 1);
                continue;
            }
            const int32_t far = unit_ + w_;
            // Where ink climbs far on one side of the column and descends far on the other, a
            // slanting stroke passes through the line. Such a column counts for the stretch's
            // length but is not recorded for erasing, as that would cut the stroke in two.
            const bool diagonal = (reach(c - half_, from, -1) >= far && reach(c + half_, to, 1) >= far) ||
                                  (reach(c + half_, from, -1) >= far && reach(c - half_, to, 1) >= far);
            if (stretchStart < 0) {
                stretchStart = c;
            }
            if (!diagonal && int32_t(stretch.size()) < kMostStretchColumns) {
                stretch.push_back(LineRun{c, from, to});
            }
        }
        // A stretch still open here is closed at the last column and so counts as touching the
        // right side: it is erased whatever its length.
        close(width - 1);
    }
    // 12. Read it.
    uint8_t result[4] = {};
    const int32_t score = CharTemplate_BestMatch(scratch.data(), rowBytes / 4 - 1, rows, 0, 1, width, rows,
                                                 result, continuous, pass == 0);
    // Raised before the score is tested, so Read judges by the best attempt of the whole number; a
    // poor second character does not spoil a good first one.
    bestScore_ = std::max(bestScore_, score);
    if (score < kTabAcceptScore) {
        return false;
    }
    character_ = result[0];
    boxLeft_ = left, boxRight_ = right, boxTop_ = top, boxBottom_ = bottom;
    joined_ = joined;
    (void)j;
    return true;
}

}  // namespace

// Returns the fret, kTabDeadNote, or 0. Since 0 is also the open string, callers must look at
// confidence, which is 100 for a reading and 0 for none. Without a reading, top, bottom and left
// keep the caller's values, while right may have moved past the ink that was tried.
int32_t ReadTabNumber(const BitPage& image, int32_t x, int32_t yTop, int32_t yBottom, float halfGap,
                      const StaveRecord* staves, int32_t staveCount, int32_t stave, int32_t line,
                      int32_t rowStep, int32_t* top, int32_t* bottom, int32_t* left, int32_t* right,
                      int32_t* confidence, int32_t scaleUnit, int32_t mode) {
    *confidence = 0;
    *right = x;
    if (staves == nullptr || stave < 0 || stave >= staveCount) {
        return 0;
    }
    TabReader reader(image, halfGap, staves, staveCount, stave, line, rowStep, scaleUnit, mode);
    return reader.Read(x, yTop, yBottom, top, bottom, left, right, confidence);
}

// Walks each string line from left to right, probing for ink beside the line and calling the
// reader where there is some. Numbers are appended as notes with the placeholder value
// kTabNoteValue, which the later steps use to recognise them. False means that the user cancelled;
// notes found up to then remain in the array.
bool RecogniseGuitarTabNumbers(const BitPage& image, const StaveRecord* staves, const int32_t* staveCount,
                               int32_t stave, NoteRecord* notes, int32_t* noteCount, int32_t staveInGroup) {
    SetStaffScale(staves, stave);
    const StaveRecord& st = staves[stave];
    const float gap = static_cast<float>(Stave_Gap(staves, *staveCount, stave));
    const float halfGap = gap * 0.5f;
    const int32_t step = std::max(1, HalfScaleUnit());
    const int32_t advance = static_cast<int32_t>(gap * 0.5f);
    const int32_t w = st.valueB;
    for (int32_t i = 0; i < st.lines; ++i) {
        if (st.leftX >= st.rightX) {
            continue;
        }
        for (int32_t x = st.leftX; x < st.rightX; x += step) {
            if (x < 0 || x >= image.width) {
                continue;
            }
            if (PollUserCancel(1) == 0) {
                Recog_PostProgress(-1);
                return false;
            }
            const int32_t l = st.topY + Stave_LineYRounded(staves, stave, i, x);
            const int32_t yTop = static_cast<int32_t>(static_cast<float>(l) - halfGap);
            const int32_t yBottom = static_cast<int32_t>(static_cast<float>(l) + halfGap);
            // Leaves the rest of this string line as soon as its band runs off the page; the other
            // lines are still scanned.
            if (yTop < 0 || yBottom >= image.height) {
                break;
            }
            if (yTop >= yBottom) {
                continue;
            }
            bool ink = false;
            for (int32_t y = yTop; y < yBottom && !ink; y += step) {
                // The line's own rows are left out, so a bare stretch of line never starts the
                // much costlier reader.
                ink = (y < l - w || y > l + w) && Bit_IsInk(image, x, y);
            }
            if (!ink) {
                continue;
            }
            int32_t top = 0, bottom = 0, left = 0, right = x, confidence = 0;
            // The reader looks at every row for a character's right edge: on a small stave the arcs of a 0
            // are a row or two thick, and stepping over them would end its box halfway across it.
            const int32_t fret =
                ReadTabNumber(image, x + 1 - HalfScaleUnit(), yTop, yBottom, halfGap, staves, *staveCount,
                              stave, i, 1, &top, &bottom, &left, &right, &confidence, ScaleUnit(), 0);
            if (confidence == 0) {
                // The reader may have looked left of x: the scan never goes back.
                x = std::max(x, right + 1);
                continue;
            }
            NoteRecord& n = notes[*noteCount];
            n = NoteRecord{};
            n.left = static_cast<int16_t>(left);
            n.right = static_cast<int16_t>(right);
            n.top = static_cast<int16_t>(top);
            n.bottom = static_cast<int16_t>(bottom);
            n.voice = 2;
            // Positions count from the bottom line upwards while i counts from the top: on six
            // lines, i 0 gives position 5 and i 5 gives 0.
            n.position = static_cast<int16_t>(st.lines - 1 - i);
            n.value = kTabNoteValue;
            n.staveInGroup = static_cast<int16_t>(staveInGroup);
            n.confidence = 100;  // the reader's
            n.support = 6;
            n.topLineY = static_cast<int16_t>(st.topY + Stave_LineYRounded(staves, stave, 0, left));
            n.space = static_cast<int16_t>(gap);
            // A dead note and an open string both store fret 0; headStyle 1 is what tells the dead
            // note apart.
            n.fret = static_cast<uint8_t>(fret == kTabDeadNote ? 0 : fret);
            n.headStyle = fret == kTabDeadNote ? 1 : 0;
            if (*noteCount <= kMaxNotes - 1) {
                ++*noteCount;
            }
            // Resuming half a gap behind the number keeps its last columns from being read again
            // as a new one.
            x = std::max(x, right + advance);
        }
    }
    Recog_PostProgress(-1);
    return true;
}

// Replaces the placeholder value of tablature numbers with the rhythm of an overlapping note on a
// normal stave of the group. Afterwards kTabNoteValue is gone from these notes, so
// DropTabNumbersAtBarlines, which looks for it, has to run before this.
void FixTabStaveNotes(const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t noteCount,
                      int32_t group) {
    auto staveOf = [&](const NoteRecord& n) {
        return FindStaveInGroup(staves, staveCount, group, n.staveInGroup);
    };
    for (int32_t i = 0; i < noteCount; ++i) {
        NoteRecord& note = notes[i];
        const int32_t own = note.doubt <= kDoubtValid && note.value == kTabNoteValue ? staveOf(note) : -1;
        if (own < 0 || staves[own].kind != kStaveTablature) {
            continue;
        }
        // Default for a number with no partner: code 4, that is 1 << 4 = 16 units of a 128th, an
        // eighth note.
        note.value = 4;
        note.beamFlags[0] = 0;
        note.beamFlags[1] = 1;
        note.stemDown = 0;
        int32_t partner = -1, partnerStave = -1;
        const int32_t centre = (note.left + note.right) / 2;
        for (int32_t k = 0; k < noteCount; ++k) {
            const NoteRecord& c = notes[k];
            if (k == i || c.doubt > kDoubtValid || c.value == kTabNoteValue ||
                !(c.left < note.right && c.right > note.left)) {
                continue;
            }
            const int32_t cs = staveOf(c);
            if (cs < 0 || cs == own || staves[cs].kind == kStaveTablature) {
                continue;
            }
            bool take = partner < 0;
            if (!take) {
                // The nearer stave wins. At equal distance a candidate replaces the present one
                // only if it lies above the tablature and its centre is strictly closer to the
                // number's, so otherwise the first one found stays.
                const int32_t d = std::abs(cs - own), pd = std::abs(partnerStave - own);
                const NoteRecord& p = notes[partner];
                take = d < pd || (d == pd && cs < own &&
                                  std::abs((c.left + c.right) / 2 - centre) <
                                      std::abs((p.left + p.right) / 2 - centre));
            }
            if (!take) {
                continue;
            }
            partner = k;
            partnerStave = cs;
            note.value = c.value;
            note.beamFlags[0] = c.beamFlags[0];
            note.stemRight = c.stemRight;
            note.beamFlags[1] = c.beamFlags[1];
            note.dots = c.dots;
            note.stemDown = 0;
        }
    }
}

// Rejects numbers that are really pieces of a bar line, typically read as a 1. The record stays in
// the array with a raised doubt, so indices of other notes do not shift.
void DropTabNumbersAtBarlines(const StaveRecord* staves, int32_t staveCount, NoteRecord* notes,
                              int32_t noteCount, const SymbolRecord* symbols, int32_t symbolCount,
                              int32_t group) {
    for (int32_t i = 0; i < noteCount; ++i) {
        NoteRecord& note = notes[i];
        const int32_t own = note.doubt <= kDoubtValid && note.value == kTabNoteValue
                                ? FindStaveInGroup(staves, staveCount, group, note.staveInGroup)
                                : -1;
        if (own < 0 || staves[own].kind != kStaveTablature) {
            continue;
        }
        // A quarter of a gap of slack on both sides: with a gap of 16 and a bar line from 300 to
        // 303, a number is dropped if its left is below 307 and its right above 296.
        const int32_t reach = static_cast<int32_t>(Stave_Gap(staves, staveCount, own) / 4);
        for (int32_t k = 0; k < symbolCount; ++k) {
            const SymbolRecord& s = symbols[k];
            if (s.doubt <= kDoubtValid && s.kind >= 48 && s.kind <= 57 &&
                s.staveInGroup == note.staveInGroup && note.left < s.right + reach &&
                note.right > s.left - reach) {
                note.doubt = kDroppedNumber;
                break;
            }
        }
    }
}

// Gives a tablature stave directly below a normal one the rests that stave implies: first copies
// of its printed rests, then a rest for each note with no number beneath it. Full symbol storage
// drops further rests silently.
void PairTabStaveSymbols(const StaveRecord* staves, int32_t staveCount, NoteRecord* notes, int32_t noteCount,
                         SymbolRecord* symbols, int32_t* symbolCount, int32_t group) {
    auto liveRest = [](const SymbolRecord& s) {
        return s.kind >= 64 && s.kind <= 74 && s.doubt <= kDoubtValid;
    };
    const int32_t u = ScaleUnit();
    if (group >= 0 && group + 1 < staveCount && staves[group + 1].system == staves[group].system) {
        for (int32_t t = group + 1; t < staveCount && staves[t].system == staves[group].system; ++t) {
            // A tablature stave under another one takes nothing from it: the notes above are frets of
            // their own strings, not the rhythm this stave's numbers stand in, and rests made from them
            // would be rests the page does not show.
            if (staves[t].kind != kStaveTablature || staves[t - 1].kind == kStaveTablature) {
                continue;
            }
            const int32_t number = t - group, above = number - 1;
            // One live rest anywhere on the stave is enough to skip it entirely. This also keeps a
            // second call from doubling the rests made by a first one.
            bool hasRests = false;
            for (int32_t k = 0; k < *symbolCount && !hasRests; ++k) {
                hasRests = liveRest(symbols[k]) && symbols[k].staveInGroup == number;
            }
            if (hasRests) {
                continue;
            }
            const int16_t topLine = static_cast<int16_t>(staves[t].topY + u);
            const int16_t space = static_cast<int16_t>(Stave_GapRounded(staves, staveCount, t));
            auto noteUnder = [&](int32_t left, int32_t right) {
                for (int32_t k = 0; k < noteCount; ++k) {
                    const NoteRecord& n = notes[k];
                    if (n.doubt <= kDoubtValid && n.staveInGroup == number && n.left < right &&
                        n.right > left) {
                        return true;
                    }
                }
                return false;
            };
            // 2. Rests of the stave above (the array grows while it is walked).
            for (int32_t k = 0; k < *symbolCount; ++k) {
                // Taken by value, as the append below writes to the same array. The copies carry
                // the lower stave's number, so the growing walk passes over them when it reaches
                // them and comes to an end.
                const SymbolRecord rest = symbols[k];
                if (!liveRest(rest) || rest.staveInGroup != above ||
                    noteUnder(rest.left - u, rest.right + u)) {
                    continue;
                }
                if (*symbolCount < kMaxSymbols) {
                    SymbolRecord& copy = symbols[(*symbolCount)++];
                    copy = rest;
                    copy.staveInGroup = static_cast<int16_t>(number);
                    copy.topLineY = topLine;
                    copy.staveSpace = space;
                }
            }
            // 3. A rest for each note above with nothing below it.
            for (int32_t k = 0; k < noteCount; ++k) {
                const NoteRecord& n = notes[k];
                if (n.doubt > kDoubtValid || n.small != 0 || n.staveInGroup != above) {
                    continue;
                }
                const int32_t width = n.right - n.left;
                // Widens the span by a head's width on the sides where the stem flags put further
                // heads. A head from 100 to 112 with both flags 0 is looked for from 88, and from
                // 76 if a left stem length is set as well.
                int32_t from = n.left, to = n.right;
                if (n.stemDown != 0 && n.stemRight != 0) {
                    to += width;
                } else if (n.stemDown == 0 && n.stemRight == 0) {
                    from -= width;
                }
                if (n.stemLength[kStemUpLeft] >= 1 || n.stemLength[kStemDownLeft] >= 1) {
                    from -= width;
                }
                bool covered = noteUnder(from, to);
                // Rests added by step 2 and by earlier rounds of this loop count as well, so a
                // chord of three notes one above the other yields a single rest.
                for (int32_t m = 0; m < *symbolCount && !covered; ++m) {
                    const SymbolRecord& s = symbols[m];
                    covered = liveRest(s) && s.staveInGroup == number && s.left < to && s.right > from;
                }
                if (covered) {
                    continue;
                }
                if (*symbolCount < kMaxSymbols) {
                    SymbolRecord& r = symbols[(*symbolCount)++];
                    r = SymbolRecord{};
                    // Rest kinds run parallel to the note value codes: a quarter note, code 5,
                    // becomes kind 69. The dots go into the symbol's value field.
                    r.kind = static_cast<uint16_t>(64 + n.value);
                    r.value = n.dots;
                    r.doubt = -5;
                    r.confidence = 100;
                    r.topCode = 6;
                    r.bottomCode = 10;
                    r.left = n.left;
                    r.right = n.right;
                    r.staveInGroup = static_cast<int16_t>(number);
                    r.topLineY = topLine;
                    r.staveSpace = space;
                }
                // Finds the first number at or after the note's right edge and turns a
                // beamFlags[1] of 0 into 1, the setting FixTabStaveNotes gives a number without a
                // partner. Other nonzero settings are kept.
                int32_t nearest = -1;
                for (int32_t m = 0; m < noteCount; ++m) {
                    const NoteRecord& c = notes[m];
                    if (c.doubt > kDoubtValid || c.small != 0 || c.staveInGroup != number ||
                        c.left < n.right) {
                        continue;
                    }
                    if (nearest < 0 || c.left - n.right < notes[nearest].left - n.right) {
                        nearest = m;
                    }
                }
                if (nearest >= 0 && notes[nearest].beamFlags[1] == 0) {
                    notes[nearest].beamFlags[1] = 1;
                }
            }
        }
    }
    // The new rests were appended at the end of the array, so the order by stave and column has to
    // be restored before anything relies on it.
    Symbols_SortByStaveAndX(symbols, symbolCount);
}
