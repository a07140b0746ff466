// Makes Learned/Text, the text reader's references: every character class is drawn in 12 type styles
// (six faces, each regular then bold) at x-heights of 8 to 40 pixels, clean and roughened by seeded
// damage, and measured with the engine's own feature routine. Each main pattern models one character in
// one style; the main patterns are clustered into fast groups and those into very fast groups, whose
// thresholds admit every training sample of the patterns below them. A pattern's bias lies just below
// the least distance any picture can have from it, so that distance - bias is positive and counts only
// how far a picture is from the pattern's means. The class records hold where each character sits
// against the writing lines and how dark it is, from the same samples.
//
//   make_text_refs <file out>
//   make_text_refs <file out> --only <code>[,<code>...]
//   make_text_refs <data folder> --check <font file>...
// The --only form writes the class records of those codes (decimal engine text codes), then their main
// patterns by code and style, as the whole run makes them: a sample's seed depends only on its style,
// character, size and variant, so that part of the committed file can be checked quickly.
// The second form reads <data folder>/Learned/Text with the engine's loader and classifier, draws text
// lines in the given faces (fonts the references never saw) at x-heights of 12 to 30 pixels, and prints
// how many of their characters the best candidate names rightly, with the writing lines known.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "engine/edge_features.h"
#include "engine/engine_config.h"
#include "engine/maths/integer_maths.h"
#include "engine/objects/text_candidates.h"
#include "engine/text/engine_text_code.h"
#include "engine/text/text_references.h"
#include "tools/refgen/feature_models.h"
#include "tools/refgen/text_samples.h"

namespace {

// Style s: even regular, odd bold.
constexpr const char* kStyleFonts[12] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerifBold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerifItalic.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerifBoldItalic.ttf",
};
constexpr int kStyles = 12;
constexpr int kXHeights[] = {8, 10, 12, 14, 16, 19, 22, 26, 31, 36, 40};
constexpr int kVariants = 3;  // one drawn clean, two roughened, at each x-height
// The Latin-1 letters that the text languages add to a to z.
constexpr uint8_t kLanguageLetters[] = {161, 191, 192, 193, 194, 196, 197, 198, 199, 200, 201, 202, 203, 204,
                                        205, 206, 207, 209, 210, 211, 212, 214, 216, 217, 218, 219, 220, 223,
                                        224, 225, 226, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238,
                                        239, 241, 242, 243, 244, 246, 248, 249, 250, 251, 252, 255};
// The engine's own characters besides Latin-1: sharp, flat, single and double quotes, dash, fi, fl.
constexpr uint8_t kEngineCodes[] = {0x87, 0x88, 0x90, 0x91, 0x94, 0x95, 0x96, 0x9E, 0x9F};
constexpr int kFastGroupSize = 12;  // main patterns a fast group, on average
constexpr int kVfastGroupSize = 6;  // fast patterns a very fast group
constexpr int kMeansRounds = 12;
constexpr char kDescription[] = "Tessarelle text references: 12 styles, x-heights 8 to 40 px";

std::vector<uint8_t> ClassCodes() {
    std::vector<uint8_t> codes;
    for (int c = 33; c <= 125; ++c) {
        if (c != '%' && c != '<' && c != '>' && c != '^') {
            codes.push_back(static_cast<uint8_t>(c));
        }
    }
    codes.insert(codes.end(), std::begin(kEngineCodes), std::end(kEngineCodes));
    codes.insert(codes.end(), std::begin(kLanguageLetters), std::end(kLanguageLetters));
    std::sort(codes.begin(), codes.end());
    return codes;
}

struct Measured {
    std::array<uint8_t, kTextRefMainFeatures> main;
    std::array<uint8_t, kTextRefFastFeatures> fast;
    std::array<uint8_t, kTextRefVfastFeatures> vfast;
};

struct Pattern {
    uint8_t code;
    int style;
    std::vector<Measured> samples;
    std::array<uint8_t, 2 * kTextRefMainFeatures> pairs{};
    int32_t bias = 0;
};

struct Group {
    std::vector<int> members;  // indices of the level below, in file order
    std::vector<uint8_t> pairs;
    int32_t t0 = 0;
    int32_t t1 = 0;
};

