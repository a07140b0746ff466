// The entry of the MIDI writer: which staves become tracks, the header and the conductor track (tempo and
// time signatures in play order), the instrument track heads, and writing the finished file under a
// temporary name so that a failure leaves nothing behind.
#include "output/midi/midi_file_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/score_document/score_document.h"
#include "documents/score_document/score_document_services.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/files/save_target.h"
#include "foundation/messages/messages.h"
#include "foundation/settings_store.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "output/export_command.h"
#include "output/midi/midi_walk.h"
#include "output/midi/playback_timing.h"
#include "output/musicxml/musicxml_parts.h"
#include "output/readers/score_reader.h"
#include "score/staves/playback_words.h"
#include "score/streams/page_start_table.h"

// Settings shared by every write. MidiWriterSettings_Load fills three switches from the
// preferences, and BuildMidiFile reads the record to choose play order, the split into voices, the
// reverb event and the default tempo. A write goes from Build to BuildMidiFile, which lays out the
// conductor track first and then one track for each plan.
MidiWriterSettingsRecord MidiWriterSettings;

namespace {

// ConductorWalk::Add ignores tempo and swing changes beyond this number.
constexpr int kMaxTempoChanges = 1024;
// Playback files hold the conductor and at most 15 instrument tracks.
constexpr int kPlaybackTrackLimit = 15;
constexpr int kCopyrightUnits = 256;

// State kept between calls: the key of the last failure (null after success), an optional random
// source set from outside, and the generator used when there is none.
struct WriterState {
    const char* lastError = nullptr;
    uint32_t (*random)() = nullptr;
    std::minstd_rand generator;
};
WriterState g_writer;

// The generator is seeded again in each Build, so the same score and settings draw the same
// numbers.
uint32_t DefaultRandom() {
    return static_cast<uint32_t>(g_writer.generator());
}

// Writes the length and the bytes of a meta event's text. The length counts converted bytes, not
// 16-bit units, and no terminator is written; a null conversion gives an empty text.
void AppendText(std::vector<uint8_t>* out, const std::u16string& text) {
    const char* narrow = Str_ToSystemTextStatic(text.c_str());
    const size_t n = narrow != nullptr ? std::strlen(narrow) : 0;
    AppendVarLen(out, static_cast<uint32_t>(n));
    out->insert(out->end(), narrow, narrow + n);
}

// The caller writes the delta time first. MIDI wants the denominator as a power of two, which is 7
// minus the code: code 5 gives 2, a quarter, and code 4 gives 3, an eighth. Codes above 7 are held
// at 0. The closing 8 is the number of thirty-seconds in a quarter.
void AppendTimeSignature(std::vector<uint8_t>* out, int numerator, int denominatorCode) {
    out->insert(out->end(), {0xFF, 0x58, 0x04, static_cast<uint8_t>(numerator),
                             static_cast<uint8_t>(std::max(7 - denominatorCode, 0)),
                             static_cast<uint8_t>(Midi_ClocksPerClick(numerator, denominatorCode)), 0x08});
}

// The tempo is three bytes, high byte first: 500000 microseconds a quarter are 07 A1 20. The delta
// time is the caller's to write.
void AppendTempo(std::vector<uint8_t>* out, int tempo) {
    const int us = Midi_TempoMicroseconds(tempo);
    out->insert(out->end(), {0xFF, 0x51, 0x03, static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8),
                             static_cast<uint8_t>(us)});
}

// MIDI files store numbers high byte first. The four bytes must already be in the buffer.
void Put32(std::vector<uint8_t>* out, size_t at, uint32_t value) {
    (*out)[at] = static_cast<uint8_t>(value >> 24);
    (*out)[at + 1] = static_cast<uint8_t>(value >> 16);
    (*out)[at + 2] = static_cast<uint8_t>(value >> 8);
    (*out)[at + 3] = static_cast<uint8_t>(value);
}

