// engine_probe PAGE [--until STEP]: runs the engine's steps on a page image file and prints one
// tab-separated line per finding: its kind, stave index (-1 for kinds found without a stave), box (left
// top right bottom, pixels, right and bottom exclusive) and the kind's own fields:
//   stave      top and bottom line y at the stave's middle column, line count, system, spacing (1/1024 px)
//   ledger     y, staff position
//   barline    thin (1/0), partner (-1 none), linked above, linked below, cost
//   head       type, staff position, cost, normalised cost (1/1024), and the cost of the head's patch against
//              the minim references (the distance of the best one, however large); the box is the head's
//              columns and half a space above and below its row
//   component  serial (the components of the labelling that the hairpin finder reads)
//   hairpin    direction (+1 opens right, -1 left)
//   beam       left row, right row, thickness (1/1024 px), short (1/0), cost
//   slur       start row, end row, bulges up (1/0), radius, cost (slurs and ties alike: the engine tells
//              them apart only later, from the notes they join)
//   stem       top row, top column, bottom row, bottom column, width (1/1024 px), cost, gap (percent of a
//              space)
//   symbol     code, cost, anchor row, index in the symbol table (fixed-size symbols; the stave is the one
//              nearest to the anchor; the index is the one that link and kept lines name).
//              Before labelling, the probe erases the stave lines and the outlines of the noteheads, their
//              stems, the slurs and the bar lines, so that what is left are the symbols' pieces
//   link       one line a link of the object graph, its box spanning the two objects' centres: first kind,
//              index and label, second kind, index and label, cost (-1 for an association)
//   kept       (settled only) one line an object that ambiguity resolution kept, after the engine's whole
//              page pipeline: graph kind, index, probability (1/10,000); a notehead adds its type, staff
//              position and normalised cost, with the box of the head lines
//              With kept, settled also prints the symbol lines of the symbols left in the table, the
//              link lines of the settled graph, and one brace line a pair of consecutive staves of a system:
//   brace      (settled only) upper stave, box from the staves' left ends to their right ends, lower stave,
//              joined by a brace (1/0, the stave finder's brace test)
//   bar        one line a bar of the score description, its box from the bar line before it (the stave's
//              first column for the first bar) to its own, between the stave's top and bottom lines: system,
//              stave in system, bar, chords, clefs, key (sharps positive, 99 none), time signature
//              numerator and denominator (0 0 none), bar-line type (0 single .. 5 thin-thick), invented
//   chord      one line a chord or rest of a bar, its box the stem's ends (the rest's box): system, stave
//              in system, bar, notes, shape of the first note, stem up, virtual stem, flags, beam group,
//              chords in the group, beams left and right, dots, tuplet factor numerator and denominator,
//              tuplet id, and the notes' staff positions joined by commas
// The finders' steps run in the engine's order; --until names the last one printed (graph when none is
// named). settled and bars each run the engine's whole page pipeline and print only their own lines. TIFF
// (any kind libtiff reads), PNG (8-bit or one-bit, not interlaced) and PBM or PGM files are read; pictures
// with grey levels are thresholded at half grey.
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/description/score_description.h"
#include "engine/engine_driver.h"
#include "engine/engine_fatal.h"
#include "engine/graph/graph_building.h"
#include "engine/graph/object_graph.h"
#include "engine/heads/head_finder.h"
#include "engine/heads/head_finder_steps.h"
#include "engine/objects/bar_line_finder.h"
#include "engine/objects/beam_finder.h"
#include "engine/objects/connected_components.h"
#include "engine/objects/hairpin_finder.h"
#include "engine/objects/ledger_finder.h"
#include "engine/objects/pixel_erase.h"
#include "engine/objects/slur_finder.h"
#include "engine/objects/stem_finder.h"
#include "engine/page/line_end_points.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/resolution/object_probabilities.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/fixed_symbols.h"
#include "engine/symbols/symbol_recognition.h"
#include "engine/text/text_line_finding.h"

