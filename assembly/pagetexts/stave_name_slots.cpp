// Stave names and stream slots. On a score's first page the names of the fullest system name the
// streams; on later pages a stave whose name matches a stream's feeds it. Names are matched against the
// instrument name lists letter by letter, so that one misread letter, or up to two units more or fewer,
// still finds the instrument.
#include "assembly/pagetexts/stave_name_slots.h"

#include <algorithm>
#include <cstring>

#include "assembly/stave_group_lookups.h"
#include "assembly/text_control_chars.h"
#include "assembly/texts/shared_text_routines.h"
#include "documents/page_store/page_buffer.h"
#include "foundation/messages/messages.h"
#include "foundation/tasks/tasks.h"
#include "foundation/text/text_conversion.h"
#include "platform/text/text_classes.h"
#include "score/staves/instrument_name_lists.h"
#include "score/streams/page_start_table.h"
#include "score/streams/stream_tables.h"

int16_t ScoreStaveSmallFlags[65] = {};

namespace {

constexpr int32_t kMaxSlots = kStreamSlots;  // slot 0 the page texts, 1 to 64 staves
constexpr int32_t kNameBuffer = kTextLineUnits;
// A list name is taken while the read text differs from it by at most this much.
constexpr int32_t kMostDifference = 2;
constexpr int32_t kLettersDiffer = 2;
constexpr char16_t kNoLetter = 10;

// What one run of InterpretPageTexts keeps for ReadStaveName: the stave that feeds each slot that a name
// between two staves added.
struct StaveNameState {
    int32_t feederOfSlot[kMaxSlots] = {};
};
StaveNameState g_state;

PageBuffer& ActivePageBuffer() {
    return IsMainTask() ? MainPageBuffer : RecogPageBuffer;
}

int32_t SlotCount(const PageBuffer& page) {
    return std::clamp(page.streamCount, 0, kMaxSlots);
}

struct Group {
    int32_t start = 0;
    int32_t size = 0;
};

// The first group with the most staves.
Group LargestGroup(const StaveRecord* staves, int32_t count) {
    Group best;
    for (int32_t i = 0; i < count;) {
        int32_t j = i + 1;
        while (j < count && staves[j].system == staves[i].system) {
            ++j;
        }
        if (j - i > best.size) {
            best = {i, j - i};
        }
        i = j;
    }
    return best;
}

int32_t GroupStart(const StaveRecord* staves, int32_t stave) {
    int32_t s = stave;
    while (s > 0 && staves[s - 1].system == staves[stave].system) {
        --s;
    }
    return s;
}

bool IsSmall(const StaveRecord& s) {
    if (s.kind == kStaveFewLines || s.lines < 0 || s.lines >= kStaveHeightFloorSlots) {
        return false;
    }
    return s.bottomY - s.topY < RecogScale.StaveHeightFloor[s.lines];
}

// Digits the OCR kit reads for letters of a name; control characters go.
int32_t CleanName(const char16_t* text, char16_t* out) {
    int32_t n = 0;
    for (int32_t i = 0; i < kNameBuffer - 1 && text[i] != 0; ++i) {
        char16_t c = text[i];
        if (IsControlChar(c)) {
            continue;
        }
        c = c == u'0' ? u'O' : c == u'1' ? u'I' : c == u'5' ? u'S' : c;
        out[n++] = c;
    }
    out[n] = 0;
    return n;
}

// How far a list name lies from the read text: differing letters count 2, units left over 1 each; -1
// when the letters alone differ by more than kMostDifference.
int32_t NameDifference(const char16_t* read, int32_t readLength, const char16_t* name, int32_t nameLength) {
    int32_t a = 0;
    int32_t b = 0;
    int32_t sum = 0;
    while (a < readLength && b < nameLength) {
        sum += CompareNextLetters(read, readLength, &a, name, nameLength, &b);
        if (sum > kMostDifference) {
            return -1;
        }
        ++a;
        ++b;
    }
    return sum + std::max(readLength - a, 0) + std::max(nameLength - b, 0);
}

// The list name nearest the read text, into winner; false when none is near enough.
bool MatchInstrumentName(const char16_t* read, int32_t readLength, char16_t* winner) {
    int32_t best = -1;
    for (int list = 0; list < kInstrumentNameListCount; ++list) {
        if (!InstrumentNameList_Loaded(list)) {
            continue;
        }
        const int32_t count = InstrumentNameList_Count(list);
        for (int32_t e = 0; e < count; ++e) {
            InstrumentNameEntry entry{};
            if (!InstrumentNameList_Entry(list, e, &entry)) {
                continue;
            }
            for (const char* bytes : {entry.name, entry.shortForm}) {
                if (bytes == nullptr) {
                    continue;
                }
                const char16_t* name = Str_FromSystemText(bytes, false, 1);
                const int32_t nameLength = TextLength(name, kNameBuffer);
                const int32_t d = NameDifference(read, readLength, name, nameLength);
                if (d < 0 || d > kMostDifference || (best >= 0 && d >= best) || nameLength >= kNameBuffer) {
                    continue;
                }
                std::copy(name, name + nameLength + 1, winner);
                best = d;
                if (d == 0) {
                    return true;
                }
            }
        }
    }
    return best >= 0;
}

void SetName(PageBuffer& page, int32_t slot, const char16_t* name) {
    const int32_t n = std::min(TextLength(name, kNameBuffer), kStaveNameMaxUnits);
    std::copy(name, name + n, page.staveNames[slot]);
    page.staveNames[slot][n] = 0;
}

int32_t NameLength(const PageBuffer& page, int32_t slot) {
    return TextLength(page.staveNames[slot], kStaveNameUnits);
}

// Whether a stave of stave's group other than it feeds slot already.
bool SlotFedInGroup(const StaveRecord* staves, int32_t count, int32_t stave, int32_t slot) {
    for (int32_t i = GroupStart(staves, stave); i < count && staves[i].system == staves[stave].system; ++i) {
        if (i != stave && staves[i].indexInSystem == slot) {
            return true;
        }
    }
    return false;
}

// The first stream that suits the stave: same size, line count and tablature kind.
bool StreamFits(const StaveRecord& s, int32_t i) {
    const bool small = IsSmall(s);
    const bool tab = s.kind == kStaveTablature;
    return (s.kind == kStaveFewLines || small == (ScoreStaveSmallFlags[i] == 1)) &&
           MainPageBuffer.staveLineCounts[i] == s.lines && tab == (MainPageBuffer.tablatureFlags[i] == 1);
}

void AssignStreams(StaveRecord* staves, int32_t count, int32_t streams) {
    for (int32_t start = 0; start < count;) {
        int32_t end = start + 1;
        while (end < count && staves[end].system == staves[start].system) {
            ++end;
        }
        int32_t previous = 0;
        for (int32_t k = start; k < end; ++k) {
            StaveRecord& s = staves[k];
            const int32_t remaining = end - k;
            const int32_t v = s.indexInSystem > previous ? s.indexInSystem : previous + 1;
            int32_t chosen = -1;
            for (int32_t i = v; i < streams - remaining + 1 && i < kMaxSlots; ++i) {
                if (StreamFits(s, i)) {
                    chosen = i;
                    break;
                }
            }
            if (chosen < 0) {
                const bool tab = s.kind == kStaveTablature;
                for (int32_t i = v; i < streams && i < kMaxSlots; ++i) {
                    if (tab == (MainPageBuffer.tablatureFlags[i] == 1)) {
                        chosen = i;
                        break;
                    }
                }
            }
            if (chosen < 0) {
                chosen = v;
            }
            if (streams - chosen < remaining) {
                // Too few streams left for the rest of the group: this stave takes the last stream that
                // leaves one for each later stave, and the earlier staves step down below it.
                chosen = std::max(streams - remaining, 1);
                int32_t below = chosen;
                for (int32_t j = k - 1; j >= start; --j) {
                    if (staves[j].indexInSystem >= below) {
                        staves[j].indexInSystem = static_cast<int16_t>(below - 1);
                    }
                    below = staves[j].indexInSystem;
                }
            }
            s.indexInSystem = static_cast<int16_t>(chosen);
            previous = chosen;
        }
        start = end;
    }
}

template <class Record>
void OfferNames(Record* records, int32_t count, StaveRecord* staves, int32_t staveCount, int32_t stave) {
    for (int32_t i = 0; i < count; ++i) {
        Record& r = records[i];
        if (r.kind == kTextKindConsumed) {
            continue;
        }
        r.kind = kTextKindNone;
        r.text[sizeof r.text / sizeof r.text[0] - 1] = 0;
        if (r.text[0] == kFlowWordMarker || r.text[0] == kPedalWordMarker) {
            continue;
        }
        ReadStaveName(r.text, r.top, r.right, r.bottom, staves, staveCount, &r.kind, stave);
    }
}

}  // namespace

