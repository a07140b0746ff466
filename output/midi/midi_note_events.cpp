// The stave walk of one instrument track: rests and chords become timed note events, gathered a bar at a
// time in an ordered list and written when the bar ends. Timing (values, dots, tuplets, grace notes, ties,
// voices, swing), pitches (clefs, accidentals, keys, transposition, percussion, tablature) and velocities
// (dynamics, hairpins, accents, contour) are worked out here; the walk order comes from the play order.
#include <algorithm>
#include <cstring>

#include "assembly/rhythm/voice_times.h"
#include "documents/page_store/page_buffer.h"
#include "foundation/text/text_conversion.h"
#include "output/midi/midi_walk.h"
#include "output/midi/playback_timing.h"
#include "score/items/chord_item.h"
#include "score/items/pitch_spelling.h"
#include "score/staves/instruments.h"
#include "score/staves/playback_words.h"

namespace {

// These limits hold for a single bar, because WriteBar empties the three lists. Events or texts
// that find their list full are dropped.
constexpr int kEventCapacity = 4096;
constexpr int kChordCapacity = 1024;
constexpr int kTextCapacity = 1536;
// Room() takes a new group member only while at least 17 event slots and 5 chord slots are free,
// which leaves space for what FinishGroup inserts when it strikes the group.
constexpr int kEventRoomForMember = 4079;
constexpr int kChordRoomForMember = 1019;
constexpr int kMaxHeads = 31;
// Accident memory for every value a head's position field can hold (0..31).
constexpr int kMemoryPositions = 32;
// Ticks by which an off-beat eighth is delayed, by swing setting. With 42 the eighth at tick 128
// sounds at 170, about two thirds of the 256-tick quarter; with 64 it sounds at 192, three
// quarters of it.
constexpr int kSwingOffsets[6] = {0, 17, 26, 37, 42, 64};
// MIDI note of the staff's bottom line for each clef code. The letter in the next table must name
// the same note, because ClefPitch subtracts that letter's semitones to reach the C below.
constexpr int kClefBottomLine[8] = {67, 64, 60, 57, 53, 50, 47, 43};
constexpr int kClefBottomLetter[8] = {4, 2, 0, 5, 3, 1, 6, 4};  // C = 0 .. B = 6
constexpr int kScaleSemitones[7] = {0, 2, 4, 5, 7, 9, 11};
// Semitones by the accidental code in a head's top three bits. Code 0 means no accidental is
// written, while code 1 is a written one worth 0, so it cancels what the key or an earlier head
// left in memory_.
constexpr int kAccidentalOffsets[8] = {0, 0, 1, -1, 2, -2, 1, -1};
constexpr int kVariantOffsets[5] = {0, -12, 12, -24, 24};

// The kind decides what MidiEvent::data holds: an index into chords_ for note on and off, an index
// into texts_ for text, the program number for a program change, and an unused 0 for a rest.
enum EventKind { kNoteOff = 0, kNoteOn = 1, kRestEvent = 2, kTextEvent = 3, kProgramEvent = 5 };

struct MidiEvent {
    int kind;
    int data;
    // Ticks from the start of the current bar, not from the start of the track.
    int32_t time;
    int32_t length;
    // One bit per voice, tested against the track's voiceMask. Texts and program changes carry 15,
    // so they belong to all four voices.
    uint8_t mask;
    PlaybackItemPlace place;
    // Stays 0 when no place on a page was found; WriteBar then adds no playback timing for the
    // event.
    int16_t page;
};

// The note-on and note-off of a chord share one record, so a change to its velocity or its cut
// flag reaches both without touching the event list.
struct MidiChordRecord {
    int heads = 0;
    int pitches[kMaxHeads + 1] = {};
    // Set when the note-on falls past the bar end and is dropped, so that the matching note-off is
    // dropped too.
    bool cut = false;
    int base = 0;
    int accent = 0;
};

struct MidiTextRecord {
    std::u16string text;
    int kind;  // 1 marker, 2 lyric
};

// A running tuplet: total written ticks are squeezed into real sounding ticks from start, and
// elapsed counts the written ticks used so far.
struct Tuplet {
    bool open = false;
    int32_t real = 0;
    int32_t total = 0;
    int32_t start = 0;
    int32_t elapsed = 0;
};

// A tied chord that still waits for its note-off. It copies the pitches instead of keeping an
// index, because chords_ is emptied at the bar line and a tie may cross it.
struct HeldChord {
    bool valid = false;
    int heads = 0;
    int pitches[kMaxHeads + 1] = {};
};

// The clef pitch of a staff position: the bottom line is position 12, one diatonic step a unit.
int ClefPitch(int clef, int position) {
    const int steps = kClefBottomLetter[clef] + (position - 12);
    // This rounds towards minus infinity, so letter stays in 0..6 below the C as well. With clef 1
    // and position 9, steps is -1, octave -1 and letter 6, giving 64 - 4 - 12 + 11 = 59, the B
    // below middle C.
    const int octave = steps >= 0 ? steps / 7 : -((6 - steps) / 7);
    const int letter = steps - octave * 7;
    return kClefBottomLine[clef] - kScaleSemitones[kClefBottomLetter[clef]] + octave * 12 +
           kScaleSemitones[letter];
}

// Turns the walk's callbacks into track bytes in two stages. Rests and chords that sound together
// collect in an open group; FinishGroup turns the group into events timed from the bar start, and
// WriteBar writes the sorted events as deltas. Anything that changes clef, key, metre or position
// closes the group first.
class TrackWriter : public WalkVisitor {
public:
    TrackWriter(const TrackSetup& setup, std::vector<uint8_t>* out) : s_(setup), out_(out) {
        const StaveState& start = setup.start->staves[setup.walk.slot];
        clef_ = start.clef;
        variant_ = start.clefVariant;
        keySharps_ = start.keySharps;
        keyCount_ = start.keyCount;
        barLength_ = setup.walk.state.BarLength();
        dynamic_ = setup.start->dynamic[setup.walk.slot];
        articulation_ = setup.start->articulation[setup.walk.slot];
        RefillMemory();
        events_.reserve(kEventCapacity);
        chords_.reserve(kChordCapacity);
        // A negative program word means none is set. The event sits at tick 0 of the first bar,
        // where a later instrument word at the same tick replaces it.
        if (!setup.percussion && setup.start->programWord[setup.walk.slot] >= 0) {
            Insert(0, setup.start->programWord[setup.walk.slot], kProgramEvent, 0, 15);
        }
    }

