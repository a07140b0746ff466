// Makes the three recognition data files, "Xxxdata", "Notation" and "TextChrs", from real glyphs: the
// music symbols of the Emmentaler font that LilyPond ships (SIL Open Font Licence), and the digits and
// cross of the DejaVu and URW text fonts, all drawn through FreeType. Records are sampled by the program's
// own samplers and run-profile builder, so that they hold exactly what the stages will compare them with.
// Nothing here is random: the same fonts give the same bytes, which a test checks against the committed
// files.
//   make_template_data <resources folder> <text form out> [LilyPond font folder]
// The character templates' text form is written to the second path (tools/templates/text_chars.txt is the
// committed copy) and read back through the import.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/page_store/bounded_file.h"
#include "foundation/files/paths.h"
#include "platform/roots/roots.h"
#include "recognition/characters/char_templates.h"
#include "recognition/templates/bitmap_transforms.h"
#include "recognition/templates/grid_sampling.h"
#include "recognition/templates/template_files.h"
#include "recognition/templates/template_matching.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Stave gaps in pixels at which the symbols are drawn: small print, 300 dpi and large print.
constexpr int kGaps[] = {11, 17, 24};
// Heads are matched by their run profiles, which a pixel's difference changes: they are drawn at more
// gaps, each at three offsets between pixels across and down (64ths of a pixel).
constexpr int kHeadGaps[] = {11, 13, 15, 17, 24, 28};
constexpr int kHeadOffsets[] = {0, 21, 43};
// Text faces of the digits: the serif faces that fret numbers and fret labels are set in, plain and bold:
// DejaVu Serif (fonts-dejavu-core), the Century Schoolbook of the URW set (fonts-urw-base35) and of TeX
// Gyre (fonts-texgyre; LilyPond's own text face), and the Times of the URW set and of FreeFont
// (fonts-freefont-ttf). Sans faces are left out: their simple shapes hold inside the serif ones.
constexpr const char* kTextFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
    "/usr/share/fonts/opentype/urw-base35/C059-Bold.otf",
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreschola-regular.otf",
    "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreschola-bold.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf",
    "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Bold.otf",
    "/usr/share/fonts/truetype/freefont/FreeSerif.ttf"};
constexpr const char* kTextCodes = "0123456789x";
// Candidate stroke zones: squares of 3 and of 4 sixteenths every kZoneStep sixteenths.
constexpr int kZones[] = {3, 4};
constexpr int kZoneStep = 2;
constexpr int kTextSizes[] = {28, 34, 40, 48};
// Where a character falls between pixels changes its edges: each size is drawn at these offsets across
// and down (64ths of a pixel).
constexpr int kTextOffsets[] = {0, 21, 43};
// How many strokes of a template a render of another character must miss.
constexpr int kRejectMisses = 2;
// Solid blocks: heights in pixels and widths in tenths of the height.
constexpr int kBlockHeights[] = {16, 22, 28};
constexpr int kBlockWidths[] = {3, 5, 7, 9, 12};
// The low distance threshold of an entry whose sizes all give the same profile.
constexpr uint32_t kLeastThreshold = 30;

// A one-bit glyph cut to its ink, in the page's layout (bit x mod 8 of byte x / 8, rows of rowWords + 1
// 32-bit words).
struct Glyph {
    int width = 0;
    int height = 0;
    int rowWords = 0;
    Bytes bits;
    int originRow = 0;  // the row of the glyph's origin (its staff position), from the top of its ink
};

// The glyph at that pixel size, its outline moved by (dx, dy) 64ths of a pixel first: where a symbol
// falls between pixels changes which pixels its edges take.
Glyph Render(FT_Face face, FT_UInt index, int pixelSize, int dx = 0, int dy = 0) {
    Glyph g;
    if (index == 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0 ||
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return g;
    }
    FT_Outline_Translate(&face->glyph->outline, dx, dy);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return g;
    }
    const FT_Bitmap& b = face->glyph->bitmap;
    int left = int(b.width), right = -1, top = int(b.rows), bottom = -1;
    auto ink = [&](int x, int y) { return b.buffer[y * b.pitch + x] >= 128; };
    for (int y = 0; y < int(b.rows); ++y) {
        for (int x = 0; x < int(b.width); ++x) {
            if (ink(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return g;
    }
    g.width = right - left + 1;
    g.height = bottom - top + 1;
    g.originRow = face->glyph->bitmap_top - top;
    g.rowWords = (g.width + 31) / 32 - 1;
    const int rowBytes = 4 * (g.rowWords + 1);
    g.bits.assign(size_t(rowBytes * g.height), 0);
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (ink(left + x, top + y)) {
                g.bits[size_t(y * rowBytes + x / 8)] |= uint8_t(1 << (x % 8));
            }
        }
    }
    return g;
}

// A name the font does not hold would give its empty glyph 0, a template that matches anything: stop.
FT_UInt Named(FT_Face face, const char* name) {
    const FT_UInt index = FT_Get_Name_Index(face, const_cast<char*>(name));
    if (index == 0) {
        std::fprintf(stderr, "make_template_data: the font has no glyph %s\n", name);
        std::exit(1);
    }
    return index;
}

// The pixel size at which the font's black notehead is one gap high.
int MusicPixelSize(FT_Face face, int gap) {
    const Glyph head = Render(face, Named(face, "noteheads.s2"), 400);
    return head.height > 0 ? std::max(8, int(std::lround(400.0 * gap / head.height))) : 4 * gap;
}

struct Symbol {
    const char* glyph;
    uint8_t code;
};

