// Makes the three recognition data files, "Xxxdata", "Notation" and "TextChrs", from real glyphs: the
// music symbols of the Emmentaler font that LilyPond ships (SIL Open Font Licence), and the digits and
// cross of the DejaVu fonts, both drawn through FreeType. Records are sampled by the program's own
// samplers and run-profile builder, so that they hold exactly what the stages will compare them with.
// Nothing here is random: the same fonts give the same bytes, which a test checks against the committed
// files.
//   make_template_data <resources folder> <stroke text> [LilyPond font folder]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/bounded_file.h"
#include "foundation/paths.h"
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
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kTextFonts[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                                      "DejaVuSansMono.ttf"};
constexpr int kTextSizes[] = {14, 20, 28, 40};
// The low distance threshold of an entry whose sizes all give the same profile.
constexpr uint32_t kLeastThreshold = 30;

// A one-bit glyph cut to its ink, in the page's layout (bit x mod 8 of byte x / 8, rows of rowWords + 1
// 32-bit words).
struct Glyph {
    int width = 0;
    int height = 0;
    int rowWords = 0;
    Bytes bits;
};

Glyph Render(FT_Face face, FT_UInt index, int pixelSize) {
    Glyph g;
    if (index == 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0 ||
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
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

FT_UInt Named(FT_Face face, const char* name) {
    return FT_Get_Name_Index(face, const_cast<char*>(name));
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
// The 8 x 8 block: the key-signature accidentals first (class 16 flats, 17 sharps), then the note
// accidentals, which are looked for from the seventh group on (classes 128 to 131).
constexpr Symbol kKeyAccidentals[] = {{"accidentals.flat", 16}, {"accidentals.sharp", 17}};
constexpr Symbol kNoteAccidentals[] = {{"accidentals.sharp", 128},
                                       {"accidentals.flat", 129},
                                       {"accidentals.natural", 130},
                                       {"accidentals.doublesharp", 131}};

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
    for (const Symbol& s : kKeyAccidentals) {
        for (int gap : kGaps) {
            AddGroup(&small, Render(music, Named(music, s.glyph), MusicPixelSize(music, gap)), s.code);
        }
    }
    for (int gap : kGaps) {
        for (const Symbol& s : kNoteAccidentals) {
            AddGroup(&small, Render(music, Named(music, s.glyph), MusicPixelSize(music, gap)), s.code);
        }
    }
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
    uint8_t kind;  // 255: tried by the notehead stage; 253: an articulation
    uint8_t code;
    uint8_t data;  // the notehead class in bits 4 and 5
};
constexpr BlockEntry kBlockEntries[] = {
    {"noteheads.s2", 255, 0, 0x00},   {"noteheads.s1", 255, 1, 0x10},    {"scripts.staccato", 253, 144, 0},
    {"scripts.tenuto", 253, 145, 0},  {"scripts.ufermata", 253, 146, 0}, {"scripts.sforzato", 253, 149, 0},
    {"scripts.marcato", 253, 150, 0},
};

bool WriteNotation(FT_Face music) {
    int32_t blackMean = 0;
    for (int gap : kGaps) {
        blackMean += MeanPercent(Render(music, Named(music, "noteheads.s2"), MusicPixelSize(music, gap)));
    }
    blackMean /= int32_t(std::size(kGaps));
    Bytes database, store;
    RunWorkList a, b;
    for (const BlockEntry& e : kBlockEntries) {
        const int32_t target = e.kind == 255 ? blackMean : -1;
        std::vector<uint32_t> offsets;
        std::vector<Bytes> profiles;
        for (int gap : kGaps) {
            profiles.push_back(
                Profile(Render(music, Named(music, e.glyph), MusicPixelSize(music, gap)), target));
            offsets.push_back(uint32_t(store.size()));
            store.insert(store.end(), profiles.back().begin(), profiles.back().end());
        }
        // The low threshold takes in the farthest of the entry's own sizes from its nearest other size;
        // the high one twice that.
        uint32_t low = 1;
        for (size_t i = 0; i < profiles.size(); ++i) {
            uint32_t nearest = kNoDistance;
            for (size_t j = 0; j < profiles.size(); ++j) {
                if (i != j) {
                    nearest = std::min(nearest, RunProfile_Compare(profiles[j].data(), profiles[i].data(),
                                                                   nullptr, nullptr, nullptr, &a, &b));
                }
            }
            low = std::max(low, std::min<uint32_t>(nearest + 1, 0x7FFF));
        }
        low = std::max<uint32_t>(low, kLeastThreshold);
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
        std::printf("notation %s: thresholds %u %u\n", e.glyph, low, high);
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

bool WriteCharacters(FT_Library library, const std::string& strokeText) {
    std::u16string path;
    if (!Path_FromFileSystem(fs::absolute(strokeText).string(), &path) ||
        !CharTemplates_Import(path.c_str())) {
        std::fprintf(stderr, "cannot read %s\n", strokeText.c_str());
        return false;
    }
    std::vector<FT_Face> faces;
    for (const char* name : kTextFonts) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, (std::string(kDejaVu) + name).c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "missing font %s%s\n", kDejaVu, name);
            return false;
        }
        faces.push_back(face);
    }
    // Aspect bounds in 32nds: the narrowest and widest render of the character, with room either side.
    for (int32_t i = 0; i < CharTemplateTable.count; ++i) {
        CharTemplate& t = CharTemplateTable.templates[i];
        double least = 1e9, most = 0;
        for (FT_Face face : faces) {
            for (int size : kTextSizes) {
                const Glyph g = Render(face, FT_Get_Char_Index(face, t.code), size);
                if (g.height > 0) {
                    least = std::min(least, double(g.width) / g.height);
                    most = std::max(most, double(g.width) / g.height);
                }
            }
        }
        t.aspect[0] = uint8_t(std::clamp(int(std::floor(least * 0.8 * 32)), 1, 255));
        t.aspect[1] = 32;
        t.aspect[2] = uint8_t(std::clamp(int(std::ceil(most * 1.25 * 32)), 1, 255));
        t.aspect[3] = 32;
        std::printf("char '%c': aspect %d/32 to %d/32\n", t.code, t.aspect[0], t.aspect[2]);
    }
    // How the finished templates read the renders they were measured on.
    for (int32_t i = 0; i < CharTemplateTable.count; ++i) {
        const uint8_t code = CharTemplateTable.templates[i].code;
        int right = 0, total = 0;
        for (FT_Face face : faces) {
            for (int size : kTextSizes) {
                const Glyph g = Render(face, FT_Get_Char_Index(face, code), size);
                if (g.height == 0) {
                    continue;
                }
                uint8_t result[2] = {};
                CharTemplate_BestMatch(g.bits.data(), g.rowWords, g.height, 0, 0, g.width, g.height, result,
                                       false, false);
                right += result[0] == code ? 1 : 0;
                ++total;
            }
        }
        std::printf("char '%c': read as itself in %d of %d renders\n", code, right, total);
    }
    for (FT_Face face : faces) {
        FT_Done_Face(face);
    }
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
        std::fprintf(stderr, "usage: make_template_data <resources folder> <stroke text> [font folder]\n");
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
