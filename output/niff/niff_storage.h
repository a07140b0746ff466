// The NIFF layer of the storage library, over the chunk layer: tags (small items after a chunk's fixed
// part), the chunk length table that tells a reader how long each chunk type's fixed part is, the string
// table, and the storage, a writer state that keeps one pending tag, one pending chunk and a stack of open
// lists and finishes each when the next one starts. One storage is current for the whole process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "output/niff/riff_chunks.h"
#include "output/niff/string_table.h"

struct NIFFIOTag {
    uint8_t id = 0;
    // Data bytes without the pad byte.
    uint8_t size = 0;
    int32_t dataOffset = 0;
    uint32_t dirty = 0;
};

// Chunk id -> length of that chunk type's fixed part; -1 where no tags may follow. 251 buckets by the id
// modulo 251; a new id goes to the end of its chain, an id present has its length replaced.
class NIFFIOChunkLengthTable {
public:
    static constexpr uint32_t kBuckets = 251;
    struct Node {
        RIFFIOFOURCC id;
        int32_t length;
    };
    NIFFIOChunkLengthTable() : buckets_(kBuckets) {}
    void Insert(RIFFIOFOURCC id, int32_t length);
    bool Lookup(RIFFIOFOURCC id, int32_t* length) const;
    int32_t Count() const { return count_; }
    std::vector<Node> Entries() const;

private:
    std::vector<std::vector<Node>> buckets_;
    int32_t count_ = 0;
};

struct NIFFIOFile : RIFFIOFile {
    // Owned; null until a table is adopted or read.
    NIFFIOChunkLengthTable* clt = nullptr;
};

// The default table: 84 entries, the chunk types of the NIFF 6b format.
constexpr int kNiffDefaultCltEntries = 84;

// ---- Tags ----
bool NIFFIOTagCreate(NIFFIOFile* file, NIFFIOTag* tag);
bool NIFFIOTagFinalize(NIFFIOFile* file, NIFFIOTag* tag);
bool NIFFIOTagAscend(NIFFIOFile* file, const NIFFIOTag* tag);
bool NIFFIOTagDescend(NIFFIOFile* file, NIFFIOTag* tag);

// ---- File objects ----
NIFFIOFile* NIFFIOFileNew();
bool NIFFIOFileInit(NIFFIOFile* file, void* user, RIFFIOReadProc read, RIFFIOWriteProc write,
                    RIFFIOSeekProc seek, RIFFIOTellProc tell);
NIFFIOFile* NIFFIOFileNewSTDC(FILE* stream);
// Frees the table and the object; the stream stays open.
void NIFFIOFileDelete(NIFFIOFile* file);
NIFFIOChunkLengthTable* NIFFIOFileGetCLT(NIFFIOFile* file);

// ---- Chunk length table ----
NIFFIOChunkLengthTable* NIFFIOCLTNew();
void NIFFIOCLTDelete(NIFFIOChunkLengthTable* table);
bool NIFFIOCLTMakeEntry(NIFFIOChunkLengthTable* table, RIFFIOFOURCC id, int32_t length);
bool NIFFIOCLTMakeDefaultEntries(NIFFIOChunkLengthTable* table);
bool NIFFIOCLTLookup(const NIFFIOChunkLengthTable* table, RIFFIOFOURCC id, int32_t* length);
int32_t NIFFIOCLTCount(const NIFFIOChunkLengthTable* table);
// Writes the table, sorted by id text, at the current position and gives it to the file.
bool NIFFIOFileAdoptCLT(NIFFIOFile* file, NIFFIOChunkLengthTable* table);
// The reading side: the 'clt ' chunk must have been descended into.
bool NIFFIOFileReadCLT(NIFFIOFile* file, const RIFFIOChunk* chunk);
bool NIFFIOSeekChunkTags(NIFFIOFile* file, const RIFFIOChunk* chunk);

// ---- Storage ----
struct NIFFIOStorage {
    NIFFIOFile* file = nullptr;
    bool ownsFile = false;
    bool chunkPending = false;
    bool tagPending = false;
    // Open lists, innermost last.
    std::vector<RIFFIOChunk> lists;
    RIFFIOChunk pendingChunk;
    NIFFIOTag pendingTag;
};

NIFFIOStorage* NIFFIOStorageNew();
// A storage owning a new file object over the stream; it becomes the current storage.
NIFFIOStorage* NIFFIOStorageNewSTDC(FILE* stream);
void NIFFIOStorageSetCurrent(NIFFIOStorage* storage);
NIFFIOStorage* NIFFIOStorageGetCurrent();
NIFFIOFile* NIFFIOStorageGetFile();
// Frees the storage (and the file object it owns); finishes nothing and leaves the stream open. When it
// is the current storage, there is none afterwards.
void NIFFIOStorageDelete(NIFFIOStorage* storage);

bool NIFFIOStorageListStart(RIFFIOChunk* list);
bool NIFFIOStorageListEnd();
bool NIFFIOStorageChunkStart(RIFFIOChunk* chunk);
bool NIFFIOStorageChunkEnd();
bool NIFFIOStorageTagStart(NIFFIOTag* tag);
bool NIFFIOStorageTagEnd();

bool NIFFIOStoreCLT(NIFFIOChunkLengthTable* table);
bool NIFFIOStoreDefaultCLT();
bool NIFFIOStoreINFO(RIFFIOFOURCC id, const char* text);

bool NIFFIOStblWrite(NIFFIOFile* file, const RIFFIOChunk* stringChunk, NIFFIOStblEntry* entry);
// Writes the texts one after another, each with its 0 byte, into the pending string chunk and sets each
// entry's byte offset; answers how many were written.
int32_t NIFFIOStblStore(NIFFIOStblEntry* entries, int32_t count);
