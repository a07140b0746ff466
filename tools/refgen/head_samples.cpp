// Drawing the notehead training samples. A head sits at the middle of a picture three spaces high, with the
// staff or ledger lines its context puts around it, a stem drawn flush with its left or right edge, and
// the thicknesses and sub-pixel places of engraved music at random; then the picture is thresholded and
// damaged as a scan is. The patch is cut around the head's ink edges and line as the finder cuts it from
// a candidate.
#include "tools/refgen/head_samples.h"

#include <algorithm>
#include <utility>

#include "engine/heads/head_finder_steps.h"

namespace {

// Percentages of the space, drawn at random within these ranges.
constexpr int kLineThickness[2] = {8, 13};
constexpr int kLedgerThickness[2] = {13, 20};
constexpr int kLedgerOverhang[2] = {25, 45};
constexpr int kStemThickness[2] = {10, 15};
constexpr int kStemStart = 20;  // a stem leaves the head this far from its middle row

// Filled heads of other shapes, taken as black heads: triangles, squares and the shape notes. Left out, as
// they found false heads on plain music: the diamond (at the start of staves). Open shapes are left out
// too: black heads came to lie within the minim limit of their references, so the finder's black-or-open
// decision would rest on less. That holds for the thin-outlined open shape notes as well (s1doThin,
// s1reThin, s1miThin, s1laThin, s1tiThin), which some engravers draw: any one of them leaves only 79 to 89
// per cent of the black samples over the minim limit, and with la and do alone crotchets of plain pages
// (01e, 03d, 12a, 13a as one engraver sets them) were read as minims for a note or two of shape notes gained.
struct ShapeGlyph {
    int type;
    const char* glyph;
};
constexpr ShapeGlyph kShapeGlyphs[] = {
    {0, "noteheads.s2triangle"}, {0, "noteheads.s2la"}, {0, "noteheads.s2ti"},
    {0, "noteheads.s2do"},       {0, "noteheads.s2re"}, {0, "noteheads.s2mi"},
};

// The right-triangle fa, whose glyph turns with its stem: the stem-down head (stem on the left) on a line
// and in a space, the stem-up one (stem on the right) in a space only: the stem-up head on a line found
// false heads under two heads side by side.
struct ShapeContext {
    const char* glyph;
    HeadStem stem;
    bool onLine;
};
constexpr ShapeContext kFaContexts[] = {
    {"noteheads.d2fa", HeadStem::Left, true},
    {"noteheads.d2fa", HeadStem::Left, false},
    {"noteheads.u2fa", HeadStem::Right, false},
};

int PercentOf64(int space, int percent) {
    return space * 64 * percent / 100;
}

}  // namespace

std::vector<HeadContext> Refgen_HeadContexts() {
    std::vector<HeadContext> contexts;
    for (int type : {0, 1, 2, 4}) {
        for (bool onLine : {true, false}) {
            for (HeadStem stem : {HeadStem::None, HeadStem::Left, HeadStem::Right}) {
                if (type == 2 && stem != HeadStem::None) {
                    continue;
                }
                for (bool ledger : {false, true}) {
                    contexts.push_back({type, onLine, stem, ledger});
                }
            }
        }
    }
    for (const ShapeGlyph& shape : kShapeGlyphs) {
        for (bool onLine : {true, false}) {
            for (HeadStem stem : {HeadStem::Left, HeadStem::Right}) {
                for (bool ledger : {false, true}) {
                    contexts.push_back({shape.type, onLine, stem, ledger, shape.glyph});
                }
            }
        }
    }
    for (const ShapeContext& fa : kFaContexts) {
        for (bool ledger : {false, true}) {
            contexts.push_back({0, fa.onLine, fa.stem, ledger, fa.glyph});
        }
    }
    for (int type : {0, 1}) {
        for (bool onLine : {true, false}) {
            for (const auto& [stem, neighbour] :
                 {std::pair{HeadStem::Left, -1}, std::pair{HeadStem::Right, 1}}) {
                for (bool ledger : {false, true}) {
                    contexts.push_back({type, onLine, stem, ledger, nullptr, neighbour});
                }
            }
        }
    }
    return contexts;
}

const char* Refgen_HeadGlyph(int type) {
    switch (type) {
        case 1:
            return "noteheads.s1";
        case 2:
            return "noteheads.s0";
        default:
            return "noteheads.s2";
    }
}

int Refgen_HeadScale64(int type) {
    return type == 4 ? 45 : 64;
}

