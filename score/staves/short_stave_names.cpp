// Short stave names. The instrument names of the three lists are searched at the word starts of the
// lower-cased name; the longest that has a short form wins, the first found among equally long ones.
#include "score/staves/short_stave_names.h"

#include <algorithm>
#include <string>

#include "foundation/text/text_conversion.h"
#include "score/staves/instrument_name_lists.h"

namespace {

constexpr char16_t kHyphen = 45;
constexpr char16_t kPoint = u'.';
// Characters a word keeps before the point.
constexpr int kKeptCharacters = 3;

struct ShortNameState {
    std::u16string result;
};
ShortNameState g_shortName;

bool IsSpace(char16_t unit) {
    return unit == 0x20 || (unit >= 9 && unit <= 13) || unit == 0xA0 || unit == 0x3000 ||
           (unit >= 0x2000 && unit <= 0x200A);
}

bool IsWordUnit(char16_t unit) {
    return Char_IsAlnum(unit) || Char_IsCJK(unit);
}

std::u16string Lowered(std::u16string text) {
    WStr_ToLowerInPlace(text.data());
    return text;
}

// Position of the entry's name in the lower-cased input, found at position 0 or at a word start; -1 when
// it is not there.
long FindAtWordStart(const std::u16string& input, const std::u16string& name) {
    const long limit = static_cast<long>(input.size()) - static_cast<long>(name.size());
    const int n = static_cast<int>(name.size());
    long pos = 0;
    while (pos <= (limit > 0 ? limit : 0)) {
        if (Str_CompareNoCaseN(input.c_str() + pos, name.c_str(), n) == 0) {
            return pos;
        }
        while (pos < static_cast<long>(input.size()) && IsWordUnit(input[pos])) {
            ++pos;
        }
        while (pos < static_cast<long>(input.size()) && !IsWordUnit(input[pos])) {
            ++pos;
        }
        if (pos >= static_cast<long>(input.size())) {
            break;
        }
    }
    return -1;
}

// Every word cut to its first three characters, with a point when the word was longer.
std::u16string Abbreviated(const std::u16string& input) {
    std::u16string out;
    int k = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        const char16_t unit = input[i];
        if (IsSpace(unit) || unit == kHyphen) {
            out.push_back(unit);
            k = 0;
        } else if (k >= kKeptCharacters) {
            ++k;
        } else {
            out.push_back(unit);
            const bool atEnd = i + 1 >= input.size();
            if (k == kKeptCharacters - 1 && !atEnd && !IsSpace(input[i + 1])) {
                out.push_back(kPoint);
                k = kKeptCharacters;
            } else {
                ++k;
            }
        }
    }
    return out;
}

}  // namespace

const char16_t* StaveName_Standardise(const char16_t* name) {
    const std::u16string input = name != nullptr ? std::u16string(name) : std::u16string();
    const std::u16string lower = Lowered(input);
    size_t bestLength = 0;
    long bestPosition = 0;
    std::u16string bestShort;
    for (int list = 0; list < kInstrumentNameListCount; ++list) {
        const int32_t count = InstrumentNameList_Count(list);
        for (int32_t i = 0; i < count; ++i) {
            InstrumentNameEntry entry;
            InstrumentNameList_Entry(list, i, &entry);
            if (entry.shortForm == nullptr) {
                continue;
            }
            const std::u16string candidate =
                Lowered(std::u16string(Str_FromSystemText(entry.name, false, 1)));
            if (candidate.size() <= bestLength) {
                continue;
            }
            const long position = FindAtWordStart(lower, candidate);
            if (position >= 0) {
                bestLength = candidate.size();
                bestPosition = position;
                bestShort = Str_FromSystemText(entry.shortForm, false, 1);
            }
        }
    }
    if (bestLength > 0) {
        const size_t tail = std::min(input.size(), static_cast<size_t>(bestPosition) + bestLength);
        g_shortName.result =
            input.substr(0, static_cast<size_t>(bestPosition)) + bestShort + input.substr(tail);
    } else {
        g_shortName.result = Abbreviated(input);
    }
    return g_shortName.result.c_str();
}
