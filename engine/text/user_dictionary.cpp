// The user dictionary's store: the words one after another in a word block, each ended by a NUL, and an
// array of their offsets kept in letter-case-free order. A word is put in its place as it is added, so
// that the test for a word already held works while a file is still being loaded.
#include "engine/text/user_dictionary.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/data_folder.h"
#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/sorting.h"
#include "engine/text/spelling_data.h"
#include "engine/text/word_cost.h"

namespace {

// Keeps words in memory in two growing blocks and answers look-ups by a binary search that ignores
// letter case. Loading and adding both go through Userdict_AddWord, which trims the word, refuses
// one already held, makes room with Reserve and slips the new offset into its sorted place.
// Everything works on the one g_dict, so calls that change it must not overlap. Adding and
// removing change memory only; Userdict_Save has to be called to put them in the file. The order
// rests on Spell_ToLower, whose map must stay the same while words are held.
constexpr const char* kTagInit = "Xudicinit";
constexpr const char* kTagFile = "Xudicfile";
constexpr const char* kTagMemory = "Xmemudic";
constexpr const char* kTagSave = "Xsavudict";
constexpr int kReserveBytes = 32;  // room for one more word of at most 31 characters and its NUL
// Free entries Compact leaves after the held ones: with 200 words a 6000-entry array shrinks to
// 1700.
constexpr int kSpareOffsets = 1500;

struct UserDictionary {
    char* words = nullptr;
    // Also the offset the next word gets. Bytes of removed words stay counted until Compact runs.
    int32_t used = 0;
    int32_t capacity = 0;
    // Byte positions instead of pointers, so they stay right when growing moves the word block.
    int32_t* offsets = nullptr;
    int32_t count = 0;
    int32_t offsetCapacity = 0;
};

UserDictionary g_dict;

const char* WordAt(int32_t index) {
    return g_dict.words + g_dict.offsets[index];
}

// The sign gives the order, and zero means equal but for letter case. The casts to uint8_t keep
// codes above 127 from reaching the map as negative numbers.
int CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int x = Spell_ToLower(static_cast<uint8_t>(*a)), y = Spell_ToLower(static_cast<uint8_t>(*b));
        if (x != y || x == 0)
            return x - y;
    }
}

// Orders offsets by the words they lead to, so g_dict.words must be the block they belong to.
int CompareOffsets(const void* a, const void* b) {
    return CompareNoCase(g_dict.words + *static_cast<const int32_t*>(a),
                         g_dict.words + *static_cast<const int32_t*>(b));
}

int SharedPrefix(const char* a, const char* b) {
    int n = 0;
    while (a[n] != 0 &&
           Spell_ToLower(static_cast<uint8_t>(a[n])) == Spell_ToLower(static_cast<uint8_t>(b[n])))
        ++n;
    return n;
}

// The binary search; probe is the last index looked at, or -1 in an empty dictionary.
int32_t Search(const char* word, int32_t* probe) {
    int32_t low = 0, high = g_dict.count - 1;
    *probe = -1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        *probe = middle;
        const int order = CompareNoCase(word, WordAt(middle));
        if (order == 0)
            return middle;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    // The word's own place is right beside the last probe, which is what Userdict_Find builds on
    // for the nearest word.
    return -1;
}

bool Grow(void** block, int64_t bytes) {
    // Callers work the size out in 64 bits; it is refused here before the cast to int could cut
    // it.
    if (bytes > INT32_MAX)
        return false;
    if (*block == nullptr)
        return EngineAlloc(block, static_cast<int>(bytes), "userdict");
    return EngineRealloc(block, static_cast<int>(bytes));
}

// Has to run before a word is written. With a capacity of 12000 the word block grows once 11968
// bytes are used, as 11968 + 32 reaches 12000. Each capacity is raised only after its own block
// has grown, so the two stay in step even if the second growth fails.
bool Reserve() {
    if (g_dict.used + kReserveBytes >= g_dict.capacity) {
        void* block = g_dict.words;
        if (!Grow(&block, int64_t{g_dict.capacity} + kUserDictWordBlock))
            return false;
        g_dict.words = static_cast<char*>(block);
        g_dict.capacity += kUserDictWordBlock;
    }
    if (g_dict.count + 1 >= g_dict.offsetCapacity) {
        void* block = g_dict.offsets;
        if (!Grow(&block, (int64_t{g_dict.offsetCapacity} + kUserDictOffsetBlock) * int64_t{sizeof(int32_t)}))
            return false;
        g_dict.offsets = static_cast<int32_t*>(block);
        g_dict.offsetCapacity += kUserDictOffsetBlock;
    }
    return true;
}

// Cuts at the two ends only, so a mark inside the word stays. A text with nothing to keep gives an
// empty string, which Userdict_AddWord passes over.
std::string Trimmed(const char* word) {
    auto keeps = [](char c) {
        return Spell_HasClass(static_cast<uint8_t>(c), kSpellMustBeWord | kSpellMustBeNumber);
    };
    const char* start = word;
    const char* end = word + std::strlen(word);
    while (start < end && !keeps(*start))
        ++start;
    while (end > start && !keeps(end[-1]))
        --end;
    return std::string(start, end);
}

