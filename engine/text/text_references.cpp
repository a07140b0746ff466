// Loading the text reference file, record by record, after its length was checked against its header,
// and classifying a character picture against it: very fast patterns choose groups of fast patterns,
// fast patterns groups of main patterns, and only those main patterns are matched on all 96 features.
#include "engine/text/text_references.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/data_folder.h"
#include "engine/edge_features.h"
#include "engine/engine_config.h"
#include "engine/maths/integer_maths.h"
#include "engine/maths/sorting.h"

namespace {

// Parses the reference file into one global table set and answers queries from it. Textlref_Load
// builds the tables in local vectors and moves them into g_text only after the length and index
// ranges check out, so the classifier can follow group ranges without bounds checks.
// Textlref_Enable then marks the usable patterns, and Textlref_Classify narrows a picture through
// three survivor lists into a candidate record. Those lists are shared by all calls, so
// classifications must not overlap. The cost and ratio functions at the end compare a picture's
// measurements with a class.
constexpr const char* kTagHeader = "Xreaddat";
constexpr const char* kTagLoaded = "Xnewldocr";
constexpr const char* kTagData = "Xrdocrdat";

struct TextRefState {
    TextRefHeader header;
    bool loaded = false;
    std::vector<TextRefClass> classes;
    std::vector<TextRefMain> mains;
    std::vector<TextRefGroup> fasts;
    std::vector<TextRefGroup> vfasts;
    // Indexed by character byte. 0 means both class 0 and no class, so a caller cannot tell the
    // two apart from this value alone.
    int32_t classOf[256] = {};
};
TextRefState g_text;

int32_t Int(FILE* f) {
    return Efile_ReadInt32LE(f);
}

void Skip(FILE* f, int bytes) {
    for (int i = 0; i < bytes; ++i)
        getc_unlocked(f);
}

// Six integers and 80 description bytes make the 104-byte header; the first and third integers are
// read only to move past them. Testing the last read is enough, because a file that ends among the
// integers also leaves the description short.
bool ReadHeader(FILE* f, TextRefHeader* h) {
    Int(f);
    h->classCount = Int(f);
    Int(f);
    h->mainCount = Int(f);
    h->fastCount = Int(f);
    h->vfastCount = Int(f);
    return std::fread(h->description, 1, sizeof h->description, f) == sizeof h->description;
}

// Around the pairs lie 24 bytes, so 80 pair bytes give the 104-byte fast record and 24 give the
// 48-byte very fast one. A failed read is not reported here; the loader tests the stream once
// after the last group.
void ReadGroup(FILE* f, TextRefGroup* g, int pairBytes) {
    g->first = Int(f);
    g->end = Int(f);
    g->t0 = Int(f);
    g->t1 = Int(f);
    Int(f);
    std::fread(g->pairs, 1, static_cast<size_t>(pairBytes), f);
    g->enabled = static_cast<uint8_t>(getc_unlocked(f));
    Skip(f, 3);
}

// Ranges are half open: first == end is a valid empty group, and end may equal the size of the
// level below.
bool RangesFit(const std::vector<TextRefGroup>& groups, int32_t below) {
    for (const TextRefGroup& g : groups) {
        if (g.first < 0 || g.first > g.end || g.end > below)
            return false;
    }
    return true;
}

// Levels' survivors: (index << 16) | distance, sorted by the distance in the low half.
struct Survivors {
    // The index half has 16 bits, so it can name patterns 0 to 65535 of a level.
    uint32_t items[kTextRefMaxSurvivors];
    int count = 0;
};
Survivors g_vfastKept;
Survivors g_fastKept;
Survivors g_mainKept;

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and
// sort as the best match.
int16_t Distance16(uint32_t d) {
    return static_cast<int16_t>(std::min<uint32_t>(d, INT16_MAX));
}

// Keeps (d, index) when d lies within margin of the best so far. A list that is full keeps its entries:
// the best survivors found later replace none of them, but the margin only shrinks as the search goes,
// and a picture that passes 2,500 patterns of one level is no character the references know well.
void Keep(Survivors* list, int32_t d, int32_t best, int32_t margin, int32_t index) {
    // Callers lower best before calling, so d - best is not negative and a new best passes the
    // margin. Entries judged against an earlier, worse best stay in the list until SortAndCut.
    if (d - best <= margin && list->count < kTextRefMaxSurvivors) {
        list->items[list->count++] =
            static_cast<uint32_t>(index) << 16 | static_cast<uint16_t>(Distance16(static_cast<uint32_t>(d)));
    }
}

int32_t DistanceOf(uint32_t item) {
    return static_cast<int16_t>(item & 0xFFFF);
}
int32_t IndexOf(uint32_t item) {
    return static_cast<int32_t>(item >> 16);
}

// Sorts a level's survivors and keeps entry 0 and then entry t while step x t + D(t) - D(0) <= limit.
void SortAndCut(Survivors* list, int32_t step, int32_t limit) {
    Smooth_SortKey16(list->items, list->count);
    // Entry 0 needs no test, and an empty list stays empty through the final min. The step charges
    // for rank as well as distance: with step 20 and limit 800, distances 100, 300, 880 give 220
    // and then 820, so two remain. Even with equal distances at most 41 entries survive there, and
    // 126 with step 4 and limit 500.
    int t = 1;
    while (t < list->count && step * t + DistanceOf(list->items[t]) - DistanceOf(list->items[0]) <= limit) {
        ++t;
    }
    list->count = std::min(list->count, t);
}

uint32_t PatternDistance(const uint8_t* features, const uint8_t* pairs, int n) {
    uint32_t words[kTextRefMainFeatures / 2];
    // Each word packs two (value, weight) pairs, lowest byte first whatever the machine's byte
    // order. n must be even and at most 96 to fit the 48 words.
    for (int w = 0; w < n / 2; ++w) {
        words[w] = uint32_t{pairs[4 * w]} | uint32_t{pairs[4 * w + 1]} << 8 |
                   uint32_t{pairs[4 * w + 2]} << 16 | uint32_t{pairs[4 * w + 3]} << 24;
    }
    return Edgefeat_Distance(features, words, n);
}

bool IsQuote(uint8_t c) {
    return c == '\'' || c == '"';
}

}  // namespace

