// Makes Learned/fssOLD, the music-symbol references: every shape of tools/refgen/fss_glyphs.txt is drawn
// on five-line staves at stave spaces of 11 to 32 pixels, roughened by seeded turns, thresholds, one-pixel
// growth and specks, and its stave lines are taken away by the engine's own eraser, so that the samples
// look as the classifier's candidates do. Each reference models one shape in one band of spaces: per
// feature the mean and spread class with the least summed cost, and size limits 10 % beyond the samples.
// With --check it also reads held-out samples (another optical size, other spaces and seeds) with the
// classifier and prints the confusion table.
//
//   make_fss_references <glyph table> <data folder (Resources/Velnor)> [--check <table out>]
//   make_fss_references <glyph table> <file out> --only <code>[,<code>...]
//   make_fss_references <glyph table> <file out> --draw <code>,<space>
// The third form draws the code's first shape, clean, at optical size 20 as a PBM picture (test fixtures).
// The second form writes the references of those codes alone, as the whole run makes them: every
// sample's seed depends only on its shape, space and variant, so a part can be checked against the file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "engine/edge_features.h"
#include "engine/heap_arena.h"
#include "engine/maths/integer_maths.h"
#include "engine/music_references.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/symbols/symbol_classifier.h"
#include "score/staves/stave_records.h"
#include "tools/refgen/fss_render.h"

namespace {

constexpr const char* kMusicFonts[] = {"11", "13", "14", "16", "18", "20", "23", "26"};
constexpr int kHeldOutOptical = 2;  // size 14 is never trained on
constexpr int kTrainSpaces[] = {11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32};
// Spaces under 12 pixels (the small staves of a 300 dpi page, ordinary ones at 150 dpi) train every
// shape but these: there the eighth rest's drawing is no longer told from a bold 7, nor the double sharp's
// from a notehead, and their models came to take in chord names' digits and the second head of a cluster;
// the bass clef's, so widened, lost the bass clef whose octave figure the modern design sets against it.
constexpr int kCoarseSpace = 12;
constexpr int kFineOnlyCodes[] = {44, 81, 93};
constexpr int kCheckSpaces[] = {13, 17, 21, 25, 29, 31};
constexpr int kTrainVariants = 6;  // one clean drawing and five roughened ones a space
constexpr int kCheckVariants = 4;
constexpr int kBandSplit = 20;  // spaces up to here form the small band
constexpr int kBraceRowStep = 4;

struct Shape {
    bool wanted = true;
    int code;
    std::string name, font, glyphs;
    char placeKind;  // 'o' origin, 'm' middle
    bool anyPlace;
    int place;
    int sizeSteps = 0;  // font-size steps of six to the doubling, as engravers size marks and bracket numbers
};

struct Sample {
    int shape;
    int space;
    bool clean;
    int width = 0, height = 0;
    std::vector<uint8_t> image;
};

std::vector<Shape> ReadShapes(const char* path) {
    std::vector<Shape> shapes;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Shape s;
        std::string place;
        fields >> s.code >> s.name >> s.font >> s.glyphs >> place;
        s.placeKind = place[0];
        s.anyPlace = place.size() > 1 && place[1] == 'a';
        s.place = s.anyPlace || place.size() < 2 ? 0 : std::stoi(place.substr(1));
        std::string size;
        if (fields >> size && size.rfind("size", 0) == 0 && size.size() > 4)
            s.sizeSteps = std::stoi(size.substr(4));
        shapes.push_back(s);
    }
    return shapes;
}

FssRoughening Roughen(FssRandom& random, bool clean, uint64_t seed) {
    FssRoughening r;
    if (clean)
        return r;
    r.threshold = random.Range(80, 176);
    r.degrees = random.Range(-200, 200) / 100.0;
    const int g = random.Range(0, 5);
    r.grow = g == 0 ? 1 : g == 1 ? -1 : 0;
    r.specks = random.Range(0, 3);
    r.speckSeed = seed * 7919 + 17;
    return r;
}

