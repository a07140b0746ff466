// Tags, the chunk length table, the storage and the string chunk. Pending items are finished lazily,
// innermost first: a chunk ends when the next chunk or list starts or a list ends, and its tags are
// written behind whatever its writer put into it.
#include "output/niff/niff_storage.h"

#include <algorithm>
#include <new>

namespace {

// One row of the default table. An id is four characters plus the terminating zero, so short names
// carry a trailing space, as in "clt " and "tie ". A length of -1 means that the chunk has no
// fixed part, and NIFFIOSeekChunkTags then refuses to look for tags in it; 0 means that tags may
// start at the first data byte.
struct DefaultEntry {
    const char id[5];
    int32_t length;
};

// The chunk types of the NIFF 6b format and the lengths of their fixed parts ('clt ' first).
constexpr DefaultEntry kDefaultEntries[kNiffDefaultCltEntries] = {
    {"clt ", -1}, {"IARL", -1}, {"IART", -1}, {"ICMS", -1}, {"ICMT", -1}, {"ICOP", -1}, {"ICRD", -1},
    {"ICRP", -1}, {"IDIM", -1}, {"IDPI", -1}, {"IENG", -1}, {"IGNR", -1}, {"IKEY", -1}, {"ILGT", -1},
    {"IMED", -1}, {"INAM", -1}, {"IPLT", -1}, {"IPRD", -1}, {"ISBJ", -1}, {"ISFT", -1}, {"ISHP", -1},
    {"ISRC", -1}, {"ISRF", -1}, {"acdl", 1},  {"altg", 5},  {"arpg", 1},  {"artc", 2},  {"augd", 0},
    {"barl", 4},  {"beam", 2},  {"chrd", 4},  {"clef", 3},  {"cstg", 2},  {"dflt", 14}, {"dynm", 1},
    {"epsg", -1}, {"figb", 4},  {"fing", 1},  {"fntd", 11}, {"font", 7},  {"glis", 0},  {"gtgr", 6},
    {"gttb", 2},  {"harp", 4},  {"hrpn", 1},  {"keyn", 1},  {"keys", 1},  {"line", 1},  {"lyrc", 5},
    {"meas", 9},  {"midi", -1}, {"nnfo", 14}, {"note", 6},  {"octv", 7},  {"ornm", 2},  {"part", 14},
    {"pdlo", 1},  {"pdlp", 1},  {"pghd", 0},  {"port", 0},  {"pren", 1},  {"pst1", -1}, {"pst3", -1},
    {"rept", 3},  {"rest", 6},  {"rhrs", 5},  {"slur", 0},  {"ssep", 1},  {"stbl", -1}, {"stem", 0},
    {"stfg", 5},  {"sthd", 0},  {"syhd", 0},  {"taga", 0},  {"tagi", 0},  {"text", 4},  {"tie ", 0},
    {"time", 2},  {"timn", 1},  {"tmlo", 2},  {"tmpn", 1},  {"tmpo", 10}, {"tmsl", 5},  {"tupl", 0}};

// Bytes per table entry in the file: a four-byte id and a 32-bit length.
constexpr int32_t kCltEntryBytes = 8;

// Holds the storage that the chunk and tag functions work on, since they take no storage argument.
// It does not own it: NIFFIOStorageDelete clears the pointer when that storage goes.
struct StorageState {
    NIFFIOStorage* current = nullptr;
};
StorageState g_storage;

// Callers add offsets and sizes in 64 bits and pass the sum here, so a sum that does not fit the
// 32-bit seek is refused instead of wrapping to a wrong place in the file.
bool SeekTo(NIFFIOFile* file, int64_t position) {
    return position >= 0 && position <= INT32_MAX && RIFFIOSeek(file, static_cast<int32_t>(position), 0);
}

// Every storage operation acts on the current storage; without one there is nothing to write on.
NIFFIOStorage* Current(const char* function) {
    // The error is reported under the calling function's name, so the message shows which
    // operation had no storage. A storage without a file counts as none.
    if (g_storage.current == nullptr || g_storage.current->file == nullptr) {
        RIFFIOError(function, "No current NIFFIOStorage");
        return nullptr;
    }
    return g_storage.current;
}

}  // namespace

