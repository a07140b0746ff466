// Where the voices of a stave stand in time inside a bar: lining the voices up at a common point before
// the next event, and completing the voices that have begun once one of them has filled the bar. The MIDI
// writer, the bar-timing check and the rhythm correction all time voices through these.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kVoiceCount = 4;

// positions: tick of each voice; noteLengths / restLengths: what each voice sounds next (0 for none);
// adjust (may be null) is raised to at least 0 for every voice that is moved. Answers the common position.
// The voice-in-use flags survive between calls of one thread (reading and playback may time bars at once); a
// call with all four positions at 0 or below clears them.
int32_t AlignVoiceTimes(int32_t positions[kVoiceCount], const int32_t noteLengths[kVoiceCount],
                        const int32_t restLengths[kVoiceCount], int32_t adjust[kVoiceCount]);
// When voice 0 (or else voice 1) has reached barLength and no voice is beyond it, every other voice that
// has begun is taken to barLength too.
void RaiseVoicePositions(int32_t times[kVoiceCount], int32_t barLength);
// The voice-in-use flags (tests).
void VoiceTimes_Flags(bool flags[kVoiceCount]);

// Ticks: 256 to a quarter note. Value code 15 (an untimed grace) lasts one tick; otherwise the base is 8
// shifted left by the code and each dot i adds the base shifted right by i.
int32_t NoteTicks(int valueCode, int dots);

// The rest value with at most one dot that lasts exactly ticks (value codes up to a whole).
bool SingleRestValue(int32_t ticks, int* valueCode, int* dots);

constexpr int kCandidateRows = 256;
constexpr int kCandidatesPerRow = 4;
constexpr uint16_t kDroppedVoice = 4;

// CandidateRecord flag bits.
constexpr uint16_t kCandChord = 1 << 0;
constexpr uint16_t kCandShortChord = 1 << 1;  // a chord of value code below 7
constexpr uint16_t kCandHeld = 1 << 2;        // chord item byte 3 bit 7
constexpr uint16_t kCandUntimed = 1 << 3;     // left out of timing and voice counts
constexpr uint16_t kCandJoined = 1 << 4;      // joined to the previous chord of its beam
constexpr uint16_t kCandBeamed = 1 << 5;
constexpr uint16_t kCandStemSide = 1 << 6;
constexpr uint16_t kCandHasText = 1 << 7;
constexpr uint16_t kCandLoose = 1 << 8;       // chord item byte 2 bit 2: not counted in a loose voice count
constexpr uint16_t kCandRestMark = 1 << 9;    // rest item byte 1 bit 5
constexpr uint16_t kCandProtected = 1 << 10;  // the correction may neither drop nor change it

// Text flag bits of a record.
constexpr uint8_t kCandTextAttached = 1 << 0;
constexpr uint8_t kCandTextPending = 1 << 1;  // still to be written back as an item of its own

// One chord or rest of a stave's bar as a timing candidate.
struct CandidateRecord {
    uint16_t voice = 0;  // 0..3, kDroppedVoice when the correction dropped it
    int32_t ticks = 0;   // 0 for a multi-bar rest
    uint16_t left = 0;   // from the event's mark-table entry; the mean is its place
    uint16_t right = 0;
    int32_t column = 0;  // across the page: the middle of the event's mark, 0 when the bar has no marks
    uint16_t width = 0;  // across the page: the width of the event's mark (a chord's heads), 0 likewise
    uint16_t valueCode = 0;
    uint16_t dots = 0;
    uint16_t flags = 0;
    uint8_t lowestHead = 32;  // staff positions; a rest has 32 and 0
    uint8_t highestHead = 0;
    int8_t forcedStem = 0;      // -1 down, +1 up, 0 free
    int32_t tupletSpan = 0;     // sounding length of the tuplet, 128th notes
    int32_t tupletLastRow = 0;  // last row of the tuplet that starts here
    uint8_t tupletCount = 0;    // 0: no tuplet starts here
    uint8_t tupletUnit = 0;     // written unit length - 1, 128th notes
    uint16_t tupletLayout = 0;
    int32_t tupletMark[4] = {};  // the tuplet item's mark-table entry; all 0 asks for a new mark
    uint8_t tupletFlags = 0;     // bit 0: bracket
    uint8_t text[5] = {};
    int32_t textMark[4] = {};
    uint8_t textFlags = 0;
    uint8_t textKind = 0x7F;  // first byte of the text item the text came from, kept on write-back
};

