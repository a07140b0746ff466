// Lists the boxes of the music glyphs and the digits of one page of a PostScript file that LilyPond
// wrote (--ps), in pixels of the same page rendered at a given number of pixels per staff space. The
// rendered page comes from the very same PostScript, so every glyph lies where the file puts it; the
// extents come from the fonts themselves through FreeType, so each box is the glyph's ink as drawn, give
// or take the rendering's rounding.
//   glyph_boxes <page.ps> <page number> <pixels per staff space> <music font file> <text font folder>
// Each line: the music glyph's name (or "digit.N" for a digit of an upright text font), then left, top,
// right and bottom, inclusive.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kDigitNames[] = {"zero", "one", "two",   "three", "four",
                                       "five", "six", "seven", "eight", "nine"};

// The glyph's exact outline box in font units; false when the font has no such glyph.
bool GlyphBox(FT_Face face, const std::string& name, FT_BBox* box) {
    const FT_UInt index = FT_Get_Name_Index(face, name.c_str());
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    return FT_Outline_Get_BBox(&face->glyph->outline, box) == 0 && box->xMax > box->xMin;
}

struct Fonts {
    FT_Library library = nullptr;
    std::string musicFile;
    std::string textFolder;
    std::map<std::string, FT_Face> faces;  // by PostScript font name; null when not found

    FT_Face Face(const std::string& name) {
        const auto found = faces.find(name);
        if (found != faces.end()) {
            return found->second;
        }
        const std::string file =
            name.rfind("Emmentaler", 0) == 0 ? musicFile : textFolder + "/" + name + ".otf";
        FT_Face face = nullptr;
        if (FT_New_Face(library, file.c_str(), 0, &face) != 0) {
            face = nullptr;
        }
        faces[name] = face;
        return face;
    }
};

struct Box {
    std::string label;
    int left, top, right, bottom;
};

struct Font {
    std::string name;
    double size = 0;  // em in LilyPond's output units; divided by its output scale gives staff spaces
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr,
                     "usage: glyph_boxes <page.ps> <page number> <pixels per staff space> <music font file> "
                     "<text font folder>\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    const int wantedPage = std::atoi(argv[2]);
    const double scale = std::atof(argv[3]);
    Fonts fonts;
    fonts.musicFile = argv[4];
    fonts.textFolder = argv[5];
    if (!in || scale <= 0 || FT_Init_FreeType(&fonts.library) != 0 ||
        fonts.Face("Emmentaler-20") == nullptr) {
        std::fprintf(stderr, "glyph_boxes: cannot read the page or the music font\n");
        return 1;
    }
    // The PostScript is read as the words of its lines: LilyPond writes one drawing step a line.
    double outputScale = 1;
    std::map<std::string, Font> named;  // the font procedures it defines
    Font current;
    double x = 0, y = 0;
    int page = 0;
    std::vector<std::string> pending;  // glyph lines "w dx dy /name" waiting for print_glyphs
    std::vector<Box> found;
    auto print = [&](const Font& font, const std::string& glyph, double gx, double gy) {
        if (page != wantedPage || font.size <= 0) {
            return;
        }
        const bool music = font.name.rfind("Emmentaler", 0) == 0;
        std::string label = glyph;
        if (!music) {
            label.clear();
            for (int d = 0; d < 10; ++d) {
                if (glyph == kDigitNames[d] && font.name.find("Italic") == std::string::npos &&
                    font.name.find("Ita") == std::string::npos) {
                    label = "digit." + std::to_string(d);
                }
            }
            if (label.empty()) {
                return;
            }
        }
        FT_Face face = fonts.Face(font.name);
        FT_BBox box;
        if (face == nullptr || !GlyphBox(face, glyph, &box)) {
            return;
        }
        // The font procedures are defined before the output scale is: sizes are scaled here.
        const double unit = font.size / outputScale / face->units_per_EM;
        const int left = int(std::floor((gx + box.xMin * unit) * scale));
        const int right = int(std::ceil((gx + box.xMax * unit) * scale)) - 1;
        const int top = int(std::floor(-(gy + box.yMax * unit) * scale));
        const int bottom = int(std::ceil(-(gy + box.yMin * unit) * scale)) - 1;
        // A fret digit is set on a paper box that hides what was drawn there before: a digit set
        // over an earlier one hides it.
        if (!music) {
            for (auto it = found.begin(); it != found.end();) {
                const bool digit = it->label.rfind("digit.", 0) == 0;
                const int w = std::min(right, it->right) - std::max(left, it->left) + 1;
                const int h = std::min(bottom, it->bottom) - std::max(top, it->top) + 1;
                const int area = (it->right - it->left + 1) * (it->bottom - it->top + 1);
                it = digit && w > 0 && h > 0 && 2 * w * h > area ? found.erase(it) : it + 1;
            }
        }
        found.push_back(Box{label, left, top, right, bottom});
    };
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) {
            w.push_back(word);
        }
        if (w.empty()) {
            continue;
        }
        if (w[0] == "%%Page:") {
            ++page;
        } else if (w.size() >= 3 && w[0] == "/output-scale" && w[2] == "def") {
            outputScale = std::atof(w[1].c_str());
        } else if (w.size() >= 9 && w[0].rfind("/magfont", 0) == 0 && w[5] == "div") {
            // /magfontX { /Font size output-scale div selectfont } bind def
            named[w[0].substr(1)] = Font{w[2].substr(1), std::atof(w[3].c_str())};
        } else if (w.size() == 3 && w[2] == "moveto") {
            x = std::atof(w[0].c_str());
            y = std::atof(w[1].c_str());
        } else if (w.size() == 5 && w[4] == "selectfont" && w[3] == "div") {
            current = Font{w[0].substr(1), std::atof(w[1].c_str())};
        } else if (w.size() == 3 && w[2] == "glyphshow" && named.count(w[0]) != 0) {
            print(named[w[0]], w[1].substr(1), x, y);
        } else if (w.size() == 4 && w[3].size() > 1 && w[3][0] == '/') {
            pending.push_back(line);
        } else if (w.size() == 2 && w[1] == "print_glyphs") {
            // The procedure takes the glyphs off the stack, the last pushed first: each moves by its
            // offset from the current point, and the point goes on by its width.
            double px = x;
            for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
                const std::string& g = *it;
                std::istringstream p(g);
                double width = 0, dx = 0, dy = 0;
                std::string name;
                p >> width >> dx >> dy >> name;
                print(current, name.substr(1), px + dx, y + dy);
                px += width;
            }
            pending.clear();
        } else {
            pending.clear();
        }
    }
    for (const Box& b : found) {
        std::printf("%s %d %d %d %d\n", b.label.c_str(), b.left, b.top, b.right, b.bottom);
    }
    FT_Done_FreeType(fonts.library);  // with its faces
    return 0;
}