// ---- Chunk length table -----------------------------------------------------------------------------

void NIFFIOChunkLengthTable::Insert(RIFFIOFOURCC id, int32_t length) {
    // Ids that share a bucket are kept in one chain, so the whole chain is searched before a node
    // is added. A duplicate id replaces the earlier length and leaves the count as it was.
    std::vector<Node>& chain = buckets_[id % kBuckets];
    for (Node& node : chain) {
        if (node.id == id) {
            node.length = length;
            return;
        }
    }
    chain.push_back({id, length});
    ++count_;
}

// On a miss *length is left untouched, so callers have to test the result before using it.
bool NIFFIOChunkLengthTable::Lookup(RIFFIOFOURCC id, int32_t* length) const {
    for (const Node& node : buckets_[id % kBuckets]) {
        if (node.id == id) {
            *length = node.length;
            return true;
        }
    }
    return false;
}

// The entries come out in bucket order, which depends on the hashing; a caller that needs a fixed
// order must sort them.
std::vector<NIFFIOChunkLengthTable::Node> NIFFIOChunkLengthTable::Entries() const {
    std::vector<Node> entries;
    for (const auto& chain : buckets_) {
        entries.insert(entries.end(), chain.begin(), chain.end());
    }
    return entries;
}

NIFFIOChunkLengthTable* NIFFIOCLTNew() {
    return new (std::nothrow) NIFFIOChunkLengthTable();
}

void NIFFIOCLTDelete(NIFFIOChunkLengthTable* table) {
    delete table;
}

// Ids are checked here, before Insert, which takes whatever it is given. Default entries and
// entries read from a file both pass through this check.
bool NIFFIOCLTMakeEntry(NIFFIOChunkLengthTable* table, RIFFIOFOURCC id, int32_t length) {
    if (!RIFFIOFOURCCIsValid(id)) {
        char text[5];
        RIFFIOFOURCCToString(id, text);
        RIFFIOError("NIFFIOCLTMakeEntry", "Entry has an invalid chunkName <%s>", text);
        return false;
    }
    table->Insert(id, length);
    return true;
}

// Stops at the first refused entry and leaves the earlier ones in the table, which stays the
// caller's to delete.
bool NIFFIOCLTMakeDefaultEntries(NIFFIOChunkLengthTable* table) {
    for (const DefaultEntry& entry : kDefaultEntries) {
        if (!NIFFIOCLTMakeEntry(table, RIFFIOFOURCCOf(entry.id), entry.length)) {
            return false;
        }
    }
    return true;
}

// A missing table is treated like a missing entry, so files whose table was not read or stored
// need no special case.
bool NIFFIOCLTLookup(const NIFFIOChunkLengthTable* table, RIFFIOFOURCC id, int32_t* length) {
    return table != nullptr && table->Lookup(id, length);
}

int32_t NIFFIOCLTCount(const NIFFIOChunkLengthTable* table) {
    return table != nullptr ? table->Count() : 0;
}

// Writes the entries at the current file position, so a 'clt ' chunk must already be started. On
// success the file owns the table and frees it in NIFFIOFileDelete; on failure the file keeps its
// former table and the caller still owns the new one.
bool NIFFIOFileAdoptCLT(NIFFIOFile* file, NIFFIOChunkLengthTable* table) {
    std::vector<NIFFIOChunkLengthTable::Node> entries = table->Entries();
    // Sorting by id makes the bytes written independent of the bucket layout.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return RIFFIOFOURCCCompare(a.id, b.id) < 0; });
    for (const auto& entry : entries) {
        if (!RIFFIOWriteFOURCC(file, entry.id) || !RIFFIOWrite32(file, static_cast<uint32_t>(entry.length))) {
            char text[5];
            RIFFIOFOURCCToString(entry.id, text);
            RIFFIOError("NIFFIOFileAdoptCLT", "Failed to write chunk length table entry %s, size %lu", text,
                        static_cast<unsigned long>(static_cast<uint32_t>(entry.length)));
            return false;
        }
    }
    // The old table is released only after every entry was written. The comparison keeps a file
    // that is given its own table again from deleting the table it goes on using.
    if (file->clt != table) {
        NIFFIOCLTDelete(file->clt);
        file->clt = table;
    }
    return true;
}