struct Slot {
    size_t sample;
    FssBitmap bitmap;
    int x, y;  // top-left corner: column on the page, row from the stave's middle line
};

void SetBit(std::vector<uint8_t>& page, int rowBytes, int x, int y) {
    page[size_t(y) * rowBytes + x / 8] |= uint8_t(1u << (x % 8));
}

// One stave of slots on a page of its own: small pages keep the engine's stave import quick.
void CutOutRow(std::vector<Slot>& slots, size_t first, size_t end, int space, std::vector<Sample>& samples) {
    int pageWidth = 0;
    for (size_t k = first; k < end; ++k)
        pageWidth = std::max(pageWidth, slots[k].x + slots[k].bitmap.width + 3 * space);
    const int height = 16 * space;
    const int middle = height / 2;
    const int thickness = std::max(1, int(std::lround(space / 10.0)));
    const int top = middle - 2 * space;
    const int rowBytes = (pageWidth + 31) / 32 * 4;
    std::vector<uint8_t> page(size_t(rowBytes) * height, 0);
    for (int l = 0; l < 5; ++l)
        for (int t = 0; t < thickness; ++t)
            for (int px = space; px < pageWidth - space; ++px)
                SetBit(page, rowBytes, px, top + l * space + t - thickness / 2);
    StaveRecord stave{};
    stave.leftX = int16_t(space);
    stave.rightX = int16_t(pageWidth - space);
    stave.topY = int16_t(top);
    stave.bottomY = int16_t(top + 4 * space);
    stave.rightY = int16_t(top);
    stave.middleX = int16_t(pageWidth / 2);
    stave.middleY = int16_t(top);
    stave.lines = 5;
    stave.valueB = int16_t(thickness);
    stave.measuredSpacing = space;
    stave.linkA = stave.linkB = -1;
    std::vector<int16_t> lineSamples(6 * 1024, 0);
    for (int l = 0; l < 5; ++l)
        for (int i = 0; i < 1024; ++i)
            lineSamples[size_t(l) * 1024 + size_t(i)] = int16_t(l * space);
    for (size_t k = first; k < end; ++k) {
        const Slot& s = slots[k];
        for (int y = 0; y < s.bitmap.height; ++y)
            for (int x = 0; x < s.bitmap.width; ++x)
                if (s.bitmap.At(x, y) && middle + s.y + y >= 0 && middle + s.y + y < height)
                    SetBit(page, rowBytes, s.x + x, middle + s.y + y);
    }
    Heap_Reset(false);
    if (EngineLoadPageImage(page.data(), pageWidth, height, 0) != nullptr ||
        EngineImportStaves(&stave, lineSamples.data(), 1, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "make_fss_references: the engine refused a page of space %d\n", space);
        std::exit(1);
    }
    Findstav_EraseLines();
    const uint8_t* block = Onebpp_Page().block;
    for (size_t k = first; k < end; ++k) {
        const Slot& s = slots[k];
        const int y0page = middle + s.y;
        int x0 = s.bitmap.width, y0 = s.bitmap.height, x1 = -1, y1 = -1;
        for (int y = 0; y < s.bitmap.height; ++y)
            for (int x = 0; x < s.bitmap.width; ++x)
                if (Onebpp_GetPixel(block, y0page + y, s.x + x)) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        Sample& out = samples[s.sample];
        if (x1 < 0 || x1 - x0 + 1 >= 500 || y1 - y0 + 1 >= 500)
            continue;
        out.width = x1 - x0 + 1;
        out.height = y1 - y0 + 1;
        out.image.assign(size_t(out.width * out.height), 0);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.image[size_t(y * out.width + x)] =
                    uint8_t(Onebpp_GetPixel(block, y0page + y0 + y, s.x + x0 + x));
    }
    EngineFreePageImage();
    Findstav_FreeAll();
}

