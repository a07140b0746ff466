// Rating one column of a stave band as the start of a notehead: the vertical extent of the ink there, a
// walk of its columns to the right, the ink structure that tells a filled head from an open one, the
// notehead entries of the notation data for filled heads and a list of deductions for open ones. Also the
// predicates that say whether a scan position lies on a stave line.
#pragma once

#include <cstdint>

#include "recognition/templates/template_matching.h"
#include "score/staves/stave_records.h"

// The notehead stage's process-wide state: the expected width of a normal head on the stave being read
// (kept after the stage, as the next stave starts from it) and the stave's scale values.
struct NoteheadStateRecord {
    int32_t NoteheadWidth = 0;
    float G = 0;    // stave gap
    int32_t W = 0;  // (int)G
    int32_t U = 1;  // line thickness estimate
    int32_t V = 1;  // about half of it: the sampling step
    int32_t t = 0;  // the stave's own line thickness
};
extern NoteheadStateRecord NoteheadState;

// The result slots of one band: 0 black, 1 minim, 2 semibreve, 3 breve, 4 cross head, 5 filled slash, 6
// and 7 slashes in outline with a stem (a minim) and without one (a semibreve).
constexpr int kNoteheadSlots = 8;
constexpr int kSlotBlack = 0;
constexpr int kSlotMinim = 1;
constexpr int kSlotSemibreve = 2;
constexpr int kSlotBreve = 3;
constexpr int kSlotCross = 4;
constexpr int kSlotSlash = 5;
constexpr int kSlotSlashMinim = 6;
constexpr int kSlotSlashWhole = 7;

struct NoteheadSlot {
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t left = 0;
    int16_t right = 0;
    int32_t confidence = 0;
    uint8_t small = 0;
    uint8_t style = 0;  // the record's head style, as the evaluator that filled the slot read it
};

// The page as the search reads it: one bit a pixel, bit x & 7 of byte x >> 3 of a row, set for ink.
struct NoteheadPage {
    const uint8_t* bits = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    // 1 for ink inside the page, 0 (paper) outside it.
    int Ink(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return (bits[static_cast<size_t>(y) * rowBytes + (x >> 3)] >> (x & 7)) & 1;
    }
    // The ink pixels of column x from row y0 to y1, and of row y from column x0 to x1 (both inclusive).
    int32_t ColumnInk(int32_t x, int32_t y0, int32_t y1) const {
        int32_t ink = 0;
        for (int32_t y = y0; y <= y1; ++y) {
            ink += Ink(x, y);
        }
        return ink;
    }
    int32_t RowInk(int32_t y, int32_t x0, int32_t x1) const {
        int32_t ink = 0;
        for (int32_t x = x0; x <= x1; ++x) {
            ink += Ink(x, y);
        }
        return ink;
    }
    // Whether column x holds ink on nine rows in ten from y0 to y1 (none when they leave the page).
    bool Upright(int32_t x, int32_t y0, int32_t y1) const {
        if (y0 < 0 || y1 >= height || y1 <= y0)
            return false;
        return ColumnInk(x, y0, y1) * 10 >= 9 * (y1 - y0 + 1);
    }
    // A stem of two gaps W up from the top right end of a head whose ink spans left to right and top to
    // bottom, or down from its bottom left end: upright within three half line thicknesses ht of the end.
    bool StemAtAnEnd(int32_t left, int32_t right, int32_t top, int32_t bottom, int32_t ht, int32_t W) const {
        for (int32_t c = right - 3 * ht - 1; c <= right + 1; ++c) {
            if (Upright(c, top - 2 * W, top - 1))
                return true;
        }
        for (int32_t c = left - 1; c <= left + 3 * ht + 1; ++c) {
            if (Upright(c, bottom + 1, bottom + 2 * W))
                return true;
        }
        return false;
    }
};

// The template matcher's work room, allocated by the search for the time of one stave.
struct NoteheadScratch {
    RunWorkList a;
    RunWorkList b;
    uint8_t profile[4098 * 4];
};

// The stave and what the evaluator asks of it.
struct NoteheadBand {
    int32_t x = 0;
    int32_t y0 = 0;
    int32_t y1 = 0;
    int32_t W = 0;  // the stave gap in whole pixels
    int32_t t = 0;  // the stave's line thickness
    int32_t p = 0;  // scan position: even on a line
    int32_t V = 1;  // sampling step
    bool refuse = false;
    bool small = false;
    bool special = false;
    int32_t topLine = -1;  // the rows of the stave's outer lines at the column, -1 when not known
    int32_t bottomLine = -1;
};

bool Stave_PositionOnLine(int32_t p, const StaveRecord& stave);
bool Stave_PositionBelowLine(int32_t p, const StaveRecord& stave);
bool Stave_PositionAboveLine(int32_t p, const StaveRecord& stave);

// True when the new result beats the slot: a higher confidence, or the same and wider.
bool SlotIsBetter(int32_t width, int32_t confidence, const NoteheadSlot& slot);

// Rates the candidate into the slots; true when some class is still enabled afterwards. Reads the
// expected head width from NoteheadState.NoteheadWidth.
bool EvaluateNoteheadCandidate(const NoteheadPage& page, const NoteheadBand& band, NoteheadSlot* slots,
                               NoteheadScratch* scratch, const StaveRecord* staves, int32_t staveCount,
                               int32_t stave);

// The notation entries the black-head confirmation compares with: kind 255, code 1, with the positions
// (1 spaces, 2 lines, 3 both) from bits 4 and 5 of their type-3 record's second data byte, plus one.
struct NoteheadEntry {
    uint32_t entry = 0;
    int32_t positions = 0;
};
constexpr uint8_t kNoteheadEntryKind = 255;
constexpr uint8_t kNoteheadEntryCode = 1;
// The entries of the loaded notation data; read again whenever the data is another.
int32_t NoteheadEntries(const NoteheadEntry** entries);