// The former table is dropped first and the new one is attached only at the very end, so after a
// failure at any step the file has no table and lookups fail, rather than working from half a
// table.
bool NIFFIOFileReadCLT(NIFFIOFile* file, const RIFFIOChunk* chunk) {
    NIFFIOCLTDelete(file->clt);
    file->clt = nullptr;
    if (!RIFFIOChunkSeekData(file, chunk)) {
        RIFFIOError("NIFFIOFileReadCLT", "Failed to seek to first chunk length table entry");
        return false;
    }
    NIFFIOChunkLengthTable* table = NIFFIOCLTNew();
    if (table == nullptr) {
        RIFFIOError("NIFFIOFileReadCLT", "Failed to allocate a chunk length table");
        return false;
    }
    // Worked out in 64 bits, because the data offset plus a large chunk size could overflow 32.
    // With 8-byte entries, a chunk of 20 bytes gives two entries and then fails on the 4 bytes
    // left over.
    const int64_t end = static_cast<int64_t>(chunk->dataOffset) + chunk->size;
    for (;;) {
        const int64_t position = RIFFIOTell(file);
        if (position >= end) {
            break;
        }
        // A size that is not a whole number of entries would have the last read run past the chunk.
        if (end - position < kCltEntryBytes) {
            RIFFIOError("NIFFIOFileReadCLT", "Failed to read chunk length table entry");
            NIFFIOCLTDelete(table);
            return false;
        }
        RIFFIOFOURCC id = 0;
        uint32_t length = 0;
        if (!RIFFIOReadFOURCC(file, &id) || !RIFFIORead32(file, &length)) {
            RIFFIOError("NIFFIOFileReadCLT", "Failed to read chunk length table entry");
            NIFFIOCLTDelete(table);
            return false;
        }
        // The cast brings back the sign: a length of -1 is stored as 0xFFFFFFFF and becomes -1
        // again here.
        if (!NIFFIOCLTMakeEntry(table, id, static_cast<int32_t>(length))) {
            RIFFIOError("NIFFIOFileReadCLT", "Failed to record chunk length table entry");
            NIFFIOCLTDelete(table);
            return false;
        }
    }
    if (!RIFFIOChunkAscend(file, chunk)) {
        NIFFIOCLTDelete(table);
        return false;
    }
    file->clt = table;
    return true;
}

// Tags follow the fixed part, whose length only the table knows. For a 'note' chunk with the
// default length 6 and data at offset 200, the file is left at 206. A chunk type missing from the
// table is an error, as its tags cannot be located.
bool NIFFIOSeekChunkTags(NIFFIOFile* file, const RIFFIOChunk* chunk) {
    char text[5];
    RIFFIOFOURCCToString(chunk->id, text);
    int32_t length = 0;
    if (!NIFFIOCLTLookup(file->clt, chunk->id, &length)) {
        RIFFIOError("NIFFIOSeekChunkTags", "CLT lookup failed, id <%s>", text);
        return false;
    }
    // Tested ahead of the range check below so that a chunk type without a fixed part gets its own
    // message; other negative lengths are reported as a failed seek.
    if (length == -1) {
        RIFFIOError("NIFFIOSeekChunkTags", "Chunk tags not permitted, id <%s>", text);
        return false;
    }
    // A fixed part longer than the chunk (a damaged table) has no tags to seek to.
    if (length < 0 || static_cast<uint32_t>(length) > chunk->size ||
        !SeekTo(file, static_cast<int64_t>(chunk->dataOffset) + length)) {
        RIFFIOError("NIFFIOSeekChunkTags", "Seek failed, id <%s>", text);
        return false;
    }
    return true;
}

// ---- Tags -------------------------------------------------------------------------------------------