// Running sums of one measure.
struct Stat {
    double sum = 0, sum2 = 0;
    int n = 0;
    void Add(double v) {
        sum += v;
        sum2 += v * v;
        ++n;
    }
    int32_t Mean() const { return n ? static_cast<int32_t>(std::lround(sum / n)) : 0; }
    int32_t Spread(int32_t floor) const {
        if (n == 0)
            return floor;
        const double m = sum / n;
        return std::max(floor, static_cast<int32_t>(std::lround(std::sqrt(std::max(0.0, sum2 / n - m * m)))));
    }
};

struct ClassStats {
    Stat ratio[5], angle[5];
    Stat density[2];  // odd, even
};

// The smallest spreads a class keeps: one pixel of a line's height in a 16-pixel character, in ratio and
// angle, and a little of the density; the training faces sit more alike than pages do.
constexpr int32_t kRatioFloor = 64;
constexpr int32_t kAngleFloor = 64;
constexpr int32_t kDensityFloor = 6;

// The smallest spread class a main pattern keeps on any feature. A pattern is fitted to one face's
// samples, which differ only by size, offset and damage, so a feature that one face draws alike (the
// edges under a T's arms, a C's beak) fits a spread of 0 to 8 and a face the references never saw, whose
// serifs hang lower, then costs up to 220 a feature on a handful of features: the right character
// falls behind its own pieces read as quotes and strokes. The floor, a sigma of about 12 feature
// units, bounds that cost while the feature still weighs.
constexpr uint8_t kMainSpreadFloor = 24;

int32_t Density(const TextSample& s) {
    int32_t black = 0;
    for (uint8_t p : s.ink)
        black += p != 0;
    return Imath_Sqrt(black * 16384) / s.height;
}

// The five position measures of a sample (ratios in 1/1024, angles in Imath_Atan2 units): bottom
// against the baseline, top against the x-line, top against the cap line, x-height against the height,
// width unit against the width.
void Positions(const TextSample& s, int32_t ratios[5], int32_t angles[5]) {
    const int32_t x = s.xHeight;
    const int32_t unit = (s.xHeight * 9 + 5) / 11;
    // The lines lie at 0 (baseline), -x (x-line) and -capHeight (cap line).
    ratios[0] = Textlref_BaselineRatio(s.bottom, 0, s.height);
    ratios[1] = Textlref_XLineRatio(s.top, -x, s.height);
    ratios[2] = Textlref_CapLineRatio(s.top, -s.capHeight, s.height);
    ratios[3] = Textlref_HeightRatio(s.height, x);
    ratios[4] = Textlref_WidthRatio(s.width, unit);
    angles[0] = Imath_Atan2(s.bottom, s.height);
    angles[1] = Imath_Atan2(s.top + x, s.height);
    angles[2] = Imath_Atan2(s.top + s.capHeight, s.height);
    angles[3] = Imath_Atan2(x, s.height);
    angles[4] = Imath_Atan2(unit, s.width);
}

uint32_t Seed(int style, int code, int size, int variant) {
    return ((static_cast<uint32_t>(style) * 256 + code) * 16 + size) * 8 + variant + 20261217u;
}

TextDamage Damage(int xHeight, int variant, SeededRandom& random) {
    TextDamage d;
    if (variant == 0)
        return d;
    d.threshold = random.Between(72, 184);
    const int roll = random.Below(8);
    d.thicken = roll == 0 && xHeight >= 12;
    d.thin = roll == 1 && xHeight >= 20;
    d.specks = random.Below(1 + xHeight / 6);
    return d;
}

std::vector<uint8_t> FitPairs(const std::vector<const uint8_t*>& samples, int n) {
    std::vector<uint8_t> pairs(2 * static_cast<size_t>(n));
    std::vector<uint8_t> values(samples.size());
    for (int f = 0; f < n; ++f) {
        for (size_t i = 0; i < samples.size(); ++i)
            values[i] = samples[i][f];
        const FeatureModel m = Refgen_FitFeature(values);
        pairs[2 * f] = m.mean;
        pairs[2 * f + 1] = m.spread;
    }
    return pairs;
}

