// A voice that begins after its bar's first time slot: the hidden rest in front of it, read from its place
// across the bar, and the bars that need none.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "assembly/rhythm/late_voice_leads.h"

namespace {

struct Event {
    int row;
    uint16_t voice;
    int valueCode;
    int dots;
    int32_t column;
};

struct Bar {
    std::unique_ptr<CandidateTable> table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;

    explicit Bar(const std::vector<Event>& events) {
        for (const Event& e : events) {
            CandidateRecord& r = table->rows[e.row][counts[e.row]++];
            r.voice = e.voice;
            r.valueCode = static_cast<uint16_t>(e.valueCode);
            r.dots = static_cast<uint16_t>(e.dots);
            r.ticks = NoteTicks(e.valueCode, e.dots);
            r.flags = kCandChord | (e.valueCode < 7 ? kCandShortChord : 0);
            r.column = e.column;
            rows = e.row + 1 > rows ? e.row + 1 : rows;
        }
    }
};

// 4/4; the bar's first slot stands at column 835 and its closing bar line at 1400.
TEST(LateVoiceLeads, LeadFromThePlaceAcrossTheBar) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        int voice;  // the voice that gets the lead, -1 for none
        int32_t ticks;
        int valueCode, dots;
    };
    const std::vector<Case> cases = {
        // A crotchet on the second beat under a semibreve (the voice would otherwise begin at the bar's end).
        {"crotchet under a semibreve", {{0, 0, 7, 0, 835}, {1, 1, 5, 0, 968}}, 1, 256, 5, 0},
        // Far to the right: as late as the voice still fits, a dotted minim.
        {"near the bar line", {{0, 0, 7, 0, 835}, {1, 1, 5, 0, 1380}}, 1, 768, 6, 1},
        // Right beside the first slot: still a step after it, since it comes in a later slot.
        {"close to the first slot", {{0, 0, 7, 0, 835}, {1, 1, 5, 0, 850}}, 1, 256, 5, 0},
        // Three crotchets after another voice's minim, the first of them just past the minim: one beat in.
        {"rests under a minim",
         {{0, 1, 6, 0, 835}, {1, 0, 5, 0, 890}, {2, 0, 5, 0, 1000}, {3, 0, 5, 0, 1200}},
         0,
         256,
         5,
         0},
        // Two minims, then a third in another voice that its place would start with the second: it comes
        // after the second, so the place does not give its start.
        {"place before a slot it follows",
         {{0, 0, 6, 0, 835}, {1, 0, 6, 0, 1030}, {2, 1, 6, 0, 1100}},
         -1,
         0,
         0,
         0},
        // The voice fits after the first slot's crotchet: the reading of the slots times it already.
        {"fits after the first slot", {{0, 0, 5, 0, 835}, {1, 1, 5, 0, 968}}, -1, 0, 0, 0},
        // Every voice begins in the first slot.
        {"no late voice", {{0, 0, 7, 0, 835}, {0, 1, 5, 0, 835}, {1, 1, 5, 0, 968}}, -1, 0, 0, 0},
        // Five quavers' lead is no single rest value: nothing is guessed.
        {"lead of no rest value", {{0, 0, 7, 0, 835}, {1, 1, 4, 0, 835 + 5 * 565 / 8}}, -1, 0, 0, 0},
        // The voice alone fills the bar: no room for a lead.
        {"voice fills the bar", {{0, 0, 7, 0, 835}, {1, 1, 7, 0, 968}}, -1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bar bar(c.events);
        VoiceLead leads[kVoiceCount];
        EXPECT_EQ(LateVoiceLeads(*bar.table, bar.counts, bar.rows, 1024, 835, 1400, leads), c.voice >= 0);
        for (int v = 0; v < kVoiceCount; ++v) {
            if (v == c.voice) {
                EXPECT_EQ(leads[v].ticks, c.ticks);
                EXPECT_EQ(leads[v].valueCode, c.valueCode);
                EXPECT_EQ(leads[v].dots, c.dots);
            } else {
                EXPECT_EQ(leads[v].ticks, 0) << "voice " << v;
            }
        }
    }
}

TEST(LateVoiceLeads, NothingWithoutBarLengthOrPlaces) {
    const Bar bar({{0, 0, 7, 0, 835}, {1, 1, 5, 0, 968}});
    VoiceLead leads[kVoiceCount];
    EXPECT_FALSE(LateVoiceLeads(*bar.table, bar.counts, bar.rows, -1, 835, 1400, leads));
    EXPECT_FALSE(LateVoiceLeads(*bar.table, bar.counts, bar.rows, 1024, 0, 1400, leads));  // no marks
    EXPECT_FALSE(LateVoiceLeads(*bar.table, bar.counts, bar.rows, 1024, 835, 835, leads));
    const Bar beyond({{0, 0, 7, 0, 835}, {1, 1, 5, 0, 1500}});  // past the bar line: no place to read
    EXPECT_FALSE(LateVoiceLeads(*beyond.table, beyond.counts, beyond.rows, 1024, 835, 1400, leads));
    for (const VoiceLead& l : leads) {
        EXPECT_EQ(l.ticks, 0);
    }
}

}  // namespace