DrawnHead Refgen_DrawHead(const GlyphRaster& font, const HeadContext& context, int space,
                          SeededRandom& random) {
    DrawnHead d;
    const int width = 3 * space;
    const int height = 3 * space;
    d.canvas = StaffCanvas(width, height);
    StaffCanvas& c = d.canvas;
    const int dx64 = random.Below(64);
    const int dy64 = random.Below(64);
    const int originX = space;
    const int originY = height / 2;
    const GlyphCoverage glyph =
        font.Draw(context.glyph != nullptr ? context.glyph : Refgen_HeadGlyph(context.type), space * 64,
                  Refgen_HeadScale64(context.type), dx64, dy64);
    // The head's own ink columns, before anything else is drawn.
    int inkLeft = width;
    int inkEnd = 0;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.At(x, y) >= 128) {
                inkLeft = std::min(inkLeft, originX - glyph.originX + x);
                inkEnd = std::max(inkEnd, originX - glyph.originX + x + 1);
            }
        }
    }
    if (inkEnd <= inkLeft) {
        inkLeft = originX;
        inkEnd = originX + space;
    }
    const int y64 = originY * 64 + dy64;
    const int s64 = space * 64;
    const int lineThick =
        std::max(48, PercentOf64(space, random.Between(kLineThickness[0], kLineThickness[1])));
    auto staffLine = [&](int offset64) { c.HorizontalLine(y64 + offset64, lineThick, 0, width); };
    if (!context.ledger) {
        // Inside the stave, or in the space just outside it.
        const int j = random.Below(context.onLine ? 5 : 6);
        for (int i = 0; i < 5; ++i) {
            staffLine((i - j) * s64 + (context.onLine ? 0 : s64 / 2));
        }
    } else {
        // Above the stave (sign -1) or below it (1): one or two ledger lines between the head and the
        // stave, the head on the outer one or in the space beyond it.
        const int sign = random.Below(2) == 0 ? -1 : 1;
        const int ledgers = 1 + random.Below(2);
        const int ledgerThick =
            std::max(48, PercentOf64(space, random.Between(kLedgerThickness[0], kLedgerThickness[1])));
        const int overhang = space * random.Between(kLedgerOverhang[0], kLedgerOverhang[1]) / 100;
        const int first64 = context.onLine ? 0 : s64 / 2;
        for (int k = 0; k < ledgers; ++k) {
            c.HorizontalLine(y64 - sign * (first64 + k * s64), ledgerThick, inkLeft - overhang,
                             inkEnd + overhang);
        }
        for (int i = 0; i < 5; ++i) {
            staffLine(-sign * (first64 + (ledgers + i) * s64));
        }
    }
    if (context.stem != HeadStem::None) {
        const int stemThick =
            std::max(48, PercentOf64(space, random.Between(kStemThickness[0], kStemThickness[1])));
        const int start = space * kStemStart / 100;
        // Through this head from the chord's other one, the stem crosses the whole picture.
        const bool through = context.neighbour != 0;
        if (context.stem == HeadStem::Right) {
            c.VerticalLine(inkEnd * 64 - stemThick / 2, stemThick, 0, through ? height : y64 / 64 - start);
        } else {
            c.VerticalLine(inkLeft * 64 + stemThick / 2, stemThick, through ? 0 : y64 / 64 + start, height);
        }
    }
    if (context.neighbour != 0) {
        c.Glyph(glyph, originX, originY + context.neighbour * space);
    }
    c.Glyph(glyph, originX, originY);
    c.Threshold();
    d.left = inkLeft;
    d.right = inkEnd;
    switch (random.Below(4)) {
        case 0:
            if (space >= 12) {
                c.Thin();
                ++d.left;
                --d.right;
            }
            break;
        case 3:
            // Small open heads would close: their hole is a pixel or two across.
            if (space >= 16) {
                c.Thicken();
                --d.left;
                ++d.right;
            }
            break;
        default:
            break;
    }
    c.Speckle(random, random.Below(3) * space / 2);
    d.yFine = y64 * 16;
    return d;
}

EdgeFeatures Refgen_HeadFeatures(const DrawnHead& head, int type, int space) {
    EdgeFeatures f{};
    const HeadPatchRect r = Findhead_PatchRect(space * 1024, type, head.left, head.right, head.yFine);
    if (r.rows <= 0 || r.columns <= 0 || r.rows * r.columns > kHeadPatchBytes) {
        return f;
    }
    std::vector<uint8_t> patch(static_cast<size_t>(r.rows * r.columns), 0);
    for (int64_t y = 0; y < r.rows; ++y) {
        for (int64_t x = 0; x < r.columns; ++x) {
            patch[static_cast<size_t>(y * r.columns + x)] =
                head.canvas.Ink(static_cast<int>(r.left + x), static_cast<int>(r.top + y)) ? 1 : 0;
        }
    }
    Edgefeat_Features(f.data(), patch.data(), static_cast<int>(r.columns), static_cast<int>(r.rows));
    return f;
}