std::vector<uint32_t> Words(const uint8_t* pairs, int n) {
    std::vector<uint32_t> words(static_cast<size_t>(n) / 2);
    for (size_t w = 0; w < words.size(); ++w) {
        words[w] = uint32_t{pairs[4 * w]} | uint32_t{pairs[4 * w + 1]} << 8 |
                   uint32_t{pairs[4 * w + 2]} << 16 | uint32_t{pairs[4 * w + 3]} << 24;
    }
    return words;
}

// Clusters points into about k groups: farthest-point seeds from point 0, then rounds of nearest-centre
// assignment. Deterministic; empty groups are dropped. Each group lists its points in their order.
std::vector<std::vector<int>> Cluster(const std::vector<std::vector<double>>& points, int k) {
    const size_t n = points.size();
    const size_t dims = points.empty() ? 0 : points[0].size();
    k = std::max(1, std::min<int>(k, static_cast<int>(n)));
    auto dist = [&](const std::vector<double>& a, const std::vector<double>& b) {
        double s = 0;
        for (size_t d = 0; d < dims; ++d)
            s += (a[d] - b[d]) * (a[d] - b[d]);
        return s;
    };
    std::vector<std::vector<double>> centres = {points[0]};
    std::vector<double> nearest(n);
    for (size_t i = 0; i < n; ++i)
        nearest[i] = dist(points[i], centres[0]);
    while (static_cast<int>(centres.size()) < k) {
        const size_t far =
            static_cast<size_t>(std::max_element(nearest.begin(), nearest.end()) - nearest.begin());
        centres.push_back(points[far]);
        for (size_t i = 0; i < n; ++i)
            nearest[i] = std::min(nearest[i], dist(points[i], centres.back()));
    }
    std::vector<int> owner(n, 0);
    for (int round = 0; round < kMeansRounds; ++round) {
        for (size_t i = 0; i < n; ++i) {
            double best = dist(points[i], centres[0]);
            owner[i] = 0;
            for (size_t c = 1; c < centres.size(); ++c) {
                const double d = dist(points[i], centres[c]);
                if (d < best) {
                    best = d;
                    owner[i] = static_cast<int>(c);
                }
            }
        }
        for (size_t c = 0; c < centres.size(); ++c) {
            std::vector<double> sum(dims, 0.0);
            int count = 0;
            for (size_t i = 0; i < n; ++i) {
                if (owner[i] == static_cast<int>(c)) {
                    for (size_t d = 0; d < dims; ++d)
                        sum[d] += points[i][d];
                    ++count;
                }
            }
            if (count > 0) {
                for (double& v : sum)
                    v /= count;
                centres[c] = sum;
            }
        }
    }
    std::vector<std::vector<int>> groups(centres.size());
    for (size_t i = 0; i < n; ++i)
        groups[static_cast<size_t>(owner[i])].push_back(static_cast<int>(i));
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const auto& g) { return g.empty(); }),
                 groups.end());
    return groups;
}

// The group's pattern over the given samples and a threshold (t0 the mean distance, t1 in steps of
// 14000 / 1024) that lets every one of them through with half their spread to spare.
void FitGroup(Group* g, const std::vector<const uint8_t*>& samples, int n) {
    g->pairs = FitPairs(samples, n);
    const std::vector<uint32_t> words = Words(g->pairs.data(), n);
    double sum = 0;
    uint32_t most = 0;
    for (const uint8_t* s : samples) {
        const uint32_t d = Edgefeat_Distance(s, words.data(), n);
        sum += d;
        most = std::max(most, d);
    }
    g->t0 = static_cast<int32_t>(std::lround(sum / samples.size()));
    const double room = 1.5 * (most - g->t0) + 8;
    g->t1 = static_cast<int32_t>(std::ceil(room * 1024 / 14000));
}

