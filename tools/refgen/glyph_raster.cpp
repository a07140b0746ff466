// FreeType drawing of the Emmentaler glyphs. An Emmentaler font's em is one stave height, four spaces:
// a glyph for a stave space of S pixels is drawn at 4 S pixels an em.
#include "tools/refgen/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

FT_Library Library(void* p) {
    return static_cast<FT_Library>(p);
}
FT_Face Face(void* p) {
    return static_cast<FT_Face>(p);
}

}  // namespace

// A failed start leaves library_ null. Open then returns false and the drawing methods give empty
// results, so the constructor needs no error of its own.
GlyphRaster::GlyphRaster() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        library_ = library;
    }
}

GlyphRaster::~GlyphRaster() {
    // The face must go first, as closing the library also destroys the faces that belong to it.
    if (face_ != nullptr) {
        FT_Done_Face(Face(face_));
    }
    if (library_ != nullptr) {
        FT_Done_FreeType(Library(library_));
    }
}

bool GlyphRaster::Open(const std::string& path) {
    if (library_ == nullptr) {
        return false;
    }
    // The old face is closed before the new file is tried, so after a failed Open no font is open,
    // not the previous one.
    if (face_ != nullptr) {
        FT_Done_Face(Face(face_));
        face_ = nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(Library(library_), path.c_str(), 0, &face) != 0) {
        return false;
    }
    face_ = face;
    return true;
}

// The em is four spaces: space64 640 (10 pixels) at scale64 64 gives 2560, or 40 pixels, and at 45
// gives 1800, or 28.125 pixels. The product is formed in 64 bits so that it cannot overflow an int
// before the division.
GlyphCoverage GlyphRaster::Draw(const char* name, int space64, int scale64, int dx64, int dy64) const {
    if (face_ == nullptr) {
        return {};
    }
    const FT_UInt index = FT_Get_Name_Index(Face(face_), const_cast<char*>(name));
    // Points at 72 dots an inch are pixels: the em in 26.6 pixels.
    return Render(index, static_cast<long>(int64_t{space64} * 4 * scale64 / 64), dx64, dy64);
}

GlyphCoverage GlyphRaster::DrawCode(uint32_t code, int em64, int dx64, int dy64) const {
    if (face_ == nullptr) {
        return {};
    }
    return Render(FT_Get_Char_Index(Face(face_), code), em64, dx64, dy64);
}

bool GlyphRaster::HasCode(uint32_t code) const {
    return face_ != nullptr && FT_Get_Char_Index(Face(face_), code) != 0;
}

// Loads the outline in font units, so the answer does not depend on the size last drawn: a top of
// 500 in an em of 1000 gives 0.5. The box is that of the control points, which can reach beyond
// the curve itself.
double GlyphRaster::TopInEms(uint32_t code) const {
    if (face_ == nullptr) {
        return 0;
    }
    FT_Face face = Face(face_);
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return 0;
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    return double(box.yMax) / face->units_per_EM;
}

// Shared end of Draw and DrawCode. Index 0, which both lookups give for an unknown glyph, stops
// here. Embedded bitmaps are refused because only an outline can be moved by a fraction of a
// pixel, and the move has to come before rendering.
GlyphCoverage GlyphRaster::Render(unsigned index, long em, int dx64, int dy64) const {
    GlyphCoverage g;
    FT_Face face = Face(face_);
    if (index == 0 || em <= 0 || FT_Set_Char_Size(face, 0, em, 72, 72) != 0 ||
        FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return g;
    }
    // FreeType's y runs up the page; ours runs down.
    FT_Outline_Translate(&face->glyph->outline, dx64, -dy64);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return g;
    }
    const FT_Bitmap& b = face->glyph->bitmap;
    g.width = static_cast<int>(b.width);
    g.height = static_cast<int>(b.rows);
    // The origin is where the unmoved pen stood, so the offsets show in the coverage and callers
    // can place it at whole pixels. It may lie outside the bitmap: ink starting 3 columns right of
    // it gives originX -3.
    g.originX = -face->glyph->bitmap_left;
    g.originY = face->glyph->bitmap_top;
    g.values.assign(static_cast<size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            // FreeType's rows may be padded, so the source steps by pitch while the copy is packed
            // by width.
            g.values[static_cast<size_t>(y) * g.width + x] = b.buffer[y * b.pitch + x];
        }
    }
    return g;
}

std::vector<std::string> GlyphRaster::EmmentalerFonts(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path otf;
    if (!folder.empty()) {
        otf = folder;
    } else {
        std::vector<fs::path> found;
        // With an error code, a folder that cannot be read yields no entries instead of an
        // exception; the same holds for the font folder below.
        for (const auto& dir : fs::directory_iterator("/usr/share/lilypond", ec)) {
            if (fs::exists(dir.path() / "fonts/otf")) {
                found.push_back(dir.path() / "fonts/otf");
            }
        }
        std::sort(found.begin(), found.end());
        if (found.empty()) {
            return {};
        }
        otf = found.back();
    }
    std::vector<std::pair<int, std::string>> sized;
    // "emmentaler-<size>.otf"; the brace font and others are not heads' fonts.
    const std::string prefix = "emmentaler-";
    const std::string suffix = ".otf";
    for (const auto& entry : fs::directory_iterator(otf, ec)) {
        const std::string file = entry.path().filename().string();
        // The "<=" demands at least one character between prefix and suffix; all_of would accept
        // an empty size, and stoi would then throw.
        if (file.size() <= prefix.size() + suffix.size() || file.compare(0, prefix.size(), prefix) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const std::string size = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
        // "emmentaler-20.otf" leaves "20" and is kept, while "emmentaler-brace.otf" leaves "brace"
        // and is passed over.
        if (std::all_of(size.begin(), size.end(),
                        [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); })) {
            sized.emplace_back(std::stoi(size), entry.path().string());
        }
    }
    // The pairs compare by number first, so 8 comes before 11; sorted as text, the paths would put
    // 11 first.
    std::sort(sized.begin(), sized.end());
    std::vector<std::string> paths;
    for (const auto& s : sized) {
        paths.push_back(s.second);
    }
    return paths;
}

std::string GlyphRaster::FreeTypeVersion() const {
    if (library_ == nullptr) {
        return "";
    }
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(Library(library_), &major, &minor, &patch);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}