namespace {

// The steps the probe can stop after, in the engine's order.
const char* const kSteps[] = {"staves", "ledgers", "barlines", "heads",   "components", "text",    "hairpins",
                              "beams",  "stems",   "slurs",    "symbols", "graph",      "settled", "bars"};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rows;  // (width + 31) / 32 words a row, pixel x in bit x % 8 of byte x / 8, 1 ink
    int RowBytes() const { return (width + 31) / 32 * 4; }
    void Resize(int w, int h) {
        width = w;
        height = h;
        rows.assign(size_t(RowBytes()) * size_t(h), 0);
    }
    void Ink(int x, int y) { rows[size_t(y) * RowBytes() + size_t(x / 8)] |= uint8_t(1u << (x % 8)); }
};

bool ReadFile(const char* path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool LoadTiff(const char* path, Picture* picture) {
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path, "r");
    if (tiff == nullptr) {
        return false;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0 || w > 100000 || h > 100000 || uint64_t(w) * h > (uint64_t{1} << 30)) {
        TIFFClose(tiff);
        return false;
    }
    std::vector<uint32_t> rgba(size_t(w) * h);
    const bool ok = TIFFReadRGBAImageOriented(tiff, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0) != 0;
    TIFFClose(tiff);
    if (!ok) {
        return false;
    }
    picture->Resize(int(w), int(h));
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = rgba[size_t(y) * w + x];
            const uint32_t grey = (TIFFGetR(p) * 299 + TIFFGetG(p) * 587 + TIFFGetB(p) * 114) / 1000;
            if (grey < 128) {
                picture->Ink(int(x), int(y));
            }
        }
    }
    return true;
}

// PBM (P4) and PGM (P5, 8-bit) files.
bool LoadNetpbm(const std::vector<uint8_t>& bytes, Picture* picture) {
    size_t at = 2;
    int fields[3] = {0, 0, 255};
    const int wanted = bytes[1] == '4' ? 2 : 3;
    for (int f = 0; f < wanted; ++f) {
        while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') {
                    ++at;
                }
            } else {
                ++at;
            }
        }
        long value = 0;
        while (at < bytes.size() && std::isdigit(bytes[at]) && value < 1000000) {
            value = value * 10 + (bytes[at++] - '0');
        }
        fields[f] = int(value);
    }
    ++at;  // the one white-space byte before the pixels
    const int w = fields[0], h = fields[1];
    if (w <= 0 || h <= 0 || w > 100000 || h > 100000 || fields[2] <= 0 || fields[2] > 255) {
        return false;
    }
    const size_t rowBytes = bytes[1] == '4' ? size_t(w + 7) / 8 : size_t(w);
    if (at + rowBytes * size_t(h) > bytes.size()) {
        return false;
    }
    picture->Resize(w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = bytes.data() + at + rowBytes * size_t(y);
        for (int x = 0; x < w; ++x) {
            const bool ink =
                bytes[1] == '4' ? ((row[x / 8] >> (7 - x % 8)) & 1) != 0 : row[x] * 2 < fields[2];
            if (ink) {
                picture->Ink(x, y);
            }
        }
    }
    return true;
}