void PutInt(std::vector<uint8_t>* out, int32_t v) {
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

void WriteClasses(std::vector<uint8_t>* out, const std::vector<uint8_t>& codes,
                  const std::vector<ClassStats>& stats) {
    for (size_t c = 0; c < codes.size(); ++c) {
        out->push_back(codes[c]);
        out->insert(out->end(), 3, 0);
        for (int k = 0; k < 5; ++k) {
            PutInt(out, stats[c].ratio[k].Mean());
            PutInt(out, stats[c].ratio[k].Spread(kRatioFloor));
            PutInt(out, stats[c].angle[k].Mean());
            PutInt(out, stats[c].angle[k].Spread(kAngleFloor));
        }
        for (int s = 0; s < 2; ++s) {
            PutInt(out, stats[c].density[s].Mean());
            PutInt(out, stats[c].density[s].Spread(kDensityFloor));
        }
        out->insert(out->end(), 12, 0);
    }
}

void WriteMain(std::vector<uint8_t>* out, const Pattern& p) {
    out->insert(out->end(), 8, 0);
    out->push_back(p.code);
    out->insert(out->end(), 3 + 8, 0);
    PutInt(out, p.bias);
    PutInt(out, static_cast<int32_t>(1u << p.style));
    out->insert(out->end(), 20, 0);
    out->insert(out->end(), p.pairs.begin(), p.pairs.end());
    out->push_back(1);
    out->insert(out->end(), 3, 0);
}

int WriteFile(const char* path, const std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "make_text_refs: cannot write %s\n", path);
        return 2;
    }
    return 0;
}

