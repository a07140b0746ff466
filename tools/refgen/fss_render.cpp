// Glyph drawing through FreeType. The music font is sized by its notehead, which is one stave space
// high, so every optical size draws its symbols at the same scale against the stave.
#include "tools/refgen/fss_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace {

// The header keeps FreeType handles as void* so that code including it needs no FreeType headers;
// this cast gives them back their type.
FT_Face Face(void* f) {
    return static_cast<FT_Face>(f);
}

// Tries three readings of a name in turn: a "u" code such as "u1D11E", the font's own glyph name,
// then the character a digit name stands for, for fonts that carry no glyph names. The result is 0
// when all fail, which Load refuses.
FT_UInt GlyphIndex(FT_Face face, const std::string& name) {
    static const std::map<std::string, char> kChars = {
        {"zero", '0'}, {"one", '1'},   {"two", '2'},   {"three", '3'}, {"four", '4'},  {"five", '5'},
        {"six", '6'},  {"seven", '7'}, {"eight", '8'}, {"nine", '9'},  {"period", '.'}};
    // uXXXX (four to six hexadecimal digits) names the character of that code point.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' &&
        name.find_first_not_of("0123456789ABCDEF", 1) == std::string::npos) {
        return FT_Get_Char_Index(face, FT_ULong(std::stoul(name.substr(1), nullptr, 16)));
    }
    FT_UInt index = FT_Get_Name_Index(face, const_cast<char*>(name.c_str()));
    if (index == 0) {
        const auto c = kChars.find(name);
        if (c != kChars.end()) {
            index = FT_Get_Char_Index(face, FT_ULong(c->second));
        }
    }
    return index;
}

// Ink of one glyph at a pixel size and turn: its grey bitmap placed against the pen position.
struct Placed {
    int left = 0, top = 0, width = 0, rows = 0, pitch = 0;
    std::vector<uint8_t> grey;
    // Kept in 64ths of a pixel so that a run of glyphs adds up without rounding at each one; Draw
    // drops the fraction only when it places a bitmap.
    long advance = 0;  // 26.6
};

// Renders one glyph into the face's single slot and copies it out, since the next load overwrites
// that slot. Index 0 is the font's "missing glyph" box, so it counts as failure instead of being
// drawn. On failure *out is left untouched.
bool Load(FT_Face face, FT_UInt index, int pixelSize, double degrees, Placed* out) {
    if (index == 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
        return false;
    }
    const double a = degrees * M_PI / 180.0;
    FT_Matrix m;
    // FreeType matrices are 16.16 fixed point, 65536 standing for 1. Its y axis runs upwards, so
    // positive degrees turn the glyph anticlockwise.
    m.xx = FT_Fixed(std::lround(std::cos(a) * 65536));
    m.xy = FT_Fixed(std::lround(-std::sin(a) * 65536));
    m.yx = FT_Fixed(std::lround(std::sin(a) * 65536));
    m.yy = FT_Fixed(std::lround(std::cos(a) * 65536));
    FT_Set_Transform(face, &m, nullptr);
    const bool ok = FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) == 0 &&
                    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
    // The transform stays on the face until replaced, so it is cleared on failure too; a later
    // user of the face would otherwise get turned glyphs.
    FT_Set_Transform(face, nullptr, nullptr);
    if (!ok) {
        return false;
    }
    const FT_GlyphSlot g = face->glyph;
    out->left = g->bitmap_left;
    out->top = g->bitmap_top;
    out->width = int(g->bitmap.width);
    out->rows = int(g->bitmap.rows);
    out->pitch = g->bitmap.pitch;
    out->grey.assign(g->bitmap.buffer, g->bitmap.buffer + size_t(std::abs(out->pitch) * out->rows));
    // This is the advance after the turn. Its vertical part is dropped, so joined glyphs are each
    // turned about their own origin along a level baseline.
    out->advance = g->advance.x;
    return true;
}

// Measures the notehead at 400 pixels an em and scales in proportion: a head 100 rows high there
// and a space of 20 give 400 * 20 / 100 = 80. A font without that head falls back to an em of four
// spaces.
int MusicPixelSize(FT_Face face, int space) {
    Placed head;
    if (!Load(face, GlyphIndex(face, "noteheads.s2"), 400, 0, &head) || head.rows == 0) {
        return 4 * space;
    }
    return std::max(8, int(std::lround(400.0 * space / head.rows)));
}

}  // namespace

bool FssFonts::Open(const std::vector<std::string>& musicPaths, const std::string& bracePath,
                    const std::string& serifPath, const std::string& secondPath,
                    const std::string& digitsPath) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    // Stored before any face is opened, so that the destructor releases the library and the faces
    // already stored even when a later font fails.
    library_ = library;
    const auto open = [&](const std::string& path, void** face) {
        FT_Face f = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &f) != 0) {
            return false;
        }
        *face = f;
        return true;
    };
    for (const std::string& path : musicPaths) {
        void* face = nullptr;
        if (!open(path, &face)) {
            return false;
        }
        music_.push_back(face);
    }
    return open(bracePath, &brace_) && open(serifPath, &serif_) && open(secondPath, &second_) &&
           open(digitsPath, &digits_);
}

FssFonts::~FssFonts() {
    // Faces go before the library: FT_Done_FreeType destroys the faces it still owns, and
    // releasing one afterwards would touch freed memory.
    for (void* f : music_)
        FT_Done_Face(Face(f));
    if (brace_ != nullptr)
        FT_Done_Face(Face(brace_));
    if (serif_ != nullptr)
        FT_Done_Face(Face(serif_));
    if (second_ != nullptr)
        FT_Done_Face(Face(second_));
    if (digits_ != nullptr)
        FT_Done_Face(Face(digits_));
    if (library_ != nullptr)
        FT_Done_FreeType(static_cast<FT_Library>(library_));
}