bool NIFFIOTagCreate(NIFFIOFile* file, NIFFIOTag* tag) {
    if (!RIFFIOWrite8(file, tag->id)) {
        RIFFIOError("NIFFIOTagCreate", "Failed to write tag id %u", static_cast<unsigned>(tag->id));
        return false;
    }
    if (!RIFFIOWrite8(file, tag->size)) {
        RIFFIOError("NIFFIOTagCreate", "Failed to write tag size %u", static_cast<unsigned>(tag->size));
        return false;
    }
    tag->dataOffset = RIFFIOTell(file);
    tag->dirty = 1;
    return true;
}

bool NIFFIOTagFinalize(NIFFIOFile* file, NIFFIOTag* tag) {
    // The size is the distance from the tag's data to the current position, so the file must stand
    // right behind the last data byte when this is called. With data at 101 and the position at
    // 104 the size is 3: a pad byte goes to 104, the 3 is written at 100, and the file ends up at
    // 105.
    const uint8_t size = static_cast<uint8_t>(static_cast<int64_t>(RIFFIOTell(file)) - tag->dataOffset);
    if ((size & 1) != 0 && !RIFFIOWrite8(file, 0)) {
        RIFFIOError("NIFFIOTagFinalize", "Failed to write pad byte at end of tag");
        return false;
    }
    // The size byte sits directly before the data, hence the offset minus 1. The pad byte is not
    // counted in it. A size that the caller already gave correctly is not written again.
    if (size != tag->size) {
        if (!SeekTo(file, static_cast<int64_t>(tag->dataOffset) - 1)) {
            RIFFIOError("NIFFIOTagFinalize", "Failed to seek to tag size");
            return false;
        }
        if (!RIFFIOWrite8(file, size)) {
            RIFFIOError("NIFFIOTagFinalize", "Failed to write tag size");
            return false;
        }
        tag->size = size;
    }
    tag->dirty = 0;
    // Needed because correcting the size moved the file position back; without it the next write
    // would overwrite this tag's data.
    if (!NIFFIOTagAscend(file, tag)) {
        RIFFIOError("NIFFIOTagFinalize", "Failed to ascend past newly created tag");
        return false;
    }
    return true;
}

// An odd size is followed by a pad byte that must be skipped too: data at 300 with size 5 ends at
// 306, not 305.
bool NIFFIOTagAscend(NIFFIOFile* file, const NIFFIOTag* tag) {
    if (!SeekTo(file, static_cast<int64_t>(tag->dataOffset) + tag->size + (tag->size & 1))) {
        RIFFIOError("NIFFIOTagAscend", "Failed to seek past of tag");
        return false;
    }
    return true;
}

// Leaves the file at the tag's first data byte and fills in what NIFFIOTagAscend needs to get past
// it, however much of the data was read. A tag that was only read is not dirty.
bool NIFFIOTagDescend(NIFFIOFile* file, NIFFIOTag* tag) {
    if (!RIFFIORead8(file, &tag->id)) {
        RIFFIOError("NIFFIOTagDescend", "Failed to read the tag's id");
        return false;
    }
    if (!RIFFIORead8(file, &tag->size)) {
        RIFFIOError("NIFFIOTagDescend", "Failed to read the tag's size");
        return false;
    }
    tag->dataOffset = RIFFIOTell(file);
    tag->dirty = 0;
    return true;
}

// ---- File objects -----------------------------------------------------------------------------------

NIFFIOFile* NIFFIOFileNew() {
    NIFFIOFile* file = new (std::nothrow) NIFFIOFile();
    if (file == nullptr) {
        RIFFIOError("NIFFIOFileNew", "Failed to allocate NIFFIOFile");
    }
    return file;
}

bool NIFFIOFileInit(NIFFIOFile* file, void* user, RIFFIOReadProc read, RIFFIOWriteProc write,
                    RIFFIOSeekProc seek, RIFFIOTellProc tell) {
    // Set before the base initialisation, so that a file whose initialisation fails can still be
    // handed to NIFFIOFileDelete. A table already attached would be overwritten here, not freed.
    file->clt = nullptr;
    return RIFFIOFileInit(file, user, read, write, seek, tell);
}