const char* Textlref_ReadHeader() {
    FILE* f = Efile_Open(Datapath_TextRefs(), "rb");
    if (f == nullptr) {
        return kTagHeader;
    }
    // Read into a local first, so a short file leaves the previous header in place. The tables and
    // the loaded flag are not touched.
    TextRefHeader header;
    const bool whole = ReadHeader(f, &header);
    std::fclose(f);
    if (!whole) {
        return kTagHeader;
    }
    g_text.header = header;
    return nullptr;
}

const char* Textlref_Load() {
    // Loaded tables are not replaced; Textlref_Free has to come first.
    if (g_text.loaded) {
        return kTagLoaded;
    }
    if (const char* tag = Textlref_ReadHeader()) {
        return tag;
    }
    FILE* f = Efile_Open(Datapath_TextRefs(), "rb");
    if (f == nullptr) {
        return kTagData;
    }
    const TextRefHeader& h = g_text.header;
    // The products are 64-bit because a damaged count could overflow 32 bits: 10,000,000 main
    // records alone would need 2.44 billion bytes.
    const int64_t expected = kTextRefHeaderBytes + int64_t(kTextRefClassBytes) * h.classCount +
                             int64_t(kTextRefMainBytes) * h.mainCount +
                             int64_t(kTextRefFastBytes) * h.fastCount +
                             int64_t(kTextRefVfastBytes) * h.vfastCount;
    // Checked before any vector is sized, so the file's real length bounds the allocations. The
    // signs need their own test since counts can cancel out: -6 fast records (-624 bytes) and 13
    // very fast ones (+624) leave the sum unchanged.
    if (h.classCount < 0 || h.mainCount < 0 || h.fastCount < 0 || h.vfastCount < 0 ||
        Efile_Length(f) != expected) {
        std::fclose(f);
        return kTagData;
    }
    TextRefHeader again;
    // Only moves the stream past the header; the counts used below come from g_text.header.
    ReadHeader(f, &again);
    std::vector<TextRefClass> classes(static_cast<size_t>(h.classCount));
    for (TextRefClass& c : classes) {
        c.character = static_cast<uint8_t>(getc_unlocked(f));
        Skip(f, 3);
        for (auto& group : c.groups)
            for (int32_t& v : group)
                v = Int(f);
        c.oddDensity[0] = Int(f);
        c.oddDensity[1] = Int(f);
        c.evenDensity[0] = Int(f);
        c.evenDensity[1] = Int(f);
        Skip(f, 12);
    }
    std::vector<TextRefMain> mains(static_cast<size_t>(h.mainCount));
    for (TextRefMain& m : mains) {
        m.reserved = Int(f);
        Skip(f, 4);
        m.character = static_cast<uint8_t>(getc_unlocked(f));
        Skip(f, 3 + 8);
        // Distances are 16-bit; a damaged bias far beyond them would overflow the cost sums.
        m.bias = std::clamp<int32_t>(Int(f), -kTextRefBiasLimit, kTextRefBiasLimit);
        m.styles = static_cast<uint32_t>(Int(f));
        for (uint32_t& word : m.bits)
            word = static_cast<uint32_t>(Int(f));
        std::fread(m.pairs, 1, sizeof m.pairs, f);
        m.enabled = static_cast<uint8_t>(getc_unlocked(f));
        Skip(f, 3);
    }
    std::vector<TextRefGroup> fasts(static_cast<size_t>(h.fastCount));
    for (TextRefGroup& g : fasts)
        ReadGroup(f, &g, 80);
    std::vector<TextRefGroup> vfasts(static_cast<size_t>(h.vfastCount));
    for (TextRefGroup& g : vfasts)
        ReadGroup(f, &g, 24);
    // Reading exactly to the last byte does not set end-of-file, so feof here means that some read
    // ran short. Both flags must be taken before the stream is closed.
    const bool readWell = !std::ferror(f) && !std::feof(f);
    std::fclose(f);
    if (!readWell || !RangesFit(fasts, h.mainCount) || !RangesFit(vfasts, h.fastCount)) {
        return kTagData;
    }
    // Up to here a failure has changed nothing but the header.
    g_text.classes = std::move(classes);
    g_text.mains = std::move(mains);
    g_text.fasts = std::move(fasts);
    g_text.vfasts = std::move(vfasts);
    for (int32_t& c : g_text.classOf)
        c = 0;
    // If two records share a character, the later one wins.
    for (size_t r = 0; r < g_text.classes.size(); ++r) {
        g_text.classOf[g_text.classes[r].character] = static_cast<int32_t>(r);
    }
    // Works on g_text, so it must follow the moves. It overwrites the enabled bytes that came from
    // the file.
    Textlref_Enable();
    g_text.loaded = true;
    return nullptr;
}