// Draws every sample of one space on a stave of its own, erases the stave lines with the engine's eraser
// and cuts the sample back out. A page a sample keeps each sample independent of the others, so that
// any part of the file can be made again alone.
void CutOut(std::vector<Slot>& slots, int space, std::vector<Sample>& samples) {
    for (size_t k = 0; k < slots.size(); ++k) {
        slots[k].x = 3 * space;
        CutOutRow(slots, k, k + 1, space, samples);
    }
}

// Every fourth row, as the brace test looks at a brace.
void ReduceBrace(Sample& s) {
    const int rows = s.height / kBraceRowStep;
    std::vector<uint8_t> reduced(size_t(rows * s.width));
    for (int r = 0; r < rows; ++r)
        std::copy_n(s.image.begin() + ptrdiff_t(kBraceRowStep * r * s.width), s.width,
                    reduced.begin() + ptrdiff_t(r * s.width));
    s.image = std::move(reduced);
    s.height = rows;
}

// Whether the shape is drawn at this stave space: every shape is, but those of kFineOnlyCodes below 12.
bool DrawnAt(const Shape& shape, int space) {
    return space >= kCoarseSpace || std::find(std::begin(kFineOnlyCodes), std::end(kFineOnlyCodes),
                                              shape.code) == std::end(kFineOnlyCodes);
}

std::vector<Sample> MakeSamples(FssFonts& fonts, const std::vector<Shape>& shapes, const int* spaces,
                                int spaceCount, int variants, bool heldOut, uint64_t seedBase) {
    std::vector<Sample> samples;
    for (int si = 0; si < spaceCount; ++si) {
        const int space = spaces[si];
        std::vector<Slot> slots;
        for (size_t h = 0; h < shapes.size(); ++h) {
            const Shape& shape = shapes[h];
            if (!shape.wanted || !DrawnAt(shape, space))
                continue;
            for (int v = 0; v < variants; ++v) {
                const uint64_t seed = seedBase + uint64_t(space) * 100000 + h * 100 + uint64_t(v);
                FssRandom random(seed);
                int optical = random.Range(0, 6);
                if (optical >= kHeldOutOptical)
                    ++optical;
                if (heldOut)
                    optical = kHeldOutOptical;
                const FssRoughening r = Roughen(random, v == 0, seed);
                Sample sample{int(h), space, v == 0, 0, 0, {}};
                if (shape.font == "brace") {
                    // A brace joins two staves: 4 + 4 spaces and the gap between them.
                    const int tall = space * random.Range(130, 170) / 10;
                    const FssBitmap b = fonts.Draw("brace", 0, shape.glyphs, space, tall, r);
                    // A brace stands alone beside the staves: its picture is the box of its ink.
                    int x0 = b.width, y0 = b.height, x1 = -1, y1 = -1;
                    for (int y = 0; y < b.height; ++y)
                        for (int x = 0; x < b.width; ++x)
                            if (b.At(x, y))
                                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                                y1 = std::max(y1, y);
                    if (x1 < 0)
                        continue;
                    sample.width = x1 - x0 + 1;
                    sample.height = y1 - y0 + 1;
                    for (int y = y0; y <= y1; ++y)
                        for (int x = x0; x <= x1; ++x)
                            sample.image.push_back(uint8_t(b.At(x, y)));
                    if (sample.width >= 2 && sample.width <= 250 && sample.height >= 8 &&
                        sample.height <= 1003) {
                        ReduceBrace(sample);
                        samples.push_back(std::move(sample));
                    }
                    continue;
                }
                FssBitmap b = fonts.Draw(shape.font, optical, shape.glyphs, space, 0, r, shape.sizeSteps);
                if (b.width == 0) {
                    std::fprintf(stderr, "make_fss_references: no glyph %s\n", shape.glyphs.c_str());
                    std::exit(1);
                }
                const int place = shape.anyPlace ? random.Range(-1, 1) : shape.place;
                const int anchor = place * space / 2;
                const int top = shape.placeKind == 'o' ? anchor - b.originY : anchor - b.height / 2;
                samples.push_back(std::move(sample));
                slots.push_back(Slot{samples.size() - 1, std::move(b), 0, top});
            }
        }
        CutOut(slots, space, samples);
    }
    std::erase_if(samples, [](const Sample& s) { return s.width == 0; });
    return samples;
}