// The large symbols of a stave (the 8 x 16 block): clefs (kind = clef code + 1), rests (64 + value),
// time digits (character code - 16) and the two time signs.
constexpr Symbol kBigSymbols[] = {
    {"clefs.G", 2},  {"clefs.F", 8},      {"clefs.C", 5},      {"rests.2", 69}, {"rests.3", 68},
    {"rests.4", 67}, {"two", 34},         {"three", 35},       {"four", 36},    {"six", 38},
    {"eight", 40},   {"timesig.C44", 42}, {"timesig.C22", 43},
};
// Rests taller than the sweep's window (two gaps square), as the window meets them at one band of a stave
// whose lines are erased (LilyPond sets a rest's origin on the middle line). Each hook added stands a gap
// higher: the 128th rest is told by its top hook at band 2, where the 64th shows only a flat stub; the
// 64th by its hooks at band 8, which the 128th shows alike. Where both match, the 128th's base context
// score settles the overlap for it; the symbol spans the whole rest.
struct WindowSymbol {
    const char* glyph;
    uint8_t code;
    uint8_t band;  // the only band the template applies at (its position code)
    uint8_t span;  // top position in the low nibble, bottom position in the high one
    uint8_t base;  // base context score, even, 0 to 14
};
constexpr WindowSymbol kWindowSymbols[] = {{"rests.7", 64, 2, 0xD3, 14}, {"rests.6", 65, 8, 0xD5, 0}};
constexpr int kMiddleLinePosition = 8;

// The 8 x 8 block: the key-signature accidentals first (class 16 flats, 17 sharps), then the note
// accidentals, which are looked for from the seventh group on (classes 128 natural, 129 sharp, 130 flat,
// 131 double sharp, the mark codes the appendage stage gives them), and last the class entry of the
// implied clef (kind 15), which the bar-line pass gives a stave that shows no clef: a treble clef sampled
// like the rest, whose class no search asks for.
constexpr Symbol kKeyAccidentals[] = {{"accidentals.flat", 16}, {"accidentals.sharp", 17}};
constexpr Symbol kNoteAccidentals[] = {{"accidentals.natural", 128},
                                       {"accidentals.sharp", 129},
                                       {"accidentals.flat", 130},
                                       {"accidentals.doublesharp", 131}};
constexpr Symbol kImpliedClef = {"clefs.G", 15};
constexpr int kImpliedClefGap = 17;

// What the stages sample of an accidental: a window one gap square from its left edge, centred on its
// staff position (the glyph's origin), as the key-signature and appendage searches place theirs.
Glyph PositionWindow(const Glyph& g, int gap) {
    Glyph w;
    if (g.width <= 0) {
        return w;
    }
    w.width = gap;
    w.height = gap;
    w.rowWords = (gap + 31) / 32 - 1;
    const int rowBytes = 4 * (w.rowWords + 1);
    const int sourceBytes = 4 * (g.rowWords + 1);
    w.bits.assign(size_t(rowBytes * gap), 0);
    const int top = g.originRow - gap / 2;
    for (int y = 0; y < gap; ++y) {
        for (int x = 0; x < gap; ++x) {
            const int sy = top + y;
            if (sy >= 0 && sy < g.height && x < g.width &&
                ((g.bits[size_t(sy * sourceBytes + x / 8)] >> (x % 8)) & 1)) {
                w.bits[size_t(y * rowBytes + x / 8)] |= uint8_t(1 << (x % 8));
            }
        }
    }
    return w;
}

struct Block {
    int columns, rows, columnPositions, rowPositions, columnStep, rowStep;
    Bytes records;
    int count = 0;
};

void AddGroup(Block* block, const Glyph& g, uint8_t code) {
    const int size = TemplateRecord_Size(block->columns, block->rows);
    const size_t at = block->records.size();
    block->records.resize(at + size_t(8 * size), 0);
    uint8_t* out = block->records.data() + at;
    out[0] = code;
    out[1] = 15;  // any band, class 0
    if (g.width > 0) {
        TemplateRecord_MakeVariants(g.bits.data(), g.width, g.height, g.rowWords, block->columns, block->rows,
                                    block->columnPositions, block->rowPositions, block->columnStep,
                                    block->rowStep, out);
    } else {
        for (int i = 1; i < 8; ++i) {
            std::memcpy(out + i * size, out, 8);
        }
    }
    block->count += 8;
}

// The window of the sweep (2G square at the band's position) over the glyph set with its origin on the
// middle line and its left edge at the window's left: what the sweep samples there on a line-erased page.
Glyph BandWindow(const Glyph& g, int gap, int band) {
    Glyph w;
    w.width = 2 * gap;
    w.height = 2 * gap;
    w.rowWords = (w.width + 31) / 32 - 1;
    const int rowBytes = 4 * (w.rowWords + 1);
    const int sourceBytes = 4 * (g.rowWords + 1);
    w.bits.assign(size_t(rowBytes * w.height), 0);
    const int inkTop = (kMiddleLinePosition - band) * gap / 2 - g.originRow;
    for (int y = 0; y < w.height; ++y) {
        const int sy = y - inkTop;
        for (int x = 0; x < w.width && sy >= 0 && sy < g.height; ++x) {
            if (x < g.width && ((g.bits[size_t(sy * sourceBytes + x / 8)] >> (x % 8)) & 1)) {
                w.bits[size_t(y * rowBytes + x / 8)] |= uint8_t(1 << (x % 8));
            }
        }
    }
    return w;
}