uint32_t Big32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// PNG files of 8 bits a sample (grey, grey and alpha, RGB, RGBA) or one-bit grey, not interlaced.
bool LoadPng(const std::vector<uint8_t>& bytes, Picture* picture) {
    size_t at = 8;
    uint32_t w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    std::vector<uint8_t> compressed;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = Big32(&bytes[at]);
        if (length > bytes.size() - at - 12) {
            return false;
        }
        const uint8_t* type = &bytes[at + 4];
        const uint8_t* data = &bytes[at + 8];
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13) {
            w = Big32(data);
            h = Big32(data + 4);
            depth = data[8];
            colour = data[9];
            interlace = data[12];
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed.insert(compressed.end(), data, data + length);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + size_t(length);
    }
    int channels = 0;
    switch (colour) {
        case 0:
            channels = 1;
            break;
        case 2:
            channels = 3;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            return false;
    }
    if (w == 0 || h == 0 || w > 100000 || h > 100000 || interlace != 0 ||
        !(depth == 8 || (depth == 1 && colour == 0))) {
        return false;
    }
    const size_t stride = depth == 8 ? size_t(w) * channels : (size_t(w) + 7) / 8;
    std::vector<uint8_t> raw((stride + 1) * h);
    uLongf rawLength = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawLength, compressed.data(), static_cast<uLong>(compressed.size())) !=
            Z_OK ||
        rawLength != raw.size()) {
        return false;
    }
    const size_t bpp = depth == 8 ? size_t(channels) : 1;
    std::vector<uint8_t> previous(stride, 0), current(stride);
    picture->Resize(int(w), int(h));
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* line = &raw[y * (stride + 1) + 1];
        for (size_t i = 0; i < stride; ++i) {
            const int a = i >= bpp ? current[i - bpp] : 0;
            const int b = previous[i];
            const int c = i >= bpp ? previous[i - bpp] : 0;
            int v = line[i];
            switch (filter) {
                case 1:
                    v += a;
                    break;
                case 2:
                    v += b;
                    break;
                case 3:
                    v += (a + b) / 2;
                    break;
                case 4:
                    v += Paeth(a, b, c);
                    break;
                default:
                    break;
            }
            current[i] = uint8_t(v);
        }
        for (uint32_t x = 0; x < w; ++x) {
            bool ink;
            if (depth == 1) {
                ink = ((current[x / 8] >> (7 - x % 8)) & 1) == 0;
            } else {
                const uint8_t* p = &current[size_t(x) * channels];
                const int grey = channels >= 3 ? (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000 : p[0];
                const int alpha = channels == 2 ? p[1] : (channels == 4 ? p[3] : 255);
                // Transparent pixels count as paper.
                ink = (grey * alpha + 255 * (255 - alpha)) / 255 < 128;
            }
            if (ink) {
                picture->Ink(int(x), int(y));
            }
        }
        previous.swap(current);
    }
    return true;
}

bool LoadPicture(const char* path, Picture* picture) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, &bytes) || bytes.size() < 8) {
        return false;
    }
    if (std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        return LoadPng(bytes, picture);
    }
    if (bytes[0] == 'P' && (bytes[1] == '4' || bytes[1] == '5')) {
        return LoadNetpbm(bytes, picture);
    }
    return LoadTiff(path, picture);
}

void PrintStaves() {
    for (int i = 0; i < Findstav_Count(); ++i) {
        const int left = Findstav_Left(i), right = Findstav_Right(i);
        int top = INT32_MAX, bottom = INT32_MIN;
        for (int x = left; x < right; ++x) {
            top = std::min(top, Findstav_TopLineY(i, x));
            bottom = std::max(bottom, Findstav_BottomLineY(i, x));
        }
        const int middle = (left + right) / 2;
        std::printf("stave\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", i, left, top, right, bottom,
                    Findstav_TopLineY(i, middle), Findstav_BottomLineY(i, middle), Findstav_NumLines(i),
                    Findstav_Group(i), Findstav_Spacing(i));
    }
}

void PrintLedgers() {
    for (int i = 0; i < Findledg_Count(); ++i) {
        const LedgerInfo info = Findledg_Info(i);
        std::printf("ledger\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", info.stave, Findledg_Left(i), info.y,
                    Findledg_Right(i), info.y + 1, info.y, info.position);
    }
}

void PrintBarLines() {
    for (int i = 0; i < Findbarl_Count(); ++i) {
        const BarLineRecord& r = Findbarl_Record(i);
        std::printf("barline\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", r.stave, r.left, Findbarl_Top(i).row,
                    r.right, Findbarl_Bottom(i).row + 1, Findbarl_IsThin(i) ? 1 : 0, r.partner, r.linkedAbove,
                    r.linkedBelow, r.cost);
    }
}