// Pointers handed out by Textlref_Class, Textlref_Main, Textlref_Fast and Textlref_Vfast are
// invalid afterwards. The header is kept, so its counts and description stay readable.
void Textlref_Free() {
    g_text.classes = {};
    g_text.mains = {};
    g_text.fasts = {};
    g_text.vfasts = {};
    for (int32_t& c : g_text.classOf)
        c = 0;
    g_text.loaded = false;
}

const TextRefHeader& Textlref_Header() {
    return g_text.header;
}
// The four counts come from the tables, not the header: they are 0 before loading and after
// Textlref_Free, even when a header has been read.
int32_t Textlref_ClassCount() {
    return static_cast<int32_t>(g_text.classes.size());
}
int32_t Textlref_MainCount() {
    return static_cast<int32_t>(g_text.mains.size());
}
int32_t Textlref_FastCount() {
    return static_cast<int32_t>(g_text.fasts.size());
}
int32_t Textlref_VfastCount() {
    return static_cast<int32_t>(g_text.vfasts.size());
}
int32_t Textlref_ClassOf(uint8_t character) {
    return g_text.classOf[character];
}

// Null for an index outside the table, which covers every index while nothing is loaded. The same
// holds for the three functions below.
const TextRefClass* Textlref_Class(int32_t r) {
    return r >= 0 && r < Textlref_ClassCount() ? &g_text.classes[static_cast<size_t>(r)] : nullptr;
}
const TextRefMain* Textlref_Main(int32_t k) {
    return k >= 0 && k < Textlref_MainCount() ? &g_text.mains[static_cast<size_t>(k)] : nullptr;
}
const TextRefGroup* Textlref_Fast(int32_t j) {
    return j >= 0 && j < Textlref_FastCount() ? &g_text.fasts[static_cast<size_t>(j)] : nullptr;
}
const TextRefGroup* Textlref_Vfast(int32_t i) {
    return i >= 0 && i < Textlref_VfastCount() ? &g_text.vfasts[static_cast<size_t>(i)] : nullptr;
}

// With t0 = 500 and t1 = 20 this is (512000 + 280000) / 1024 = 773. The 64-bit products keep large
// file values from overflowing.
int32_t Textlref_Threshold(const TextRefGroup& g) {
    return static_cast<int32_t>((int64_t{g.t0} * 1024 + int64_t{g.t1} * 14000) / 1024);
}

