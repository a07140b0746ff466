// What shapes the performance rather than the notes: tempo arithmetic, the melodic contour, the texts of
// text items, the programme names, and the state of every stave where writing starts.
#include <algorithm>
#include <cstring>

#include "assembly/text_control_chars.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "output/midi/midi_walk.h"
#include "score/staves/playback_words.h"

namespace {

// Indexed by the size of a melodic interval in semitones, 0 to 12. Thirteen entries match the
// clamp in MelodicContour::Next, so a wider clamp needs a longer table.
constexpr int kContourSteps[13] = {0, 6, 8, 11, 14, 17, 20, 23, 25, 28, 30, 33, 35};
constexpr int kContourMin = 91;
constexpr int kContourMax = 179;
constexpr int kMaxTextUnits = 255;
// Units 1..7 of a text stand for the note symbols of metronome marks, string resources 1294..1300.
constexpr int kNoteSymbolResourceBase = 1293;

// Folds ASCII letters only; accented letters pass through and so compare exactly.
char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

std::u16string ReplaceNoteSymbols(const std::u16string& text) {
    std::u16string out;
    for (char16_t c : text) {
        if (c >= 1 && c <= 7) {
            // Starts zeroed, so a symbol whose string resource cannot be loaded adds nothing to
            // the text.
            char16_t word[64] = {};
            LoadStringW(nullptr, kNoteSymbolResourceBase + c, word, 64);
            out += word;
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string Strip(const std::u16string& text) {
    std::u16string copy = text;
    // The strip works in place on a zero-terminated buffer and may shorten it, so the result is
    // taken up to the first zero rather than by the old size.
    copy.push_back(0);
    Text_StripControlChars(copy.data(), copy.data());
    return std::u16string(copy.c_str());
}

// Units from a head of headSize bytes: 16-bit from stream version 3, 8-bit in the system encoding before.
std::u16string ReadUnits(const ScoreItem* item, int32_t length, int headSize, int count8) {
    std::u16string out;
    if (StreamHasLongTexts()) {
        // An odd trailing byte is dropped by the division, and an item shorter than its head gives
        // no units.
        const int32_t units = std::min<int32_t>((length - headSize) / 2, kMaxTextUnits);
        for (int32_t i = 0; i < units; ++i) {
            out += static_cast<char16_t>(item[headSize + 2 * i] | (item[headSize + 2 * i + 1] << 8));
        }
        return out;
    }
    std::string narrow;
    // count8 comes from a byte inside the item, so the item's real length limits the read as well.
    for (int i = 0; i < count8 && i < kMaxTextUnits && headSize + i < length; ++i) {
        narrow += static_cast<char>(item[headSize + i]);
    }
    const char16_t* wide = Str_FromSystemTextStatic(narrow.c_str());
    return wide != nullptr ? std::u16string(wide) : std::u16string();
}

}  // namespace

int ClampTempo(int64_t tempo) {
    return static_cast<int>(std::clamp<int64_t>(tempo, kMinimumTempo, 1000000));
}

// Turns beats per minute into quarters per minute. Code 5 is the quarter (factor 1), 4 the eighth
// (0.5), 6 the half (2). Compound metres count three units to the beat: 80 in 6/8 gives 80 * 3 *
// 0.5 = 120, while a numerator of 3 stays simple.
float Tempo_QuarterFromBeat(int bpm, int numerator, int denominatorCode) {
    const float f = denominatorCode >= 5 ? static_cast<float>(1 << (denominatorCode - 5))
                                         : 1.0f / static_cast<float>(1 << (5 - denominatorCode));
    if (numerator >= 4 && numerator % 3 == 0) {
        return static_cast<float>(bpm) * 3.0f * f;
    }
    return static_cast<float>(bpm) * f;
}

// A quarter is 256 ticks: at tempo 120, 512 ticks last 512 / (2 * 256) = 1 second.
float Midi_TicksToSeconds(int64_t ticks, int quartersPerMinute) {
    const int tempo = ClampTempo(quartersPerMinute);
    return static_cast<float>(ticks) / (static_cast<float>(tempo) / 60.0f * 256.0f);
}

// Each dot adds half of the previous addition. Value 5 is 256 ticks, 384 with one dot and 448 with
// two. Value 15 is a special case of one tick, whatever its dots.
int32_t ValueTicks(int value, int dots) {
    if (value == 15) {
        return 1;
    }
    const int32_t base = 8 << std::min(value, 14);
    int32_t ticks = base;
    for (int i = 1; i <= dots; ++i) {
        ticks += base >> i;
    }
    return ticks;
}

// Reads item[0] unconditionally, so length must be at least 1. An ending has one more head byte
// than other texts, in both stream formats.
std::u16string StreamTextToWide(const ScoreItem* item, int32_t length, bool strip) {
    const bool ending = (item[0] >> 3) == kTextEnding;
    const int head = StreamHasLongTexts() ? (ending ? 6 : 5) : (ending ? 5 : 4);
    const int count8 = length >= 2 ? item[1] - 2 - (ending ? 1 : 0) : 0;
    // Note symbols are units 1 to 7, within the control range, so they become words before any
    // stripping.
    std::u16string text = ReplaceNoteSymbols(ReadUnits(item, length, head, count8));
    return strip ? Strip(text) : text;
}

// Unlike StreamTextToWide, this leaves note symbols unreplaced and strips every time.
std::u16string StreamLyricToWide(const ScoreItem* item, int32_t length) {
    const int head = StreamHasLongTexts() ? 7 : 6;
    const int count8 = length >= 2 ? item[1] - 4 : 0;
    return Strip(ReadUnits(item, length, head, count8));
}

// Tries each start position in turn. An empty word matches any text, even an empty one.
bool ContainsNoCase(const std::u16string& text, const char* word) {
    const size_t n = std::strlen(word);
    for (size_t at = 0; at + n <= text.size(); ++at) {
        size_t i = 0;
        while (i < n && Lower(text[at + i]) == Lower(static_cast<char16_t>(word[i]))) {
            ++i;
        }
        if (i == n) {
            return true;
        }
    }
    return false;
}

bool EqualsNoCase(const std::u16string& text, const char* word) {
    // With equal lengths only position 0 can match, so the search becomes a comparison of the
    // whole text.
    return text.size() == std::strlen(word) && ContainsNoCase(text, word);
}

// A negative pitch breaks the line: the value is held and the next note starts afresh at 115.
// Otherwise the distance from 128 shrinks to 6/32 and the interval step is added. From 115, two
// semitones up give 128 - 2 + 8 = 134; repeating that pitch gives 129.
int MelodicContour::Next(int pitch) {
    if (pitch < 0) {
        previous_ = -1;
        return value_;
    }
    if (previous_ < 0) {
        value_ = 115;
        previous_ = pitch;
        return value_;
    }
    // Leaps beyond an octave count as an octave, which also keeps the table index in range.
    const int d = std::clamp(pitch - previous_, -12, 12);
    const int t = d < 0 ? -kContourSteps[-d] : kContourSteps[d];
    value_ = std::clamp(128 + 6 * (value_ - 128) / 32 + t, kContourMin, kContourMax);
    previous_ = pitch;
    return value_;
}

// Programmes count from 1 to 128. The result lives in a static buffer that the next call
// overwrites, so copy it to keep it. A bad number, an unopened file or an absent entry gives
// "Unknown".
const char16_t* ProgramNameFromTable(int program) {
    static char16_t name[1024];
    const char16_t* unknown = u"Unknown";
    u16copy_bounded(name, 1024, unknown);
    if (program < 1 || program > 128) {
        return name;
    }
    char16_t path[kPathCapacity] = {};
    ResourcesPath(path, u"GeneralMIDI.txt");
    FILE* file = File_Open(path, kFileRead, true, 0);
    if (file == nullptr) {
        return name;
    }
    std::string line;
    // Matches a line by the digits that open it and takes the name between its first two quotes; a
    // line reading 12 "Bells" answers programme 12. Returns true only once a name is stored.
    auto finishLine = [&]() -> bool {
        size_t digits = 0;
        while (digits < line.size() && static_cast<unsigned char>(line[digits]) >= '!') {
            ++digits;
        }
        int number = 0;
        bool any = false;
        // The bound stops long digit runs before the int can overflow.
        for (size_t i = 0; i < digits && line[i] >= '0' && line[i] <= '9' && number < 100000; ++i) {
            number = number * 10 + (line[i] - '0');
            any = true;
        }
        if (any && number == program) {
            const size_t open = line.find('"');
            const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
            if (close != std::string::npos) {
                std::u16string text;
                for (size_t i = open + 1; i < close && text.size() < 1023; ++i) {
                    text += static_cast<char16_t>(static_cast<unsigned char>(line[i]));
                }
                u16copy_bounded(name, 1024, text.c_str());
                return true;
            }
        }
        return false;
    };
    for (int c = File_Read8(file); c >= 0; c = File_Read8(file)) {
        if (File_AtEnd(file) && c == 0) {
            break;
        }
        // Either character ends a line; the empty line between CR and LF matches nothing.
        if (c == '\n' || c == '\r') {
            if (finishLine()) {
                break;
            }
            line.clear();
            continue;
        }
        if (line.size() < 1023) {
            line += static_cast<char>(c);
        }
    }
    // Handles a last line without a line break. After a match the line is still filled, and this
    // merely stores the same name again.
    if (!line.empty()) {
        finishLine();
    }
    File_Close(file);
    return name;
}

// Walks each stream from its beginning, because the state at starts[slot] depends on all that
// precedes it. Items after the start serve only as a fallback for clef, key and time. starts needs
// an entry for every scanned slot, and out->swing is left alone unless a swing word occurs.
void NoteEventsFromStream(const StreamTable& table, int32_t streamCount, const int32_t* starts,
                          int defaultTempo, ScoreStartState* out) {
    const int32_t slots = std::min<int32_t>(streamCount, kStreamSlots);
    for (int s = 0; s < kStreamSlots; ++s) {
        out->staves[s] = StaveState();
        out->dynamic[s] = 66;
        out->articulation[s] = 100;
        out->programWord[s] = -1;
    }
    // Places compare by the systems before an item, then the bar lines within its system.
    struct Place {
        int64_t systems = -1;
        int64_t bars = -1;
        bool operator>=(const Place& o) const {
            return systems != o.systems ? systems > o.systems : bars >= o.bars;
        }
    };
    // Begins below any real place, so the first comparison succeeds.
    Place latestTime;
    bool timeTaken = false;
    StaveState timeState;
    struct TempoText {
        int64_t tick;
        int value;
        bool relative;
        bool swing;
    };
    std::vector<TempoText> tempos;
    for (int slot = 1; slot < slots; ++slot) {
        const ScoreItem* base = table.base[slot];
        const int32_t used = table.used[slot];
        StaveState state;
        Place place{0, 0};
        bool clefTaken = false;
        bool keyTaken = false;
        bool ownTime = false;
        int64_t barTick = 0;
        for (int32_t p = 0; base != nullptr && p < used;) {
            const int32_t len = ScoreStream_ItemLength(base, used, p);
            // Without this stop a length of zero would keep the loop at the same position for
            // ever.
            if (len <= 0 || base[p] == kEndOfStream) {
                break;
            }
            const ScoreItem* item = base + p;
            const int kind = item[0] & 7;
            const bool before = p < starts[slot];
            if (kind == kItemBar) {
                if (item[0] == kEndOfSystem) {
                    ++place.systems;
                    place.bars = 0;
                } else if ((item[0] & 0x80) == 0) {
                    ++place.bars;
                    // Uses the stave's time signature in force at this bar line, giving tempo
                    // texts a tick that can be compared between staves.
                    barTick += state.BarLength();
                }
            } else if (kind == kItemClef && len >= 2 && (before || !clefTaken)) {
                out->staves[slot].clef = (item[0] >> 3) & 0x0F;
                out->staves[slot].clefVariant = item[1] & 7;
                clefTaken = true;
            } else if (kind == kItemKey && (item[0] & 0x80) == 0 && (before || !keyTaken)) {
                out->staves[slot].keySharps = (item[0] & 0x08) != 0;
                out->staves[slot].keyCount = (item[0] >> 4) & 7;
                keyTaken = true;
            } else if (kind == kItemTimeSig && len >= 2 && (item[1] & 0x88) == 0 && (item[0] >> 3) > 0) {
                // Stored even when the signature is not chosen below, since the bar lengths of
                // this stave depend on it.
                state.numerator = item[0] >> 3;
                state.denominatorCode = item[1] & 7;
                // The time is shared by all staves. Before the start, a signature at the same
                // place or later than the one held replaces it, so ties go to the higher slot.
                // From the start on, one is taken only while no stave has supplied any.
                if ((before && place >= latestTime) || (!before && !ownTime && !timeTaken)) {
                    latestTime = place;
                    timeState = state;
                    timeTaken = true;
                    ownTime = ownTime || before;
                }
            } else if (kind == kItemText && before && item[0] <= 183 + 8) {
                const int sub = item[0] >> 3;
                if (sub == kTextCrescendo) {
                    out->dynamic[slot] = 96;
                } else if (sub == kTextDiminuendo) {
                    out->dynamic[slot] = 48;
                } else if (sub == kTextDynamic || sub == kTextMetronome) {
                    const std::u16string text = StreamTextToWide(item, len, true);
                    uint8_t category = 0;
                    int32_t value = 0;
                    int32_t mark = 0;
                    // A metronome text is tried as a mark first; the word lookup runs only if that
                    // fails.
                    if (sub == kTextMetronome && Tempo_ParseMark(text.c_str(), &mark, nullptr)) {
                        tempos.push_back({barTick, mark, false, false});
                    } else if (Tempo_FromWord(text.c_str(), &category, &value)) {
                        if (sub == kTextDynamic && category == kWordDynamic) {
                            // Percent to the 0 to 127 scale, rounding down: 50 becomes 63.
                            out->dynamic[slot] = value * 127 / 100;
                        } else if (sub == kTextDynamic && category == kWordColour) {
                            // Colour words shift the current level, so their order matters: 10
                            // after the default 66 gives 66 + 12 = 78.
                            out->dynamic[slot] += value * 127 / 100;
                        } else if (sub == kTextDynamic && category == kWordHairpin) {
                            out->dynamic[slot] = value < 0 ? 1 : 127;
                        } else if (sub == kTextDynamic && category == kWordArticulation) {
                            out->articulation[slot] = value;
                        } else if (sub == kTextDynamic && category == kWordInstrument) {
                            out->programWord[slot] = value;
                        } else if (category == kWordSwing) {
                            // Swing shares the tempo list so that the sort below decides which
                            // word comes last.
                            tempos.push_back({barTick, value, false, true});
                        } else if (sub == kTextMetronome &&
                                   (category == kWordTempo || category == kWordRelativeTempo)) {
                            tempos.push_back({barTick, value, category == kWordRelativeTempo, false});
                        }
                    }
                }
            }
            p += len;
        }
        if (!clefTaken) {
            out->staves[slot].clef = 1;
        }
    }
    for (int slot = 1; slot < slots; ++slot) {
        out->staves[slot].numerator = timeState.numerator;
        out->staves[slot].denominatorCode = timeState.denominatorCode;
    }
    out->staves[0] = timeState;
    // Slots were scanned one after another, so the texts must be put in time order. Stability
    // keeps slot and stream order at equal ticks, which matters for relative changes: 120 followed
    // by 50 percent ends at 60, the reverse at 120.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoText& a, const TempoText& b) { return a.tick < b.tick; });
    // Only the default is given in beats and converted here, so the time signature must be settled
    // first.
    int tempo =
        static_cast<int>(Tempo_QuarterFromBeat(defaultTempo, timeState.numerator, timeState.denominatorCode));
    for (const TempoText& t : tempos) {
        if (t.swing) {
            out->swing = std::clamp(t.value, 0, 5);
        } else if (t.relative) {
            // The 64-bit product cannot overflow before the clamp; 80 percent of 120 gives 96.
            tempo = ClampTempo(static_cast<int64_t>(t.value) * tempo / 100);
        } else {
            tempo = t.value;
        }
    }
    out->tempo = ClampTempo(tempo);
}