// Up to 256 time slots of up to four records each; the row counts are kept beside it.
struct CandidateTable {
    CandidateRecord rows[kCandidateRows][kCandidatesPerRow];
};

// Small readings of candidate records and row counts, shared by the timing, tuplet and rhythm files.
namespace candidate_rows {
inline bool Live(const CandidateRecord& r) {
    return r.voice < kVoiceCount;
}
inline bool IsChord(const CandidateRecord& r) {
    return (r.flags & kCandChord) != 0;
}
inline bool Has(const CandidateRecord& r, uint16_t bit) {
    return (r.flags & bit) != 0;
}
// A live hidden rest short enough to stand in a beam: one that keeps the time of a head drawn on another
// stave, which a beam crossing between the staves reaches.
inline bool IsHiddenBeamRest(const CandidateRecord& r) {
    return Live(r) && !IsChord(r) && Has(r, kCandRestMark) && r.valueCode <= 4;
}
// A row's count as far as the row can hold, whatever a damaged count says.
inline int RowCount(const int32_t counts[], int row) {
    const int32_t n = counts[row];
    return n < 0 ? 0 : (n > kCandidatesPerRow ? kCandidatesPerRow : n);
}
inline int ClampRows(int rows) {
    return rows < 0 ? 0 : (rows > kCandidateRows ? kCandidateRows : rows);
}
}  // namespace candidate_rows

// Fills times[v] with where voice v stands at the end of the table (tuplets scaled), mostEvents (may be
// null) with the most events of one voice; true when some event lasts a whole note or more.
bool VoiceTimeRange(const CandidateTable& table, const int32_t counts[], int rowCount,
                    int32_t times[kVoiceCount], int32_t* mostEvents);
// A voice of hidden rests for heads drawn on another stave that enters the bar alone while another voice's
// unbeamed note still sounds (the other hand's beam dipping onto this stave under a minim) starts where its
// place between the rows around it puts it, or, with nothing of the other voices after it, so that it ends
// with them, not after everything sounding; the timing reads it so when that start lies one rest value, with
// at most one dot, after the row before it, which has room for one more event. Each such entry gives a lead:
// the hidden rest of the voice that, sounding with that row, starts the voice there in the written bar.
struct HiddenLead {
    int row = -1;
    int voice = 0;
    int32_t ticks = 0;
};
std::vector<HiddenLead> HiddenVoiceLeads(const CandidateTable& table, const int32_t counts[], int rowCount);
// Where each row of the table starts in time (tuplets scaled), as VoiceTimeRange times the voices.
void RowOnsets(const CandidateTable& table, const int32_t counts[], int rowCount,
               int32_t onsets[kCandidateRows]);
// How often the page's spacing contradicts the bar's timing: pairs of steps from row to row where the step
// that takes longer in time is the narrower one on the page. Engravers give longer notes more room, so
// of two readings that time the bar equally well the one with fewer contradictions is the likelier.
// Rows without a place on the page are passed by.
int32_t SpacingContradictions(const CandidateTable& table, const int32_t counts[], int rowCount);
// The value the non-zero values and v (-1: none) share; -1 when two differ; 0 when all four are 0.
int32_t MergeVoiceCandidates(const int32_t values[kVoiceCount], int32_t v);
// How many voices the bar needs, 1..4. strict counts chords flagged kCandLoose too.
int CountBarVoices(const CandidateTable& table, const int32_t counts[], int rowCount, bool strict,
                   bool restsCountTwice);
// Whether two chords share a stem side; with one voice a forced stem counts as both sides.
bool SameStemSide(const CandidateRecord& a, const CandidateRecord& b, int voices);
// With barLength >= 0 the summed distance of the non-zero times from it; with -1 the largest summed
// distance of one non-zero time from the others.
int32_t VoiceTimeSpread(const int32_t times[kVoiceCount], int32_t barLength);
int32_t VoiceTimeDeviation(const int32_t times[kVoiceCount], int32_t barLength);
int32_t SumVoiceTimes(const int32_t times[kVoiceCount]);
// Whether each voice keeps its stem side once the bar holds chords together (but a voice holding hidden
// rests for heads drawn on another stave, a beam's voice crossing between the staves), and every joined
// beamed chord follows a beamed one of its voice.
bool VoiceStemsConsistent(const CandidateTable& table, const int32_t counts[], int rowCount);
