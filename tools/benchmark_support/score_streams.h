// Scores made up in the output benchmarks: item bytes written out by hand and put straight into a slot of
// the score's stream tables.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "documents/score_document/score_pages.h"
#include "documents/score_document/score_settings.h"
#include "foundation/text/wide_adapters.h"
#include "score/streams/stream_tables.h"

using Bytes = std::vector<uint8_t>;

inline void Append(Bytes* out, std::initializer_list<uint8_t> bytes) {
    out->insert(out->end(), bytes);
}

// A note of the given value at a stave position; flags4 is the item's fifth byte (stem and beam flags).
inline void Note(Bytes* out, int position, int value, int flags4 = 0) {
    Append(out, {0x0C, static_cast<uint8_t>(value << 2), 0, 0, static_cast<uint8_t>(flags4),
                 static_cast<uint8_t>(position)});
}

// Replaces what the slot holds with the bytes.
inline void SetStream(int slot, const Bytes& bytes) {
    ScoreStreamTable.used[slot] = 0;
    ScoreStream_Reserve(slot, static_cast<int32_t>(bytes.size()) + 8);
    std::memcpy(ScoreStreamTable.base[slot], bytes.data(), bytes.size());
    ScoreStreamTable.used[slot] = static_cast<int32_t>(bytes.size());
}

// A stave of a made-up score: its name and its clef code.
struct NamedStave {
    const char16_t* name;
    int clef;
};

// A score of one system on an A4 page: a stave for each entry of `staves`, slot 1 upwards, each holding
// what stave(clef, base, slot) makes of its clef and its first stave position, base counting up from
// firstBase.
template <typename MakeStave>
void SetScore(std::initializer_list<NamedStave> staves, int firstBase, MakeStave stave) {
    SetStream(0, {0x90});
    int s = 0;
    for (const NamedStave& named : staves) {
        ++s;
        SetStream(s, stave(named.clef, firstBase + s, s));
        u16copy_bounded(MainPageBuffer.staveNames[s], kStaveNameUnits, named.name);
        MainPageBuffer.staveLineCounts[s] = 5;
    }
    MainPageBuffer.streamCount = s + 1;
    ScoreSettings.staveSize = 4;
    ScorePages.pageWidth = 2100;
    ScorePages.pageHeight = 2970;
    ScorePages_Index();
}

// The playback benchmarks' score: four winds, three strings and the piano.
template <typename MakeStave>
void SetEightStaveScore(MakeStave stave) {
    SetScore({{u"Flute", 1},
              {u"Oboe", 1},
              {u"Clarinet", 1},
              {u"Horn", 1},
              {u"Violin", 1},
              {u"Viola", 4},
              {u"Cello", 7},
              {u"Piano", 7}},
             10, stave);
}
