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

// The playback benchmarks' score: eight staves (four winds, three strings, the piano) on an A4 page, each
// named and holding what stave(clef, base, slot) makes of its clef code and its first stave position.
template <typename MakeStave>
void SetEightStaveScore(MakeStave stave) {
    SetStream(0, {0x90});
    const char16_t* names[8] = {u"Flute",  u"Oboe",  u"Clarinet", u"Horn",
                                u"Violin", u"Viola", u"Cello",    u"Piano"};
    const int clefs[8] = {1, 1, 1, 1, 1, 4, 7, 7};
    for (int s = 1; s <= 8; ++s) {
        SetStream(s, stave(clefs[s - 1], 10 + s, s));
        u16copy_bounded(MainPageBuffer.staveNames[s], kStaveNameUnits, names[s - 1]);
        MainPageBuffer.staveLineCounts[s] = 5;
    }
    MainPageBuffer.streamCount = 9;
    ScoreSettings.staveSize = 4;
    ScorePages.pageWidth = 2100;
    ScorePages.pageHeight = 2970;
    ScorePages_Index();
}