    void Finish() {
        FinishGroup();
        // Notes after the last bar line have not been written yet. They go out as a bar that is
        // not counted, so the bar table gains no entry and the empty state and key are not read.
        if (content_ || !events_.empty()) {
            WriteBar(StaveState{}, PlaceKey{}, false);
        }
        AppendVarLen(out_, 1);
        out_->insert(out_->end(), {0xFF, 0x2F, 0x00});
    }

    void Item(const ScoreItem* item, int32_t length, int32_t position, const StaveState& state) override {
        const int kind = item[0] & 7;
        switch (kind) {
            case kItemClef:
                FinishGroup();
                clef_ = state.clef;
                variant_ = state.clefVariant;
                RefillMemory();
                break;
            case kItemKey:
                FinishGroup();
                // With the top bit set the item changes nothing here, and the previous key stays
                // in force.
                if ((item[0] & 0x80) == 0) {
                    keySharps_ = state.keySharps;
                    keyCount_ = state.keyCount;
                    // The key signature goes straight to the track with delta 0, ahead of this
                    // bar's events; carry_ is left for the next event. Flats are negative, so
                    // three flats give -3, stored as 0xFD, and the last byte 0 says major.
                    out_->insert(out_->end(),
                                 {0x00, 0xFF, 0x59, 0x02,
                                  static_cast<uint8_t>(keySharps_ ? keyCount_ : -keyCount_), 0x00});
                    RefillMemory();
                }
                break;
            case kItemTimeSig:
                FinishGroup();
                barLength_ = state.BarLength();
                break;
            case kItemRest:
                // A rest joins the open group only if its top bit is set and it is not a multi-bar
                // rest; otherwise the group before it is struck first.
                if ((item[0] & 0x80) == 0 || (item[0] & 0x08) != 0 || !groupOpen_) {
                    FinishGroup();
                }
                AddRest(item, length, position);
                break;
            case kItemChord:
                // The length test comes first because item[1] may not exist in a shorter item. Bit
                // 0 of that byte marks a chord that sounds with the group already open.
                if (length < 2 || (item[1] & 1) == 0 || !groupOpen_) {
                    FinishGroup();
                }
                AddChord(item, length, position);
                break;
            case kItemSpan:
                // Spans and texts leave the group open, so a tie, slur or tuplet here acts on the
                // group being gathered, which is struck later.
                ApplySpan(item, length);
                break;
            case kItemText:
                ApplyText(item, length);
                break;
            default:
                break;
        }
    }

    void BarEnd(const StaveState& state, const PlaceKey& key) override {
        FinishGroup();
        WriteBar(state, key, true);
    }

    // The silence is added to the delta of the next event written; the bar clock and the seconds
    // count do not move.
    void Silence(int32_t ticks) override { carry_ += ticks; }
    void Page(int32_t page) override { page_ = page; }
    // Playback continues from another place in the score, so the group from before the jump is
    // struck under the old state before the new one is taken over.
    void Jumped(const StaveState& state) override {
        FinishGroup();
        clef_ = state.clef;
        variant_ = state.clefVariant;
        keySharps_ = state.keySharps;
        keyCount_ = state.keyCount;
        barLength_ = state.BarLength();
        RefillMemory();
    }
    // An open group counts as content too, since content_ is set only when the group is finished.
    bool BarHasContent() const override { return content_ || groupOpen_; }
    void Borrowed(bool borrowed) override {
        // Strike reads borrowed_, so the pending group must be finished under the old value. While
        // the flag is set, notes and rests advance the time but make no events.
        FinishGroup();
        borrowed_ = borrowed;
    }

private:
    // ---- Event list ----
    void Insert(int32_t time, int data, int kind, int32_t length, uint8_t mask) {
        // The new event goes before those of equal time, whereas InsertPlaced goes after them. A
        // note-off thus precedes a note-on at the same tick, and a repeated pitch is released
        // before it is struck again.
        auto at =
            std::find_if(events_.begin(), events_.end(), [&](const MidiEvent& e) { return e.time >= time; });
        if (kind == kProgramEvent) {
            // One program change is kept per tick, and the latest wins. The replacement needs no
            // new slot, so it works on a full list too.
            for (auto it = at; it != events_.end() && it->time == time; ++it) {
                if (it->kind == kProgramEvent) {
                    it->data = data;
                    return;
                }
            }
        }
        if (static_cast<int>(events_.size()) >= kEventCapacity) {
            return;
        }
        events_.insert(at, MidiEvent{kind, data, time, length, mask, {}, 0});
    }

