// Loading the music-symbol and notehead references. Every record is read field by field, and a file
// whose length is not its count's records exactly is refused whole: a damaged file never gives half a
// table or a read past its end.
#include "engine/music_references.h"

#include <algorithm>
#include <vector>

#include "engine/data_folder.h"
#include "engine/engine_fatal.h"

uint8_t MuslrefOldStyle = 1;

namespace {

constexpr const char* kTagReadRefs = "Xrdomrdat";

struct MusicRefState {
    std::vector<MusicRef> symbols;
    std::vector<HeadRef> heads;
};
MusicRefState g_refs;

// The count of a file of 4 + recordBytes * count bytes; -1 when the length does not agree.
int64_t CheckedCount(FILE* stream, int recordBytes) {
    const long length = Efile_Length(stream);
    if (length < 4) {
        return -1;
    }
    const int64_t count = Efile_ReadInt32LE(stream);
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
    for (MusicRef& r : *out) {
        r.first = Efile_ReadInt32LE(stream);
        r.second = Efile_ReadInt32LE(stream);
        for (char& c : r.name) {
            c = static_cast<char>(std::fgetc(stream));
        }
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
    return !std::ferror(stream);
}

// The notehead finder classifies every candidate of the types 0, 1, 2 and 4 against the references of
// its type that take part (kinds 0, 1 and 3): a file without one for each of them is refused here, at
// the engine's start, rather than stopping the first page that has a candidate of that type.
bool EveryHeadTypeEligible(const std::vector<HeadRef>& heads) {
    for (int type : {0, 1, 2, 4}) {
        const bool found = std::any_of(heads.begin(), heads.end(), [type](const HeadRef& r) {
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