// The columns of a one-bit picture up to its rightmost ink (0 when it holds none).
int InkWidth(const Glyph& g) {
    const int rowBytes = 4 * (g.rowWords + 1);
    int width = 0;
    for (int y = 0; y < g.height; ++y) {
        for (int x = width; x < g.width; ++x) {
            if ((g.bits[size_t(y * rowBytes + x / 8)] >> (x % 8)) & 1) {
                width = x + 1;
            }
        }
    }
    return width;
}

// A window group: applies at its band only; the columns right of the glyph's ink in the window are
// trimmed off the symbol's box and left out of the score (byte 6 also names the left rule set, and none
// is loaded). The ink in the window is what the band's region spans: where a rest's upper hooks reach
// further right than the window shows, a trim taken from the whole glyph would let the window start no
// later than a pixel or two left of the rest, and the sweep's half-unit steps could pass it by.
void AddWindowGroup(Block* block, const Glyph& g, int gap, const WindowSymbol& s) {
    const size_t at = block->records.size();
    const Glyph window = BandWindow(g, gap, s.band);
    AddGroup(block, window, s.code);
    uint8_t* out = block->records.data() + at;
    const int size = TemplateRecord_Size(block->columns, block->rows);
    const int trim = std::clamp(((2 * gap - InkWidth(window)) * 8 + gap) / (2 * gap), 0, 7);
    for (int v = 0; v < 8; ++v) {
        out[v * size + 1] = s.band;
        out[v * size + 2] = uint8_t(trim);
        out[v * size + 4] = s.span;
        // Class weight 7, so that the merge keeps the window's own score.
        out[v * size + 5] = uint8_t(0x70 | (s.base & 0x0E));
        out[v * size + 6] = uint8_t(trim);
    }
}

// The best score a group's first record gives a sample equal to it, as the stages' matcher reckons.
void PrintPerfect(const char* shape, const Block& block) {
    const int size = TemplateRecord_Size(block.columns, block.rows);
    for (int i = 0; i < block.count; i += 8) {
        const uint8_t* r = block.records.data() + size_t(i * size);
        const int score = block.rows == 16 ? Template_Score72(r + 6, r + 6) : Template_Score40(r + 6, r + 6);
        std::printf("%s group %d code %d: perfect score %d\n", shape, i / 8, r[0], score);
    }
}

bool WriteTemplates(FT_Face music) {
    Block big{8, 16, 8, 4, 2, 1, {}, 0};
    Block small{8, 8, 8, 8, 2, 2, {}, 0};
    // The sweep of the large symbols never visits the first group: it holds a code that is never matched.
    AddGroup(&big, Glyph{}, 0xFF);
    for (int gap : kGaps) {
        const int size = MusicPixelSize(music, gap);
        for (const Symbol& s : kBigSymbols) {
            AddGroup(&big, Render(music, Named(music, s.glyph), size), s.code);
        }
    }
    for (int gap : kGaps) {
        for (const WindowSymbol& s : kWindowSymbols) {
            AddWindowGroup(&big, Render(music, Named(music, s.glyph), MusicPixelSize(music, gap)), gap, s);
        }
    }
    for (const Symbol& s : kKeyAccidentals) {
        for (int gap : kGaps) {
            AddGroup(&small,
                     PositionWindow(Render(music, Named(music, s.glyph), MusicPixelSize(music, gap)), gap),
                     s.code);
        }
    }
    for (int gap : kGaps) {
        for (const Symbol& s : kNoteAccidentals) {
            AddGroup(&small,
                     PositionWindow(Render(music, Named(music, s.glyph), MusicPixelSize(music, gap)), gap),
                     s.code);
        }
    }
    AddGroup(&small, Render(music, Named(music, kImpliedClef.glyph), MusicPixelSize(music, kImpliedClefGap)),
             kImpliedClef.code);
    PrintPerfect("8x16", big);
    PrintPerfect("8x8", small);

    char16_t path[kPathCapacity];
    ResourcesPath(path, u"Xxxdata");
    ReplacingFile file(path, 0);
    if (file.stream() == nullptr) {
        return false;
    }
    CheckedWriter out(file.stream());
    out.U8(2);
    for (const Block* b : {&big, &small}) {
        out.U8(b->columns);
        out.U8(b->rows);
        out.U8(b->count & 0xFF);
        out.U8(b->count >> 8);
        out.Bytes(b->records.data(), int(b->records.size()));
    }
    // Every code has one class and carries none.
    for (int k = 0; k < 256; ++k) {
        out.U8(0);
    }
    for (int k = 0; k < 256; ++k) {
        out.U8(0);
    }
    out.U8(0);  // no left rule groups
    out.U8(0);  // no right rule groups
    return file.Finish(out.ok());
}

// The level grid and run profile of a glyph as the notehead and articulation stages make them.
Bytes Profile(const Glyph& g, int32_t target) {
    uint8_t cells[64] = {};
    Bitmap_SampleLevels(g.bits.data(), g.rowWords, 0, 0, g.width, g.height, 8, 8, cells);
    Bytes p(size_t(RunProfile_MaxBytes(8, 8)));
    p.resize(size_t(RunProfile_Build(cells, 8, 8, target, p.data())));
    return p;
}

int32_t MeanPercent(const Glyph& g) {
    uint8_t cells[64] = {};
    Bitmap_SampleLevels(g.bits.data(), g.rowWords, 0, 0, g.width, g.height, 8, 8, cells);
    return LevelGrid_MeanPercent(cells, 8, 8);
}

void Put32(Bytes* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b->push_back(uint8_t(v >> (8 * i)));
    }
}