    void InsertPlaced(int32_t time, int data, int kind, int32_t length, uint8_t mask, int32_t position) {
        if (static_cast<int>(events_.size()) >= kEventCapacity) {
            return;
        }
        MidiEvent e{kind, data, time, length, mask, {}, 0};
        if (PlaybackTiming_Locate(page_, s_.walk.slot, position, &e.place)) {
            e.page = static_cast<int16_t>(page_);
        }
        auto at =
            std::find_if(events_.begin(), events_.end(), [&](const MidiEvent& x) { return x.time > time; });
        events_.insert(at, e);
    }

    // Loads the key's accidentals by staff position, discarding those written in the bar. It runs
    // at the bar line and after a clef, key or jump, since the same position then names another
    // note or the bar's accidentals have lapsed.
    void RefillMemory() {
        int16_t table[kPositionCodeCount] = {};
        KeySig_StepAccidentals(table, keySharps_, keyCount_, clef_);
        for (int p = 1; p < kMemoryPositions; ++p) {
            memory_[p] = table[p - 1];
        }
        // The table starts at position 1, so position 0 takes the entry of position 7, the same
        // letter an octave higher.
        memory_[0] = table[6];
    }

    // ---- Group members ----
    bool Room() const {
        return static_cast<int>(events_.size()) <= kEventRoomForMember &&
               static_cast<int>(chords_.size()) <= kChordRoomForMember;
    }

    void Open() {
        if (!groupOpen_) {
            groupOpen_ = true;
            // The group's loudness is fixed by its first member. A hairpin then steps on from this
            // value once per group, not once per voice.
            groupDynamic_ = dynamic_;
        }
    }

    void AddRest(const ScoreItem* item, int32_t length, int32_t position) {
        if (length < 2 || !Room()) {
            return;
        }
        Open();
        // The top two bits give the voice, 0 to 3, except for a multi-bar rest, which is moved to
        // voice 0 below.
        int voice = item[1] >> 6;
        int32_t ticks = ValueTicks((item[0] >> 4) & 7, item[1] & 3);
        if ((item[0] & 0x08) != 0) {
            // A count of 0 would carry a negative number of bars: it counts as one.
            const int bars = std::max((item[1] & 0x3F) * 16 + (item[0] >> 4), 1);
            // The bar being written stands for one bar of the rest and WriteBar adds the others as
            // silence. With 1 in the low six bits of item[1] and 2 in the high nibble of item[0],
            // the count is 18 and 17 extra bars are added.
            extraBars_ += s_.multiRestIsOneBar ? 0 : bars - 1;
            voice = 0;
            ticks = barLength_;
        }
        restLen_[voice] = std::max(restLen_[voice], ticks);
        hasRest_[voice] = true;
        // Texts are timed by the voice of the group's first member.
        if (textVoice_ < 0) {
            textVoice_ = voice;
        }
        // A rest event writes no MIDI bytes; it exists so that WriteBar can enter the rest's place
        // and time in the playback tables.
        if (!borrowed_) {
            InsertPlaced(voiceTime_[voice], 0, kRestEvent, ticks, static_cast<uint8_t>(1 << voice), position);
        }
    }