NIFFIOFile* NIFFIOFileNewSTDC(FILE* stream) {
    NIFFIOFile* file = NIFFIOFileNew();
    if (file == nullptr) {
        RIFFIOError("NIFFIOFileNewSTDC", "Failed to allocate a new NIFFIOFile");
        return nullptr;
    }
    if (!NIFFIOFileInit(file, stream, STDCRead, STDCWrite, STDCSeek, STDCTell)) {
        RIFFIOError("NIFFIOFileNewSTDC", "Can't initialize NIFFIOFile");
        NIFFIOFileDelete(file);
        return nullptr;
    }
    return file;
}

// Releases the length table together with the object. The stream is not closed here; the exporter
// closes its own after the storage is gone.
void NIFFIOFileDelete(NIFFIOFile* file) {
    if (file == nullptr) {
        return;
    }
    NIFFIOCLTDelete(file->clt);
    delete file;
}

NIFFIOChunkLengthTable* NIFFIOFileGetCLT(NIFFIOFile* file) {
    return file->clt;
}

// ---- Storage ----------------------------------------------------------------------------------------

NIFFIOStorage* NIFFIOStorageNew() {
    NIFFIOStorage* storage = new (std::nothrow) NIFFIOStorage();
    if (storage == nullptr) {
        RIFFIOError("NIFFIOStorageNew", "Failed to allocate memory for NIFFIOStorage");
        return nullptr;
    }
    storage->lists.reserve(10);
    return storage;
}

NIFFIOStorage* NIFFIOStorageNewSTDC(FILE* stream) {
    NIFFIOStorage* storage = NIFFIOStorageNew();
    if (storage == nullptr) {
        RIFFIOError("NIFFIOStorageNewSTDC", "Failed to create an new NIFFIOStorage");
        return nullptr;
    }
    storage->file = NIFFIOFileNewSTDC(stream);
    if (storage->file == nullptr) {
        RIFFIOError("NIFFIOStorageNewSTDC", "Failed to allocate a new NIFFIOFile");
        delete storage;
        return nullptr;
    }
    // Marks the file as made here, so that NIFFIOStorageDelete frees it; a storage with the flag
    // unset leaves its file to whoever made it.
    storage->ownsFile = true;
    NIFFIOStorageSetCurrent(storage);
    return storage;
}

// Only switches the pointer: the storage that was current before is neither finished nor freed.
void NIFFIOStorageSetCurrent(NIFFIOStorage* storage) {
    g_storage.current = storage;
}

NIFFIOStorage* NIFFIOStorageGetCurrent() {
    return g_storage.current;
}

// Answers null without reporting an error, unlike the storage operations, so it can also be used
// to ask whether there is a file.
NIFFIOFile* NIFFIOStorageGetFile() {
    return g_storage.current != nullptr ? g_storage.current->file : nullptr;
}

// Pending tags, chunks and lists are not finished here. A caller that wants a complete file has to
// end them first.
void NIFFIOStorageDelete(NIFFIOStorage* storage) {
    if (storage == nullptr) {
        return;
    }
    if (storage->ownsFile) {
        NIFFIOFileDelete(storage->file);
    }
    // Nothing may write through a storage that is gone.
    if (g_storage.current == storage) {
        g_storage.current = nullptr;
    }
    delete storage;
}

bool NIFFIOStorageTagEnd() {
    NIFFIOStorage* storage = Current("NIFFIOStorageTagEnd");
    if (storage == nullptr) {
        return false;
    }
    // The flag is cleared before the tag is finished, so a tag that fails is reported once and not
    // tried again by later calls. With nothing pending this succeeds, which lets the other
    // functions call it freely.
    if (storage->tagPending) {
        storage->tagPending = false;
        if (!NIFFIOTagFinalize(storage->file, &storage->pendingTag)) {
            RIFFIOError("NIFFIOStorageTagEnd", "Couldn't finalize pending tag");
            return false;
        }
    }
    return true;
}