struct BlockEntry {
    const char* glyph;
    uint8_t kind;  // 255: a head entry; 253: an articulation
    uint8_t code;  // head entries: 1 the filled heads the notehead stage confirms against; 2 open heads
    uint8_t data;  // head entries: bits 4 and 5 plus one, the positions: 1 spaces, 2 lines, 3 both
};
// The filled head's renders hold heads in spaces and on lines (a ledger line through them) alike.
constexpr BlockEntry kBlockEntries[] = {
    {"noteheads.s2", 255, 1, 0x20},    {"noteheads.s1", 255, 2, 0x20},    {"scripts.staccato", 253, 149, 0},
    {"scripts.tenuto", 253, 155, 0},   {"scripts.ufermata", 253, 144, 0}, {"scripts.sforzato", 253, 152, 0},
    {"scripts.umarcato", 253, 153, 0}, {"scripts.dmarcato", 253, 154, 0}, {"scripts.dfermata", 253, 145, 0},
};

// A head as the notehead stage meets it on a page, cut at the head's own box: with or without its stem
// (up from the right side, down from the left), and with the ledger lines a head meets: none, one
// through it, one touching its top or its bottom (a head hanging from or standing on a ledger line), or
// both (a head in the space between two). The stem is an eighth of a gap wide, a ledger line a sixth of
// a gap thick.
std::vector<Glyph> HeadVariants(const Glyph& head, int gap) {
    if (head.width <= 0) {
        return {head};
    }
    std::vector<Glyph> variants;
    const int rowBytes = 4 * (head.rowWords + 1);
    const int stem = std::max(1, int(std::lround(gap / 8.0)));
    const int ledger = std::max(1, int(std::lround(gap / 6.0)));
    auto set = [&](Glyph* g, int x, int y) {
        if (x >= 0 && y >= 0 && x < g->width && y < g->height) {
            g->bits[size_t(y * rowBytes + x / 8)] |= uint8_t(1 << (x % 8));
        }
    };
    auto rule = [&](Glyph* g, int from) {
        for (int y = from; y < from + ledger; ++y) {
            for (int x = 0; x < g->width; ++x) {
                set(g, x, y);
            }
        }
    };
    enum { kNone, kThrough, kTop, kBottom, kBoth };
    for (int ledgers = kNone; ledgers <= kBoth; ++ledgers) {
        for (int stemSide = 0; stemSide < 3; ++stemSide) {  // none, up on the right, down on the left
            Glyph g = head;
            if (ledgers == kThrough) {
                rule(&g, (head.height - ledger) / 2);
            }
            if (ledgers == kTop || ledgers == kBoth) {
                rule(&g, 0);
            }
            if (ledgers == kBottom || ledgers == kBoth) {
                rule(&g, head.height - ledger);
            }
            for (int y = 0; y < head.height; ++y) {
                for (int k = 0; k < stem; ++k) {
                    if (stemSide == 1 && y <= head.height / 2) {
                        set(&g, head.width - 1 - k, y);
                    } else if (stemSide == 2 && y >= head.height / 2) {
                        set(&g, k, y);
                    }
                }
            }
            variants.push_back(std::move(g));
        }
    }
    return variants;
}