int Generate(const char* outPath, const std::vector<uint8_t>& only) {
    Imath_InitTables();
    Edgefeat_Init();
    const std::vector<uint8_t> codes = only.empty() ? ClassCodes() : only;
    std::vector<ClassStats> stats(codes.size());
    std::vector<Pattern> patterns;
    for (int style = 0; style < kStyles; ++style) {
        TextFace face;
        if (!face.Open(kStyleFonts[style])) {
            std::fprintf(stderr, "make_text_refs: cannot read %s\n", kStyleFonts[style]);
            return 2;
        }
        for (size_t c = 0; c < codes.size(); ++c) {
            const uint32_t unicode = EngineText_ToUnicode(codes[c]);
            if (!face.raster.HasCode(unicode))
                continue;
            Pattern p{codes[c], style, {}};
            for (int size = 0; size < static_cast<int>(std::size(kXHeights)); ++size) {
                for (int variant = 0; variant < kVariants; ++variant) {
                    SeededRandom random(Seed(style, codes[c], size, variant));
                    const int dx = random.Below(64), dy = random.Below(64);
                    const TextDamage damage = Damage(kXHeights[size], variant, random);
                    TextSample s;
                    if (!Refgen_DrawTextSample(face, unicode, kXHeights[size], dx, dy, damage, random, &s))
                        continue;
                    Measured m;
                    Textlref_Features(m.main.data(), m.fast.data(), m.vfast.data(), s.ink.data(), s.width,
                                      s.height);
                    p.samples.push_back(m);
                    int32_t ratios[5], angles[5];
                    Positions(s, ratios, angles);
                    for (int k = 0; k < 5; ++k) {
                        stats[c].ratio[k].Add(ratios[k]);
                        stats[c].angle[k].Add(angles[k]);
                    }
                    stats[c].density[style % 2 == 1 ? 0 : 1].Add(Density(s));
                }
            }
            if (p.samples.empty())
                continue;
            std::vector<const uint8_t*> views;
            for (const Measured& m : p.samples)
                views.push_back(m.main.data());
            std::vector<uint8_t> pairs = FitPairs(views, kTextRefMainFeatures);
            for (int f = 0; f < kTextRefMainFeatures; ++f)
                pairs[2 * f + 1] = std::max(pairs[2 * f + 1], kMainSpreadFloor);
            std::copy(pairs.begin(), pairs.end(), p.pairs.begin());
            const std::vector<uint32_t> words = Words(p.pairs.data(), kTextRefMainFeatures);
            p.bias = static_cast<int32_t>(Edgefeat_BaseCost(words.data(), kTextRefMainFeatures / 2)) - 1;
            patterns.push_back(std::move(p));
        }
    }

    std::vector<uint8_t> out;
    if (!only.empty()) {
        WriteClasses(&out, codes, stats);
        for (size_t c = 0; c < codes.size(); ++c)
            for (const Pattern& p : patterns)
                if (p.code == codes[c])
                    WriteMain(&out, p);
        return WriteFile(outPath, out);
    }

    // Fast groups of main patterns, by the mean of their samples' fast vectors.
    std::vector<std::vector<double>> points;
    for (const Pattern& p : patterns) {
        std::vector<double> mean(kTextRefFastFeatures, 0.0);
        for (const Measured& m : p.samples)
            for (int f = 0; f < kTextRefFastFeatures; ++f)
                mean[f] += m.fast[f] / double(p.samples.size());
        points.push_back(mean);
    }
    std::vector<Group> fasts;
    for (const std::vector<int>& members :
         Cluster(points, static_cast<int>(patterns.size()) / kFastGroupSize)) {
        Group g;
        g.members = members;
        std::vector<const uint8_t*> views;
        for (int k : members)
            for (const Measured& m : patterns[static_cast<size_t>(k)].samples)
                views.push_back(m.fast.data());
        FitGroup(&g, views, kTextRefFastFeatures);
        fasts.push_back(std::move(g));
    }
    // Very fast groups of fast patterns, by the mean of their samples' very fast vectors.
    points.clear();
    for (const Group& g : fasts) {
        std::vector<double> mean(kTextRefVfastFeatures, 0.0);
        int n = 0;
        for (int k : g.members)
            for (const Measured& m : patterns[static_cast<size_t>(k)].samples) {
                for (int f = 0; f < kTextRefVfastFeatures; ++f)
                    mean[f] += m.vfast[f];
                ++n;
            }
        for (double& v : mean)
            v /= n;
        points.push_back(mean);
    }
    std::vector<Group> vfasts;
    for (const std::vector<int>& members :
         Cluster(points, static_cast<int>(fasts.size()) / kVfastGroupSize)) {
        Group g;
        g.members = members;
        std::vector<const uint8_t*> views;
        for (int j : members)
            for (int k : fasts[static_cast<size_t>(j)].members)
                for (const Measured& m : patterns[static_cast<size_t>(k)].samples)
                    views.push_back(m.vfast.data());
        FitGroup(&g, views, kTextRefVfastFeatures);
        vfasts.push_back(std::move(g));
    }

    // File order: very fast groups in turn, their fast groups in turn, their main patterns in turn.
    std::vector<int> fastOrder, mainOrder;
    std::vector<std::pair<int32_t, int32_t>> fastRange(fasts.size()), vfastRange(vfasts.size());
    for (size_t i = 0; i < vfasts.size(); ++i) {
        vfastRange[i].first = static_cast<int32_t>(fastOrder.size());
        for (int j : vfasts[i].members) {
            fastOrder.push_back(j);
            fastRange[static_cast<size_t>(j)].first = static_cast<int32_t>(mainOrder.size());
            for (int k : fasts[static_cast<size_t>(j)].members)
                mainOrder.push_back(k);
            fastRange[static_cast<size_t>(j)].second = static_cast<int32_t>(mainOrder.size());
        }
        vfastRange[i].second = static_cast<int32_t>(fastOrder.size());
    }

    PutInt(&out, 0);
    PutInt(&out, static_cast<int32_t>(codes.size()));
    PutInt(&out, 0);
    PutInt(&out, static_cast<int32_t>(mainOrder.size()));
    PutInt(&out, static_cast<int32_t>(fastOrder.size()));
    PutInt(&out, static_cast<int32_t>(vfasts.size()));
    char description[80] = {};
    std::memcpy(description, kDescription, sizeof kDescription);
    out.insert(out.end(), description, description + 80);
    WriteClasses(&out, codes, stats);
    for (int k : mainOrder)
        WriteMain(&out, patterns[static_cast<size_t>(k)]);
    auto putGroup = [&](const Group& g, std::pair<int32_t, int32_t> range) {
        PutInt(&out, range.first);
        PutInt(&out, range.second);
        PutInt(&out, g.t0);
        PutInt(&out, g.t1);
        PutInt(&out, 0);
        out.insert(out.end(), g.pairs.begin(), g.pairs.end());
        out.push_back(1);
        out.insert(out.end(), 3, 0);
    };
    for (int j : fastOrder)
        putGroup(fasts[static_cast<size_t>(j)], fastRange[static_cast<size_t>(j)]);
    for (size_t i = 0; i < vfasts.size(); ++i)
        putGroup(vfasts[i], vfastRange[i]);

    std::printf("classes %zu main %zu fast %zu vfast %zu bytes %zu\n", codes.size(), mainOrder.size(),
                fastOrder.size(), vfasts.size(), out.size());
    return WriteFile(outPath, out);
}