    void AddChord(const ScoreItem* item, int32_t length, int32_t position) {
        if (length < kChordHeadSize || !Room()) {
            return;
        }
        Open();
        const int voice = (item[4] >> 3) & 3;
        const int32_t ticks = ValueTicks((item[1] >> 2) & 15, item[1] >> 6);
        if (textVoice_ < 0) {
            textVoice_ = voice;
        }
        // One chord per voice survives in a group: a longer one replaces the earlier, while one of
        // equal or shorter value is skipped before its accidentals touch memory_.
        if (hasChord_[voice] && ticks <= chordLen_[voice]) {
            return;
        }
        hasChord_[voice] = true;
        chordLen_[voice] = ticks;
        byte2_[voice] = item[2];
        byte3_[voice] = item[3];
        beamed_[voice] = item[4] >= 0xC0;
        grace_[voice] = (item[4] & 4) != 0;
        position_[voice] = position;
        // The head count in the item is also bounded by the bytes really present after the fixed
        // part, so a short item is not read past its end.
        const int heads = std::min<int>({item[0] >> 3, kMaxHeads, static_cast<int>(length - kChordHeadSize)});
        int count = 0;
        const int cross = (item[2] >> 3) & 3;
        int clef = clef_;
        int variant = variant_;
        // A chord written across to a neighbouring stave is read in that stave's clef. The limits
        // keep the neighbour within the score's streams and leave slot 0 out.
        if ((cross == 1 && s_.walk.slot > 1) || (cross == 2 && s_.walk.slot + 1 < s_.walk.streamCount)) {
            const int other = cross == 1 ? s_.walk.slot - 1 : s_.walk.slot + 1;
            clef = s_.start->staves[other].clef;
            variant = s_.start->staves[other].clefVariant;
        }
        for (int h = 0; h < heads; ++h) {
            // The low five bits are the staff position and the top three the accidental code.
            const int head = item[kChordHeadSize + h];
            const int p = head & 0x1F;
            int pitch = -1;
            if (s_.tablature) {
                pitch = TabHead_MidiPitch(item, length, ChordStave{s_.walk.slot, true, s_.lines}, h);
            } else if (s_.percussion) {
                // Position 0 has no drum; a map entry of 0 names none either.
                pitch = p >= 1 && s_.percussionMap[p] != 0 ? s_.percussionMap[p] : -1;
            } else if (clef >= 0 && clef <= 7) {
                const int accidental = head >> 5;
                // A written accidental stays in memory_ for later heads at the same position until
                // the next refill. In clef 1, position 13 is 65; if memory holds 1 it sounds as
                // 66, and code 1 brings it back to 65. Other octaves have positions of their own
                // and are unaffected.
                if (accidental != 0) {
                    memory_[p] = kAccidentalOffsets[accidental];
                }
                pitch = ClefPitch(clef, p) + (variant <= 4 ? kVariantOffsets[variant] : 0) + memory_[p] +
                        s_.transposition;
            }
            // Pitches outside 0..127 would make data bytes that break the track.
            if (pitch >= 0 && pitch <= 127) {
                // Rejected heads leave no gap in the list. If no head is left, the chord still
                // takes up its time but makes no note events.
                pitches_[voice][count++] = pitch;
            }
        }
        heads_[voice] = count;
    }

    // Turns a written length into the sounding length inside an open tuplet. The end point is
    // rounded, not the length, so errors do not add up: with real 256 and total 384, three notes
    // of 128 end at 85, 171 and 256 and last 85, 86 and 85 ticks. voiceTime_ must stand at the
    // previous end when this is called.
    int32_t Scale(int v, int32_t length) {
        Tuplet& t = tuplets_[v];
        if (!t.open) {
            return length;
        }
        t.elapsed += length;
        const int64_t end = t.start + (static_cast<int64_t>(t.elapsed) * t.real * 2 / t.total + 1) / 2;
        // The tuplet closes once its written ticks are used up, and later lengths pass through
        // unchanged.
        if (t.elapsed >= t.total) {
            t.open = false;
        }
        return static_cast<int32_t>(end - voiceTime_[v]);
    }

    void ApplySpan(const ScoreItem* item, int32_t length) {
        if (length < kSpanItemLength || borrowed_) {
            return;
        }
        const int v = item[2] >> 6;
        const int sub = (item[0] >> 3) & 15;
        // Fourteen bits in units of 8 ticks: item[1] of 32 with the low six bits of item[2] at 0
        // gives 256, one quarter.
        const int32_t span = 8 * (item[1] + (item[2] & 0x3F) * 256);
        if (sub == 0) {
            const int32_t total = (item[4] + 1) * (item[3] & 0x7F) * 8;
            // Scale divides by this total, so a tuplet of zero length is not opened.
            if (total > 0) {
                // Grace time still pending moves into the voice time before the tuplet takes its
                // start, and is cleared so that Strike does not add it a second time.
                voiceTime_[v] += graceTime_[v];
                graceTime_[v] = 0;
                tuplets_[v] = Tuplet{true, span, total, voiceTime_[v], 0};
            }
        } else if (sub == 1) {
            // Ticks the slur still covers, used up by notes and rests alike. With 512, two
            // quarters are legato and the third is not, because Strike tests the count before
            // subtracting.
            slurLeft_[v] = span;
        } else if (sub == 2) {
            tieFlag_[v] = true;
        }
    }

    void AddText(const std::u16string& text, int kind, int32_t time) {
        if (text.empty() || static_cast<int>(texts_.size()) >= kTextCapacity) {
            return;
        }
        texts_.push_back({text, kind});
        Insert(time, static_cast<int>(texts_.size()) - 1, kTextEvent, 0, 15);
    }

    void ApplyText(const ScoreItem* item, int32_t length) {
        if (item[0] > 183) {
            return;
        }
        const int sub = item[0] >> 3;
        // While the group is open its voice time is still the group's start, so the text lands
        // with the notes it belongs to. With no group open, voice 0 gives the time.
        const int32_t time = voiceTime_[textVoice_ >= 0 ? textVoice_ : 0];
        switch (sub) {
            case kTextMisc:
            case kTextRehearsal:
            case kTextTechnique:
                AddText(StreamTextToWide(item, length, true), 1, time);
                break;
            case kTextLyric:
                AddText(StreamTextToWide(item, length, true), 2, time);
                break;
            case kTextCrescendo:
                // The dynamic rises by 5 after each group until it reaches 96: from 66 the next
                // groups play at 71, 76 and so on, and the sixth step ends the hairpin.
                hairpinStep_ = 5;
                hairpinTarget_ = 96;
                break;
            case kTextDiminuendo:
                hairpinStep_ = -5;
                hairpinTarget_ = 48;
                break;
            case kTextDynamic: {
                const std::u16string text = StreamTextToWide(item, length, true);
                ApplyWord(text, time);
                AddText(text, 1, time);
                break;
            }
            default:
                break;
        }
    }