// A very fast pattern, its fast patterns and their main patterns are enabled together, for the
// characters that the configuration lets appear in text.
void Textlref_Enable() {
    // All flags are cleared before any is set, so the function can run again after the
    // configuration changes, and a group shared by two parents is not switched off by the second.
    for (auto& m : g_text.mains)
        m.enabled = 0;
    for (auto& f : g_text.fasts)
        f.enabled = 0;
    for (auto& v : g_text.vfasts)
        v.enabled = 0;
    for (TextRefGroup& v : g_text.vfasts) {
        for (int32_t j = v.first; j < v.end; ++j) {
            TextRefGroup& f = g_text.fasts[static_cast<size_t>(j)];
            for (int32_t k = f.first; k < f.end; ++k) {
                TextRefMain& m = g_text.mains[static_cast<size_t>(k)];
                if (EngineIsTextChar(m.character)) {
                    // One allowed character is enough to open the whole path to it. An enabled
                    // group can therefore still hold disabled main patterns, which is why the
                    // classifier tests each level's own flag.
                    m.enabled = f.enabled = v.enabled = 1;
                }
            }
        }
    }
}

uint8_t Textlref_Aspect(int width, int height) {
    const int32_t angle = Imath_Atan2(width, height);
    // Adding 512 rounds to nearest: an angle of 100 gives 16512 / 1024 = 16, for 15.6 before
    // rounding.
    return static_cast<uint8_t>((angle * 160 + 512) / 1024);
}

void Textlref_Features(uint8_t main[kTextRefMainFeatures], uint8_t fast[kTextRefFastFeatures],
                       uint8_t vfast[kTextRefVfastFeatures], const uint8_t* image, int width, int height) {
    Edgefeat_FeaturesExt(main, fast, vfast, image, width, height);
    // The same byte fills the entries behind the edge features, so a pattern can weigh the aspect
    // in each of them.
    std::fill(main + kEdgeFeatureCount, main + kTextRefMainFeatures, Textlref_Aspect(width, height));
}