void Sort() {
    if (g_dict.count > 1)
        Smooth_Sort(g_dict.offsets, g_dict.count, sizeof(int32_t), CompareOffsets);
}

// Rebuilds both blocks without repeated neighbours and gives back the room that loading left over.
bool Compact() {
    if (g_dict.words == nullptr || g_dict.offsets == nullptr)
        return true;
    void* oldWords = nullptr;
    void* oldOffsets = nullptr;
    if (!EngineAlloc(&oldWords, std::max(1, g_dict.used), "oldudictwords") ||
        !EngineAlloc(&oldOffsets, std::max(1, g_dict.count) * int{sizeof(int32_t)}, "oldudictoffs")) {
        EngineFree(&oldWords);
        return false;
    }
    const int32_t count = g_dict.count;
    // The contents are copied out first because the rebuild writes over the same blocks from their
    // start.
    std::memcpy(oldWords, g_dict.words, static_cast<size_t>(g_dict.used));
    std::memcpy(oldOffsets, g_dict.offsets, static_cast<size_t>(count) * sizeof(int32_t));
    const char* words = static_cast<const char*>(oldWords);
    const int32_t* offsets = static_cast<const int32_t*>(oldOffsets);
    // Only words reached by an offset are copied back, so the bytes left by Userdict_Remove go
    // here.
    g_dict.used = 0;
    g_dict.count = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = words + offsets[i];
        if (i > 0 && std::strcmp(word, words + offsets[i - 1]) == 0)
            continue;
        const size_t bytes = std::strlen(word) + 1;
        std::memcpy(g_dict.words + g_dict.used, word, bytes);
        g_dict.offsets[g_dict.count++] = g_dict.used;
        g_dict.used += static_cast<int32_t>(bytes);
    }
    EngineFree(&oldWords);
    EngineFree(&oldOffsets);
    // Leaves one block of growth room, but never more than is there: 5000 bytes used of 24000
    // shrink to 17000, while 5000 of 12000 stay at 12000.
    const int32_t wordBytes = std::min(g_dict.capacity, g_dict.used + kUserDictWordBlock);
    const int32_t offsetEntries = std::min(g_dict.offsetCapacity, g_dict.count + kSpareOffsets);
    void* block = g_dict.words;
    if (EngineRealloc(&block, wordBytes)) {
        g_dict.words = static_cast<char*>(block);
        g_dict.capacity = wordBytes;
    }
    block = g_dict.offsets;
    if (EngineRealloc(&block, offsetEntries * int{sizeof(int32_t)})) {
        g_dict.offsets = static_cast<int32_t*>(block);
        g_dict.offsetCapacity = offsetEntries;
    }
    return true;
}

}  // namespace

// Both blocks are in place before the file is opened, so a file that cannot be opened gives the
// tag but leaves an empty dictionary that takes words.
const char* Userdict_Init() {
    Userdict_Free();
    void* words = nullptr;
    void* offsets = nullptr;
    if (!EngineAlloc(&words, kUserDictWordBlock, "userdictwords") ||
        !EngineAlloc(&offsets, kUserDictOffsetBlock * int{sizeof(int32_t)}, "userdictoffsets")) {
        EngineFree(&words);
        return kTagInit;
    }
    g_dict.words = static_cast<char*>(words);
    g_dict.capacity = kUserDictWordBlock;
    g_dict.offsets = static_cast<int32_t*>(offsets);
    g_dict.offsetCapacity = kUserDictOffsetBlock;
    FILE* f = Efile_Open(Datapath_UserDict(), "r");
    if (f == nullptr)
        return kTagInit;
    const char* tag = Userdict_Load(f);
    std::fclose(f);
    return tag;
}

void Userdict_Free() {
    void* words = g_dict.words;
    void* offsets = g_dict.offsets;
    EngineFree(&words);
    EngineFree(&offsets);
    // Zero counts make look-ups answer absent, and zero capacities make Reserve allocate afresh on
    // the next add.
    g_dict = {};
}

// Words already held stay, so a second file is merged in. The caller closes the file. When memory
// runs out midway, the words added so far remain.
const char* Userdict_Load(FILE* file) {
    char word[kUserDictWordChars + 1];
    // The 31 must follow kUserDictWordChars. A longer run is split, not dropped: 40 characters
    // arrive as a word of 31 and one of 9.
    while (std::fscanf(file, " %31s", word) == 1) {
        int added = 0;
        if (const char* tag = Userdict_AddWord(word, &added))
            return tag;
    }
    if (std::ferror(file))
        return kTagFile;
    Sort();
    return Compact() ? nullptr : kTagFile;
}

const char* Userdict_LoadFile(const char* path) {
    FILE* f = Efile_Open(path, "r");
    if (f == nullptr)
        return kTagFile;
    const char* tag = Userdict_Load(f);
    std::fclose(f);
    return tag;
}