char16_t NextLetter(const char16_t* units, int32_t count, int32_t* position) {
    while (*position < count) {
        if (Char_IsAlpha(units[*position])) {
            return units[*position];
        }
        ++*position;
    }
    return kNoLetter;
}

int32_t CompareNextLetters(const char16_t* read, int32_t readLength, int32_t* readPosition,
                           const char16_t* name, int32_t nameLength, int32_t* namePosition) {
    const char16_t a = TextCase_Upper(NextLetter(read, readLength, readPosition));
    const char16_t b = TextCase_Upper(NextLetter(name, nameLength, namePosition));
    return a == b ? 0 : kLettersDiffer;
}

bool ReadStaveName(const char16_t* text, int32_t top, int32_t right, int32_t bottom, StaveRecord* staves,
                   int32_t staveCount, uint8_t* kind, int32_t stave) {
    if (text == nullptr || !ReadTextTypeOn(kSwitchStaveNames) || RecogScale.HandwritingPass || stave < 0 ||
        stave >= staveCount) {
        return false;
    }
    char16_t clean[kNameBuffer];
    const int32_t length = CleanName(text, clean);
    if (std::none_of(clean, clean + length, Char_IsAlpha)) {
        return false;
    }
    // The stave the text names: the first one right of it at its height, or two staves of a group when
    // the text stands between them, left of them as a name stands (words sung between the staves, or a
    // dynamic there, are no name).
    int32_t named = -1;
    bool between = false;
    for (int32_t i = 0; i < staveCount && named < 0; ++i) {
        const StaveRecord& s = staves[i];
        if (i + 1 < staveCount && staves[i + 1].system == s.system && top >= s.bottomY &&
            bottom <= staves[i + 1].topY && right < std::min(s.leftX, staves[i + 1].leftX)) {
            if (i != stave) {
                return false;
            }
            named = i;
            between = true;
        } else if (s.leftX > right && s.topY < bottom && top < s.bottomY) {
            named = i;
        }
    }
    if (named != stave) {
        return false;
    }
    char16_t winner[kNameBuffer];
    if (!MatchInstrumentName(clean, length, winner)) {
        std::copy(clean, clean + length + 1, winner);
    }
    *kind = kTextKindConsumed;
    char16_t name[kStaveNameMaxUnits + 1];
    const char16_t* recased = Text_MatchWordCase(clean, winner);
    const int32_t n = std::min(TextLength(recased, kMatchWordCaseUnits), kStaveNameMaxUnits);
    std::copy(recased, recased + n, name);
    name[n] = 0;

    PageBuffer& page = ActivePageBuffer();
    const Group largest = LargestGroup(staves, staveCount);
    const int32_t start = GroupStart(staves, stave);
    const int32_t place = stave - start + 1;
    if (PageStartTable.currentPage == 0 && (start == largest.start || staves[stave].system == 0)) {
        for (int32_t slot = place; slot <= place + (between ? 1 : 0) && slot < kMaxSlots; ++slot) {
            if (TextLength(name, kNameBuffer) > NameLength(page, slot)) {
                SetName(page, slot, name);
            }
        }
        return true;
    }
    staves[stave].indexInSystem = -1;
    if (SlotCount(page) < 2) {
        return true;
    }
    for (int32_t slot = 1; slot < SlotCount(page); ++slot) {
        if (std::char_traits<char16_t>::compare(page.staveNames[slot], name, n + 1) != 0 ||
            NameLength(page, slot) != n || SlotFedInGroup(staves, staveCount, stave, slot)) {
            continue;
        }
        staves[stave].indexInSystem = static_cast<int16_t>(slot);
        const int32_t next = slot + 1;
        if (between && stave + 1 < staveCount && next < kMaxSlots &&
            !SlotFedInGroup(staves, staveCount, stave + 1, next)) {
            staves[stave + 1].indexInSystem = static_cast<int16_t>(next);
            if (next == SlotCount(page)) {
                // The next stave's slot is one past the page's last: it becomes a slot of its own.
                SetName(page, next, name);
                g_state.feederOfSlot[next] = stave + 1;
                page.streamCount = next + 1;
            }
        }
        break;
    }
    return true;
}