FssBitmap FssFonts::Draw(const std::string& font, int opticalSize, const std::string& glyphs, int space,
                         int height, const FssRoughening& r, int sizeSteps) {
    FT_Face face = nullptr;
    int pixelSize = 0;
    // Six steps double the size: 6 gives 2.0, -6 gives 0.5 and 0 exactly 1.
    const double scale = std::pow(2.0, sizeSteps / 6.0);
    if (font == "music") {
        // The optical size is an index into the paths given to Open, in their order; at() throws
        // when it is out of range. The other fonts ignore it.
        face = Face(music_.at(size_t(opticalSize)));
        pixelSize = std::max(8, int(std::lround(MusicPixelSize(face, space) * scale)));
    } else if (font == "second") {
        // A staff space is a quarter of the em; the font has one optical size.
        face = Face(second_);
        pixelSize = std::max(8, int(std::lround(4 * space * scale)));
    } else if (font == "digits") {
        // Time digits two spaces high, as a signature's numerals fill half the stave each.
        face = Face(digits_);
        Placed probe;
        if (!Load(face, GlyphIndex(face, "eight"), 200, 0, &probe) || probe.rows == 0) {
            return {};
        }
        // The "eight" stands for all digits, so they share one size. If it is 140 rows high at 200
        // pixels, a space of 20 gives 200 * 2 * 20 / 140, rounded to 57.
        pixelSize = std::max(8, int(std::lround(200.0 * 2 * space * scale / probe.rows)));
    } else if (font == "serif") {
        // Bold italic digits about two spaces high, as tuplet and ending numbers are set.
        face = Face(serif_);
        pixelSize = int(std::lround(space * 2.1 * scale));
    } else {
        face = Face(brace_);
        Placed probe;
        // The whole string is looked up as one name here, and the size follows from `height`
        // alone; neither `space` nor `sizeSteps` changes it.
        if (!Load(face, GlyphIndex(face, glyphs), 200, 0, &probe) || probe.rows == 0) {
            return {};
        }
        pixelSize = std::max(8, int(std::lround(200.0 * height / probe.rows)));
    }
    // Set the glyphs side by side on a grey canvas.
    std::vector<Placed> parts;
    std::vector<long> pens;
    long pen = 0;
    std::stringstream names(glyphs);
    std::string name;
    while (std::getline(names, name, '+')) {
        Placed p;
        // One glyph that cannot be loaded abandons the whole drawing, so a caller never gets part
        // of a sign.
        if (!Load(face, GlyphIndex(face, name), pixelSize, r.degrees, &p)) {
            return {};
        }
        pens.push_back(pen);
        // A little air between joined glyphs, as engravers leave it.
        pen += p.advance + (font == "music" || font == "second" || font == "digits"
                                ? (sizeSteps == 0 ? long(space) * 64 / 10 : std::lround(space * scale * 6.4))
                                : 0);
        parts.push_back(std::move(p));
    }
    // The first pass finds the box around all bitmaps, with the first pen position at (0, 0) and y
    // running down, hence the negated top.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
    for (size_t k = 0; k < parts.size(); ++k) {
        const int px = int(pens[k] >> 6) + parts[k].left, py = -parts[k].top;
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px + parts[k].width);
        y1 = std::max(y1, py + parts[k].rows);
    }
    // Dilation adds one pixel on each side, so two white ones keep the grown shape off the image's
    // edge.
    const int margin = 2;
    FssBitmap out;
    out.width = x1 - x0 + 2 * margin;
    out.height = y1 - y0 + 2 * margin;
    out.originX = -x0 + margin;
    out.originY = -y0 + margin;
    std::vector<int> grey(size_t(out.width * out.height), 0);
    for (size_t k = 0; k < parts.size(); ++k) {
        const Placed& p = parts[k];
        const int px = int(pens[k] >> 6) + p.left - x0 + margin, py = -p.top - y0 + margin;
        for (int y = 0; y < p.rows; ++y)
            for (int x = 0; x < p.width; ++x) {
                int& g = grey[size_t((py + y) * out.width + px + x)];
                // The darker value wins where bitmaps overlap; adding them would thicken the faint
                // edges where glyphs touch.
                g = std::max<int>(g, p.grey[size_t(y * p.pitch + x)]);
            }
    }
    out.pixels.assign(grey.size(), 0);
    for (size_t i = 0; i < grey.size(); ++i)
        out.pixels[i] = grey[i] >= r.threshold ? 1 : 0;
    if (r.grow != 0) {
        // Results go to a copy, because a pixel changed in place would be read by its neighbours
        // and spread further than one pixel.
        std::vector<uint8_t> next = out.pixels;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                bool any = false, all = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // Only the pixel and its four direct neighbours count, not the diagonal
                        // ones. Growing needs ink in any of the five, shrinking in all of them.
                        if (std::abs(dx) + std::abs(dy) > 1)
                            continue;
                        const bool ink = out.At(x + dx, y + dy);
                        any = any || ink;
                        all = all && ink;
                    }
                next[size_t(y * out.width + x)] = r.grow > 0 ? any : all;
            }
        out.pixels = std::move(next);
    }
    if (r.specks > 0) {
        // Seeded afresh in each call, so a drawing does not depend on those made before it. Specks
        // come after growing, which would otherwise widen or erase them.
        FssRandom random(r.speckSeed);
        for (int k = 0; k < r.specks; ++k) {
            const int x = random.Range(0, out.width - 1), y = random.Range(0, out.height - 1);
            // Flipping makes a speck on white and a hole in ink; a pixel drawn twice returns to
            // what it was.
            out.pixels[size_t(y * out.width + x)] ^= 1;
        }
    }
    return out;
}
