// Training samples of the notehead references: one head drawn from the Emmentaler glyphs in one context
// (on a line or in a space, stem on the left, the right or none, with a ledger line or not) at one stave
// space, degraded as a scan is, and cut and measured as the notehead finder cuts and measures its
// candidates.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/refgen/feature_models.h"
#include "tools/refgen/glyph_raster.h"
#include "tools/refgen/staff_canvas.h"

enum class HeadStem { None, Left, Right };

struct HeadContext {
    int type;  // 0 solid, 1 minim, 2 semibreve, 4 grace
    bool onLine;
    HeadStem stem;
    bool ledger;
    // The glyph drawn: nullptr for the type's own (Refgen_HeadGlyph); else a head of another shape that
    // the engine should take as a head of this type.
    const char* glyph = nullptr;
    // A second head of the chord a third away, touching this one on the same side of the stem: -1 above,
    // 1 below, 0 none. The stem then runs on through this head from the other.
    int neighbour = 0;
};

// Every context of the references, in the order of the file: types 0, 1, 2, 4; within a type line then
// space, stem none, left, right, and without then with a ledger line. Semibreves have no stems. Then
// filled heads of other shapes (triangles, squares and the shape notes) as black heads, always with a stem
// on the left or the right, on a line and in a space, without and with a ledger line; last the fa heads,
// in the contexts of their stems (head_samples.cpp), without and with a ledger line; last the black heads,
// then the open ones, of chords of a third whose stem runs on through them from the other head (stem
// down, the other head above; stem up, the other below), on a line and in a space, without and with a
// ledger line.
std::vector<HeadContext> Refgen_HeadContexts();

// The glyph and its size of each head type: the black, open and whole heads at full size, grace heads as
// the black head at 45/64 (LilyPond's grace size, three steps down).
const char* Refgen_HeadGlyph(int type);
int Refgen_HeadScale64(int type);

// One drawn head with where the finder would see it: its edge columns and its line (1/1024 pixel).
struct DrawnHead {
    StaffCanvas canvas{0, 0};
    int32_t left = 0;
    int32_t right = 0;
    int32_t yFine = 0;
};

// Draws one sample of the context with the stave space at space pixels; every other choice (sub-pixel
// place, line thicknesses, which stave position, damage) comes from the generator.
DrawnHead Refgen_DrawHead(const GlyphRaster& font, const HeadContext& context, int space,
                          SeededRandom& random);
// The edge features of the drawn head's patch, cut as the finder cuts a candidate of that type.
EdgeFeatures Refgen_HeadFeatures(const DrawnHead& head, int type, int space);