    void ApplyWord(const std::u16string& text, int32_t time) {
        uint8_t category = 0;
        int32_t value = 0;
        // Text that is not a known playback word changes nothing here; the caller still writes it
        // as a marker.
        if (!Tempo_FromWord(text.c_str(), &category, &value)) {
            return;
        }
        switch (category) {
            case kWordDynamic:
                // Words give a percentage of full velocity: 80 becomes 101. The open group is
                // changed through groupDynamic_, notes already struck at this tick through
                // SetVelocityAt, and a running hairpin ends.
                dynamic_ = value * 127 / 100;
                groupDynamic_ = dynamic_;
                hairpinStep_ = 0;
                SetVelocityAt(time, dynamic_);
                break;
            // This kind is relative to the present dynamic and leaves a running hairpin in place.
            case kWordColour:
                dynamic_ += value * 127 / 100;
                groupDynamic_ = dynamic_;
                SetVelocityAt(time, dynamic_);
                break;
            case kWordHairpin:
                hairpinStep_ = value * 127 / 100;
                hairpinTarget_ = value < 0 ? 1 : 127;
                break;
            case kWordAccent:
                // Lasts for one group; FinishGroup clears it.
                accent_ = value * 127 / 100;
                break;
            case kWordArticulation:
                articulation_ = value;
                ApplyLengthPercent(time, value);
                break;
            case kWordInstrument:
                if (!s_.percussion) {
                    int8_t transposition = 0;
                    // A negative value means the word names no program, so it is looked up from
                    // the stave's name; that answer counts from 1, hence the subtraction. The
                    // clamp below keeps the result a valid data byte.
                    const int program = value >= 0
                                            ? value
                                            : Instrument_Lookup(MainStaveName(), &transposition, s_.walk.slot,
                                                                nullptr, nullptr, nullptr) -
                                                  1;
                    Insert(time, std::clamp(program, 0, 127), kProgramEvent, 0, 15);
                }
                break;
            default:
                break;
        }
    }

    const char16_t* MainStaveName() const { return MainPageBuffer.staveNames[s_.walk.slot]; }

    void SetVelocityAt(int32_t time, int velocity) {
        // Velocities are worked out when the bar is written, so changing the base in the shared
        // record is enough for notes already in the list.
        for (const MidiEvent& e : events_) {
            if (e.kind == kNoteOn && e.time == time && e.data >= 0 &&
                e.data < static_cast<int>(chords_.size())) {
                chords_[e.data].base = velocity;
            }
        }
    }

    void ApplyLengthPercent(int32_t time, int percent) {
        for (size_t i = 0; i < events_.size(); ++i) {
            if (events_[i].kind != kNoteOn || events_[i].time != time) {
                continue;
            }
            for (size_t j = 0; j < events_.size(); ++j) {
                if (events_[j].kind == kNoteOff && events_[j].data == events_[i].data) {
                    MidiEvent off = events_[j];
                    // The new end is measured from the full note length and replaces the gap and
                    // articulation applied earlier: 50 percent of a 256-tick note at 0 ends at
                    // 128. The event is then taken out and inserted again, because WriteBar relies
                    // on time order.
                    off.time = time + percent * events_[i].length / 100;
                    events_.erase(events_.begin() + static_cast<long>(j));
                    auto at = std::find_if(events_.begin(), events_.end(),
                                           [&](const MidiEvent& e) { return e.time >= off.time; });
                    events_.insert(at, off);
                    break;
                }
            }
        }
    }

    // ---- Finishing a group ----
    void FinishGroup() {
        if (!groupOpen_) {
            return;
        }
        groupOpen_ = false;
        content_ = true;
        bool anyTuplet = false;
        bool graceOnly = true;
        int32_t notes[kVoiceCount] = {};
        for (int v = 0; v < kVoiceCount; ++v) {
            anyTuplet = anyTuplet || tuplets_[v].open;
            // True at the end only if no voice has a rest or an ordinary chord. Grace notes do not
            // advance the voice time, so such a group does not align the voices.
            graceOnly = graceOnly && !hasRest_[v] && (!hasChord_[v] || grace_[v]);
            notes[v] = hasChord_[v] ? chordLen_[v] : 0;
        }
        // Alignment is also skipped while a tuplet is open, since Scale derives lengths from
        // voiceTime_ and a shifted time would upset them.
        if (!anyTuplet && !graceOnly) {
            AlignVoiceTimes(voiceTime_, notes, restLen_, nullptr);
        }
        bool first = true;
        for (int v = 0; v < kVoiceCount; ++v) {
            if (!hasChord_[v] && !hasRest_[v]) {
                continue;
            }
            // If a voice has both a rest and a chord, the longer decides, and the chord wins a
            // tie. When the rest wins, the chord is not struck.
            if (!hasChord_[v] || restLen_[v] > chordLen_[v]) {
                int32_t length = restLen_[v];
                slurLeft_[v] -= length;
                length = Scale(v, length);
                voiceTime_[v] += length;
                // The contour is fed by the first voice present in the group, with -1 standing for
                // a rest.
                if (first && s_.performance) {
                    contour_.Next(-1);
                }
                first = false;
                continue;
            }
            Strike(v, first);
            first = false;
        }
        // The hairpin moves on after the notes are struck, so the group just finished still sounds
        // at its old level. Reaching or passing the target pins the dynamic there and stops the
        // hairpin.
        dynamic_ = groupDynamic_ + hairpinStep_;
        if ((hairpinStep_ > 0 && dynamic_ >= hairpinTarget_) ||
            (hairpinStep_ < 0 && dynamic_ <= hairpinTarget_)) {
            dynamic_ = hairpinTarget_;
            hairpinStep_ = 0;
        }
        accent_ = 0;
        for (int v = 0; v < kVoiceCount; ++v) {
            hasChord_[v] = hasRest_[v] = false;
            chordLen_[v] = restLen_[v] = 0;
        }
        textVoice_ = -1;
    }