const char* Userdict_Save() {
    const char* path = Datapath_UserDict();
    if (path == nullptr || path[0] == 0)
        return kTagSave;
    const std::string target = path;
    const std::string temporary = target + ".tmp";
    FILE* f = Efile_Open(temporary.c_str(), "w");
    if (f == nullptr)
        return kTagSave;
    bool ok = true;
    for (int32_t i = 0; i < g_dict.count && ok; ++i)
        ok = std::fprintf(f, "%s\n", WordAt(i)) >= 0;
    // The flag stands last in these lines so that flush, sync and close are all carried out even
    // after an earlier failure.
    ok = std::fflush(f) == 0 && ok;
    // The contents are forced out before the rename; otherwise a power cut could leave the
    // dictionary's name on an incomplete file.
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return kTagSave;
    }
    return nullptr;
}

int32_t Userdict_Find(const char* word, bool nearest) {
    if (word == nullptr || g_dict.count == 0)
        return -1;
    int32_t m = -1;
    const int32_t found = Search(word, &m);
    if (found >= 0 || !nearest)
        return found;
    // The closest words in sorted order lie around the last probe, so it and its two neighbours
    // are enough. Among apple, banana and cherry, bandit ends its search at cherry with nothing
    // shared, and banana before it wins with 3. On a tie the probe stays.
    int32_t best = m;
    int bestShared = SharedPrefix(word, WordAt(m));
    if (m - 1 >= 0 && SharedPrefix(word, WordAt(m - 1)) > bestShared) {
        best = m - 1;
        bestShared = SharedPrefix(word, WordAt(m - 1));
    }
    if (m + 1 < g_dict.count && SharedPrefix(word, WordAt(m + 1)) > bestShared)
        best = m + 1;
    return best;
}

int32_t Userdict_FindNearest(const char* word) {
    return Userdict_Find(word, true);
}

bool Userdict_Has(const char* word) {
    return Userdict_Find(word) >= 0;
}

bool Userdict_Contains(const char* word, int wordClass) {
    if (wordClass < 0 || wordClass > kWordOther)
        EngineStop(kEngineTagBadArgument);
    const int32_t index = Userdict_Find(word);
    if (index < 0)
        return false;
    const char* entry = WordAt(index);
    switch (wordClass) {
        case kWordCapitalised:
            // The search has already matched the first letters but for case, so the rest must
            // agree exactly: Paris is found through paris or Paris, not through PARIS.
            return word[0] != 0 && std::strcmp(word + 1, entry + 1) == 0;
        case kWordCapitals:
            return true;
        default:
            return std::strcmp(word, entry) == 0;
    }
}

// A null word, one that trims to nothing and one already held all return null, so only added tells
// them from a real addition.
const char* Userdict_AddWord(const char* word, int* added) {
    *added = 0;
    if (word == nullptr)
        return nullptr;
    // Trimming comes before the cut, so leading marks use up none of the 31 characters. The cut
    // keeps the word and its NUL within the bytes Reserve sets aside.
    const std::string trimmed = Trimmed(word).substr(0, kUserDictWordChars);
    if (trimmed.empty() || Userdict_Has(trimmed.c_str()))
        return nullptr;
    if (!Reserve())
        return kTagMemory;
    // The place among the sorted words keeps every later search right.
    int32_t low = 0, high = g_dict.count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (CompareNoCase(WordAt(middle), trimmed.c_str()) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // With 5 words and low at 2, three offsets move up by one. The text itself goes to the end of
    // the word block whatever its rank.
    std::memmove(g_dict.offsets + low + 1, g_dict.offsets + low,
                 static_cast<size_t>(g_dict.count - low) * sizeof(int32_t));
    g_dict.offsets[low] = g_dict.used;
    g_dict.count += 1;
    std::memcpy(g_dict.words + g_dict.used, trimmed.c_str(), trimmed.size() + 1);
    g_dict.used += static_cast<int32_t>(trimmed.size() + 1);
    *added = 1;
    return nullptr;
}

const char* Userdict_Add(const char* word, int* added) {
    const char* tag = Userdict_AddWord(word, added);
    Sort();
    return tag;
}

// Takes out the offset only; the text stays in the word block until the next load compacts it.
// Later words move down one index.
bool Userdict_Remove(const char* word) {
    const int32_t index = Userdict_Find(word);
    if (index < 0)
        return false;
    std::memmove(g_dict.offsets + index, g_dict.offsets + index + 1,
                 static_cast<size_t>(g_dict.count - index - 1) * sizeof(int32_t));
    g_dict.count -= 1;
    return true;
}

int32_t Userdict_Count() {
    return g_dict.count;
}

void Userdict_GetWord(char* dst, int length, int32_t index) {
    if (dst == nullptr || length <= 0)
        return;
    // strncat needs a terminated string to append to, and a bad index leaves this empty result.
    dst[0] = 0;
    if (index < 0 || index >= g_dict.count)
        return;
    std::strncat(dst, WordAt(index), static_cast<size_t>(length - 1));
}
