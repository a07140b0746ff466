// Loading the user dictionary: words of at most 31 characters, trimmed of what can be neither word nor
// number, kept once each in the letter-case-free order of the spelling data's to-lower map.
#include "engine/text/user_dictionary.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/data_folder.h"
#include "engine/text/spelling_data.h"

namespace {

constexpr const char* kTagInit = "Xudicinit";
constexpr const char* kTagFile = "Xudicfile";
constexpr const char* kTagMemory = "Xmemudic";

std::vector<std::string> g_words;

bool LessNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = Spell_ToLower(static_cast<uint8_t>(a[i])),
                      y = Spell_ToLower(static_cast<uint8_t>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    return !LessNoCase(a, b) && !LessNoCase(b, a);
}

std::string Trimmed(const std::string& word) {
    auto keeps = [](char c) {
        return Spell_HasClass(static_cast<uint8_t>(c), kSpellMustBeWord | kSpellMustBeNumber);
    };
    size_t start = 0, end = word.size();
    while (start < end && !keeps(word[start]))
        ++start;
    while (end > start && !keeps(word[end - 1]))
        --end;
    return word.substr(start, end - start);
}

}  // namespace

const char* Userdict_Init() {
    FILE* f = Efile_Open(Datapath_UserDict(), "r");
    if (f == nullptr) {
        return kTagInit;
    }
    std::vector<std::string> words;
    char buffer[kUserDictWordChars + 1];
    const char* tag = nullptr;
    try {
        while (std::fscanf(f, " %31s", buffer) == 1) {
            std::string word = Trimmed(buffer);
            if (!word.empty())
                words.push_back(std::move(word));
        }
        if (std::ferror(f))
            tag = kTagFile;
        std::stable_sort(words.begin(), words.end(), LessNoCase);
        words.erase(std::unique(words.begin(), words.end(), EqualNoCase), words.end());
    } catch (const std::bad_alloc&) {
        tag = kTagMemory;
    }
    std::fclose(f);
    if (tag == nullptr) {
        g_words = std::move(words);
    }
    return tag;
}

void Userdict_Free() {
    g_words = {};
}

int32_t Userdict_Count() {
    return static_cast<int32_t>(g_words.size());
}

int32_t Userdict_Find(const char* word) {
    const std::string key(word != nullptr ? word : "");
    const auto it = std::lower_bound(g_words.begin(), g_words.end(), key, LessNoCase);
    return it != g_words.end() && EqualNoCase(*it, key) ? static_cast<int32_t>(it - g_words.begin()) : -1;
}