void Textlref_Classify(CandRecord* record, const uint8_t* image, int width, int height) {
    // Cleared before the size test, so a rejected picture returns an empty record rather than the
    // previous call's candidates.
    record->count = 0;
    record->density = 0;
    for (int i = 0; i < kCandMaxCandidates; ++i) {
        record->a[i] = record->b[i] = record->c[i] = 0;
        record->characters[i] = 0;
        record->styles[i] = 0;
    }
    if (width > kTextRefMaxWidth || height > kTextRefMaxHeight || width <= 0 || height <= 0) {
        return;
    }
    uint8_t main[kTextRefMainFeatures];
    uint8_t fast[kTextRefFastFeatures];
    uint8_t vfast[kTextRefVfastFeatures];
    Textlref_Features(main, fast, vfast, image, width, height);

    g_vfastKept.count = 0;
    int32_t best = INT32_MAX;
    for (int32_t i = 0; i < Textlref_VfastCount(); ++i) {
        const TextRefGroup& v = g_text.vfasts[static_cast<size_t>(i)];
        if (!v.enabled)
            continue;
        const int32_t d = Distance16(PatternDistance(vfast, v.pairs, kTextRefVfastFeatures));
        // A pattern beyond its own threshold is skipped before best is updated, so it cannot
        // tighten the margin for the others.
        if (d > Textlref_Threshold(v))
            continue;
        best = std::min(best, d);
        Keep(&g_vfastKept, d, best, 300, i);
    }
    // Also removes early entries that a later best has outdated: 900, 1150 and 400 found in that
    // order are all kept above, but 4 + 500 exceeds the limit and only 400 goes on.
    SortAndCut(&g_vfastKept, 4, 500);

    g_fastKept.count = 0;
    best = INT32_MAX;
    // Only the ranges of kept very fast patterns are searched, so a character whose very fast
    // patterns all fail cannot come back at a later level.
    for (int e = 0; e < g_vfastKept.count; ++e) {
        const TextRefGroup& v = g_text.vfasts[static_cast<size_t>(IndexOf(g_vfastKept.items[e]))];
        for (int32_t j = v.first; j < v.end; ++j) {
            const TextRefGroup& f = g_text.fasts[static_cast<size_t>(j)];
            if (!f.enabled)
                continue;
            const int32_t d = Distance16(PatternDistance(fast, f.pairs, kTextRefFastFeatures));
            if (d > Textlref_Threshold(f))
                continue;
            best = std::min(best, d);
            Keep(&g_fastKept, d, best, 600, j);
        }
    }
    SortAndCut(&g_fastKept, 20, 800);

    g_mainKept.count = 0;
    best = INT32_MAX;
    for (int e = 0; e < g_fastKept.count; ++e) {
        const TextRefGroup& f = g_text.fasts[static_cast<size_t>(IndexOf(g_fastKept.items[e]))];
        for (int32_t k = f.first; k < f.end; ++k) {
            const TextRefMain& m = g_text.mains[static_cast<size_t>(k)];
            if (!m.enabled)
                continue;
            int32_t d = static_cast<int32_t>(PatternDistance(main, m.pairs, kTextRefMainFeatures));
            // A handicap for quotes: one at 250 competes as 650. It is added before saturation so
            // that the sum still fits 16 bits, and it stays in the distance the record receives.
            if (IsQuote(m.character))
                d += 400;
            d = Distance16(static_cast<uint32_t>(d));
            // The bias counts in this admission test but not in the ranking, which uses d alone;
            // the record carries the bias separately.
            if (Cand_ScaleCost(d - m.bias) > 20000)
                continue;
            best = std::min(best, d);
            if (Cand_ScaleCost(d - best) <= 9431 && g_mainKept.count < kTextRefMaxSurvivors) {
                g_mainKept.items[g_mainKept.count++] =
                    static_cast<uint32_t>(k) << 16 | static_cast<uint16_t>(d);
            }
        }
    }
    // The density is left at 0 as well, since it is computed only for pictures with candidates.
    if (g_mainKept.count == 0)
        return;
    Smooth_SortKey16(g_mainKept.items, g_mainKept.count);

    const int32_t first = DistanceOf(g_mainKept.items[0]);
    // The loop ends as soon as the record is full, so patterns further down add no style flags,
    // even to characters already listed.
    for (int l = 0; l < g_mainKept.count && record->count < kCandMaxCandidates; ++l) {
        const int32_t d = DistanceOf(g_mainKept.items[l]);
        // Entries were admitted against the best of that moment; this applies the same bound
        // against the final best.
        if (Cand_ScaleCost(d - first) >= 9432)
            break;
        const TextRefMain& m = g_text.mains[static_cast<size_t>(IndexOf(g_mainKept.items[l]))];
        int c = 0;
        // Patterns of one character merge into one candidate. The list is sorted, so the first
        // supplies distance and bias and later ones only add styles: 'a' at 120 with styles 1 and
        // again at 160 with styles 4 becomes 'a' at 120 with styles 5.
        while (c < record->count && record->characters[c] != m.character)
            ++c;
        if (c == record->count) {
            record->a[c] = d;
            record->b[c] = 0;
            record->c[c] = m.bias;
            record->characters[c] = m.character;
            record->styles[c] = 0;
            ++record->count;
        }
        record->styles[c] |= m.styles;
    }

    int32_t black = 0;
    for (int p = 0; p < width * height; ++p)
        black += image[p] != 0;
    // The root makes the value independent of scale: 100 ink pixels at height 20 give 1280 / 20 =
    // 64, and 400 at height 40 give 2560 / 40 = 64. At 100 x 80 the product is at most
    // 131,072,000, which fits 32 bits.
    record->density = Imath_Sqrt(black * 16384) / height;
}

int32_t Textlref_ClassCost(int32_t r, const int32_t features[5], const int32_t weights[5]) {
    const TextRefClass* c = Textlref_Class(r);
    // An unknown class adds no cost.
    if (c == nullptr)
        return 0;
    int64_t sum = 0;
    for (int k = 0; k < 5; ++k) {
        // A spread of 0 in the data would divide by zero: it counts as the smallest spread.
        const int64_t spread = std::max<int32_t>(1, c->groups[k][3]);
        // Entry 2 of a group is the expected value and entry 3 its spread; d is the difference in
        // 1/1024 of a spread. Feature 1100 against 1000 with spread 200 gives d = 512 and q = 256.
        const int64_t d = std::llabs(int64_t{features[k]} - c->groups[k][2]) * 1024 / spread;
        // The cap continues the curve, as 6000 x 6000 / 1024 is 35156. It takes effect at about
        // 5.86 spreads, so one badly fitting measurement has a bounded share in the sum.
        const int64_t q = d > 5999 ? 35156 : d * d / 1024;
        sum += int64_t{weights[k]} * q;
    }
    // Dividing before multiplying drops small sums: below 26 x 1024 the result is 0. The example
    // above with weight 1024 gives 256 x 40 / 1024 = 10.
    return static_cast<int32_t>(sum / 1024 * 40 / 1024);
}