bool WriteNotation(FT_Face music) {
    int32_t blackMean = 0;
    for (int gap : kGaps) {
        blackMean += MeanPercent(Render(music, Named(music, "noteheads.s2"), MusicPixelSize(music, gap)));
    }
    blackMean /= int32_t(std::size(kGaps));
    Bytes database, store;
    RunWorkList a, b;
    // Every entry's profiles first: the thresholds of a head entry are held below the other head's.
    std::vector<std::vector<Bytes>> allProfiles;
    for (const BlockEntry& e : kBlockEntries) {
        const int32_t target = e.kind == 255 ? blackMean : -1;
        std::vector<Bytes> profiles;
        auto add = [&](const Glyph& g) {
            Bytes profile = Profile(g, target);
            if (std::find(profiles.begin(), profiles.end(), profile) == profiles.end()) {
                profiles.push_back(std::move(profile));  // the same profile once is enough
            }
        };
        if (e.kind == 255) {
            for (int gap : kHeadGaps) {
                for (int dy : kHeadOffsets) {
                    for (int dx : kHeadOffsets) {
                        const Glyph glyph =
                            Render(music, Named(music, e.glyph), MusicPixelSize(music, gap), dx, dy);
                        for (const Glyph& g : HeadVariants(glyph, gap)) {
                            add(g);
                        }
                    }
                }
            }
        } else {
            for (int gap : kGaps) {
                add(Render(music, Named(music, e.glyph), MusicPixelSize(music, gap)));
            }
        }
        allProfiles.push_back(std::move(profiles));
    }
    for (size_t k = 0; k < std::size(kBlockEntries); ++k) {
        const BlockEntry& e = kBlockEntries[k];
        const std::vector<Bytes>& profiles = allProfiles[k];
        std::vector<uint32_t> offsets;
        for (const Bytes& profile : profiles) {
            offsets.push_back(uint32_t(store.size()));
            store.insert(store.end(), profile.begin(), profile.end());
        }
        // The low threshold takes in the farthest of the entry's own sizes from its nearest other size;
        // the high one twice that. A head entry's low threshold stays below the distance at which the
        // nearest render of the other head lies, so that the other kind of head never grades within it.
        uint32_t low = 1;
        for (size_t i = 0; i < profiles.size(); ++i) {
            uint32_t nearest = kNoDistance;
            for (size_t j = 0; j < profiles.size() && nearest > 0; ++j) {
                if (i != j) {
                    nearest = std::min(nearest, RunProfile_Compare(profiles[j].data(), profiles[i].data(),
                                                                   nullptr, nullptr, nullptr, &a, &b));
                }
            }
            low = std::max(low, std::min<uint32_t>(nearest + 1, 0x7FFF));
        }
        low = std::max<uint32_t>(low, kLeastThreshold);
        uint32_t other = kNoDistance;
        for (size_t o = 0; o < std::size(kBlockEntries); ++o) {
            if (o == k || e.kind != 255 || kBlockEntries[o].kind != 255) {
                continue;
            }
            for (const Bytes& sample : allProfiles[o]) {
                for (const Bytes& own : profiles) {
                    other = std::min(other, RunProfile_Compare(own.data(), sample.data(), nullptr, nullptr,
                                                               nullptr, &a, &b));
                }
            }
        }
        if (other < kNoDistance) {
            // Within the high threshold a distance scores 90 less a tenth for each (high - low) / 10
            // beyond low: with high = 2 low the other head stays below 90 when low x 1.1 <= its distance.
            low = std::clamp<uint32_t>((other - 1) * 10 / 11, 1, low);
        }
        const uint32_t high = std::min<uint32_t>(2 * low, 0xFFFF);
        Bytes entry = {0, 0, e.kind, e.code};
        entry.insert(entry.end(), {3, 4, 0, e.data});
        entry.insert(entry.end(),
                     {10, 6, uint8_t(low), uint8_t(low >> 8), uint8_t(high), uint8_t(high >> 8)});
        entry.insert(entry.end(), {0, 8, 0, 0});
        Put32(&entry, uint32_t(offsets.size()));
        for (uint32_t o : offsets) {
            Put32(&entry, o);
        }
        entry[0] = uint8_t(entry.size());
        entry[1] = uint8_t(entry.size() >> 8);
        std::printf("notation %s: %zu profiles, thresholds %u %u\n", e.glyph, profiles.size(), low, high);
        database.insert(database.end(), entry.begin(), entry.end());
    }
    NotationData.entryCount = uint32_t(std::size(kBlockEntries));
    NotationData.database = database.data();
    NotationData.databaseSize = uint32_t(database.size());
    NotationData.reserve = 0;
    NotationData.store = store.data();
    NotationData.storeSize = uint32_t(store.size());
    NotationData.levels[1] = blackMean;
    const bool saved = NotationData_Save();
    NotationData = NotationDataRecord{};  // the blocks are this routine's, not the store's
    return saved;
}

// A one-stroke template that asks for a pixel of one colour in one zone (sixteenths), its scans kept
// inside the zone so that the strokes of a template never meet.
// mostly: the zone must be mostly of that colour (the stroke's mean run at least three quarters of the
// zone across and down), not only hold some.
CharStroke ZoneStroke(int l, int t, int size, bool ink, bool mostly) {
    CharStroke s;
    const uint8_t zone[4] = {uint8_t(l), uint8_t(l + size), uint8_t(t), uint8_t(t + size)};
    std::memcpy(s.startZone, zone, 4);
    std::memcpy(s.rowBand, zone, 4);
    std::memcpy(s.columnBand, zone, 4);
    s.horizontalMode = 1;
    s.verticalMode = 1;
    const uint8_t anywhere[4] = {0, 16, 0, 16};
    std::memcpy(s.centreZone, anywhere, 4);
    for (EdgeRule& e : s.edges) {
        e.closed[1] = e.closedPreferred[1] = 100;
        e.open[1] = e.openPreferred[1] = 16;
    }
    s.ink = ink;
    s.importance = 1;  // required
    if (mostly) {
        s.horizontalMode = 0;
        s.verticalMode = 0;
        s.minWidth = uint8_t(size * 3 / 4);
        s.minHeight = uint8_t(size * 3 / 4);
        s.importance = 0;
    }
    return s;
}

// Whether the classifier finds a start point for a one-stroke template of a ZoneStroke that asks for
// some of its colour: the zone's centre or a pixel of its search grid has the colour. Such a stroke then
// scores 100 (it has no sizes, centre or edges to miss), so this stands for the classifier's score where
// the generator tries thousands of zones on thousands of renders.
bool SomeOfColour(const Glyph& g, const CharStroke& s) {
    const int w = g.width, h = g.height;
    const int rowBytes = 4 * (g.rowWords + 1);
    auto colour = [&](int x, int y) {
        return ((g.bits[size_t(y * rowBytes + x / 8)] >> (x % 8) & 1) != 0) == s.ink;
    };
    const uint8_t* z = s.startZone;
    const int left = std::min(z[0] * w / 16, w - 1), top = std::min(z[2] * h / 16, h - 1);
    const int right = std::clamp(z[1] * w / 16, 1, w), bottom = std::clamp(z[3] * h / 16, 1, h);
    const int cx = std::clamp((z[0] + z[1]) * w / 16 / 2, 0, w - 1);
    const int cy = std::clamp((z[2] + z[3]) * h / 16 / 2, 0, h - 1);
    if (colour(cx, cy)) {
        return true;
    }
    const int sx = std::max(w / 32, 1), sy = std::max(h / 32, 1);
    for (int y = top; y < bottom; y += sy) {
        for (int x = left; x < right; x += sx) {
            if (colour(x, y)) {
                return true;
            }
        }
    }
    return false;
}