    // Makes the note events of one voice's chord. Grace notes take their time from the next
    // ordinary chord: after a grace of 32 ticks at 0, a quarter starts at 32, lasts 224 and leaves
    // the voice at 256.
    void Strike(int v, bool firstVoice) {
        const bool grace = grace_[v];
        int32_t length = chordLen_[v];
        const int32_t graceBefore = graceTime_[v];
        if (!grace) {
            voiceTime_[v] += graceBefore;
        }
        const bool legato = slurLeft_[v] > 0;
        if (legato && !grace) {
            slurLeft_[v] -= length;
        }
        if (!grace) {
            // The voice time already stands after the grace notes; the tuplet counts from before them.
            voiceTime_[v] -= graceBefore;
            length = Scale(v, length);
            voiceTime_[v] += graceBefore;
        }
        const int32_t start = grace ? voiceTime_[v] + graceBefore : voiceTime_[v];
        const int32_t noteLength = grace ? length : length - graceBefore;

        MidiChordRecord record;
        record.heads = heads_[v];
        std::copy(pitches_[v], pitches_[v] + heads_[v], record.pitches);
        record.base = groupDynamic_;
        // Grace notes sound at the plain group dynamic, without accents, contour or random spread.
        if (!grace) {
            const int b3 = byte3_[v];
            // The marks in this byte add up. Bit 8 is not counted because it shortens the note, in
            // Midi_NoteGap, instead of accenting it.
            record.accent = accent_ + ((b3 & 1) ? 25 : 0) + ((b3 & 2) ? 44 : 0) + ((b3 & 4) ? 6 : 0) +
                            ((b3 & 16) ? 12 : 0) - ((b3 & 32) ? 6 : 0) + ((b3 & 64) ? 6 : 0);
            if (s_.performance) {
                if (firstVoice && record.heads > 0) {
                    const int top = *std::max_element(record.pitches, record.pitches + record.heads);
                    const int c = contour_.Next(top);
                    // Scales the base by c / 128 while leaving record.base as it is. WriteBar adds
                    // base and accent, so the base cancels out: with base 66 and c 120 the sum is
                    // 61 plus the marks.
                    record.accent = record.base * c / 128 + record.accent - record.base;
                }
                const uint32_t r = s_.random != nullptr ? s_.random() : 0;
                // Gives -2 to 2, the two ends coming from one remainder in eight each and the
                // middle values from two. Without a source r is 0, which gives a steady -2.
                record.accent += static_cast<int>((r % 8 + 1) / 2) - 2;
                if (beamed_[v] || start == 0) {
                    record.accent += 3;
                }
            }
        }

        const int swing = s_.tempo->SwingAt(barTick_ + start);
        const int offset = kSwingOffsets[std::clamp(swing, 0, 5)];
        // Swing delays notes that start halfway through a quarter, while a note that ends there is
        // lengthened by the same amount. With offset 42, eighths at 0 and 128 run from 0 to 170
        // and from 170 to 256 before the gap is taken off.
        const int32_t onDelay = start % 256 == 128 ? offset : 0;
        const int32_t end = start + noteLength;
        const int32_t endDelay = onDelay == 0 && end % 256 == 128 ? offset : 0;
        const int32_t onTime = start + onDelay;
        int32_t offTime =
            end + endDelay - Midi_NoteGap(noteLength, byte2_[v], byte3_[v], s_.performance, legato);
        if (s_.performance) {
            // The articulation percentage scales what is left after the gap, measured from the
            // swung start.
            offTime = onTime + (offTime - onTime) * articulation_ / 100;
        }

        HeldChord& held = held_[v];
        // A tie continues only into a chord with the same pitches in the same order; otherwise the
        // new chord is struck afresh.
        bool continues = held.valid && held.heads == record.heads &&
                         std::equal(held.pitches, held.pitches + held.heads, record.pitches);
        // The held chord's own record may have gone with an earlier bar, so its release needs a
        // new one built from the saved pitches.
        if (held.valid && !continues && static_cast<int>(chords_.size()) < kChordCapacity) {
            MidiChordRecord old;
            old.heads = held.heads;
            std::copy(held.pitches, held.pitches + held.heads, old.pitches);
            chords_.push_back(old);
            Insert(std::max(end - 1, 0), static_cast<int>(chords_.size()) - 1, kNoteOff, 0,
                   static_cast<uint8_t>(1 << v));
        }
        held.valid = false;
        if (static_cast<int>(chords_.size()) < kChordCapacity && record.heads > 0 && !borrowed_) {
            chords_.push_back(record);
            const int index = static_cast<int>(chords_.size()) - 1;
            const uint8_t mask = static_cast<uint8_t>(1 << v);
            // A continued tie gets no second note-on; its record serves the note-off that finally
            // ends the chord.
            if (!continues && onTime >= 0) {
                InsertPlaced(onTime, index, kNoteOn, noteLength, mask, position_[v]);
            }
            // The note-off is held back, and the next chord in this voice decides when the pitches
            // are released.
            if (tieFlag_[v]) {
                held.valid = true;
                held.heads = record.heads;
                std::copy(record.pitches, record.pitches + record.heads, held.pitches);
            } else {
                Insert(std::max(offTime, 0), index, kNoteOff, noteLength, mask);
            }
        }
        tieFlag_[v] = false;
        if (grace) {
            graceTime_[v] += length;
        } else {
            voiceTime_[v] = start + noteLength;
            graceTime_[v] = 0;
        }
    }