// Lines of the check: ordinary prose with figures and punctuation, and the texts of score headings.
constexpr const char* kCheckLines[] = {
    "The quick brown fox jumps over the lazy dog.",
    "Pack my box with five dozen liquor jugs!",
    "Two types (foo + bar)",
    "The Lyricist",
    "The Composer",
    "The copyright comes here.",
    "Allegro con brio, 1827; Andante: 3/4 time",
    "Sonata No. 14 in C-sharp minor, Op. 27",
    "Tra la li Ja! Tra ra! Bah!",
    "Quietly, with feeling - dolce e cantabile",
};

int Check(const char* folder, const std::vector<const char*>& fonts) {
    Imath_InitTables();
    Edgefeat_Init();
    Data_SetFolder(folder);
    Cand_SetCostFactor(9);
    if (const char* tag = Textlref_Load()) {
        std::fprintf(stderr, "make_text_refs: %s\n", tag);
        return 2;
    }
    int total = 0, right = 0, rawRight = 0;
    uint32_t seed = 1;
    for (const char* path : fonts) {
        TextFace face;
        if (!face.Open(path)) {
            std::fprintf(stderr, "make_text_refs: cannot read %s\n", path);
            return 2;
        }
        for (int x = 12; x <= 30; x += 2) {
            for (const char* line : kCheckLines) {
                for (const char* p = line; *p; ++p) {
                    if (*p == ' ')
                        continue;
                    SeededRandom random(seed++);
                    TextSample s;
                    const int dx = random.Below(64), dy = random.Below(64);
                    if (!Refgen_DrawTextSample(face, static_cast<uint8_t>(*p), x, dx, dy, TextDamage{},
                                               random, &s))
                        continue;
                    CandRecord record{};
                    Textlref_Classify(&record, s.ink.data(), s.width, s.height);
                    ++total;
                    if (record.count == 0)
                        continue;
                    rawRight += record.characters[0] == static_cast<uint8_t>(*p);
                    // The writing lines as the drawing set them, each measure at full confidence.
                    int32_t ratios[5], angles[5];
                    Positions(s, ratios, angles);
                    const int32_t weights[5] = {1000, 1000, 1000, 1000, 1000};
                    int best = 0;
                    int32_t bestCost = INT32_MAX;
                    for (int c = 0; c < record.count; ++c) {
                        const int32_t position =
                            Textlref_ClassCost(Textlref_ClassOf(record.characters[c]), angles, weights);
                        const int32_t cost = record.a[c] + position - record.c[c];
                        if (cost < bestCost) {
                            bestCost = cost;
                            best = c;
                        }
                    }
                    right += record.characters[best] == static_cast<uint8_t>(*p);
                    if (std::getenv("MAKE_TEXT_REFS_VERBOSE") &&
                        record.characters[best] != static_cast<uint8_t>(*p))
                        std::printf("x %d '%c' read '%c'\n", x, *p, record.characters[best]);
                }
            }
        }
    }
    std::printf("characters %d right %d (%.1f %%); best by picture alone %d (%.1f %%)\n", total, right,
                100.0 * right / std::max(1, total), rawRight, 100.0 * rawRight / std::max(1, total));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        return Generate(argv[1], {});
    }
    if (argc == 4 && std::strcmp(argv[2], "--only") == 0) {
        std::vector<uint8_t> only;
        for (const char* p = argv[3]; *p;) {
            char* end = nullptr;
            const long code = std::strtol(p, &end, 10);
            if (end == p || code < 1 || code > 255) {
                std::fprintf(stderr, "make_text_refs: bad code list %s\n", argv[3]);
                return 2;
            }
            only.push_back(static_cast<uint8_t>(code));
            p = *end == ',' ? end + 1 : end;
        }
        return Generate(argv[1], only);
    }
    if (argc >= 4 && std::strcmp(argv[2], "--check") == 0) {
        return Check(argv[1], std::vector<const char*>(argv + 3, argv + argc));
    }
    std::fprintf(stderr,
                 "usage: make_text_refs <file out> [--only <code>,...]\n"
                 "       make_text_refs <data folder> --check <font>...\n");
    return 2;
}