// The mean and spread class of one feature over the samples with the least summed cost.
uint16_t FitFeature(const std::vector<uint8_t>& values) {
    std::vector<uint8_t> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const int median = sorted[sorted.size() / 2];
    int count[256] = {};
    for (uint8_t v : values)
        ++count[v];
    long best = -1;
    int bestMean = median, bestClass = 0;
    const auto cost = [&](int mean, int spread) {
        long sum = 0;
        for (int v = sorted.front(); v <= sorted.back(); ++v)
            if (count[v])
                sum += long(count[v]) * FeatureCostTable[spread][std::abs(v - mean)];
        return sum;
    };
    for (int mean = std::max(0, median - 2); mean <= std::min(255, median + 2); ++mean) {
        int coarse = 0;
        long coarseCost = -1;
        for (int s = 0; s < 256; s += 8) {
            const long c = cost(mean, s);
            if (coarseCost < 0 || c < coarseCost)
                coarseCost = c, coarse = s;
        }
        for (int s = std::max(0, coarse - 7); s <= std::min(255, coarse + 7); ++s) {
            const long c = cost(mean, s);
            if (best < 0 || c < best)
                best = c, bestMean = mean, bestClass = s;
        }
    }
    return uint16_t(bestMean | (bestClass << 8));
}

void Put32(std::string& out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
}

std::string BuildReferences(const std::vector<Shape>& shapes, const std::vector<Sample>& samples) {
    std::string records;
    int count = 0;
    for (size_t h = 0; h < shapes.size(); ++h) {
        if (!shapes[h].wanted)
            continue;
        for (int band = 0; band < 2; ++band) {
            std::vector<const Sample*> group;
            for (const Sample& s : samples)
                if (s.shape == int(h) && (s.space > kBandSplit) == (band == 1))
                    group.push_back(&s);
            if (group.empty())
                continue;
            std::vector<std::vector<uint8_t>> features;
            double minW = 1e9, maxW = 0, minH = 1e9, maxH = 0;
            for (const Sample* s : group) {
                std::vector<uint8_t> f(kMuslrefFeatureBytes);
                Muslref_Features(f.data(), s->image.data(), s->width, s->height, s->space * 1024);
                features.push_back(std::move(f));
                minW = std::min(minW, 100.0 * s->width / s->space);
                maxW = std::max(maxW, 100.0 * s->width / s->space);
                minH = std::min(minH, 100.0 * s->height / s->space);
                maxH = std::max(maxH, 100.0 * s->height / s->space);
            }
            uint32_t models[47];
            for (int w = 0; w < 47; ++w) {
                uint16_t halves[2];
                for (int half = 0; half < 2; ++half) {
                    std::vector<uint8_t> values;
                    for (const auto& f : features)
                        values.push_back(f[size_t(2 * w + half)]);
                    halves[half] = FitFeature(values);
                }
                models[w] = uint32_t(halves[0]) | (uint32_t(halves[1]) << 16);
            }
            Put32(records, int32_t(group.size()));
            Put32(records, band);
            char name[32] = {};
            std::strncpy(name, shapes[h].name.c_str(), sizeof name - 1);
            records.append(name, sizeof name);
            Put32(records, shapes[h].code);
            for (uint32_t m : models)
                Put32(records, int32_t(m));
            Put32(records, int32_t(std::floor(minW * 0.9)));
            Put32(records, int32_t(std::ceil(maxW * 1.1)));
            Put32(records, int32_t(std::floor(minH * 0.9)));
            Put32(records, int32_t(std::ceil(maxH * 1.1)));
            ++count;
        }
    }
    std::string file;
    Put32(file, count);
    return file + records;
}

