// Loading the music-symbol and notehead references. Every record is read field by field, and a file
// whose length is not its count's records exactly is refused whole: a damaged file never gives half a
// table or a read past its end.
#include "engine/music_references.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data_folder.h"
#include "engine/edge_features.h"
#include "engine/engine_fatal.h"
#include "engine/maths/integer_maths.h"

// Loads the symbol and notehead reference tables, turns an image into feature bytes and scores
// those against a symbol reference. The tables live in one file-wide state, replaced together by a
// successful load, and the accessors check each index against them. This flag goes to both path
// lookups during a load, so changing it has no effect on tables already loaded. The remaining
// functions work on integer arrays: one smooths, one adds a constant, and one adds a bell curve,
// which needs its table initialised first.
uint8_t MuslrefOldStyle = 1;

namespace {

constexpr const char* kTagReadRefs = "Xrdomrdat";

constexpr int kGaussianEntries = 1024;
constexpr int kImageLimit = 500;

// The name buffer is shared by all name lookups: eight characters and a terminator.
struct MusicRefState {
    std::vector<MusicRef> symbols;
    std::vector<HeadRef> heads;
    int32_t gaussian[kGaussianEntries] = {};
    bool gaussianReady = false;
    char name[9] = {};
};
MusicRefState g_refs;

// The count of a file of 4 + recordBytes * count bytes; -1 when the length does not agree.
int64_t CheckedCount(FILE* stream, int recordBytes) {
    const long length = Efile_Length(stream);
    if (length < 4) {
        return -1;
    }
    const int64_t count = Efile_ReadInt32LE(stream);
    // The count is believed only once the length backs it, before anything is allocated from it.
    // With 10-byte records, a length of 34 agrees only with a count of 3; 35 leaves a remainder
    // and is refused. On success the stream stands at the first record.
    if (count < 0 || (length - 4) % recordBytes != 0 || (length - 4) / recordBytes != count) {
        return -1;
    }
    return count;
}

bool ReadSymbols(FILE* stream, std::vector<MusicRef>* out) {
    const int64_t count = CheckedCount(stream, kMusicRefFileBytes);
    if (count < 0) {
        return false;
    }
    out->assign(static_cast<size_t>(count), MusicRef{});
    // The order of these reads is the file's layout, independent of the struct's. A field added
    // here must also be counted in kMusicRefFileBytes, or the length check refuses the file.
    for (MusicRef& r : *out) {
        r.first = Efile_ReadInt32LE(stream);
        r.second = Efile_ReadInt32LE(stream);
        // The name is taken as raw characters with no terminator; Fixtype_Name adds one when it
        // copies.
        for (char& c : r.name) {
            c = static_cast<char>(getc_unlocked(stream));
        }
        // The code takes four bytes in the file but is kept in 16 bits.
        r.code = static_cast<int16_t>(Efile_ReadInt32LE(stream));
        for (uint32_t& m : r.models)
            m = static_cast<uint32_t>(Efile_ReadInt32LE(stream));
        for (uint32_t& m : r.shapeModels)
            m = static_cast<uint32_t>(Efile_ReadInt32LE(stream));
        r.minWidth = Efile_ReadInt32LE(stream);
        r.maxWidth = Efile_ReadInt32LE(stream);
        r.minHeight = Efile_ReadInt32LE(stream);
        r.maxHeight = Efile_ReadInt32LE(stream);
    }
    // Single reads are not tested, since the length was checked beforehand; a device error on the
    // way shows up here and rejects the table.
    return !std::ferror(stream);
}

// The notehead finder classifies every candidate of the types 0, 1, 2 and 4 against the references of
// its type that take part (kinds 0, 1 and 3): a file without one for each of them is refused here, at
// the engine's start, rather than stopping the first page that has a candidate of that type.
bool EveryHeadTypeEligible(const std::vector<HeadRef>& heads) {
    for (int type : {0, 1, 2, 4}) {
        const bool found = std::any_of(heads.begin(), heads.end(), [type](const HeadRef& r) {
            // Two fields are in play: r.kind holds the type being looked for, while words[1] holds
            // the kind that decides whether the record takes part. An empty table fails at type 0.
            const int32_t kind = r.words[1];
            return r.kind == type && (kind == 0 || kind == 1 || kind == 3);
        });
        if (!found) {
            return false;
        }
    }
    return true;
}

bool ReadHeads(FILE* stream, std::vector<HeadRef>* out) {
    const int64_t count = CheckedCount(stream, kHeadRefFileBytes);
    if (count < 0) {
        return false;
    }
    out->assign(static_cast<size_t>(count), HeadRef{});
    for (HeadRef& r : *out) {
        r.kind = static_cast<uint8_t>(Efile_ReadInt32LE(stream));
        for (int32_t& w : r.words)
            w = Efile_ReadInt32LE(stream);
    }
    return !std::ferror(stream) && EveryHeadTypeEligible(*out);
}

// The table is passed untyped so that both readers share one open and close path. The read
// callback must cast it back to the type whose address the caller gave.
bool Load(const char* path, bool (*read)(FILE*, void*), void* table) {
    FILE* stream = Efile_Open(path, "rb");
    if (stream == nullptr) {
        return false;
    }
    const bool whole = read(stream, table);
    std::fclose(stream);
    return whole;
}

}  // namespace