// The text form of a template, as the import reads it.
void WriteTemplateText(FILE* out, const CharTemplate& t) {
    std::fprintf(out, "'%c' 0 %d %d  1 4 3 1  0\n", t.code, t.strokeCount, t.priority);
    for (int32_t i = 0; i < t.strokeCount; ++i) {
        const CharStroke& s = t.strokes[i];
        std::fprintf(out, "  /%s at %d %d/\n  ", s.ink ? "ink" : "paper", s.startZone[0], s.startZone[2]);
        for (const uint8_t* z : {s.startZone, s.rowBand, s.columnBand}) {
            std::fprintf(out, "%d %d %d %d  ", z[0], z[1], z[2], z[3]);
        }
        std::fprintf(out, "%d %d  %d %d  %d %d %d %d  %d %d\n", s.minWidth, s.minHeight, s.horizontalMode,
                     s.verticalMode, s.centreZone[0], s.centreZone[1], s.centreZone[2], s.centreZone[3],
                     s.ink ? 1 : 0, s.importance);
        for (const EdgeRule& e : s.edges) {
            std::fprintf(out, "    %d %d %d %d %d %d %d %d %d %d\n", e.closed[0], e.closed[1],
                         e.closedPreferred[0], e.closedPreferred[1], e.open[0], e.open[1], e.openPreferred[0],
                         e.openPreferred[1], e.direction, e.bridging ? 1 : 0);
        }
    }
}