void Textlref_DensityCost(int32_t density, int32_t r, int32_t out[2]) {
    out[0] = out[1] = 0;
    const TextRefClass* c = Textlref_Class(r);
    if (c == nullptr)
        return;
    const int32_t* groups[2] = {c->oddDensity, c->evenDensity};
    for (int s = 0; s < 2; ++s) {
        const int64_t spread = std::max<int32_t>(1, groups[s][1]);
        // Limiting d to 2^20 keeps its square at 2^40 and the result at 2^30, within 32 bits.
        // Density 64 against 60 with spread 8 gives d = 512 and a cost of 256.
        const int64_t d =
            std::min<int64_t>(std::llabs(int64_t{density} - groups[s][0]) * 1024 / spread, 1 << 20);
        out[s] = static_cast<int32_t>(std::min<int64_t>(d * d / 1024, INT32_MAX));
    }
}

int32_t Textlref_MainReserved(int32_t k) {
    const TextRefMain* m = Textlref_Main(k);
    return m != nullptr ? m->reserved : 0;
}

bool Textlref_MainBit(int32_t k, int bit) {
    const TextRefMain* m = Textlref_Main(k);
    if (m == nullptr || bit < 0 || bit >= 160)
        return false;
    // Bit 37, for example, is bit 5 of word 1.
    return (m->bits[bit >> 5] >> (bit & 31) & 1) != 0;
}

const char* Textlref_ReadDescription(char description[80]) {
    FILE* f = Efile_Open(Datapath_TextRefs(), "rb");
    if (f == nullptr) {
        return kTagHeader;
    }
    // Byte 24 follows the header's six integers. The text goes straight to the caller's buffer
    // without a terminator, and g_text is not changed; after a failure the buffer may be partly
    // written.
    const bool whole = std::fseek(f, 24, SEEK_SET) == 0 && std::fread(description, 1, 80, f) == 80;
    std::fclose(f);
    return whole ? nullptr : kTagHeader;
}

// Points into the global header, so a later successful header read changes the text behind it.
// Before the first one it is all zeros.
const char* Textlref_Description() {
    return g_text.header.description;
}

namespace {

// n x 1024 / d rounded half away from zero; 0 for a zero divisor.
int32_t RatioRounded(int64_t n, int64_t d) {
    if (d == 0)
        return 0;
    const int64_t scaled = n * 1024;
    const int64_t half = std::llabs(d) / 2;
    // Integer division truncates toward zero, so half the divisor is added to the magnitude and
    // the sign put back afterwards: 1 / 2048 gives 1 and -1 / 2048 gives -1.
    const int64_t q = ((scaled < 0) != (d < 0)) ? -((std::llabs(scaled) + half) / std::llabs(d))
                                                : (std::llabs(scaled) + half) / std::llabs(d);
    // A tiny divisor can push the quotient out of 32 bits: 3,000,000 over 1 would be
    // 3,072,000,000.
    return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

}  // namespace

// Positive when bottom is the larger coordinate: bottom 102, baseline 100 and height 20 give 102.
// Widening before the subtraction keeps extreme coordinates from overflowing.
int32_t Textlref_BaselineRatio(int32_t bottom, int32_t baseline, int32_t height) {
    return RatioRounded(int64_t{bottom} - baseline, height);
}
int32_t Textlref_XLineRatio(int32_t top, int32_t xLine, int32_t height) {
    return RatioRounded(int64_t{top} - xLine, height);
}
int32_t Textlref_CapLineRatio(int32_t top, int32_t capLine, int32_t height) {
    return RatioRounded(int64_t{top} - capLine, height);
}
// The picture's own size is the divisor here and in the width ratio, so larger pictures give
// smaller values: height 30 with x-height 20 gives 683.
int32_t Textlref_HeightRatio(int32_t height, int32_t xHeight) {
    return RatioRounded(xHeight, height);
}
int32_t Textlref_WidthRatio(int32_t width, int32_t unit) {
    return RatioRounded(unit, width);
}