// Codes drawn with the same glyph, told apart only by their place (a staccato, a repeat dot and an
// augmentation dot; a trill on a chord and one standing apart; the semibreve and minim rests, which hang
// from and sit on a line): a reading of another code of the group reads the shape right.
int ShapeGroup(int code) {
    switch (code) {
        case 140:
        case 150:
            return 101;
        case 170:
            return 120;
        case 42:
            return 41;
        default:
            return code;
    }
}

// Reads the held-out samples with the classifier; writes the confusion table and answers the share of
// first readings that are right, clean and roughened.
void Check(const std::vector<Shape>& shapes, const std::vector<Sample>& samples, const char* tablePath) {
    std::map<int, std::map<int, int>> confusion;
    int right[2] = {}, total[2] = {}, shapeRight[2] = {};
    for (const Sample& s : samples) {
        const int code = shapes[size_t(s.shape)].code;
        Scale_SetSpace(s.space * 1024);
        int read = -1;
        if (code == 800) {
            // The brace samples are already reduced: test the reduced image as the brace test would.
            std::vector<uint8_t> tall(size_t(s.width * s.height * kBraceRowStep), 0);
            for (int r = 0; r < s.height; ++r)
                std::copy_n(s.image.begin() + ptrdiff_t(r * s.width), s.width,
                            tall.begin() + ptrdiff_t(kBraceRowStep * r * s.width));
            read = Mclassif_IsBrace(tall.data(), s.width, s.height * kBraceRowStep) ? 800 : -1;
        } else {
            const MclassifResult r = Mclassif_Match(s.image.data(), s.width, s.height, -1);
            read = r.count > 0 ? r.codes[0] : -1;
        }
        ++confusion[code][read];
        ++total[s.clean ? 0 : 1];
        right[s.clean ? 0 : 1] += read == code;
        shapeRight[s.clean ? 0 : 1] += read >= 0 && ShapeGroup(read) == ShapeGroup(code);
    }
    std::FILE* out = std::fopen(tablePath, "w");
    if (out == nullptr) {
        std::fprintf(stderr, "make_fss_references: cannot write %s\n", tablePath);
        std::exit(1);
    }
    std::fprintf(out,
                 "# Held-out samples (optical size 14, spaces 13 to 31, unseen seeds): first readings.\n");
    std::fprintf(out, "# clean %d / %d (%.1f %%), roughened %d / %d (%.1f %%)\n", right[0], total[0],
                 100.0 * right[0] / std::max(1, total[0]), right[1], total[1],
                 100.0 * right[1] / std::max(1, total[1]));
    std::fprintf(
        out, "# the shape read right (codes of one glyph taken as one): clean %.1f %%, roughened %.1f %%\n",
        100.0 * shapeRight[0] / std::max(1, total[0]), 100.0 * shapeRight[1] / std::max(1, total[1]));
    std::fprintf(out, "# code: samples right, then code read x times for every wrong reading (-1 nothing)\n");
    for (const auto& [code, reads] : confusion) {
        int n = 0;
        for (const auto& [read, times] : reads)
            n += times;
        std::fprintf(out, "%4d: %3d/%3d", code, reads.count(code) ? reads.at(code) : 0, n);
        for (const auto& [read, times] : reads)
            if (read != code)
                std::fprintf(out, "  %d x%d", read, times);
        std::fprintf(out, "\n");
    }
    std::fclose(out);
    std::printf("first readings right: clean %.1f %%, roughened %.1f %%; shapes: %.1f %%, %.1f %%\n",
                100.0 * right[0] / std::max(1, total[0]), 100.0 * right[1] / std::max(1, total[1]),
                100.0 * shapeRight[0] / std::max(1, total[0]), 100.0 * shapeRight[1] / std::max(1, total[1]));
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 5 && std::strcmp(argv[3], "--check") == 0;
    const bool only = argc == 5 && std::strcmp(argv[3], "--only") == 0;
    const bool draw = argc == 5 && std::strcmp(argv[3], "--draw") == 0;
    if (argc != 3 && !check && !only && !draw) {
        std::fprintf(stderr,
                     "usage: make_fss_references <glyph table> <data folder> [--check <table out>]\n"
                     "       make_fss_references <glyph table> <file out> --only <code>[,<code>...]\n");
        return 2;
    }
    std::vector<Shape> shapes = ReadShapes(argv[1]);
    if (only) {
        const std::string codes = std::string(",") + argv[4] + ",";
        for (Shape& s : shapes)
            s.wanted = codes.find("," + std::to_string(s.code) + ",") != std::string::npos;
    }
    const std::string folder = argv[2];
    std::vector<std::string> music;
    for (const char* size : kMusicFonts)
        music.push_back(std::string("/usr/share/lilypond/2.24.1/fonts/otf/emmentaler-") + size + ".otf");
    FssFonts fonts;
    if (shapes.empty() || !fonts.Open(music, "/usr/share/lilypond/2.24.1/fonts/otf/emmentaler-brace.otf",
                                      "/usr/share/fonts/truetype/freefont/FreeSerifBoldItalic.ttf",
                                      "/usr/share/fonts/truetype/noto/NotoMusic-Regular.ttf",
                                      "/usr/share/fonts/opentype/urw-base35/C059-Bold.otf")) {
        std::fprintf(stderr,
                     "make_fss_references: no glyph table or fonts (lilypond-fonts, fonts-freefont-ttf, "
                     "fonts-noto-core, fonts-urw-base35)\n");
        return 1;
    }
    if (draw) {
        int code = 0, space = 0;
        if (std::sscanf(argv[4], "%d,%d", &code, &space) != 2 || space < 4) {
            return 2;
        }
        for (const Shape& shape : shapes) {
            if (shape.code != code)
                continue;
            const FssBitmap b =
                fonts.Draw(shape.font, 5, shape.glyphs, space, 14 * space, FssRoughening{}, shape.sizeSteps);
            std::FILE* out = std::fopen(folder.c_str(), "w");
            if (out == nullptr || b.width == 0) {
                return 1;
            }
            std::fprintf(out, "P1\n# %s (code %d), stave space %d px\n%d %d\n", shape.name.c_str(), code,
                         space, b.width, b.height);
            for (int y = 0; y < b.height; ++y) {
                for (int x = 0; x < b.width; ++x)
                    std::fputc(b.At(x, y) ? '1' : '0', out);
                std::fputc('\n', out);
            }
            std::fclose(out);
            return 0;
        }
        return 1;
    }
    Heap_Init();
    Imath_InitTables();
    Edgefeat_Init();
    const std::vector<Sample> training =
        MakeSamples(fonts, shapes, kTrainSpaces, int(std::size(kTrainSpaces)), kTrainVariants, false, 0);
    const std::string file = BuildReferences(shapes, training);
    const std::string path = only ? folder : folder + "/Learned/fssOLD";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(file.data(), std::streamsize(file.size()));
    std::printf("%s: %zu references from %zu samples\n", path.c_str(), (file.size() - 4) / 248,
                training.size());
    if (check) {
        Data_SetFolder(folder.c_str());
        if (const char* tag = Muslref_Load()) {
            std::fprintf(stderr, "make_fss_references: the references do not load (%s)\n", tag);
            return 1;
        }
        const std::vector<Sample> heldOut = MakeSamples(
            fonts, shapes, kCheckSpaces, int(std::size(kCheckSpaces)), kCheckVariants, true, 1u << 30);
        Check(shapes, heldOut, argv[4]);
    }
    return 0;
}
