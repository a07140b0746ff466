// Makes the notehead references "Learned/nhOLD": one reference per head type and context, each the
// fitted models of the edge features of heads drawn from the Emmentaler glyphs of every optical size at
// stave spaces of 10 to 40 pixels, cut and measured as the notehead finder cuts and measures its
// candidates. Fixed seeds, integer features and one thread: the same fonts give the same bytes, which a
// test checks against the committed file.
//   make_head_refs <output file> [LilyPond font folder] [--report]
// The file: a little-endian int32 count, then 51 int32 a record: word 0 the head type, word 2 the kind
// (0), words 6 to 50 the 45 packed models, the others 0.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/edge_features.h"
#include "tools/refgen/feature_models.h"
#include "tools/refgen/glyph_raster.h"
#include "tools/refgen/head_samples.h"

namespace {

constexpr int kSpaces[] = {10, 13, 16, 20, 24, 28, 33, 40};
constexpr int kRepeats = 2;
constexpr uint32_t kSeedBase = 1500;
constexpr int kRecordWords = 51;
constexpr int kFirstModelWord = 6;

struct Reference {
    HeadContext context;
    std::array<uint32_t, kEdgeFeatureCount / 2> models;
    std::vector<EdgeFeatures> samples;
};

void WriteInt32(std::FILE* f, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
    }
}

bool Write(const std::string& path, const std::vector<Reference>& refs) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    WriteInt32(f, static_cast<uint32_t>(refs.size()));
    for (const Reference& r : refs) {
        for (int w = 0; w < kRecordWords; ++w) {
            uint32_t v = 0;
            if (w == 0) {
                v = static_cast<uint32_t>(r.context.type);
            } else if (w >= kFirstModelWord) {
                v = r.models[static_cast<size_t>(w - kFirstModelWord)];
            }
            WriteInt32(f, v);
        }
    }
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

// How the references separate their own samples: the share of each type's samples whose best reference
// of their own type stays under that type's largest accepted cost, and of the black heads whose best
// minim reference costs more than the minim limit.
void Report(const std::vector<Reference>& refs) {
    auto best = [&refs](const EdgeFeatures& f, int type) {
        uint32_t d = UINT32_MAX;
        for (const Reference& r : refs) {
            if (r.context.type == type) {
                d = std::min(d, Edgefeat_Distance(f.data(), r.models.data(), kEdgeFeatureCount));
            }
        }
        return d;
    };
    const uint32_t limit[5] = {3440, 3280, 3000, 0, 3000};
    for (int type : {0, 1, 2, 4}) {
        int total = 0, under = 0, overMinim = 0;
        for (const Reference& r : refs) {
            if (r.context.type != type) {
                continue;
            }
            for (const EdgeFeatures& f : r.samples) {
                ++total;
                under += best(f, type) < limit[type] ? 1 : 0;
                overMinim += best(f, 1) > 3280 ? 1 : 0;
            }
        }
        std::vector<uint32_t> own, minim;
        for (const Reference& r : refs) {
            if (r.context.type == type) {
                for (const EdgeFeatures& f : r.samples) {
                    own.push_back(best(f, type));
                    minim.push_back(best(f, 1));
                }
            }
        }
        std::sort(own.begin(), own.end());
        std::sort(minim.begin(), minim.end());
        std::printf("  own: median %u p95 %u p99 %u; minim refs: p5 %u median %u\n", own[own.size() / 2],
                    own[own.size() * 95 / 100], own[own.size() * 99 / 100], minim[minim.size() / 20],
                    minim[minim.size() / 2]);
        std::printf("type %d: %d samples, %.3f under its limit, %.3f over the minim limit\n", type, total,
                    double(under) / total, double(overMinim) / total);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_head_refs <output file> [LilyPond font folder] [--report]\n");
        return 2;
    }
    std::string folder;
    bool report = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--report") == 0) {
            report = true;
        } else {
            folder = argv[i];
        }
    }
    const std::vector<std::string> fonts = GlyphRaster::EmmentalerFonts(folder);
    if (fonts.empty()) {
        std::fprintf(stderr, "make_head_refs: no Emmentaler font found\n");
        return 1;
    }
    Edgefeat_Init();
    std::vector<Reference> refs;
    for (const HeadContext& c : Refgen_HeadContexts()) {
        refs.push_back({c, {}, {}});
    }
    GlyphRaster raster;
    for (size_t f = 0; f < fonts.size(); ++f) {
        const std::string& font = fonts[f];
        if (!raster.Open(font)) {
            std::fprintf(stderr, "make_head_refs: cannot read %s\n", font.c_str());
            return 1;
        }
        for (const Reference& r : refs) {
            // A glyph the font lacks would train a reference on blank paper.
            if (r.context.glyph != nullptr && raster.Draw(r.context.glyph, 20 * 64, 64, 0, 0).width == 0) {
                std::fprintf(stderr, "make_head_refs: %s lacks %s\n", font.c_str(), r.context.glyph);
                return 1;
            }
        }
        for (size_t i = 0; i < refs.size(); ++i) {
            // One generator a font and context: a font added or taken away leaves the others' samples.
            SeededRandom random(kSeedBase + static_cast<uint32_t>(i) * 7919u +
                                static_cast<uint32_t>(f) * 104729u);
            for (int space : kSpaces) {
                for (int k = 0; k < kRepeats; ++k) {
                    const DrawnHead head = Refgen_DrawHead(raster, refs[i].context, space, random);
                    refs[i].samples.push_back(Refgen_HeadFeatures(head, refs[i].context.type, space));
                }
            }
        }
    }
    for (Reference& r : refs) {
        r.models = Refgen_FitModels(r.samples);
    }
    if (report) {
        Report(refs);
    }
    if (!Write(argv[1], refs)) {
        std::fprintf(stderr, "make_head_refs: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