void PrintHeads() {
    for (int i = 0; i < Findhead_Count(); ++i) {
        const HeadRecord& r = Findhead_At(i);
        const int half = (Findstav_Spacing(r.stave) / 2 + 512) / 1024;
        const HeadCandidate c{r.stave, r.position, r.left, r.right, r.y * 1024, r.cost, uint8_t(r.type)};
        std::printf("head\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%u\n", r.stave, r.left, r.y - half, r.right,
                    r.y + half + 1, r.type, r.position, r.cost, Findhead_NormCost(i),
                    Findhead_BestDistance(c, kHeadMinim));
    }
}

// Components whose height or width is at most a tenth of a space are folded into their neighbours, as
// after the notehead finder.
bool IsThin(const ConcompRecord* r) {
    const int32_t limit = (Scale_Space() / 10 + 512) / 1024;
    return r->height <= limit || r->width <= limit;
}

void PrintComponents() {
    for (int i = 0; i < Concomp_Count(); ++i) {
        const ConcompRecord r = Concomp_Get(i);
        std::printf("component\t-1\t%d\t%d\t%d\t%d\t%d\n", r.left, r.top, r.left + r.width, r.top + r.height,
                    r.serial);
    }
}

void PrintHairpins() {
    for (int i = 0; i < Findhpin_Count(); ++i) {
        std::printf("hairpin\t-1\t%d\t%d\t%d\t%d\t%d\n", Findhpin_Left(i), Findhpin_Top(i), Findhpin_Right(i),
                    Findhpin_Bottom(i), Findhpin_Direction(i));
    }
}

void PrintBeams() {
    for (int i = 0; i < Findbeam_Count(); ++i) {
        const ObjectPoint l = Findbeam_Left(i), r = Findbeam_Right(i);
        const int h = (Findbeam_Thickness(i) / 2 + 512) / 1024;
        std::printf("beam\t-1\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", l.column, std::min(l.row, r.row) - h,
                    r.column, std::max(l.row, r.row) + h + 1, l.row, r.row, Findbeam_Thickness(i),
                    Findbeam_IsShort(i), Findbeam_Cost(i));
    }
}

void PrintSlurs() {
    for (int i = 0; i < Findslur_Count(); ++i) {
        const SlurRecord& c = Findslur_Record(i);
        std::printf("slur\t-1\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", c.startColumn, c.top, c.endColumn + 1,
                    c.bottom, c.startRow, c.endRow, c.bulgesUp, c.radius, c.cost);
    }
}

void PrintStems() {
    for (int i = 0; i < Findstem_Count(); ++i) {
        const StemRecord& s = Findstem_Record(i);
        const int h = (s.width / 2 + 512) / 1024;
        std::printf("stem\t-1\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", std::min(s.topX, s.bottomX) - h,
                    s.topRow, std::max(s.topX, s.bottomX) + h + 1, s.bottomRow + 1, s.topRow, s.topX,
                    s.bottomRow, s.bottomX, s.width, s.cost, s.gap);
    }
}

// Each text line (lyric lines first), then its words: box, weighted cost and text.
void PrintText() {
    const auto print = [](bool lyric, int line) {
        const TextPoint start = lyric ? Findtext_LyricStart(line) : Findtext_TextStart(line);
        const TextPoint end = lyric ? Findtext_LyricEnd(line) : Findtext_TextEnd(line);
        const int words = lyric ? Findtext_LyricWordCount(line) : Findtext_TextWordCount(line);
        std::printf("textline\t-1\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", start.x, start.y, end.x, end.y,
                    lyric ? 2 : Findtext_TextKind(line),
                    (lyric ? Findtext_LyricSize(line) : Findtext_TextSize(line)) / 1741, words);
        for (int w = 0; w < words; ++w) {
            const int32_t ref = Findtext_WordRef(line, w);
            const EngineBox b = lyric ? Findtext_LyricWordBox(ref) : Findtext_TextWordBox(ref);
            std::printf("word\t-1\t%d\t%d\t%d\t%d\t%d\t%s\n", b.left, b.top, b.right, b.bottom,
                        lyric ? Findtext_LyricWordCost(ref) : Findtext_TextWordCost(ref),
                        lyric ? Findtext_LyricWordText(ref) : Findtext_TextWordText(ref));
        }
    };
    for (int i = 0; i < Findtext_LyricCount(); ++i) {
        print(true, i);
    }
    for (int i = 0; i < Findtext_TextCount(); ++i) {
        print(false, i);
    }
}

