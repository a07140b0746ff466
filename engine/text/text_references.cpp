// Loading the text reference file, record by record, after its length was checked against its header.
#include "engine/text/text_references.h"

#include <cstdio>
#include <vector>

#include "engine/data_folder.h"
#include "engine/engine_config.h"

namespace {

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
    int32_t classOf[256] = {};
};
TextRefState g_text;

int32_t Int(FILE* f) {
    return Efile_ReadInt32LE(f);
}

void Skip(FILE* f, int bytes) {
    for (int i = 0; i < bytes; ++i)
        std::fgetc(f);
}

bool ReadHeader(FILE* f, TextRefHeader* h) {
    Int(f);
    h->classCount = Int(f);
    Int(f);
    h->mainCount = Int(f);
    h->fastCount = Int(f);
    h->vfastCount = Int(f);
    return std::fread(h->description, 1, sizeof h->description, f) == sizeof h->description;
}

void ReadGroup(FILE* f, TextRefGroup* g, int pairBytes) {
    g->first = Int(f);
    g->end = Int(f);
    g->t0 = Int(f);
    g->t1 = Int(f);
    Int(f);
    std::fread(g->pairs, 1, static_cast<size_t>(pairBytes), f);
    g->enabled = static_cast<uint8_t>(std::fgetc(f));
    Skip(f, 3);
}

bool RangesFit(const std::vector<TextRefGroup>& groups, int32_t below) {
    for (const TextRefGroup& g : groups) {
        if (g.first < 0 || g.first > g.end || g.end > below)
            return false;
    }
    return true;
}

// A very fast pattern, its fast patterns and their main patterns are enabled together, for the
// characters that the configuration lets appear in text.
void Enable() {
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
                    m.enabled = f.enabled = v.enabled = 1;
                }
            }
        }
    }
}

}  // namespace

const char* Textlref_ReadHeader() {
    FILE* f = Efile_Open(Datapath_TextRefs(), "rb");
    if (f == nullptr) {
        return kTagHeader;
    }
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
    const int64_t expected = kTextRefHeaderBytes + int64_t(kTextRefClassBytes) * h.classCount +
                             int64_t(kTextRefMainBytes) * h.mainCount +
                             int64_t(kTextRefFastBytes) * h.fastCount +
                             int64_t(kTextRefVfastBytes) * h.vfastCount;
    if (h.classCount < 0 || h.mainCount < 0 || h.fastCount < 0 || h.vfastCount < 0 ||
        Efile_Length(f) != expected) {
        std::fclose(f);
        return kTagData;
    }
    TextRefHeader again;
    ReadHeader(f, &again);
    std::vector<TextRefClass> classes(static_cast<size_t>(h.classCount));
    for (TextRefClass& c : classes) {
        c.character = static_cast<uint8_t>(std::fgetc(f));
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
        Skip(f, 8);
        m.character = static_cast<uint8_t>(std::fgetc(f));
        Skip(f, 3 + 8);
        m.bias = Int(f);
        m.styles = static_cast<uint32_t>(Int(f));
        Skip(f, 20);
        std::fread(m.pairs, 1, sizeof m.pairs, f);
        m.enabled = static_cast<uint8_t>(std::fgetc(f));
        Skip(f, 3);
    }
    std::vector<TextRefGroup> fasts(static_cast<size_t>(h.fastCount));
    for (TextRefGroup& g : fasts)
        ReadGroup(f, &g, 80);
    std::vector<TextRefGroup> vfasts(static_cast<size_t>(h.vfastCount));
    for (TextRefGroup& g : vfasts)
        ReadGroup(f, &g, 24);
    const bool readWell = !std::ferror(f) && !std::feof(f);
    std::fclose(f);
    if (!readWell || !RangesFit(fasts, h.mainCount) || !RangesFit(vfasts, h.fastCount)) {
        return kTagData;
    }
    g_text.classes = std::move(classes);
    g_text.mains = std::move(mains);
    g_text.fasts = std::move(fasts);
    g_text.vfasts = std::move(vfasts);
    for (int32_t& c : g_text.classOf)
        c = 0;
    for (size_t r = 0; r < g_text.classes.size(); ++r) {
        g_text.classOf[g_text.classes[r].character] = static_cast<int32_t>(r);
    }
    Enable();
    g_text.loaded = true;
    return nullptr;
}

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