    // ---- End of a bar ----
    void WriteBar(const StaveState& state, const PlaceKey& key, bool counted) {
        // One tempo, the one in force at the bar's start, times the whole bar in the playback
        // tables.
        const int tempo = s_.tempo->TempoAt(barTick_);
        const uint8_t channel = static_cast<uint8_t>(s_.channel - 1);
        int32_t last = 0;
        for (const MidiEvent& e : events_) {
            // With several tracks per stave, events of voices this track does not carry are passed
            // over.
            if ((e.mask & s_.voiceMask) == 0) {
                continue;
            }
            const bool inBar = e.time < barLength_;
            // Nothing may start past the bar end, so notes, rests and texts there are dropped.
            // Note-offs and program changes are moved to the bar line instead, so that a sounding
            // note still ends.
            if (!inBar && e.kind != kNoteOff && e.kind != kProgramEvent) {
                if (e.kind == kNoteOn) {
                    chords_[e.data].cut = true;
                }
                continue;
            }
            const int32_t time = inBar ? e.time : barLength_;
            auto delta = [&]() {
                // Called just before an event's own bytes, so a skipped event leaves carry_ for
                // the next one. The time kept back from earlier bars is added once and then
                // cleared.
                AppendVarLen(out_, static_cast<uint32_t>(std::max(time - last, 0) + carry_));
                carry_ = 0;
                last = std::max(time, last);
            };
            switch (e.kind) {
                case kNoteOff:
                case kNoteOn: {
                    MidiChordRecord& c = chords_[e.data];
                    if (c.cut) {
                        break;
                    }
                    // A note-off is written as a note-on with velocity 0, which MIDI treats as a
                    // release.
                    const uint8_t velocity =
                        e.kind == kNoteOn ? static_cast<uint8_t>(Midi_ClampValue(c.base + c.accent)) : 0;
                    for (int h = 0; h < c.heads; ++h) {
                        // The first head carries the delta and the others follow at 0, so the
                        // chord sounds together.
                        if (h == 0) {
                            delta();
                        } else {
                            out_->push_back(0);
                        }
                        out_->insert(out_->end(), {static_cast<uint8_t>(0x90 + channel),
                                                   static_cast<uint8_t>(c.pitches[h]), velocity});
                    }
                    break;
                }
                case kTextEvent: {
                    const MidiTextRecord& t = texts_[e.data];
                    const char* narrow = Str_ToSystemTextStatic(t.text.c_str());
                    // The length field counts the converted bytes, not the UTF-16 units. A failed
                    // conversion writes an empty text.
                    const size_t n = narrow != nullptr ? std::strlen(narrow) : 0;
                    delta();
                    out_->insert(out_->end(), {0xFF, static_cast<uint8_t>(t.kind == 2 ? 0x05 : 0x06)});
                    AppendVarLen(out_, static_cast<uint32_t>(n));
                    out_->insert(out_->end(), narrow, narrow + n);
                    break;
                }
                case kProgramEvent:
                    delta();
                    out_->insert(out_->end(),
                                 {static_cast<uint8_t>(0xC0 + channel), static_cast<uint8_t>(e.data & 0x7F)});
                    break;
                default:
                    break;
            }
            if (inBar && e.page != 0 && (e.kind == kNoteOn || e.kind == kRestEvent)) {
                PlaybackTiming_Add(e.place, e.page, barSeconds_ + Midi_TicksToSeconds(e.time, tempo));
            }
        }
        const int64_t extraTicks = static_cast<int64_t>(extraBars_) * barLength_;
        // What is left of the bar passes to the next event. With a bar of 1024, the last event at
        // 960 and two extra bars, 64 + 2048 = 2112 ticks are carried.
        carry_ += barLength_ - last + extraTicks;
        barSeconds_ += Midi_TicksToSeconds(barLength_ + extraTicks, tempo);
        if (counted && s_.fillBarTable && PlaybackTables.bars.size() < kPlaybackBarTableCapacity) {
            const double previous = PlaybackTables.bars.empty() ? 0.0 : PlaybackTables.bars.back().time;
            // The entry holds the running time at the bar's end, multi-bar rests included. One bar
            // of 6/8 at tempo 100 adds 6 * 4 / 8 = 3 quarters, or 1.8 seconds.
            const int beats = state.numerator + extraBars_ * state.numerator;
            const double denominator = static_cast<double>(1 << std::max(7 - state.denominatorCode, 0));
            PlaybackTables.bars.push_back(
                {previous + beats * 4.0 / denominator * 60.0 / tempo, key.barLines, key.system, key.page});
        }
        barTick_ += barLength_ + extraTicks;
        extraBars_ = 0;
        // Events refer to chords and texts by index, so the three lists must be emptied together.
        events_.clear();
        chords_.clear();
        texts_.clear();
        RefillMemory();
        // Only the voice times restart at the bar. Pending grace time, tuplets, slurs and held
        // ties stay as they are and may run across the bar line.
        for (int v = 0; v < kVoiceCount; ++v) {
            voiceTime_[v] = 0;
        }
        content_ = false;
    }