// The character templates: one template for each character in each text face, since the faces differ
// most where the characters differ (a ball-ended 3 of a bold serif has ink where a sans 8 has its loops).
// Zones that hold ink (or paper) in every render of the character in that face, at every size and offset,
// are the candidate strokes; of these, strokes are chosen one by one, each the one that the most renders
// of the other characters (in every face) and of solid blocks still too near the template fail, until
// each of those fails kRejectMisses strokes, then more, or ten are chosen. A zone that asks for some of a
// colour is required; one that must be mostly of a colour costs a part of the score when it is not, so
// that a printed character a little heavier or lighter than its face still reads. The templates are
// written in the import's text form to strokeText, imported, given their aspect bounds and saved.
bool WriteCharacters(FT_Library library, const std::string& strokeText) {
    const std::string codes = kTextCodes;
    struct TextRender {
        size_t code;  // index into codes
        size_t face;
        Glyph glyph;
        bool plain;  // drawn on the pixel grid, without an offset
    };
    std::vector<TextRender> renders;
    for (size_t f = 0; f < std::size(kTextFonts); ++f) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, kTextFonts[f], 0, &face) != 0) {
            std::fprintf(stderr, "missing font %s\n", kTextFonts[f]);
            return false;
        }
        for (size_t c = 0; c < codes.size(); ++c) {
            for (int size : kTextSizes) {
                for (int dy : kTextOffsets) {
                    for (int dx : kTextOffsets) {
                        Glyph g = Render(face, FT_Get_Char_Index(face, FT_ULong(codes[c])), size, dx, dy);
                        if (g.height > 0) {
                            renders.push_back({c, f, std::move(g), dx == 0 && dy == 0});
                        }
                    }
                }
            }
        }
        FT_Done_Face(face);
    }
    // Ink that is no character: solid blocks as tall as the digits (a smudge, a beam end), which every
    // template must miss as often as another character.
    for (int height : kBlockHeights) {
        for (int tenths : kBlockWidths) {
            Glyph g;
            g.height = height;
            g.width = std::max(1, height * tenths / 10);
            g.rowWords = (g.width + 31) / 32 - 1;
            const int rowBytes = 4 * (g.rowWords + 1);
            g.bits.assign(size_t(rowBytes * g.height), 0);
            for (int y = 0; y < g.height; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    g.bits[size_t(y * rowBytes + x / 8)] |= uint8_t(1 << (x % 8));
                }
            }
            renders.push_back({codes.size(), std::size(kTextFonts), std::move(g), true});
        }
    }
    auto score = [&](const Glyph& g, int32_t index) {
        return Glyph_Score(g.bits.data(), g.rowWords, g.height, 0, 0, g.width, g.height, index, 0, true);
    };
    // Sets of renders, a bit each.
    const size_t words = (renders.size() + 63) / 64;
    using RenderSet = std::vector<uint64_t>;
    auto has = [](const RenderSet& set, size_t r) { return (set[r / 64] >> (r % 64) & 1) != 0; };
    auto add = [](RenderSet* set, size_t r) { (*set)[r / 64] |= uint64_t(1) << (r % 64); };
    struct Candidate {
        CharStroke stroke;
        RenderSet missed;  // the renders in which the stroke is not found whole
    };
    std::vector<Candidate> candidates;
    CharTemplate probe;
    probe.strokeCount = 1;
    probe.aspect[0] = 0, probe.aspect[1] = 1, probe.aspect[2] = 255, probe.aspect[3] = 1;
    for (int kind = 0; kind < 4; ++kind) {  // some ink, some paper, mostly paper, mostly ink
        for (int size : kZones) {
            for (int t = 0; t + size <= 16; t += kZoneStep) {
                for (int l = 0; l + size <= 16; l += kZoneStep) {
                    Candidate k{ZoneStroke(l, t, size, kind == 0 || kind == 3, kind >= 2),
                                RenderSet(words, 0)};
                    probe.strokes[0] = k.stroke;
                    CharTemplateTable.templates[0] = probe;
                    CharTemplateTable.count = 1;
                    for (size_t r = 0; r < renders.size(); ++r) {
                        const bool found = kind < 2 ? SomeOfColour(renders[r].glyph, k.stroke)
                                                    : score(renders[r].glyph, 0) == 100;
                        if (!found) {
                            add(&k.missed, r);
                        }
                    }
                    candidates.push_back(std::move(k));
                }
            }
        }
    }
    auto apart = [](const CharTemplate& t, const CharStroke& s) {
        // Zones of one template never overlap: a stroke does not start on an earlier one's runs.
        for (int32_t i = 0; i < t.strokeCount; ++i) {
            const uint8_t* a = t.strokes[i].startZone;
            const uint8_t* b = s.startZone;
            if (!(a[1] <= b[0] || b[1] <= a[0] || a[3] <= b[2] || b[3] <= a[2])) {
                return false;
            }
        }
        return true;
    };
    std::vector<CharTemplate> chosen;
    std::vector<size_t> chosenFace;
    for (size_t f = 0; f < std::size(kTextFonts); ++f) {
        for (size_t c = 0; c < codes.size(); ++c) {
            CharTemplate t;
            t.code = uint8_t(codes[c]);
            std::vector<size_t> own;
            RenderSet ownSet(words, 0), others(words, 0);
            for (size_t r = 0; r < renders.size(); ++r) {
                if (renders[r].code == c && renders[r].face == f) {
                    own.push_back(r);
                    add(&ownSet, r);
                } else if (renders[r].code != c) {
                    add(&others, r);
                }
            }
            if (own.empty()) {
                continue;
            }
            auto fitsOwn = [&](const Candidate& k) {
                for (size_t w = 0; w < words; ++w) {
                    if ((k.missed[w] & ownSet[w]) != 0) {
                        return false;
                    }
                }
                return true;
            };
            // How many chosen strokes each render of another character fails.
            std::vector<int> misses(renders.size(), 0);
            std::vector<bool> used(candidates.size(), false);
            // Once every other render misses kRejectMisses strokes, the further strokes widen the margin:
            // each is the one that the most renders still nearest the template miss.
            int level = kRejectMisses;
            while (t.strokeCount < kCharStrokes) {
                int best = -1, bestGain = 0;
                for (; best < 0 && level <= kCharStrokes; best < 0 ? ++level : 0) {
                    RenderSet near = others;  // the renders of other characters that miss too few
                    for (size_t r = 0; r < renders.size(); ++r) {
                        if (misses[r] >= level) {
                            near[r / 64] &= ~(uint64_t(1) << (r % 64));
                        }
                    }
                    for (size_t k = 0; k < candidates.size(); ++k) {
                        if (used[k] || !fitsOwn(candidates[k]) || !apart(t, candidates[k].stroke)) {
                            continue;
                        }
                        int gain = 0;
                        for (size_t w = 0; w < words; ++w) {
                            gain += std::popcount(candidates[k].missed[w] & near[w]);
                        }
                        if (gain > bestGain) {
                            best = int(k);
                            bestGain = gain;
                        }
                    }
                }
                if (best < 0) {
                    // Nothing rejects more: the rest are strokes of the character's own that fit all its
                    // renders, so that every template has as many strokes and a missed one costs as much.
                    for (size_t k = 0; k < candidates.size() && best < 0; ++k) {
                        best = !used[k] && fitsOwn(candidates[k]) && apart(t, candidates[k].stroke) ? int(k)
                                                                                                    : -1;
                    }
                }
                if (best < 0) {
                    break;
                }
                used[size_t(best)] = true;
                // Strokes measured together can steer each other: the stroke is taken only when the
                // template with it still fits every render of its own.
                CharTemplate trial = probe;
                trial.strokeCount = t.strokeCount + 1;
                for (int32_t i = 0; i < t.strokeCount; ++i) {
                    trial.strokes[i] = t.strokes[i];
                }
                trial.strokes[t.strokeCount] = candidates[size_t(best)].stroke;
                CharTemplateTable.templates[0] = trial;
                CharTemplateTable.count = 1;
                bool fits = true;
                for (size_t r : own) {
                    fits = fits && score(renders[r].glyph, 0) == 100;
                }
                if (!fits) {
                    continue;
                }
                t.strokes[t.strokeCount++] = candidates[size_t(best)].stroke;
                for (size_t r = 0; r < renders.size(); ++r) {
                    misses[r] += has(candidates[size_t(best)].missed, r) ? 1 : 0;
                }
            }
            chosen.push_back(t);
            chosenFace.push_back(f);
        }
    }
    if (chosen.size() > size_t(kCharTemplates)) {
        std::fprintf(stderr, "make_template_data: %zu character templates, room for %d\n", chosen.size(),
                     kCharTemplates);
        return false;
    }
    // Priorities settle ties at the top score: when template a scores a render of b's character higher
    // than b's template scores a render of a's, more often than the other way (a 5 holds in a 6), b is
    // raised above a; a few rounds settle the order.
    for (size_t i = 0; i < chosen.size(); ++i) {
        CharTemplateTable.templates[i] = chosen[i];
        CharTemplateTable.templates[i].aspect[1] = CharTemplateTable.templates[i].aspect[3] = 1;
        CharTemplateTable.templates[i].aspect[2] = 255;
    }
    CharTemplateTable.count = int32_t(chosen.size());
    const size_t n = chosen.size();
    std::vector<std::vector<int>> fits(n, std::vector<int>(n, 0));  // [template][template of the render]
    for (size_t b = 0; b < n; ++b) {
        const size_t c = codes.find(char(chosen[b].code));
        for (const TextRender& r : renders) {
            if (r.code != c || r.face != chosenFace[b] || !r.plain) {
                continue;  // the renders on the pixel grid are enough to order the templates
            }
            for (size_t a = 0; a < n; ++a) {
                fits[a][b] += score(r.glyph, int32_t(a)) == 100 ? 1 : 0;
            }
        }
    }
    std::vector<int32_t> priority(n, 1);
    for (int round = 0; round < 32; ++round) {
        for (size_t a = 0; a < n; ++a) {
            for (size_t b = 0; b < n; ++b) {
                if (chosen[a].code != chosen[b].code && fits[a][b] > fits[b][a] &&
                    priority[b] <= priority[a]) {
                    priority[b] = std::min(priority[a] + 1, 255);
                }
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        chosen[i].priority = priority[i];
    }
    FILE* text = std::fopen(strokeText.c_str(), "w");
    if (text == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", strokeText.c_str());
        return false;
    }
    std::fprintf(
        text,
        "/ Character templates of the fret digits and the cross, one for each character in each text face,\n"
        "  in the import's text form, made by make_template_data: per template the code, class, stroke\n"
        "  count, priority, aspect bounds (measured and written over these), preferred flag; per stroke its\n"
        "  start zone, row band, column band, minimum width and height, extent modes, centre zone, colour\n"
        "  and importance, then the top, bottom, left and right edge rules. /\n\n");
    for (size_t i = 0; i < n; ++i) {
        const char* face = std::strrchr(kTextFonts[chosenFace[i]], '/');
        std::fprintf(text, "/ %s /\n", face != nullptr ? face + 1 : kTextFonts[chosenFace[i]]);
        WriteTemplateText(text, chosen[i]);
        std::fprintf(text, "\n");
    }
    std::fprintf(text, "0 / end /\n");
    std::fclose(text);
    std::u16string path;
    if (!Path_FromFileSystem(fs::absolute(strokeText).string(), &path) ||
        !CharTemplates_Import(path.c_str())) {
        std::fprintf(stderr, "cannot read %s\n", strokeText.c_str());
        return false;
    }
    // Aspect bounds in 32nds: the narrowest and widest render of the character in its face, with room
    // either side for how a page's box may cut it.
    for (int32_t i = 0; i < CharTemplateTable.count; ++i) {
        CharTemplate& t = CharTemplateTable.templates[i];
        const size_t c = codes.find(char(t.code));
        double least = 1e9, most = 0;
        for (const TextRender& r : renders) {
            if (r.code == c && r.face == chosenFace[size_t(i)]) {
                least = std::min(least, double(r.glyph.width) / r.glyph.height);
                most = std::max(most, double(r.glyph.width) / r.glyph.height);
            }
        }
        t.aspect[0] = uint8_t(std::clamp(int(std::floor(least * 0.75 * 32)), 1, 255));
        t.aspect[1] = 32;
        t.aspect[2] = uint8_t(std::clamp(int(std::ceil(most * 1.33 * 32)), 1, 255));
        t.aspect[3] = 32;
    }
    // How the finished templates read the renders they were made from (those on the pixel grid).
    for (size_t c = 0; c < codes.size(); ++c) {
        int right = 0, all = 0;
        std::string misread;
        for (const TextRender& r : renders) {
            if (r.code != c || !r.plain) {
                continue;
            }
            uint8_t result[2] = {};
            const int32_t s = CharTemplate_BestMatch(r.glyph.bits.data(), r.glyph.rowWords, r.glyph.height, 0,
                                                     0, r.glyph.width, r.glyph.height, result, false, false);
            ++all;
            const bool read = s >= 90 && result[0] == uint8_t(codes[c]);
            right += read ? 1 : 0;
            if (!read) {
                misread.push_back(s >= 90 && result[0] != 0 ? char(result[0]) : '-');
            }
        }
        std::printf("char '%c': read as itself in %d of %d renders%s%s\n", codes[c], right, all,
                    misread.empty() ? "" : "; otherwise as ", misread.c_str());
    }
    int blocksRead = 0, blocks = 0;
    for (const TextRender& r : renders) {
        if (r.code == codes.size()) {
            uint8_t result[2] = {};
            ++blocks;
            blocksRead += CharTemplate_BestMatch(r.glyph.bits.data(), r.glyph.rowWords, r.glyph.height, 0, 0,
                                                 r.glyph.width, r.glyph.height, result, false, false) >= 90;
        }
    }
    std::printf("solid blocks read as a character: %d of %d\n", blocksRead, blocks);
    return CharTemplates_Save();
}

std::string MusicFont(const std::string& given) {
    if (!given.empty()) {
        return given + "/emmentaler-20.otf";
    }
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& dir : fs::directory_iterator("/usr/share/lilypond", ec)) {
        const fs::path font = dir.path() / "fonts/otf/emmentaler-20.otf";
        if (fs::exists(font)) {
            found.push_back(font.string());
        }
    }
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_template_data <resources folder> <text form out> [font folder]\n");
        return 2;
    }
    Roots_SetResources(fs::absolute(argv[1]).string());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        return 1;
    }
    const std::string musicPath = MusicFont(argc > 3 ? argv[3] : "");
    FT_Face music = nullptr;
    if (musicPath.empty() || FT_New_Face(library, musicPath.c_str(), 0, &music) != 0) {
        std::fprintf(stderr, "the LilyPond music font was not found\n");
        return 1;
    }
    const bool ok = WriteTemplates(music) && WriteNotation(music) && WriteCharacters(library, argv[2]);
    FT_Done_Face(music);
    FT_Done_FreeType(library);
    return ok ? 0 : 1;
}