void PrintSymbols() {
    for (int32_t i = 0; i < Fixsym_Count(); ++i) {
        if (Fixsym_IsDeleted(i)) {
            continue;
        }
        const EngineBox b = Fixsym_Box(i);
        const int32_t anchor = Fixsym_AnchorY(i);
        const int stave = Findstav_Count() > 0 ? Findstav_Nearest(anchor, (b.left + b.right) / 2) : -1;
        std::printf("symbol\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", stave, b.left, b.top, b.right, b.bottom,
                    Fixsym_Type(i), Fixsym_Cost(i), anchor, i);
    }
}

// Takes the objects that have outlines off the page, so that what is left are the symbols' pieces.
void EraseObjects() {
    Mocg_ForEachLive(
        [](MocgNode* node, void*) {
            const MocgId id = Mocg_NodeId(node);
            if (id.kind != kEraseStem && id.kind != kEraseNotehead && id.kind != kEraseSlur &&
                id.kind != kEraseBarLine) {
                return;
            }
            // A stem without a notehead is most often the upright stroke of a clef or a flat.
            int32_t heads[10];
            if (id.kind == kEraseStem && Mocg_HeadsOfStem(id.index, heads) == 0) {
                return;
            }
            // Heads the finder is unsure of are often parts of clefs, digits or rests: like the engine,
            // which erases only sure objects, the probe leaves them to the symbols.
            if (id.kind == kEraseNotehead && Findhead_NormCost(id.index) > 512) {
                return;
            }
            EraseShape shape;
            Pixerase_Outline(id.kind, id.index, &shape);
            Pixerase_EraseShape(shape.runCount, shape.runs, shape.triangleCount, shape.triangles);
            Pixerase_FreeShape(&shape);
        },
        nullptr);
}

// Each link once, from the end that comes first in (kind, index) order.
void PrintLinks() {
    Mocg_ForEachLive(
        [](MocgNode* node, void*) {
            const MocgId a = Mocg_NodeId(node);
            for (int i = 0; i < Mocg_EdgeCount(node); ++i) {
                const MocgId b = Mocg_NodeId(Mocg_EdgeTarget(node, i));
                if (b.kind < a.kind || (b.kind == a.kind && b.index < a.index)) {
                    continue;
                }
                const ObjectPoint p = Mocg_ObjectCentre(a.kind, a.index),
                                  q = Mocg_ObjectCentre(b.kind, b.index);
                std::printf("link\t-1\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n",
                            std::min(p.column, q.column), std::min(p.row, q.row),
                            std::max(p.column, q.column) + 1, std::max(p.row, q.row) + 1, a.kind, a.index,
                            Mocg_EdgeLabel(node, i), b.kind, b.index, Mocg_BackLabel(node, i),
                            Mocg_EdgeCost(node, i));
            }
        },
        nullptr);
}

// What the ambiguity resolution kept: one line a live node of the graph, its box around the object's
// centre (a notehead's as in the head lines), its kind, index and probability in 1/10,000, and for a
// notehead its type, staff position and normalised cost.
void PrintKept() {
    Mocg_ForEachLive(
        [](MocgNode* node, void*) {
            const MocgId id = Mocg_NodeId(node);
            const int probability = static_cast<int>(Ambig_Probability(node) * 10000 + 0.5);
            if (id.kind == kMocgNotehead) {
                const HeadRecord& r = Findhead_At(id.index);
                const int half = (Findstav_Spacing(r.stave) / 2 + 512) / 1024;
                std::printf("kept\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", r.stave, r.left, r.y - half,
                            r.right, r.y + half + 1, id.kind, id.index, probability, r.type, r.position,
                            Findhead_NormCost(id.index));
                return;
            }
            const ObjectPoint c = Mocg_ObjectCentre(id.kind, id.index);
            const int stave = Findstav_Count() > 0 ? Findstav_Nearest(c.row, c.column) : -1;
            std::printf("kept\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", stave, c.column, c.row, c.column + 1,
                        c.row + 1, id.kind, id.index, probability);
        },
        nullptr);
}