bool NIFFIOStorageChunkEnd() {
    NIFFIOStorage* storage = Current("NIFFIOStorageChunkEnd");
    if (storage == nullptr) {
        return false;
    }
    // The tag goes first because it lies inside the chunk: its padding and size must be in place,
    // and the file position behind it, before the chunk is closed.
    if (!NIFFIOStorageTagEnd()) {
        RIFFIOError("NIFFIOStorageChunkEnd", "Failed to finalize possible pending tag");
        return false;
    }
    if (storage->chunkPending) {
        storage->chunkPending = false;
        if (!RIFFIOChunkFinalize(storage->file, &storage->pendingChunk)) {
            RIFFIOError("NIFFIOStorageChunkEnd", "Couldn't finalize pending chunk");
            return false;
        }
    }
    return true;
}

bool NIFFIOStorageListEnd() {
    NIFFIOStorage* storage = Current("NIFFIOStorageListEnd");
    if (storage == nullptr) {
        return false;
    }
    if (!NIFFIOStorageChunkEnd()) {
        RIFFIOError("NIFFIOStorageListEnd", "Failed to finalize possible pending chunks or tags");
        return false;
    }
    // Ending a list when none is open counts as success; any pending chunk has been finished by
    // then.
    if (storage->lists.empty()) {
        return true;
    }
    // Copied out because pop_back destroys the element. Lists close in reverse order of opening,
    // so the last one is the innermost.
    RIFFIOChunk list = storage->lists.back();
    storage->lists.pop_back();
    if (!RIFFIOChunkFinalize(storage->file, &list)) {
        RIFFIOError("NIFFIOStorageListEnd", "Couldn't finalize pending list");
        return false;
    }
    return true;
}

bool NIFFIOStorageTagStart(NIFFIOTag* tag) {
    NIFFIOStorage* storage = Current("NIFFIOStorageTagStart");
    if (storage == nullptr) {
        return false;
    }
    if (!NIFFIOStorageTagEnd()) {
        RIFFIOError("NIFFIOStorageTagStart", "Failed to finalize a pending tag");
        return false;
    }
    if (!NIFFIOTagCreate(storage->file, tag)) {
        RIFFIOError("NIFFIOStorageTagStart", "Failed to create tag");
        return false;
    }
    // The copy is taken after NIFFIOTagCreate so that it holds the data offset. Finishing works on
    // this copy, so the caller's tag may go out of scope and does not receive the final size.
    storage->pendingTag = *tag;
    storage->tagPending = true;
    return true;
}

bool NIFFIOStorageChunkStart(RIFFIOChunk* chunk) {
    NIFFIOStorage* storage = Current("NIFFIOStorageChunkStart");
    if (storage == nullptr) {
        return false;
    }
    // Chunks do not nest in one another, so the previous one is closed before the new header is
    // written; otherwise that header would land in its data.
    if (!NIFFIOStorageChunkEnd()) {
        RIFFIOError("NIFFIOStorageChunkStart", "Failed to finalize a pending chunk or tag");
        return false;
    }
    if (!RIFFIOChunkCreate(storage->file, chunk)) {
        RIFFIOError("NIFFIOStorageChunkStart", "Failed to create chunk");
        return false;
    }
    storage->pendingChunk = *chunk;
    storage->chunkPending = true;
    return true;
}

bool NIFFIOStorageListStart(RIFFIOChunk* list) {
    NIFFIOStorage* storage = Current("NIFFIOStorageListStart");
    if (storage == nullptr) {
        return false;
    }
    // Only a chunk or tag is finished here. Open lists stay open, since the new one becomes their
    // child and goes on top of the stack.
    if (!NIFFIOStorageChunkEnd()) {
        RIFFIOError("NIFFIOStorageListStart", "Failed to finalize a pending chunk or tag");
        return false;
    }
    if (!RIFFIOChunkCreate(storage->file, list)) {
        RIFFIOError("NIFFIOStorageListStart", "Failed to create list");
        return false;
    }
    try {
        storage->lists.push_back(*list);
    } catch (const std::bad_alloc&) {
        RIFFIOError("NIFFIOStorageListStart", "Failed to remember new list");
        return false;
    }
    return true;
}

bool NIFFIOStoreCLT(NIFFIOChunkLengthTable* table) {
    NIFFIOStorage* storage = Current("NIFFIOStoreCLT");
    if (storage == nullptr) {
        return false;
    }
    if (!NIFFIOFileAdoptCLT(storage->file, table)) {
        RIFFIOError("NIFFIOStoreCLT", "Failed to assign CLT to NIFFIOFile");
        return false;
    }
    return true;
}

