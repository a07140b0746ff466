// Octave lines: a figure 8 or 15 over or under a stave (8va, 15ma, 8vb ... as well), and from it a dashed
// line to a hook where it ends. The notes under the line sound one or two octaves higher than written when
// it stands over the stave, lower when under it. A note keeps its place on the stave under its clef, and
// the clef's octave variant says how it sounds, so the line becomes the clef in force with the variant
// before the line's first note, and the clef as it was after its last one.
#pragma once

#include <cstdint>

#include "recognition/reading/recognised_records.h"
#include "score/staves/stave_records.h"
#include "stages/symbols/big_symbol_regions.h"

// An octave line found from a text: the page stave it belongs to, the columns from the figure's left to
// the line's end, and the octave variant of a clef that spells its notes (0: no line).
struct OctaveLine {
    int32_t stave = -1;
    int32_t left = 0;
    int32_t right = 0;
    int32_t variant = 0;
};

// The octaves a read text names as an octave line's figure: 1 for 8, 8va, 8vb, 8va bassa, 2 for 15, 15ma,
// 15mb (a 15 whose 1 the reading lost reads as 5); 0 for any other text.
int32_t OctaveLine_Octaves(const char16_t* text);

// Where the dashed line that leaves the figure (its ink ending about column `right`, on rows [top,
// bottom]) rightwards ends: the column of its hook, or of its last dash where it runs on to `limit` (the
// line goes on in the next system); -1 when no such line leaves the figure. The dashes are thin, at most `gap` and a half apart;
// the hook is an upright stroke of at least half a gap whose one end meets the dashes' row. A hook close
// to the figure after the stub of one dash (a line over a single note) counts too. Rows between `noTop`
// and `noBottom` (the stave) are not looked at. *hook, when given, tells which way the hook goes from the
// dashes: 1 down, -1 up, 0 none (the line runs on).
int32_t OctaveLine_End(const BitPage& page, int32_t top, int32_t right, int32_t bottom, int32_t limit,
                       double gap, int32_t noTop, int32_t noBottom, int32_t* hook = nullptr);

// The octave line the text starts: the figure's stave is the nearest over or under it on the page, or the
// one its hook points to.
OctaveLine OctaveLine_FromText(const BitPage& page, const StaveRecord* staves, int32_t staveCount,
                               const TextItem& text);

// For each octave line of the group's system, the clef in force on its stave with the line's variant
// before the first note under the line, and the clef as it was after the last one, as two more clef
// records. Every line's figure is used up when the first system that could take the text is read: a line
// of a later system is kept until that system is read (the page's first system starts afresh). Lines over
// a clef that has a variant of its own, or with no note under them, make no clefs.
void OctaveLines_Mark(const BitPage& page, const StaveRecord* staves, int32_t staveCount, int32_t group,
                      SymbolRecord* symbols, int32_t* symbolCount, const NoteRecord* notes, int32_t noteCount,
                      TextItem* texts, int32_t textCount);