// Whether the stave finder joined each stave to the next one of its system by a brace.
void PrintBraces() {
    for (int i = 0; i + 1 < Findstav_Count(); ++i) {
        if (Findstav_Group(i) != Findstav_Group(i + 1)) {
            continue;
        }
        std::printf("brace\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", i,
                    std::min(Findstav_Left(i), Findstav_Left(i + 1)), Findstav_TopLineY(i, Findstav_Left(i)),
                    std::max(Findstav_Right(i), Findstav_Right(i + 1)),
                    Findstav_BottomLineY(i + 1, Findstav_Left(i + 1)) + 1, i + 1, Findstav_JoinedToBelow(i));
    }
}

// One chord or rest of a bar.
void PrintChord(int system, int k, int stave, int bar, const ScoreChord& c) {
    std::string positions;
    for (int i = 0; i < c.nnotes && i < kChordNotes; ++i) {
        positions += (i > 0 ? "," : "") + std::to_string(c.notes[i].p);
    }
    std::printf(
        "chord\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s\n",
        stave, std::min(c.boxLeft, c.boxRight), c.boxTop, std::max(c.boxLeft, c.boxRight) + 1,
        c.boxBottom + 1, system, k, bar, c.nnotes, c.notes[0].shape, c.stemup, c.virtualstem, c.nflags,
        c.beam.id, c.beam.nofnodes, c.beam.nofleft, c.beam.nofright, c.naugdots, c.tupletNum, c.tupletDen,
        c.tupletID, positions.c_str());
}

// The bars of the score description with their chords.
void PrintBars() {
    for (int system = 0; system < Mscript_NumSystems(0); ++system) {
        for (int k = 0; k < Mscript_NumStaves(0, system); ++k) {
            const int stave = Findstav_GroupMember(system, k);
            int32_t left = Findstav_Left(stave);
            for (int bar = 0; bar < Mscript_NumBars(0, system, k); ++bar) {
                const ScoreBar* b = Mscript_GetBar(0, system, k, bar);
                int32_t right = left, type = -1, invented = 0;
                if (b->nelements > 0 && b->elements[b->nelements - 1].kind == kElementBarline) {
                    const ScoreBarline& line = b->elements[b->nelements - 1].barline;
                    right = line.origcentre.column;
                    type = line.type;
                    invented = line.invented;
                }
                int32_t chords = 0, clefs = 0, keys = 0, key = 99, found = 0;
                const ScoreChord* c = Mscript_GetBarChords(0, system, k, bar, &chords);
                for (int i = 0; i < chords; ++i) {
                    PrintChord(system, k, stave, bar, c[i]);
                }
                Mscript_GetBarClefs(0, system, k, bar, &clefs);
                const ScoreKeySig* keysigs = Mscript_GetBarKeySigs(0, system, k, bar, &keys);
                if (keys > 0) {
                    key = keysigs[0].key;
                }
                const ScoreTimeSig time = Mscript_GetBarTimeSig(0, system, k, bar, &found);
                const int32_t middle = (left + right) / 2;
                std::printf("bar\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%d\n", stave, left,
                            Findstav_TopLineY(stave, middle), right, Findstav_BottomLineY(stave, middle) + 1,
                            system, k, bar, chords, clefs, key, found ? time.top : 0, found ? time.bottom : 0,
                            type, invented);
                left = right;
            }
        }
    }
}