// The table is this function's to delete until NIFFIOStoreCLT succeeds, and the file's afterwards.
// The chunk is left pending and is closed by whatever chunk or list starts or ends next.
bool NIFFIOStoreDefaultCLT() {
    NIFFIOChunkLengthTable* table = NIFFIOCLTNew();
    if (table == nullptr) {
        RIFFIOError("NIFFIOStoreDefaultCLT", "Failed to allocate a chunk length table");
        return false;
    }
    if (!NIFFIOCLTMakeDefaultEntries(table)) {
        RIFFIOError("NIFFIOStoreDefaultCLT", "Failed to make default entries in CLT");
        NIFFIOCLTDelete(table);
        return false;
    }
    RIFFIOChunk chunk;
    chunk.id = RIFFIOFOURCCOf("clt ");
    if (!NIFFIOStorageChunkStart(&chunk)) {
        RIFFIOError("NIFFIOStoreDefaultCLT", "Failed to start a CLT chunk");
        NIFFIOCLTDelete(table);
        return false;
    }
    if (!NIFFIOStoreCLT(table)) {
        RIFFIOError("NIFFIOStoreDefaultCLT", "NIFFIOStoreCLT failed");
        NIFFIOCLTDelete(table);
        return false;
    }
    return true;
}

bool NIFFIOStoreINFO(RIFFIOFOURCC id, const char* text) {
    NIFFIOStorage* storage = Current("NIFFIOStoreINFO");
    if (storage == nullptr) {
        return false;
    }
    RIFFIOChunk chunk;
    chunk.id = id;
    if (!NIFFIOStorageChunkStart(&chunk)) {
        RIFFIOError("NIFFIOStoreINFO", "Couldn't start chunk");
        return false;
    }
    // The terminating zero is part of the stored text, so "abc" takes 4 bytes.
    const int32_t length = static_cast<int32_t>(std::char_traits<char>::length(text)) + 1;
    const int32_t written = RIFFIOWrite(storage->file, text, length);
    if (written != length) {
        RIFFIOError("NIFFIOStoreINFO", "Only wrote %d bytes out of %d", static_cast<int>(written),
                    static_cast<int>(length));
        return false;
    }
    // The chunk holds nothing but the text, so it is closed at once instead of waiting for the
    // next one.
    if (!NIFFIOStorageChunkEnd()) {
        RIFFIOError("NIFFIOStoreINFO", "Couldn't finalize chunk");
        return false;
    }
    return true;
}

bool NIFFIOStblWrite(NIFFIOFile* file, const RIFFIOChunk* stringChunk, NIFFIOStblEntry* entry) {
    const int64_t position = RIFFIOTell(file);
    const int32_t length = static_cast<int32_t>(entry->text.size()) + 1;
    if (RIFFIOWrite(file, entry->text.c_str(), length) != length) {
        RIFFIOError("NIFFIOStblWrite", "Failed to write string");
        return false;
    }
    // Offsets count from the start of the string chunk's data, not from the start of the file.
    // "Flute" followed by "Fl." gives 0 and 6, because each text takes its length plus one zero.
    // The exporter works out the same sums beforehand for its part chunks and compares them with
    // these.
    entry->offset = static_cast<int32_t>(position - RIFFIOChunkDataOffset(stringChunk));
    return true;
}

// The pending chunk serves as the base of the offsets, so the string table chunk must have been
// started last and still be open. The result is the number of texts written; a result below count
// is also the index of the text that failed.
int32_t NIFFIOStblStore(NIFFIOStblEntry* entries, int32_t count) {
    NIFFIOStorage* storage = Current("NIFFIOStblStore");
    if (storage == nullptr) {
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!NIFFIOStblWrite(storage->file, &storage->pendingChunk, &entries[i])) {
            RIFFIOError("NIFFIOStblStore", "Failed to write string index %d", static_cast<int>(i));
            return i;
        }
    }
    return count;
}