const char* Muslref_Load() {
    // Both files are read into locals, and the shared state changes only when both succeed, so a
    // failed load leaves the earlier tables usable. The && also means the notehead file is not
    // opened after a symbol failure. Null means success; otherwise the tag is returned.
    std::vector<MusicRef> symbols;
    std::vector<HeadRef> heads;
    const bool loaded =
        Load(
            Datapath_SymbolRefs(MuslrefOldStyle),
            [](FILE* s, void* t) { return ReadSymbols(s, static_cast<std::vector<MusicRef>*>(t)); },
            &symbols) &&
        Load(
            Datapath_HeadRefs(MuslrefOldStyle),
            [](FILE* s, void* t) { return ReadHeads(s, static_cast<std::vector<HeadRef>*>(t)); }, &heads);
    if (!loaded) {
        return kTagReadRefs;
    }
    g_refs.symbols = std::move(symbols);
    g_refs.heads = std::move(heads);
    return nullptr;
}

// Pointers obtained from Muslref_At or Muslref_HeadAt must not be used after this. The Gaussian
// table and its ready flag stay as they are.
void Muslref_FreeAll() {
    g_refs.symbols = {};
    g_refs.heads = {};
}

int32_t Muslref_Count() {
    return static_cast<int32_t>(g_refs.symbols.size());
}

int32_t Muslref_Code(int32_t j) {
    EngineCheckIndex(j, Muslref_Count());
    return g_refs.symbols[static_cast<size_t>(j)].code;
}

// The pointer is borrowed from the table and holds until the next successful load or
// Muslref_FreeAll.
const MusicRef* Muslref_At(int32_t j) {
    EngineCheckIndex(j, Muslref_Count());
    return &g_refs.symbols[static_cast<size_t>(j)];
}

int32_t Muslref_HeadCount() {
    return static_cast<int32_t>(g_refs.heads.size());
}

const HeadRef* Muslref_HeadAt(int32_t j) {
    EngineCheckIndex(j, Muslref_HeadCount());
    return &g_refs.heads[static_cast<size_t>(j)];
}

int32_t Muslref_First(int32_t j) {
    return Muslref_At(j)->first;
}

bool Muslref_SizeFits(int32_t width, int32_t height, int32_t spacing, int32_t j) {
    const MusicRef& r = *Muslref_At(j);
    // Multiplying both sides avoids a division and its rounding, and both limits are inclusive. A
    // width of 30 at spacing 20480 fits when minWidth <= 102400 * 30 / 20480 = 150 <= maxWidth.
    // The products need 64 bits, as 102400 * width passes INT32_MAX from a width of 20972.
    const int64_t w = int64_t{102400} * width;
    const int64_t h = int64_t{102400} * height;
    const int64_t s = spacing;
    return w >= s * r.minWidth && w <= s * r.maxWidth && h >= s * r.minHeight && h <= s * r.maxHeight;
}