    // A reference, so the TrackSetup must outlive the writer.
    const TrackSetup& s_;
    std::vector<uint8_t>* out_;
    std::vector<MidiEvent> events_;
    std::vector<MidiChordRecord> chords_;
    std::vector<MidiTextRecord> texts_;
    // Ticks passed since the last written event that no delta has accounted for yet.
    int32_t carry_ = 0;
    int extraBars_ = 0;
    int64_t barTick_ = 0;
    float barSeconds_ = 0;
    int32_t page_ = 1;
    bool content_ = false;
    bool borrowed_ = false;

    int clef_ = 1;
    int variant_ = 0;
    bool keySharps_ = false;
    int keyCount_ = 0;
    int memory_[kMemoryPositions] = {};
    int32_t barLength_ = 1024;
    int dynamic_ = 66;
    int groupDynamic_ = 66;
    int hairpinStep_ = 0;
    int hairpinTarget_ = 0;
    int accent_ = 0;
    int articulation_ = 100;
    MelodicContour contour_;

    int32_t voiceTime_[kVoiceCount] = {};
    int32_t graceTime_[kVoiceCount] = {};
    Tuplet tuplets_[kVoiceCount];
    int32_t slurLeft_[kVoiceCount] = {};
    bool tieFlag_[kVoiceCount] = {};
    HeldChord held_[kVoiceCount];

    bool groupOpen_ = false;
    int textVoice_ = -1;
    bool hasChord_[kVoiceCount] = {};
    bool hasRest_[kVoiceCount] = {};
    int32_t chordLen_[kVoiceCount] = {};
    int32_t restLen_[kVoiceCount] = {};
    int byte2_[kVoiceCount] = {};
    int byte3_[kVoiceCount] = {};
    bool beamed_[kVoiceCount] = {};
    bool grace_[kVoiceCount] = {};
    int32_t position_[kVoiceCount] = {};
    int heads_[kVoiceCount] = {};
    int pitches_[kVoiceCount][kMaxHeads + 1] = {};
};

}  // namespace

// The points must be in tick order, because the search stops at the first later one. A point
// exactly at tick already counts, and swing points in the same list are passed over.
int TempoMap::TempoAt(int64_t tick) const {
    int tempo = startTempo;
    for (const TempoPoint& p : points) {
        if (p.tick > tick) {
            break;
        }
        if (!p.swing) {
            tempo = p.value;
        }
    }
    return tempo;
}

int TempoMap::SwingAt(int64_t tick) const {
    int swing = startSwing;
    for (const TempoPoint& p : points) {
        if (p.tick > tick) {
            break;
        }
        if (p.swing) {
            swing = p.value;
        }
    }
    return swing;
}

void AppendVarLen(std::vector<uint8_t>* out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    // The loop runs at least once, so 0 still gives one byte. Groups are collected lowest first
    // and written in reverse, with the top bit set on every byte but the last: 300 becomes 0x82
    // 0x2C.
    do {
        groups[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 5);
    for (int i = n - 1; i >= 0; --i) {
        out->push_back(static_cast<uint8_t>(groups[i] | (i > 0 ? 0x80 : 0)));
    }
}

// Answers the ticks to take off a note's end. The shortening marks are tested before the
// performance switch, so they apply to a plain export too: for 256 ticks mark 5 takes 128, mark 6
// takes 185 and bit 8 of byte3 takes 48.
int32_t Midi_NoteGap(int32_t length, int byte2, int byte3, bool performance, bool legato) {
    const int mark = (byte2 >> 5) & 7;
    if (mark == 5) {
        return length - static_cast<int32_t>(length * 0.5);
    }
    if (mark == 6) {
        return length - static_cast<int32_t>(length / 3.6);
    }
    if ((byte3 & 8) != 0) {
        return length - static_cast<int32_t>(length / 1.23);
    }
    if (!performance) {
        return 0;
    }
    // An unmarked quarter loses 25 ticks, or 2 under a slur; the loss is capped at 50 for long
    // notes.
    return std::min(legato ? length / 128 : length / 10, 50);
}

void WriteTrackEvents(const TrackSetup& setup, std::vector<uint8_t>* out) {
    TrackWriter writer(setup, out);
    WalkStave(setup.walk, &writer);
    // Must follow the walk: the last group and a bar without a closing bar line are still pending,
    // and the end-of-track event is written here.
    writer.Finish();
}