// Runs the finders in the engine's order and prints each step's findings up to the named step.
void RunSteps(const std::string& until) {
    // The settled graph and the filled bars come from the engine's own page pipeline, every stage in its
    // order.
    if (until == "settled" || until == "bars") {
        EngineReadPage(1.0f, nullptr, nullptr);
        if (until == "settled") {
            PrintKept();
            PrintSymbols();
            PrintLinks();
            PrintBraces();
        } else {
            PrintBars();
        }
        return;
    }
    // past(step): the step comes after the last one wanted.
    const auto past = [&](const char* step) {
        for (const char* s : kSteps) {
            if (std::strcmp(s, step) == 0) {
                return false;
            }
            if (until == s) {
                return true;
            }
        }
        return true;
    };
    if (past("ledgers")) {
        return;
    }
    Scale_MeasureSlope();
    Scale_MeasurePerspective();
    Lnheadpt_Init();
    Findledg_Find();
    PrintLedgers();
    if (past("barlines")) {
        return;
    }
    Findbarl_Find();
    PrintBarLines();
    if (past("heads")) {
        return;
    }
    Findhead_Run();
    PrintHeads();
    if (past("components")) {
        return;
    }
    Onebpp_SaveCopy();
    Concomp_Init();
    Concomp_Label(5000, 500, 500);
    Concomp_Absorb(IsThin);
    PrintComponents();
    if (!past("text")) {
        Findtext_Run(true, true);
        PrintText();
        Makemocg_AddTextNodes();  // the words join the graph, as in the engine's pipeline
    }
    if (!past("hairpins")) {
        Findhpin_Find();
        PrintHairpins();
    }
    Concomp_Free();
    Onebpp_RestoreCopy();
    if (past("beams")) {
        return;
    }
    Findbeam_Find();
    PrintBeams();
    if (past("stems")) {
        return;
    }
    Findstem_Find();
    PrintStems();
    if (past("slurs")) {
        return;
    }
    Findslur_Find();
    PrintSlurs();
    if (past("symbols")) {
        return;
    }
    Makemocg_AddObjects();
    Findstav_EraseLines();
    EraseObjects();
    Onebpp_SaveCopy();
    Concomp_Init();
    Concomp_Label(1000, 900, 1600);
    Onebpp_RestoreCopy();
    Fssrecog_Run();
    PrintSymbols();
    if (past("graph")) {
        return;
    }
    Makemocg_LinkSymbols();
    Makemocg_KeySignatures();
    PrintLinks();
}

int Usage() {
    std::fprintf(stderr,
                 "usage: engine_probe PAGE [--until STEP]   (steps: staves ledgers barlines heads components "
                 "text hairpins "
                 "beams stems slurs symbols graph settled bars)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = nullptr;
    std::string until = "graph";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--until") == 0 && i + 1 < argc) {
            until = argv[++i];
        } else if (path == nullptr && argv[i][0] != '-') {
            path = argv[i];
        } else {
            return Usage();
        }
    }
    if (path == nullptr || std::find(std::begin(kSteps), std::end(kSteps), until) == std::end(kSteps)) {
        return Usage();
    }
    Picture picture;
    if (!LoadPicture(path, &picture)) {
        std::fprintf(stderr, "engine_probe: %s: not a page image that can be read\n", path);
        return 1;
    }
    try {
        if (EngineInit() != 0) {
            std::fprintf(stderr, "engine_probe: the engine did not start\n");
            return 1;
        }
        if (const char* tag = EngineLoadPageImage(picture.rows.data(), picture.width, picture.height, 0)) {
            std::fprintf(stderr, "engine_probe: %s\n", tag);
            return 1;
        }
        const int result = EngineFindStaves(nullptr, nullptr);
        if (result != kPrepassFound) {
            std::fprintf(stderr, "engine_probe: the staff search failed (%d)\n", result);
        }
        PrintStaves();
        if (result == kPrepassFound) {
            RunSteps(until);
        }
    } catch (const EngineFatalStop& stop) {
        std::fprintf(stderr, "engine_probe: fatal stop %s at %s:%d\n", stop.Tag(), stop.SourceFile(),
                     stop.Line());
        EngineFreeAll(true);
        return 1;
    }
    EngineFreeAll(true);
    return 0;
}
