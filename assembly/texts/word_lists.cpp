// Loading and indexing the text word lists. The bytes are converted in place from Windows Latin 1 to the
// system encoding, as every 8-bit list of the resources is; each word is also kept as 16-bit text once,
// so that the readers do not convert the list again for every word they look up.
#include "assembly/texts/word_lists.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file_stream.h"
#include "foundation/paths.h"
#include "foundation/text_conversion.h"

namespace {

constexpr const char16_t* kListFiles[kTextWordListCount] = {u"compotext", u"lyrictext", u"exprtext",
                                                            u"techntext", u"tempotext"};
// The loader's conversion result slot; each word is copied out at once.
constexpr int kConversionSlot = 1;

struct WordList {
    bool loaded = false;
    std::vector<char> bytes;
    std::vector<size_t> starts;
    std::vector<std::u16string> words16;
};

struct WordListState {
    std::array<WordList, kTextWordListCount> lists;
};
WordListState g_wordLists;

bool ValidList(int list) {
    return list >= 0 && list < kTextWordListCount;
}

bool ReadListFile(const char16_t* name, std::vector<char>* bytes) {
    char16_t path[kPathCapacity];
    ResourcesPath(path, name);
    FILE* stream = File_Open(path, kFileRead, false, 0);
    if (stream == nullptr) {
        return false;
    }
    const long extent = File_ReadExtent(stream);
    bool read = false;
    if (extent > 0 && extent <= kMaxWordListBytes) {
        bytes->resize(static_cast<size_t>(extent));
        read = File_ReadBytes(stream, bytes->data(), static_cast<int>(extent)) == 0;
    }
    File_Close(stream);
    return read;
}

}  // namespace

const char16_t* TextWordList_FileName(int list) {
    return ValidList(list) ? kListFiles[list] : u"";
}

int TextWordLists_Load() {
    int loaded = 0;
    for (int i = 0; i < kTextWordListCount; ++i) {
        g_wordLists.lists[i] = WordList();
        std::vector<char> bytes;
        if (ReadListFile(kListFiles[i], &bytes)) {
            TextWordList_Set(i, reinterpret_cast<const uint8_t*>(bytes.data()),
                             static_cast<long>(bytes.size()));
            loaded += TextWordList_Loaded(i) ? 1 : 0;
        }
    }
    return loaded;
}

void TextWordLists_Free() {
    for (WordList& list : g_wordLists.lists) {
        list = WordList();
    }
}

void TextWordList_Set(int list, const uint8_t* bytes, long length) {
    if (!ValidList(list)) {
        return;
    }
    WordList& target = g_wordLists.lists[list];
    target = WordList();
    if (bytes == nullptr || length <= 0 || length > kMaxWordListBytes) {
        return;
    }
    target.bytes.assign(reinterpret_cast<const char*>(bytes), reinterpret_cast<const char*>(bytes) + length);
    Str_WinToMac(reinterpret_cast<unsigned char*>(target.bytes.data()), static_cast<int>(length));
    const size_t size = target.bytes.size();
    size_t pos = 0;
    while (pos < size && target.bytes[pos] != 0) {
        const void* end = std::memchr(target.bytes.data() + pos, 0, size - pos);
        if (end == nullptr) {
            break;
        }
        target.starts.push_back(pos);
        target.words16.emplace_back(Str_FromSystemText(target.bytes.data() + pos, false, kConversionSlot));
        pos = static_cast<size_t>(static_cast<const char*>(end) - target.bytes.data()) + 1;
    }
    target.loaded = true;
}

bool TextWordList_Loaded(int list) {
    return ValidList(list) && g_wordLists.lists[list].loaded;
}

int32_t TextWordList_Count(int list) {
    return ValidList(list) ? static_cast<int32_t>(g_wordLists.lists[list].starts.size()) : 0;
}

const char* TextWordList_Entry(int list, int32_t n) {
    if (n < 0 || n >= TextWordList_Count(list)) {
        return nullptr;
    }
    const WordList& l = g_wordLists.lists[list];
    return l.bytes.data() + l.starts[static_cast<size_t>(n)];
}

const char16_t* TextWordList_Entry16(int list, int32_t n) {
    if (n < 0 || n >= TextWordList_Count(list)) {
        return nullptr;
    }
    return g_wordLists.lists[list].words16[static_cast<size_t>(n)].c_str();
}
