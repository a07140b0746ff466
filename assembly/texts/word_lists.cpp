// Loading and indexing the text word lists. The bytes are converted in place from Windows Latin 1 to the
// system encoding, as every 8-bit list of the resources is; each word is also kept as 16-bit text once,
// so that the readers do not convert the list again for every word they look up.
#include "assembly/texts/word_lists.h"

#include <array>
#include <string>
#include <vector>

#include "foundation/text/text_conversion.h"
#include "score/staves/list_file_index.h"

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

}  // namespace

const char16_t* TextWordList_FileName(int list) {
    return ValidList(list) ? kListFiles[list] : u"";
}

int TextWordLists_Load() {
    int loaded = 0;
    for (int i = 0; i < kTextWordListCount; ++i) {
        g_wordLists.lists[i] = WordList();
        std::vector<char> bytes;
        if (ListFile_Read(kListFiles[i], kMaxWordListBytes, &bytes)) {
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
    if (!ListFile_Take(bytes, length, kMaxWordListBytes, &target.bytes)) {
        return;
    }
    Str_WinToMac(reinterpret_cast<unsigned char*>(target.bytes.data()), static_cast<int>(length));
    target.starts = ListFile_Index(target.bytes);
    for (const size_t start : target.starts) {
        target.words16.emplace_back(Str_FromSystemText(target.bytes.data() + start, false, kConversionSlot));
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