void Muslref_ShapeFeatures(uint8_t* out, int32_t width, int32_t height, int32_t spacing) {
    // A spacing of 0 would make both logarithms below take 0, and the size limit keeps the 20-bit
    // shift within 32 bits: 499 << 20 is 523239424.
    if (width < 0 || height < 0 || width >= kImageLimit || height >= kImageLimit || spacing <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
    // 0 for a thin upright image, rising to 255 for a flat wide one.
    const int32_t angle = Imath_Atan2Deg(width, height);
    // An angle of 9000 gives (9000 * 29 + 512) / 1024 = 255, and 4500 gives 127.
    out[0] = static_cast<uint8_t>(std::clamp((angle * 29 + 512) / 1024, 0, 255));
    // In effect 64 ln(4 v / space + 1): sizes compare by ratio, and a size of 0 gives 0.
    const int32_t base = Imath_Log(static_cast<uint32_t>(spacing) * 1024u);
    const auto size = [&](int32_t v) {
        const uint32_t x = (static_cast<uint32_t>(v) << 20) + 256u * static_cast<uint32_t>(spacing);
        // For v = 0 the two logarithms are of 256 and 1024 times the spacing, a ratio of one
        // quarter; adding 1453635, which is ln 4 times 2^20, brings that to 0. The shift by 14
        // then leaves 64 steps per unit of natural logarithm.
        const int64_t l = int64_t{Imath_Log(x)} - base + 1453635;
        return static_cast<uint8_t>(std::clamp<int64_t>(l >> 14, 0, 255));
    };
    out[1] = size(width);
    out[2] = size(height);
}

// The output holds the edge features first, then three shape bytes and a zero, the layout
// Muslref_Distance expects.
void Muslref_Features(uint8_t* out, const uint8_t* image, int32_t width, int32_t height, int32_t spacing) {
    if (width >= kImageLimit || height >= kImageLimit) {
        EngineStop(kEngineTagBadArgument);
    }
    // The margin form: a symbol's outer edges then fall inside the grid, as they do for the references.
    Edgefeat_FeaturesExt(out, nullptr, nullptr, image, width, height);
    Muslref_ShapeFeatures(out + kMuslrefEdgeFeatures, width, height, spacing);
    // The fourth shape byte has no measurement, but the distance reads it, so it must hold a fixed
    // value.
    out[kMuslrefEdgeFeatures + 3] = 0;
}

int32_t Muslref_Distance(const uint8_t* features, int32_t j) {
    const MusicRef& r = *Muslref_At(j);
    const uint32_t edge = Edgefeat_Distance(features, r.models, kMuslrefEdgeFeatures);
    const uint32_t shape =
        Edgefeat_Distance(features + kMuslrefEdgeFeatures, r.shapeModels, kMuslrefShapeFeatures);
    // The four shape features stand against ninety edge features: they weigh eight times as much each.
    return static_cast<int32_t>(std::min<uint64_t>(uint64_t{edge} + 8u * shape, INT32_MAX));
}

// A name in the symbol table wins over the generated ones, and the first record with the code
// decides. The text lies in the shared buffer, so the next call overwrites it and a caller that
// keeps it must copy it.
const char* Fixtype_Name(int32_t code) {
    char* name = g_refs.name;
    for (const MusicRef& r : g_refs.symbols) {
        if (r.code == code) {
            std::memcpy(name, r.name, 8);
            name[8] = 0;
            return name;
        }
    }
    // Code 503 gives "ksig3#" and 512 gives "ksig2b".
    if (code >= 500 && code <= 507) {
        std::snprintf(name, sizeof g_refs.name, "ksig%d#", code - 500);
    } else if (code >= 510 && code <= 517) {
        std::snprintf(name, sizeof g_refs.name, "ksig%db", code - 510);
    } else if (code >= 1001 && code <= 1999) {
        // The last digit is the power of two below the line and the digits before it the number
        // above: 1063 gives "6/8". The longest, 1999, gives "99/512" and still fits the buffer.
        std::snprintf(name, sizeof g_refs.name, "%d/%d", (code - 1000) / 10, 1 << ((code - 1000) % 10));
    } else {
        std::snprintf(name, sizeof g_refs.name, "??");
    }
    return name;
}

// The step is in 4096ths of a sample, so 4096 taps direct neighbours and 8192 every second one.
// src and dst must not overlap, because later positions still read samples that have already been
// passed.
int32_t Muslref_Smooth(const int32_t* src, int32_t* dst, int32_t n, int32_t step) {
    static constexpr int32_t kWeights[9] = {25, 23, 20, 16, 12, 8, 6, 3, 2};
    const auto tap = [&](int64_t position) -> int64_t {
        // Rounds to the nearest sample; a position outside the array counts as 0, so values fade
        // towards the ends.
        const int64_t index = (position + 2048) >> 12;
        return index >= 0 && index < n ? src[index] : 0;
    };
    for (int32_t i = 0; i < n; ++i) {
        const int64_t b = int64_t{4096} * i;
        int64_t sum = int64_t{26} * src[i];
        for (int k = 1; k <= 9; ++k) {
            sum += kWeights[k - 1] * (tap(b + int64_t{k} * step) + tap(b - int64_t{k} * step));
        }
        // The weights add up to 26 + 2 * 115 = 256, so the shift by 8 keeps a flat level, and 128
        // rounds to nearest.
        dst[i] = static_cast<int32_t>((sum + 128) >> 8);
    }
    return n;
}

int32_t Muslref_AddFloor(int32_t* values, int32_t amount, int32_t n) {
    if (n < 1) {
        return 0;
    }
    // Spreads 1024 times the amount's low 24 bits evenly, dropping the remainder: 6 over 4 values
    // adds 1536 to each. The product can pass 32 bits, hence the wide type.
    const int64_t increment = (int64_t{static_cast<uint32_t>(amount) & 0xFFFFFFu} * 1024) / n;
    for (int32_t i = 0; i < n; ++i) {
        values[i] = static_cast<int32_t>(values[i] + increment);
    }
    return static_cast<int32_t>(increment);
}

int32_t Muslref_InitGaussian() {
    for (int i = 0; i < kGaussianEntries; ++i) {
        // There are 256 entries to one standard deviation: entry 0 is 255, entry 256 is 155, and
        // from 904 on the rounding gives 0, which Muslref_AddGaussian uses as an end mark.
        const double x = i / 256.0;
        g_refs.gaussian[i] = static_cast<int32_t>(std::floor(std::exp(-x * x / 2) * 255 + 0.5));
    }
    g_refs.gaussianReady = true;
    return 0;
}

int32_t Muslref_GaussianEntry(int32_t i) {
    EngineCheckIndex(i, kGaussianEntries);
    return g_refs.gaussian[i];
}

// Adds a bell whose standard deviation is width samples and whose total is near 1024 * amount,
// whatever the width. Parts beyond either end of the array are dropped, so the centre may lie
// outside it.
void Muslref_AddGaussian(int32_t* values, int32_t centre, int32_t width, int32_t amount, int32_t n) {
    if (!g_refs.gaussianReady || width <= 0 || amount < 0 || amount > 1023) {
        EngineStop(kEngineTagBadArgument);
    }
    if (amount == 0) {
        return;
    }
    const int64_t step = (width / 2 + 16384) / width;  // table entries per sample, x 64
    // The height falls as the width grows, which holds the area steady. Width 4 and amount 100
    // give step 4096, m = 400 and a centre of 398 * 1641 / 64 = 10204.
    const int64_t m = amount * step / 1024;
    const auto add = [&](int64_t at, int64_t v) {
        if (at >= 0 && at < n) {
            values[at] = static_cast<int32_t>(values[at] + v);
        }
    };
    add(centre, ((g_refs.gaussian[0] * m) / 256) * 1641 / 64);
    // Walks outwards one sample at a time until the table gives 0 or runs out. At width 4 that is
    // k = 15, where the entry is 960.
    for (int64_t k = 1;; ++k) {
        const int64_t entry = (k * step) / 64;
        const int64_t t = entry < kGaussianEntries ? g_refs.gaussian[entry] : 0;
        if (t == 0) {
            break;
        }
        const int64_t v = ((t * m) / 256) * 1641;
        // Anything up to 63 would become 0 in the division by 64 below, so the tail ends here.
        if (v >= -63 && v <= 63) {
            break;
        }
        add(centre + k, v / 64);
        add(centre - k, v / 64);
        // The second test is (k + 1) * step > 65535: the next sample would fall past entry 1023,
        // the last in the table.
        if (k + 1 >= int64_t{4} * width || 2 * step + (k - 1) * step > 65535) {
            break;
        }
    }
}