// Leaves four zero bytes for the length and answers where the body starts; EndTrack needs that
// offset to fill them in.
size_t BeginTrack(std::vector<uint8_t>* out) {
    out->insert(out->end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    return out->size();
}

// The length field sits in the four bytes just before the body and counts the body alone.
void EndTrack(std::vector<uint8_t>* out, size_t bodyStart) {
    Put32(out, bodyStart - 4, static_cast<uint32_t>(out->size() - bodyStart));
}

// The conductor's walk of the top stave: tempo texts and time-signature changes at their play-order ticks.
class ConductorWalk : public WalkVisitor {
public:
    // What value holds depends on the flags: quarters a minute, a percentage of the tempo before
    // when relative, or a swing step from 0 to 5 when swing.
    struct TempoChange {
        int64_t tick;
        int value;
        bool relative;
        bool swing;
    };
    // A change of signature at its play-order tick; pickup holds back tempo entries in
    // BuildMidiFile until the next change.
    struct TimeChange {
        int64_t tick;
        int numerator;
        int denominatorCode;
        bool pickup;
    };

    // Starting from the signature in force means that only later changes are collected; the
    // opening one is written by BuildMidiFile itself.
    ConductorWalk(const StaveState& start, bool multiRestIsOneBar)
        : numerator_(start.numerator), denominator_(start.denominatorCode), oneBar_(multiRestIsOneBar) {
        barLength_ = start.BarLength();
    }

    void Item(const ScoreItem* item, int32_t length, int32_t position, const StaveState& state) override {
        const int kind = item[0] & 7;
        if (kind == kItemTimeSig) {
            barLength_ = state.BarLength();
            // A signature that repeats the one in force is not recorded, so restatements add no
            // events.
            if (length >= 2 && (item[1] & 0x80) == 0 &&
                (state.numerator != numerator_ || state.denominatorCode != denominator_)) {
                numerator_ = state.numerator;
                denominator_ = state.denominatorCode;
                times.push_back({barTick_ + Now(), numerator_, denominator_, (item[1] & 0x08) != 0});
            }
        } else if (kind == kItemRest && length >= 2) {
            content_ = true;
            const int voice = item[1] >> 6;
            if ((item[0] & 0x08) != 0) {
                // The bar count has its low four bits in the first byte and the next six in the
                // second: 1 and 4 make 1 * 16 + 4 = 20 bars. BarEnd adds one bar itself, so 19 are
                // kept as extra. A count of zero is taken as one bar, and with oneBar_ there are
                // no extras.
                extraBars_ += oneBar_ ? 0 : std::max((item[1] & 0x3F) * 16 + (item[0] >> 4), 1) - 1;
            } else {
                Advance(voice, ValueTicks((item[0] >> 4) & 7, item[1] & 3), (item[0] & 0x80) != 0);
            }
        } else if (kind == kItemChord && length >= kChordHeadSize) {
            content_ = true;
            // A chord with this bit set counts as content but takes no time.
            if ((item[4] & 4) == 0) {
                Advance((item[4] >> 3) & 3, ValueTicks((item[1] >> 2) & 15, item[1] >> 6),
                        (item[1] & 1) != 0);
            }
        } else if (kind == kItemText && (item[0] >> 3) == kTextMetronome) {
            // An explicit metronome mark is tried first, and only then a tempo word. Either takes
            // effect at the start of the last event read, not at its end.
            const std::u16string text = StreamTextToWide(item, length, true);
            int32_t mark = 0;
            uint8_t category = 0;
            int32_t value = 0;
            if (Tempo_ParseMark(text.c_str(), &mark, nullptr)) {
                Add({barTick_ + lastStart_, mark, false, false});
            } else if (Tempo_FromWord(text.c_str(), &category, &value) &&
                       (category == kWordTempo || category == kWordRelativeTempo)) {
                // A relative word is stored as its percentage; BuildMidiFile turns it into a tempo
                // once all changes are in tick order.
                Add({barTick_ + lastStart_, value, category == kWordRelativeTempo, false});
            }
        } else if (kind == kItemText && (item[0] >> 3) == kTextDynamic) {
            uint8_t category = 0;
            int32_t value = 0;
            // Swing words arrive as dynamic texts; other words of this kind do not concern the
            // conductor.
            if (Tempo_FromWord(StreamTextToWide(item, length, true).c_str(), &category, &value) &&
                category == kWordSwing) {
                Add({barTick_ + lastStart_, std::clamp(value, 0, 5), false, true});
            }
        }
    }

    void BarEnd(const StaveState& state, const PlaceKey&) override {
        // Advances by the nominal bar length, whatever the voices added up to, so one uneven bar
        // does not shift later changes. In 4/4 a 20-bar rest gives 1024 + 19 * 1024 = 20480 ticks.
        barTick_ += barLength_ + static_cast<int64_t>(extraBars_) * barLength_;
        extraBars_ = 0;
        std::fill(std::begin(voiceTime_), std::end(voiceTime_), 0);
        lastStart_ = 0;
        content_ = false;
    }
    void Silence(int32_t ticks) override { barTick_ += ticks; }
    // A jump may land under another signature, so the bar length is taken again.
    void Jumped(const StaveState& state) override { barLength_ = state.BarLength(); }
    bool BarHasContent() const override { return content_; }

    std::vector<TempoChange> tempos;
    std::vector<TimeChange> times;

private:
    int32_t Now() const { return lastStart_; }
    // An event normally starts where its voice stands: after a quarter of 256 ticks the voice's
    // next one starts at 256. An aligned event keeps the start of the event before it, but its own
    // voice still moves on by its length.
    void Advance(int voice, int32_t ticks, bool aligned) {
        if (!aligned) {
            lastStart_ = voiceTime_[voice];
        }
        voiceTime_[voice] += ticks;
    }
    void Add(const TempoChange& change) {
        if (static_cast<int>(tempos.size()) >= kMaxTempoChanges) {
            return;
        }
        // Drops an entry that repeats another of the same tick, value and kind. Relative entries
        // are always kept, because each one changes the tempo again.
        for (const TempoChange& t : tempos) {
            if (t.tick == change.tick && t.value == change.value && !t.relative && !change.relative &&
                t.swing == change.swing) {
                return;
            }
        }
        tempos.push_back(change);
    }

    int numerator_;
    int denominator_;
    bool oneBar_;
    int32_t barLength_ = 1024;
    int64_t barTick_ = 0;
    int extraBars_ = 0;
    int32_t voiceTime_[4] = {};
    int32_t lastStart_ = 0;
    bool content_ = false;
};

// One instrument track: the stave's slot and its voices, bit v for voice v; 15 takes all four.
struct TrackPlan {
    int slot;
    uint8_t mask;
};

// The voices that the stave's chords use in range, as masks (one a voice), voice 0 alone when none.
std::vector<uint8_t> VoiceMasks(const StreamTable& table, int slot, int32_t start, int32_t end) {
    // The scan starts at the head of the stream even for a later range, because items are found
    // only by stepping over the ones before them.
    bool used[4] = {};
    const ScoreItem* base = table.base[slot];
    for (int32_t p = 0; base != nullptr && p < end;) {
        const int32_t len = ScoreStream_ItemLength(base, table.used[slot], p);
        // A length that is not positive would keep the loop in place forever, so the scan ends
        // there.
        if (len <= 0) {
            break;
        }
        if (p >= start && (base[p] & 7) == kItemChord && len >= kChordHeadSize) {
            used[(base[p + 4] >> 3) & 3] = true;
        }
        p += len;
    }
    std::vector<uint8_t> masks;
    for (int v = 0; v < 4; ++v) {
        if (used[v]) {
            masks.push_back(static_cast<uint8_t>(1 << v));
        }
    }
    if (masks.empty()) {
        masks.push_back(1);
    }
    return masks;
}

// Decides whether a stave gets a track at all: a range without chords gets none. Stops at the
// first chord found.
bool HasChord(const StreamTable& table, int slot, int32_t start, int32_t end) {
    const ScoreItem* base = table.base[slot];
    for (int32_t p = 0; base != nullptr && p < end;) {
        const int32_t len = ScoreStream_ItemLength(base, table.used[slot], p);
        if (len <= 0) {
            break;
        }
        if (p >= start && (base[p] & 7) == kItemChord) {
            return true;
        }
        p += len;
    }
    return false;
}

// Builds the whole file in memory; answers null or the message key of the failure.
const char* BuildMidiFile(std::vector<uint8_t>* out, const int32_t* startsIn, const int32_t* endsIn,
                          const uint8_t* selectionIn, bool forPlayback, const StreamTable& table) {
    const MidiWriterSettingsRecord& settings = MidiWriterSettings;
    // Keeps the count within the per-slot arrays below.
    const int32_t streamCount = std::clamp<int32_t>(MainPageBuffer.streamCount, 0, kStreamSlots);
    // Every stream is checked whole before anything is written: an item that runs past its stream's end
    // would otherwise be read beyond it.
    for (int slot = 0; slot < streamCount; ++slot) {
        if (table.base[slot] != nullptr &&
            ScoreStream_Check(table.base[slot], table.used[slot], nullptr) != nullptr) {
            return kErrStreamTruncated;
        }
    }
    int32_t starts[kStreamSlots] = {};
    int32_t ends[kStreamSlots] = {};
    uint8_t selected[kStreamSlots] = {};
    for (int slot = 0; slot < kStreamSlots; ++slot) {
        // Null starts and ends mean the whole stream and a null selection means every stave.
        // Offsets are clamped to the used length, and an empty slot gets the range 0 to 0.
        const int32_t used = table.base[slot] != nullptr ? table.used[slot] : 0;
        starts[slot] = startsIn != nullptr ? std::clamp<int32_t>(startsIn[slot], 0, used) : 0;
        ends[slot] = endsIn != nullptr ? std::clamp<int32_t>(endsIn[slot], 0, used) : used;
        selected[slot] = selectionIn != nullptr ? selectionIn[slot] : 1;
    }
    // Repeats are played out unless the settings ignore them; an export optimised for playback
    // plays them out even then.
    const bool playOrder = !settings.ignoreRepeats || (!forPlayback && settings.optimiseForPlayback);
    const bool performance = settings.optimiseForPlayback || forPlayback;

    std::vector<TrackPlan> plans;
    // Counts the conductor track too.
    int trackCount = 1;
    // Slot 0 is not an instrument: its stream supplies the title and text events further down. For
    // playback a stave is still taken while the count is 15, which makes 16 tracks with the
    // conductor.
    for (int slot = 1; slot < streamCount; ++slot) {
        if (!selected[slot] || table.base[slot] == nullptr ||
            !HasChord(table, slot, starts[slot], ends[slot]) ||
            (forPlayback && trackCount > kPlaybackTrackLimit)) {
            continue;
        }
        // Splitting into voices is for exports only; playback keeps a stave in one track.
        if (settings.oneVoicePerTrack && !forPlayback) {
            for (uint8_t mask : VoiceMasks(table, slot, starts[slot], ends[slot])) {
                plans.push_back({slot, mask});
                ++trackCount;
            }
        } else {
            plans.push_back({slot, 15});
            ++trackCount;
        }
    }

    ScoreStartState start;
    // Finds the tempo, swing, signatures and keys in force at the range's start, so that a walk
    // from the middle of the score begins in the right state.
    NoteEventsFromStream(table, streamCount, starts, settings.defaultTempo, &start);
    const StaveState& time = start.staves[0];

    out->clear();
    // A six-byte header: format 1, the track count high byte first, and a division of 0x0100,
    // which is 256 ticks a quarter. The count must equal the tracks written below, one for each
    // plan and the conductor.
    out->insert(out->end(), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, static_cast<uint8_t>(trackCount >> 8),
                             static_cast<uint8_t>(trackCount), 0x01, 0x00});
    const size_t conductor = BeginTrack(out);
    // In a file a system exclusive event carries a length after F0 that counts the rest including
    // the closing F7: 05 covers 7E 7F 09 01 F7. A change to the bytes must change the length too.
    out->insert(out->end(), {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    out->insert(out->end(), {0x00, 0xF0, 0x07, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7});
    out->insert(out->end(), {0x00, 0xF0, 0x07, 0x7F, 0x7F, 0x04, 0x02, 0x00, 0x40, 0xF7});
    char16_t copyright[kCopyrightUnits] = {};
    LoadStringByKey(nullptr, kMsgProducedBy, copyright, kCopyrightUnits);
    out->insert(out->end(), {0x00, 0xFF, 0x02});
    AppendText(out, copyright);
    // MIDI assumes 4/4 when no signature is given, so 4 with code 5 is left out.
    if (time.numerator != 4 || time.denominatorCode != 5) {
        out->push_back(0x00);
        AppendTimeSignature(out, time.numerator, time.denominatorCode);
    }
    if (table.base[0] != nullptr) {
        for (int32_t p = starts[0]; p < ends[0];) {
            const int32_t len = ScoreStream_ItemLength(table.base[0], table.used[0], p);
            if (len <= 0) {
                break;
            }
            const ScoreItem* item = table.base[0] + p;
            if ((item[0] & 7) == kItemText) {
                const int sub = item[0] >> 3;
                uint8_t type = 0;
                if (sub == kTextTitle) {
                    type = 0x03;
                } else if (sub == kTextCopyright) {
                    type = 0x02;
                } else if (sub == kTextComposer || sub == kTextLyricist || sub == kTextPageText ||
                           sub == kTextSubtitle) {
                    type = 0x01;
                }
                const std::u16string text = type != 0 ? StreamLyricToWide(item, len) : std::u16string();
                if (!text.empty()) {
                    out->insert(out->end(), {0x00, 0xFF, type});
                    AppendText(out, text);
                }
            }
            p += len;
        }
    }

    std::vector<PlayMark> marks;
    if (playOrder) {
        CollectPlayMarks(table, streamCount, starts, ends, &marks);
    }
    // The walk of the top stave. It also serves as the template for each instrument track below,
    // which replaces only slot, range and state, so that all tracks share one play order.
    WalkSetup conductorWalk;
    conductorWalk.table = &table;
    conductorWalk.streamCount = streamCount;
    conductorWalk.slot = 1;
    conductorWalk.start = starts[1];
    conductorWalk.end = ends[1];
    conductorWalk.state = start.staves[1];
    conductorWalk.playOrder = playOrder;
    conductorWalk.marks = &marks;
    // In playback without repeats a multi-bar rest lasts a single bar. The conductor and the
    // tracks must get the same value or their ticks would drift apart.
    const bool oneBar = forPlayback && settings.ignoreRepeats;
    ConductorWalk collected(time, oneBar);
    if (streamCount > 1) {
        WalkStave(conductorWalk, &collected);
    }
    // Changes can be collected out of order, since another voice may go back to an earlier start
    // within the bar. The stable sort keeps entries of one tick in reading order.
    std::stable_sort(collected.tempos.begin(), collected.tempos.end(),
                     [](const ConductorWalk::TempoChange& a, const ConductorWalk::TempoChange& b) {
                         return a.tick < b.tick;
                     });
    TempoMap tempo;
    tempo.startTempo = start.tempo;
    tempo.startSwing = start.swing;
    // -1 means that no tempo has been met yet; a relative word then works from the default tempo.
    int current = -1;
    for (const ConductorWalk::TempoChange& t : collected.tempos) {
        if (t.swing) {
            tempo.points.push_back({t.tick, t.value, true});
            continue;
        }
        int value = t.value;
        if (t.relative) {
            const int before = current >= 0
                                   ? current
                                   : static_cast<int>(Tempo_QuarterFromBeat(
                                         settings.defaultTempo, time.numerator, time.denominatorCode));
            // Relative words build on one another: 80 percent of 120 is 96, and a second 80
            // percent gives 76, as the fraction is cut off.
            value = static_cast<int>(static_cast<int64_t>(t.value) * before / 100);
        }
        current = ClampTempo(value);
        tempo.points.push_back({t.tick, current, false});
    }
    const auto firstTempo =
        std::find_if(tempo.points.begin(), tempo.points.end(), [](const TempoPoint& p) { return !p.swing; });
    // The starting tempo is left out when a tempo entry already stands at tick 0, which would
    // replace it at once.
    if (firstTempo == tempo.points.end() || firstTempo->tick != 0) {
        out->push_back(0x00);
        AppendTempo(out, start.tempo);
    }
    // Tempo entries follow in tick order, each before a time signature of the same tick. A pickup bar's
    // signature holds the entries inside it back until the next signature, after which the tempo in
    // force is stated again unless an entry already stands there.
    int64_t last = 0;
    // Runs on through both loops below, so each entry is handled once.
    size_t next = 0;
    bool holding = false;
    int currentTempo = start.tempo;
    auto writeTempo = [&](int64_t tick, int value) {
        // Delta times can't be negative, so an entry behind the last event is written at that
        // event's tick.
        tick = std::max(tick, last);
        AppendVarLen(out, static_cast<uint32_t>(tick - last));
        last = tick;
        AppendTempo(out, value);
        currentTempo = value;
    };
    for (const ConductorWalk::TimeChange& t : collected.times) {
        bool tempoAtChange = false;
        for (; next < tempo.points.size() && tempo.points[next].tick <= t.tick; ++next) {
            if (!tempo.points[next].swing) {
                // With a pickup signature at 0, a tempo at 256 and the next signature at 1024, the
                // tempo is written at 1024, just before that signature.
                const int64_t at = holding ? t.tick : tempo.points[next].tick;
                writeTempo(at, tempo.points[next].value);
                tempoAtChange = tempoAtChange || at == t.tick;
            }
        }
        AppendVarLen(out, static_cast<uint32_t>(std::max<int64_t>(t.tick - last, 0)));
        last = std::max(last, t.tick);
        AppendTimeSignature(out, t.numerator, t.denominatorCode);
        if (holding && !tempoAtChange) {
            out->push_back(0x00);
            AppendTempo(out, currentTempo);
        }
        holding = t.pickup;
    }
    // Entries after the last signature have no later one to wait for and are written at their own
    // ticks.
    for (; next < tempo.points.size(); ++next) {
        if (!tempo.points[next].swing) {
            writeTempo(tempo.points[next].tick, tempo.points[next].value);
        }
    }
    out->insert(out->end(), {0x00, 0xFF, 0x2F, 0x00});
    EndTrack(out, conductor);

    // Emptied before the tracks are written, because the first track fills it when playing.
    PlaybackTables.bars.clear();
    // Carried from one plan to the next through the pointer, so the plans must be taken in order.
    int32_t channelCounter = 1;
    bool firstTrack = true;
    for (const TrackPlan& plan : plans) {
        const StaveMidi midi = StaveMidiSettings(plan.slot, &channelCounter);
        TrackSetup track;
        track.walk = conductorWalk;
        track.walk.slot = plan.slot;
        track.walk.start = starts[plan.slot];
        track.walk.end = ends[plan.slot];
        track.walk.state = start.staves[plan.slot];
        track.voiceMask = plan.mask;
        track.channel = midi.channel;
        track.program = midi.program;
        track.percussion = midi.drums;
        const ChordStave form = ScoreStave(plan.slot);
        track.tablature = form.tablature;
        track.lines = form.lines;
        track.transposition = midi.transposition;
        for (int i = 0; i < 32; ++i) {
            track.percussionMap[i] = static_cast<uint8_t>(midi.drumKeys[i]);
        }
        // Points into locals of this function, as does the tempo map, so a track setup must not
        // outlive the call.
        track.start = &start;
        track.tempo = &tempo;
        track.performance = performance;
        track.multiRestIsOneBar = oneBar;
        // The bar table belongs to the whole score, so one track is enough to fill it.
        track.fillBarTable = forPlayback && firstTrack;
        track.random = g_writer.random != nullptr ? g_writer.random : DefaultRandom;
        firstTrack = false;

        const size_t body = BeginTrack(out);
        // Channels are counted from 1 in the settings but from 0 in the status bytes.
        const uint8_t n = static_cast<uint8_t>(midi.channel - 1);
        out->insert(out->end(), {0x00, 0xFF, 0x03});
        AppendText(out, MainPageBuffer.staveNames[plan.slot]);
        if (settings.reverbOn) {
            out->insert(out->end(), {0x00, static_cast<uint8_t>(0xB0 + n), 0x5B,
                                     static_cast<uint8_t>(std::clamp(settings.reverbLevel, 0, 127))});
        }
        out->insert(out->end(), {0x00, static_cast<uint8_t>(0xB0 + n), 0x0A, 0x3D});
        // Bank select, controllers 0 and 32, has to come before the program change, which is what
        // makes the bank take effect.
        out->insert(out->end(), {0x00, static_cast<uint8_t>(0xB0 + n), 0x00, 0x00});
        out->insert(out->end(), {0x00, static_cast<uint8_t>(0xB0 + n), 0x20, 0x00});
        // Programs are counted from 1 in the settings, so program 1 is sent as 0; values outside
        // the range are held at its ends.
        out->insert(out->end(), {0x00, static_cast<uint8_t>(0xC0 + n),
                                 static_cast<uint8_t>(std::clamp(midi.program - 1, 0, 127))});
        const StaveState& key = start.staves[plan.slot];
        // Flats are negative in two's complement: three flats are sent as FD. The last byte always
        // says major.
        out->insert(out->end(), {0x00, 0xFF, 0x59, 0x02,
                                 static_cast<uint8_t>(key.keySharps ? key.keyCount : -key.keyCount), 0x00});
        WriteTrackEvents(track, out);
        EndTrack(out, body);
    }
    return nullptr;
}

const char* Build(std::vector<uint8_t>* out, const int32_t* starts, const int32_t* ends,
                  const uint8_t* selection, bool forPlayback, const StreamTable* score) {
    // A null score means the live stream table.
    const StreamTable& table = score != nullptr ? *score : ScoreStreamTable;
    // A fixed seed makes a repeated write of the same score come out the same.
    g_writer.generator.seed(1);
    PlaybackTiming_Reset(PageStartTable.pageCount);
    const int32_t remembered = PageStartTable.currentPage;
    const char* key = BuildMidiFile(out, starts, ends, selection, forPlayback, table);
    // The build may move the live score to another page; going back needs the page's data loaded
    // again as well as the number restored. This happens on failure too.
    if (score == nullptr && PageStartTable.currentPage != remembered) {
        PageStartTable.currentPage = remembered;
        LoadPageData(false, false, nullptr, nullptr);
    }
    // The timing tables are finished only for a complete file.
    if (key == nullptr) {
        PlaybackTiming_Finish();
    }
    return key;
}

// Answers false so that a caller can keep the key, report it and return in one statement.
bool Fail(const char* key) {
    g_writer.lastError = key;
    Msgs_Report(0, key);
    return false;
}

}  // namespace

// Reads three switches; the default tempo and the reverb settings are not touched.
void MidiWriterSettings_Load() {
    const int group = Prefs_OpenGroup(u"Global settings", 0);
    auto flag = [&](const char16_t* name, const char16_t* fallback) {
        const char16_t* value = Prefs_GetString(group, name, fallback, true);
        // Only the exact text True switches a setting on; any other value or a null answer is off.
        return value != nullptr && std::u16string(value) == u"True";
    };
    MidiWriterSettings.optimiseForPlayback = flag(u"Optimise MIDI for playback", u"True");
    MidiWriterSettings.oneVoicePerTrack = flag(u"One voice per MIDI track", u"False");
    MidiWriterSettings.ignoreRepeats = flag(u"Playback Ignores repeats", u"False");
}

const char* LastMidiExportError() {
    return g_writer.lastError;
}

// The source stays in use for later writes until it is replaced; null goes back to the built-in
// generator.
void MidiWriter_SetRandom(uint32_t (*source)()) {
    g_writer.random = source;
}

// Answers how many bytes were appended.
int WriteMidiVarLen(std::vector<uint8_t>* file, uint32_t value) {
    const size_t before = file->size();
    AppendVarLen(file, value);
    return static_cast<int>(file->size() - before);
}

// MIDI has 24 clocks a quarter, so 96 >> d is one unit of the denominator. Eighths and shorter
// click in groups, three units when the numerator divides by 3 and two otherwise: 6/8 gives 288 >>
// 3 = 36, 4/8 gives 192 >> 3 = 24, and both 4/4 and 3/4 give 24.
int Midi_ClocksPerClick(int numerator, int denominatorCode) {
    const int d = std::max(7 - denominatorCode, 0);
    const int denominator = 1 << d;
    if (numerator % 3 == 0) {
        return denominator < 8 ? 96 >> d : 288 >> d;
    }
    return denominator < 8 ? 96 >> d : 192 >> d;
}

// The added 0.5 rounds to the nearest: a tempo of 70 gives 857142.86, stored as 857143.
int Midi_TempoMicroseconds(int quartersPerMinute) {
    return static_cast<int>(60000000.0 / ClampTempo(quartersPerMinute) + 0.5);
}

// Leaves a failure's key in the writer state without reporting it, and does not run the bar timing
// check of the file version.
bool WriteScoreMidiToBytes(std::vector<uint8_t>* out, const int32_t* starts, const int32_t* ends,
                           const uint8_t* selection, bool forPlayback, const StreamTable* score) {
    g_writer.lastError = Build(out, starts, ends, selection, forPlayback, score);
    return g_writer.lastError == nullptr;
}

bool WriteScoreMidiFile(const char16_t* path, const int32_t* starts, const int32_t* ends,
                        const uint8_t* selection, bool forPlayback, const StreamTable* score) {
    // Cleared first, so that an earlier failure can't be taken for this one's.
    g_writer.lastError = nullptr;
    // Only exports are checked, and only when the service is installed; playback goes ahead with
    // uneven bars.
    if (!forPlayback && ScoreDocumentServices.checkBarTimings != nullptr &&
        !ScoreDocumentServices.checkBarTimings()) {
        g_writer.lastError = kErrExportMidi;
        return false;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(1 << 16);
    // The whole file is built in memory before anything is opened, so a score that fails here
    // touches no file.
    if (const char* key = Build(&bytes, starts, ends, selection, forPlayback, score)) {
        return Fail(key);
    }
    // Written beside the target under a name of our own and renamed over it only when complete.
    const SaveTarget save = SaveTarget_For(path, u".tmp-midi");
    FILE* file = File_Open(save.WritePath().c_str(), kFileWrite, true, 0);
    if (file == nullptr) {
        g_writer.lastError = "ER_noopen_";
        return false;
    }
    const char* key = nullptr;
    // Flushing here brings out a buffered write that fails while the target can still be left
    // alone.
    if (File_WriteBytes(file, bytes.data(), static_cast<int>(bytes.size())) != nullptr ||
        std::fflush(file) != 0) {
        key = kErrNoBytesStored;
    }
    // The file is closed even after a failed write, and the first failure's key is the one kept.
    if (File_Close(file) != nullptr && key == nullptr) {
        key = kErrNoClose;
    }
    // The temporary file takes the target's place only when writing and closing both succeeded.
    if (key == nullptr && !SaveTarget_Finish(save)) {
        key = kErrNoBytesStored;
    }
    if (key != nullptr) {
        SaveTarget_Abandon(save);
        return Fail(key);
    }
    File_SetType(path, kKindMidi);
    // An export gives the document its new name and marks its pages saved; a playback file must
    // leave both as they are.
    if (!forPlayback) {
        CopyNameWithoutExtension(ScoreDocumentServices.documentName, path);
        if (ScoreDocumentServices.setScoreWindowTitle != nullptr) {
            ScoreDocumentServices.setScoreWindowTitle(ScoreDocumentServices.documentName);
        }
        MarkDocumentPagesSaved();
    }
    return true;
}

int ExportMidiCommand(const std::string& out, const std::string& in) {
    return RunExportCommand(out, in, kErrExportMidi, [](const char16_t* path) -> const char* {
        // Runs after the score has been opened, since RunExportCommand calls this function last.
        MidiWriterSettings_Load();
        if (WriteScoreMidiFile(path, nullptr, nullptr, nullptr, false, nullptr)) {
            return nullptr;
        }
        // Null would mean success to RunExportCommand, so a failure without a key of its own gets
        // the general one.
        return g_writer.lastError != nullptr ? g_writer.lastError : kErrExportMidi;
    });
}