bool InterpretPageTexts(TextItem* texts, int32_t* textCount, TextLine* lines, int32_t* lineCount,
                        StaveRecord* staves, int32_t* staveCount) {
    const int32_t count = std::clamp(*staveCount, 0, kMaxSlots - 1);
    const int32_t items = std::clamp(*textCount, 0, kMaxTextItems);
    const int32_t longs = std::clamp(*lineCount, 0, kMaxTextLines);
    PageBuffer& page = ActivePageBuffer();
    const Group largest = LargestGroup(staves, count);
    const int32_t needed = std::min(largest.size + 1, kMaxSlots);
    // A score without pages starts its slots afresh: names and properties left from an earlier score must
    // not pass to it (an old, longer name would even keep the new one out).
    const int32_t old = PageStartTable.pageCount == 0 ? 0 : SlotCount(page);
    for (int32_t slot = old; slot < needed; ++slot) {
        page.staveNames[slot][0] = 0;
    }
    if (PageStartTable.pageCount == 0 || old < needed) {
        page.streamCount = needed;
    }
    std::fill(std::begin(g_state.feederOfSlot), std::end(g_state.feederOfSlot), -1);
    for (int32_t i = 0; i < count; ++i) {
        staves[i].indexInSystem = -1;
    }
    for (int round = 0; round < 2; ++round) {
        for (int32_t i = 0; i < count; ++i) {
            const bool inLargest = i >= largest.start && i < largest.start + largest.size;
            if (inLargest != (round == 0)) {
                continue;
            }
            OfferNames(lines, longs, staves, count, i);
            OfferNames(texts, items, staves, count, i);
        }
    }
    // New slots take their properties from the stave of the fullest system in their place, or from the
    // stave that a name added them for.
    const int32_t now = SlotCount(page);
    for (int32_t f = std::min(old, now); f < now; ++f) {
        if (f == 0) {
            Msgs_Lookup("MGS_basestave", page.staveNames[0], kStaveNameUnits);
            MainPageBuffer.staveLineCounts[0] = 0;
            MainPageBuffer.tablatureFlags[0] = 0;
            ScoreStaveSmallFlags[0] = 0;
            continue;
        }
        const int32_t source = f <= largest.size ? largest.start + f - 1 : g_state.feederOfSlot[f];
        if (source < 0 || source >= count) {
            continue;
        }
        const StaveRecord& s = staves[source];
        MainPageBuffer.staveLineCounts[f] = s.lines;
        ScoreStaveSmallFlags[f] = IsSmall(s) && f <= largest.size ? 1 : 0;
        MainPageBuffer.tablatureFlags[f] = s.kind == kStaveTablature ? 1 : 0;
    }
    AssignStreams(staves, count, SlotCount(page));
    return true;
}
