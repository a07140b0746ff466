#include "stages/writing/page_finishing.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "assembly/rhythm/rhythm_search.h"
#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "recognition/reading/stave_group.h"
#include "recognition/recog_state.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "shell/reading_settings.h"
#include "stages/writing/chord_writing.h"
#include "stages/writing/group_writer.h"
#include "stages/writing/symbol_writing.h"

namespace {

constexpr int kStandardCount = 15;
constexpr int32_t kTicksPerUnit = 8;  // a whole note is 128 units, 1,024 ticks
constexpr int32_t kSemiquaverTicks = 8 * kTicksPerUnit;
constexpr uint8_t kSlur = 0x8E;
constexpr uint8_t kSlurFar = 0xF6;
constexpr uint8_t kTie = 0x96;
constexpr uint8_t kVoidSpan = 0xFE;

struct Signature {
    int32_t numerator = -1;
    int32_t code = -1;
    bool Known() const { return numerator > 0 && code >= 0; }
    int32_t Ticks() const { return Known() ? (numerator << code) * kTicksPerUnit : -1; }
    bool operator==(const Signature& o) const { return numerator == o.numerator && code == o.code; }
};

constexpr int32_t kStandardNumerator[kStandardCount] = {1, 2, 3, 4, 1, 2, 3, 4, 6, 9, 11, 1, 2, 3, 4};
constexpr int32_t kStandardCode[kStandardCount] = {6, 6, 6, 6, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5};

int32_t StandardTicks(int i) {
    return (kStandardNumerator[i] << kStandardCode[i]) * kTicksPerUnit;
}

bool IsStandard(int32_t ticks) {
    for (int i = 0; i < kStandardCount; ++i) {
        if (StandardTicks(i) == ticks) {
            return true;
        }
    }
    return false;
}

// Page texts per group, noted by the stave-group finishing.
std::array<int32_t, kFinishSystems> g_groupTexts = {};

// ---- The page's streams as systems and bars --------------------------------------------------------------

// The bar-line style of a final (light-heavy) bar line.
constexpr int kFinalBarStyle = 7;

struct BarPlace {
    int32_t start = 0;        // first byte of the bar's items
    int32_t end = 0;          // its closing kind-0 item
    int style = -1;           // closing bar line's style; -1 the end of the system
    int32_t itemsBefore = 0;  // counted items of the system before the bar
};

struct SystemPlace {
    int32_t start = 0;
    int32_t items = 0;  // counted items of the system's part
    std::vector<BarPlace> bars;
};

bool Counted(const uint8_t* item) {
    return !((item[0] & 7) == kItemBar && item[0] >= 0x80);
}

// The stream's systems and bars. The page's last bar, when the engraver drew no bar line after its notes,
// ends a piece that has no final bar line: it is a bar of the music, not the stub that follows a system's
// last bar line, and it is closed as by a final bar line, so that a short one keeps its own length. So is
// the page's last bar when a plain bar line closes it and nothing follows: the piece ends there too.
std::vector<SystemPlace> Layout(int slot) {
    std::vector<SystemPlace> systems;
    const uint8_t* bytes = RecogStreamTable.base[slot];
    const int32_t used = RecogStreamTable.used[slot];
    SystemPlace current;
    BarPlace bar;
    bool events = false, lastBarEvents = false;
    for (int32_t pos = 0; bytes != nullptr && pos < used;) {
        const int32_t length = ScoreStream_ItemLength(bytes, used, pos);
        if (length == 0) {
            break;  // a damaged item ends the stream
        }
        const uint8_t* item = bytes + pos;
        if ((item[0] & 7) == kItemBar) {
            bar.end = pos;
            if (item[0] == kEndOfSystem) {
                bar.style = -1;
                lastBarEvents = events;
                events = false;
                current.bars.push_back(bar);
                systems.push_back(current);
                current = SystemPlace{};
                current.start = pos + length;
                bar = BarPlace{};
                bar.start = pos + length;
                pos += length;
                continue;
            }
            if (item[0] < 0x80) {
                bar.style = item[0] >> 3;
                events = false;
                current.bars.push_back(bar);
                bar = BarPlace{};
                bar.start = pos;  // the opening bar line belongs to the next bar
                bar.itemsBefore = current.items;
            }
        }
        events = events || (item[0] & 7) == kItemChord || (item[0] & 7) == kItemRest;
        if (Counted(item)) {
            ++current.items;
        }
        pos += length;
    }
    if (!systems.empty() && !systems.back().bars.empty() && lastBarEvents) {
        systems.back().bars.back().style = kFinalBarStyle;
    } else if (!systems.empty() && systems.back().bars.size() >= 2 &&
               systems.back().bars[systems.back().bars.size() - 2].style == 0) {
        systems.back().bars[systems.back().bars.size() - 2].style = kFinalBarStyle;
    }
    return systems;
}

struct PageLayout {
    int32_t streams = 0;
    std::vector<std::vector<SystemPlace>> layout;  // per slot
    // The item-rectangle index of each stream's part of each system.
    std::vector<std::vector<int32_t>> systemStart;

    int32_t Systems() const {
        size_t n = 0;
        for (int s = 1; s < streams; ++s) {
            n = std::max(n, layout[s].size());
        }
        return static_cast<int32_t>(n);
    }
    const BarPlace* Bar(int s, int32_t system, int32_t bar) const {
        if (system >= static_cast<int32_t>(layout[s].size())) {
            return nullptr;
        }
        const auto& bars = layout[s][system].bars;
        return bar < static_cast<int32_t>(bars.size()) ? &bars[bar] : nullptr;
    }
    int32_t BarMark(int s, int32_t system, int32_t bar) const {
        return systemStart[s][system] + layout[s][system].bars[bar].itemsBefore;
    }
};

PageLayout ReadLayout(int32_t streams) {
    PageLayout p;
    p.streams = streams;
    p.layout.resize(streams);
    p.systemStart.resize(streams);
    for (int s = 1; s < streams; ++s) {
        p.layout[s] = Layout(s);
    }
    const int32_t systems = p.Systems();
    int32_t index = 0;
    for (int32_t n = 0; n < systems; ++n) {
        for (int s = 1; s < streams; ++s) {
            p.systemStart[s].resize(systems, -1);
            if (n < static_cast<int32_t>(p.layout[s].size())) {
                // The item table holds 4,096 entries; an index past it is held at its last entry.
                p.systemStart[s][n] = std::min(index, kPageItemLimit - 1);
                index += p.layout[s][n].items;
            }
        }
        // The group's page texts come after its streams.
        index += n < kFinishSystems ? g_groupTexts[n] : 0;
    }
    return p;
}

// ---- Bar solving ---------------------------------------------------------------------------------------

struct BarTable {
    int32_t consensus = 0;
    int32_t agreement = -1;
    int style = -1;
    int32_t histogram[8] = {};
    bool exists = false;
    // A pickup, a last or an overrunning bar that keeps a length no standard signature gives.
    bool ownLength = false;
    bool overrun = false;  // a closed bar whose notes as read run past its signature on every stave
};

bool Tablature(int slot) {
    return slot >= 0 && slot < kStreamTableEntries && RecogPageBuffer.tablatureFlags[slot] != 0;
}

// Counts the note values of the filled table into the histogram (a beamed run counts as one value).
void CountValues(const CandidateTable& table, const int32_t counts[], int rows, int32_t histogram[8]) {
    using namespace candidate_rows;
    for (int r = 0; r < rows; ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& rec = table.rows[r][e];
            if (rec.voice == 4 || Has(rec, kCandUntimed) || rec.valueCode > 7 ||
                (Has(rec, kCandChord) && Has(rec, kCandJoined) && rec.valueCode < 5)) {
                continue;
            }
            if (rec.valueCode < 5 && Has(rec, kCandChord) && Has(rec, kCandBeamed)) {
                int32_t run = NoteTicks(rec.valueCode, rec.dots);
                for (int q = r + 1; q < rows; ++q) {
                    int32_t pending = 0;
                    bool gave = false, joined = false;
                    for (int f = 0; f < RowCount(counts, q); ++f) {
                        const CandidateRecord& x = table.rows[q][f];
                        if (x.voice != rec.voice || x.valueCode > 4) {
                            continue;
                        }
                        if (!Has(x, kCandChord)) {
                            pending += NoteTicks(x.valueCode, x.dots);
                            gave = true;
                        } else if (Has(x, kCandJoined) && Has(x, kCandStemSide) == Has(rec, kCandStemSide)) {
                            run += NoteTicks(x.valueCode, x.dots) + pending;
                            joined = gave = true;
                            break;
                        }
                    }
                    if (!gave) {
                        break;
                    }
                    (void)joined;
                }
                int value = 7;
                for (int v = 0; v <= 6; ++v) {
                    if (NoteTicks(v, 0) >= run) {
                        value = v;
                        break;
                    }
                }
                ++histogram[value];
                continue;
            }
            ++histogram[rec.valueCode];
        }
    }
}

// The time a stave's bar takes with the hidden rests that stand in for a beam's heads drawn on another
// stave: row by row, the shortest timed event of each row. The rhythm search may drop those rests, so the
// bar it answers can be shorter than the bar printed; -1 when the bar holds no such rest.
int32_t TimeWithHiddenRests(const CandidateTable& table, const int32_t counts[], int rows) {
    using namespace candidate_rows;
    bool hidden = false;
    int32_t total = 0;
    for (int r = 0; r < ClampRows(rows); ++r) {
        int32_t shortest = 0;
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& x = table.rows[r][e];
            if (!Live(x) || Has(x, kCandUntimed) || x.ticks <= 0) {
                continue;
            }
            hidden = hidden || (!IsChord(x) && Has(x, kCandRestMark));
            shortest = shortest == 0 ? x.ticks : std::min(shortest, x.ticks);
        }
        total += shortest;
    }
    return hidden ? total : -1;
}

// The most time that the events of one voice take by themselves: where a voice that enters late was put
// after another voice's notes, its end says nothing of how long its own notes are.
int32_t FullestVoice(const CandidateTable& table, const int32_t counts[], int rows) {
    using namespace candidate_rows;
    int32_t own[kVoiceCount] = {};
    for (int r = 0; r < ClampRows(rows); ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            const CandidateRecord& x = table.rows[r][e];
            if (Live(x) && !Has(x, kCandUntimed) && x.ticks > 0 && x.voice < kVoiceCount) {
                own[x.voice] += x.ticks;
            }
        }
    }
    return *std::max_element(own, own + kVoiceCount);
}

// The bar length of one stream's bar (-1 when its voices disagree); counts its values when asked, and
// gives the bar's time with its hidden rests, the end of its longest voice, and the time of its fullest
// voice's own events, when asked.
int32_t SolveBar(const PageLayout& p, int s, int32_t system, int32_t bar, const Signature& sig,
                 int32_t* histogram, int32_t* withHiddenRests = nullptr, int32_t* longestVoice = nullptr,
                 int32_t* fullestVoice = nullptr) {
    const BarPlace* b = p.Bar(s, system, bar);
    if (b == nullptr || WritingServices.fillCandidateTable == nullptr) {
        return -1;
    }
    auto table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows] = {};
    int rows = 0;
    WritingServices.fillCandidateTable(s, b->start, b->end, p.BarMark(s, system, bar), *table, counts, &rows);
    if (withHiddenRests != nullptr) {
        *withHiddenRests = TimeWithHiddenRests(*table, counts, rows);
    }
    if (fullestVoice != nullptr) {
        *fullestVoice = FullestVoice(*table, counts, rows);
    }
    int32_t times[kVoiceCount] = {};
    if (sig.Known()) {
        int32_t score = 0;
        BestCombinationForBar(*table, counts, &rows, sig.numerator, sig.code, times, &score, Tablature(s),
                              false);
    } else {
        VoiceTimeRange(*table, counts, rows, times, nullptr);
    }
    if (histogram != nullptr) {
        CountValues(*table, counts, rows, histogram);
    }
    if (longestVoice != nullptr) {
        *longestVoice = *std::max_element(times, times + kVoiceCount);
    }
    return MergeVoiceCandidates(times, -1);
}

// The standard length held by most of the lengths (a later one replaces only with strictly more), with
// its count; without a standard length the largest length and -1.
void Consensus(const std::vector<int32_t>& lengths, int32_t* consensus, int32_t* agreement) {
    int32_t best = -1, bestCount = 0;
    for (int32_t length : lengths) {
        if (!IsStandard(length)) {
            continue;
        }
        const int32_t n = static_cast<int32_t>(std::count(lengths.begin(), lengths.end(), length));
        if (n > bestCount) {
            best = length;
            bestCount = n;
        }
    }
    if (best >= 0) {
        *consensus = best;
        *agreement = bestCount;
        return;
    }
    *consensus = 0;
    for (int32_t length : lengths) {
        *consensus = std::max(*consensus, length);
    }
    *agreement = -1;
}

// The visible time signature (second byte without bits 3 and 7) of a time-signature item.
bool VisibleSignature(const uint8_t* item, Signature* sig) {
    if ((item[0] & 7) != kItemTimeSig || (item[1] & 0x88) != 0) {
        return false;
    }
    sig->numerator = item[0] >> 3;
    sig->code = item[1] & 7;
    return true;
}

Signature SignatureAt(int32_t system, bool recognitionSide, int32_t streams) {
    Signature sig;
    int32_t numerator = 0, code = 0, length = 0;
    if (TimeSignatureAtBar(system, &numerator, &code, &length, streams, recognitionSide)) {
        sig.numerator = numerator;
        sig.code = code;
    }
    return sig;
}

// The signature a bar of stream s prints ahead of its first note or rest (a change of metre); unknown when
// it prints none.
Signature PrintedInBar(const PageLayout& p, int s, int32_t n, int32_t b) {
    Signature sig;
    const BarPlace* place = p.Bar(s, n, b);
    if (place == nullptr) {
        return sig;
    }
    const uint8_t* bytes = RecogStreamTable.base[s];
    for (int32_t pos = place->start; pos < place->end;) {
        const int32_t length = ScoreStream_ItemLength(bytes, RecogStreamTable.used[s], pos);
        if (length == 0 || (bytes[pos] & 7) == kItemChord || (bytes[pos] & 7) == kItemRest ||
            VisibleSignature(bytes + pos, &sig)) {
            break;
        }
        pos += length;
    }
    return sig;
}

int32_t ScoreSystemCount() {
    return WriterStream_Systems(ScoreStreamTable);
}

// ---- Steps 2 and 3 ------------------------------------------------------------------------------------

using BarTables = std::vector<std::array<BarTable, kFinishBars>>;

bool SignatureOfLength(int32_t ticks, Signature* sig);

// A last bar that every stave reads at one length short of the signature, and that the correction could
// not bring to the signature in some stave, is that length in every stave: a piece that opened with a
// pickup gives its time back at the end. The correction of the other staves, edits toward the signature
// (two quavers read as a duplet), made the bar's length theirs, and the export filled the staves that kept
// their notes with rests the page does not show.
void KeepShortLastBar(const std::vector<int32_t>& asRead, int32_t fullBar, std::vector<int32_t>& lengths) {
    if (asRead.size() != lengths.size() || asRead.size() < 2 || fullBar <= 0) {
        return;
    }
    const int32_t common = asRead.front();
    if (common <= 0 || common >= fullBar ||
        std::count(asRead.begin(), asRead.end(), common) != static_cast<std::ptrdiff_t>(asRead.size()) ||
        std::count(lengths.begin(), lengths.end(), common) == 0) {
        return;
    }
    std::fill(lengths.begin(), lengths.end(), common);
}

// The page opens the score: its first bar opens the piece.
bool FirstScorePage() {
    return StaveGroupStages.currentScorePage == nullptr || StaveGroupStages.currentScorePage() == 0;
}

// A pickup's length on the score's first page: a whole number of semiquavers, at most half the bar's
// signature. A first bar longer than that and of no standard length (seven quavers under 4/4) has more
// likely lost a note or rest than opened the piece early.
bool IsPickupLength(int32_t ticks, int32_t fullBar) {
    return ticks > 0 && 2 * ticks <= fullBar && ticks % kSemiquaverTicks == 0 && FirstScorePage();
}

// A first bar that every stave reads at one pickup length keeps it, hidden, even when no standard signature
// gives it (a semiquaver, a dotted quaver): else it is read in the printed signature, and the export fills
// it with rests the page does not show.
void KeepPickupLength(const std::vector<int32_t>& lengths, int32_t fullBar, BarTable& t) {
    if (t.agreement >= 0 || lengths.empty() || !IsPickupLength(t.consensus, fullBar) ||
        std::count(lengths.begin(), lengths.end(), t.consensus) !=
            static_cast<std::ptrdiff_t>(lengths.size())) {
        return;
    }
    t.agreement = static_cast<int32_t>(lengths.size());
    t.ownLength = true;
}

void FindConsensus(const PageLayout& p, BarTables& bars) {
    const int32_t systems = std::min(p.Systems(), kFinishSystems);
    int32_t firstSignature = -1;  // the length of the signature the page's first bar is read in
    for (int32_t n = 0; n < systems; ++n) {
        Signature inForce = SignatureAt(n, true, p.streams);
        for (int32_t b = 0; b < kFinishBars; ++b) {
            BarTable& t = bars[n][b];
            std::vector<int32_t> lengths;
            std::vector<int32_t> overruns;
            std::vector<int32_t> lastAsRead;
            int32_t longest = -1, fullBar = -1;
            for (int s = 1; s < p.streams; ++s) {
                const BarPlace* place = p.Bar(s, n, b);
                if (place == nullptr) {
                    continue;
                }
                t.exists = true;
                if (t.style < 0 && place->style >= 0) {
                    t.style = place->style;
                }
                // The signatures met on the way to the bar, then the one the bar prints: its notes are
                // measured against the signature they are read in.
                Signature sig = inForce;
                const uint8_t* bytes = RecogStreamTable.base[s];
                for (int32_t pos = p.layout[s][n].start; pos < place->start;) {
                    const int32_t length = ScoreStream_ItemLength(bytes, RecogStreamTable.used[s], pos);
                    if (length == 0) {
                        break;
                    }
                    VisibleSignature(bytes + pos, &sig);
                    pos += length;
                }
                if (const Signature printed = PrintedInBar(p, s, n, b); printed.Known()) {
                    sig = printed;
                }
                int32_t filled = -1, longestVoice = 0;
                lengths.push_back(SolveBar(p, s, n, b, sig, t.histogram, &filled, &longestVoice));
                if (place->style == kFinalBarStyle) {
                    lastAsRead.push_back(SolveBar(p, s, n, b, Signature{}, nullptr));
                }
                // A bar that ends the piece short of its signature is written at its own length: else the
                // export fills it with rests the page does not show. Its voices need not end together
                // there (one falls silent, or the stems of one voice turn and split it in two), so its
                // length is that of its longest voice, when that is still short of the signature.
                if (place->style == kFinalBarStyle && lengths.back() < 0 && longestVoice > 0 &&
                    (!sig.Known() || longestVoice < sig.Ticks())) {
                    lengths.back() = longestVoice;
                }
                // So is a last bar that the edits toward its signature left short of it at a length no
                // standard signature gives (a semiquaver made a quaver in a bar that gives the pickup's
                // time back): the edits mended nothing, and its notes as read give its length.
                if (place->style == kFinalBarStyle && sig.Known() && lengths.back() > 0 &&
                    lengths.back() < sig.Ticks() && !IsStandard(lengths.back())) {
                    const int32_t asRead = lastAsRead.back();
                    if (asRead > 0 && asRead < lengths.back() && asRead % kSemiquaverTicks == 0) {
                        lengths.back() = asRead;
                    }
                }
                // The correction edits a bar (a dot more, a value step) toward its signature. A first bar
                // left short by the edits is a pickup all the same, and a pickup asks for no edit: the
                // notes as read give its length when that is a length of its own (a quaver and a
                // semiquaver, three semiquavers' time, are one though no standard signature gives it).
                if (n == 0 && b == 0 && sig.Known() && lengths.back() > 0 && lengths.back() < sig.Ticks()) {
                    const int32_t asRead = SolveBar(p, s, n, b, Signature{}, nullptr);
                    if (asRead != lengths.back() &&
                        (IsStandard(asRead) || IsPickupLength(asRead, sig.Ticks()))) {
                        lengths.back() = asRead;
                    }
                }
                if (sig.Known()) {
                    fullBar = sig.Ticks();
                    longest = std::max(longest, std::max(filled, lengths.back()));
                }
                // A closed bar that the correction cannot fit to its signature (tuplets whose ratio the page
                // does not show, the two notes of a tremolo) and whose notes as read run past it.
                int32_t asRead = 0, fullest = 0;
                if (place->style >= 0 && sig.Known() &&
                    (lengths.back() < 0 || lengths.back() > sig.Ticks())) {
                    SolveBar(p, s, n, b, Signature{}, nullptr, nullptr, &asRead, &fullest);
                }
                // Within the piece, a bar holds notes past its signature only when the correction finds no
                // length for it and one voice's own notes run past it (not a voice that enters late, put
                // after the others' notes: the correction times such a bar past its end). A bar that reads
                // twice its signature or more, or at a length no signature gives (a run of the shortest
                // rests read a step too long), holds misread values: the signature keeps cutting it, and no
                // rests are added to round it out.
                Signature exact;
                if (place->style != kFinalBarStyle &&
                    (lengths.back() >= 0 || fullest <= sig.Ticks() || asRead >= 2 * sig.Ticks() ||
                     !SignatureOfLength(asRead, &exact))) {
                    asRead = 0;
                }
                overruns.push_back(sig.Known() && asRead > sig.Ticks() ? asRead : 0);
            }
            if (!t.exists) {
                break;
            }
            if (t.style == kFinalBarStyle) {
                KeepShortLastBar(lastAsRead, fullBar, lengths);
            }
            Consensus(lengths, &t.consensus, &t.agreement);
            // A last bar short of its signature keeps its own length even when no standard signature
            // gives it (five quavers under 4/4), provided its staves agree on it.
            if (t.style == kFinalBarStyle && t.agreement < 0 && fullBar > 0 && t.consensus > 0 &&
                t.consensus < fullBar &&
                std::count(lengths.begin(), lengths.end(), t.consensus) ==
                    static_cast<std::ptrdiff_t>(lengths.size())) {
                t.agreement = static_cast<int32_t>(lengths.size());
                t.ownLength = true;
            }
            // Such a bar keeps all its notes at the length of its longest voice, hidden: under the printed
            // signature the score's readers would drop every note past it. The bar after it brings the
            // printed signature back.
            if (t.style >= 0 && t.agreement < 0 && !overruns.empty() &&
                std::count(overruns.begin(), overruns.end(), 0) == 0) {
                t.consensus = *std::max_element(overruns.begin(), overruns.end());
                t.agreement = static_cast<int32_t>(overruns.size());
                t.ownLength = true;
                t.overrun = true;
            }
            // A first bar is a pickup only when no stave fills it: a beam crossing between the staves leaves
            // each stave part of the bar's time, and cutting the bar to the shorter part loses notes.
            if (n == 0 && b == 0 && fullBar > 0 && longest >= fullBar && t.consensus < fullBar) {
                t.consensus = fullBar;
                t.agreement = std::max<int32_t>(t.agreement, 1);
            }
            if (n == 0 && b == 0) {
                KeepPickupLength(lengths, fullBar, t);
                firstSignature = fullBar;
            }
        }
    }
    // A page whose first bar has no standard length takes the first later standard length not below it. A
    // pickup keeps its own, and so does a first bar as long as its signature (five crotchets under 5/4):
    // a later, longer metre would have it filled out with rests the page does not show.
    if (systems > 0 && bars[0][0].exists && !IsStandard(bars[0][0].consensus) && !bars[0][0].ownLength &&
        (firstSignature <= 0 || bars[0][0].consensus != firstSignature) && FirstScorePage()) {
        for (int32_t n = 0; n < systems; ++n) {
            for (int32_t b = n == 0 ? 1 : 0; b < kFinishBars && bars[n][b].exists; ++b) {
                const BarTable& t = bars[n][b];
                if (IsStandard(t.consensus) && t.consensus >= bars[0][0].consensus) {
                    bars[0][0].consensus = t.consensus;
                    bars[0][0].agreement = t.agreement;
                    return;
                }
            }
        }
    }
}

struct SignatureWalk {
    Signature last;
    Signature current;
    int32_t currentLength = -1;
    int changeState = 0;
    bool unmetred = false;  // no signature in force from the score, none printed on the page
    bool freeBar = false;   // the length in force is a free bar's own
};

int32_t BarCount(const BarTables& bars, int32_t n) {
    int32_t b = 0;
    while (b < kFinishBars && bars[n][b].exists) {
        ++b;
    }
    return b;
}

// The next bar's table: the following bar of the system when the staves agree on its length (not the
// stub after a system's last bar line), else the first of the next system; null when none.
const BarTable* NextBar(const BarTables& bars, int32_t systems, int32_t n, int32_t b) {
    if (b + 1 < kFinishBars && bars[n][b + 1].exists && bars[n][b + 1].agreement >= 0) {
        return &bars[n][b + 1];
    }
    if (n + 1 < systems && bars[n + 1][0].exists) {
        return &bars[n + 1][0];
    }
    return nullptr;
}

// Writes sig into the signature item as a hidden one: it sets the bar's length without being printed.
void WriteHiddenSignature(uint8_t* item, const Signature& sig) {
    item[0] = static_cast<uint8_t>((sig.numerator << 3) | 3);
    item[1] = static_cast<uint8_t>(sig.code | 8);
}

// The signature of a bar length: the smallest denominator (quarters first, then shorter notes, then
// halves and longer) whose numerator fits the item's five bits; false when none does.
bool SignatureOfLength(int32_t ticks, Signature* sig) {
    if (ticks <= 0 || ticks % kTicksPerUnit != 0) {
        return false;
    }
    const int32_t units = ticks / kTicksPerUnit;
    for (const int code : {5, 4, 3, 2, 1, 0, 6, 7}) {
        if (units % (1 << code) == 0 && (units >> code) <= 31) {
            sig->numerator = units >> code;
            sig->code = code;
            return true;
        }
    }
    return false;
}

bool SignatureHolding(int32_t ticks, Signature* sig);

// Fills the placeholder at pos of stream s's bar; answers whether a signature was written.
bool FillPlaceholder(uint8_t* item, BarTable& t, const BarTable* next, bool firstBar, bool ownSignature,
                     SignatureWalk& walk, Signature* latest) {
    // A bar whose length the staves do not agree on, after a bar given a hidden length of its own (a
    // pickup), returns to the signature in force: else the pickup's length would rule every later bar
    // until a bar of standard length came, and the readers would drop the notes past it.
    if (t.style >= 0 && t.agreement < 0 && !ownSignature && walk.current.Known() &&
        walk.currentLength != walk.current.Ticks()) {
        WriteHiddenSignature(item, walk.current);
        *latest = walk.current;
        return true;
    }
    if (t.style < 0 || t.agreement < 0 || t.consensus == walk.currentLength) {
        return false;
    }
    if (firstBar && !ownSignature) {
        walk.changeState = 0;
    }
    int chosen = -1;
    int32_t bestCount = -1;
    for (int i = 0; i < kStandardCount; ++i) {
        if (StandardTicks(i) == t.consensus && t.histogram[kStandardCode[i]] >= bestCount) {
            chosen = i;
            bestCount = t.histogram[kStandardCode[i]];
        }
    }
    if (chosen < 0) {
        // A last bar, or a bar of overrunning notes, that no standard signature fits is given its own
        // length, hidden.
        Signature own;
        if (!t.ownLength ||
            !(SignatureOfLength(t.consensus, &own) || (t.overrun && SignatureHolding(t.consensus, &own)))) {
            return false;
        }
        WriteHiddenSignature(item, own);
        *latest = own;
        return true;
    }
    if (walk.changeState == 0 && next != nullptr && next->consensus != t.consensus) {
        return false;
    }
    const Signature pick{kStandardNumerator[chosen], kStandardCode[chosen]};
    // A bar that prints its signature and reads longer, as long as the next bar, holds tuplets whose
    // numbers the page does not show, read at their plain values: a hidden signature of their length
    // follows the printed one, as it does when the next bar reads another length, or the score's readers
    // drop every note past the printed length. Twice the signature or more is misread values, which the
    // signature cuts.
    if (walk.changeState == 0 && ownSignature) {
        if (!(walk.current.Known() && t.consensus > walk.current.Ticks() &&
              t.consensus < 2 * walk.current.Ticks() && next != nullptr)) {
            return false;
        }
        WriteHiddenSignature(item, pick);
        *latest = pick;
        return true;
    }
    Signature written;
    if (walk.changeState != 0) {
        WriteHiddenSignature(item, pick);
        written = pick;
    } else {
        walk.changeState = 1;
        if (pick == walk.current || (walk.current.Known() && pick.Ticks() == walk.current.Ticks())) {
            WriteHiddenSignature(item, walk.current);
            written = walk.current;
        } else {
            item[0] = static_cast<uint8_t>((pick.numerator << 3) | 3);
            const bool common = (pick.numerator == 2 || pick.numerator == 4) && pick.code == 5;
            item[1] = static_cast<uint8_t>(pick.code | 0x40 | (common ? 0x20 : 0));
            walk.changeState = 0;
            written = pick;
        }
    }
    *latest = written;
    return true;
}

// A score without a time signature is read in 4/4: every event past that length in a bar is lost to the
// score's readers. A page that prints no signature (free bars, or a signature the engraver left out) keeps
// such a bar whole with a hidden signature of its own length. The same holds past a length the page's
// bars gave themselves: a first bar of 3/8 read from its notes is no metre the free bars after it share,
// so a longer bar the placeholder filling leaves alone takes its own length too. A shorter bar loses
// nothing and keeps the length in force, unless that is a free bar's own: free bars each keep their own,
// a shorter one too, or it would be filled out with rests the page does not show.
constexpr int32_t kUnmetredBarTicks = 4 << 5 << 3;

// A length that no signature gives exactly (a bar of notes down to 128ths) is held by the shortest
// signature of crotchets, else minims, else semibreves, that is no shorter: its notes all stay in the bar,
// which ends in rest where the signature is longer.
bool SignatureHolding(int32_t ticks, Signature* sig) {
    if (SignatureOfLength(ticks, sig)) {
        return true;
    }
    if (ticks <= 0) {
        return false;
    }
    const int32_t units = (ticks + kTicksPerUnit - 1) / kTicksPerUnit;
    for (const int code : {5, 6, 7}) {
        const int32_t numerator = (units + (1 << code) - 1) >> code;
        if (numerator <= 31) {
            sig->numerator = numerator;
            sig->code = code;
            return true;
        }
    }
    return false;
}

// A first bar shorter than the bar after it is a pickup: it keeps its own length too, as it does under a
// printed signature, rather than being filled out to the 4/4 of a score without one.
bool FillUnmetredBar(uint8_t* item, const BarTable& t, const BarTable* next, bool firstBar, bool ownSignature,
                     const SignatureWalk& walk, Signature* latest) {
    Signature sig;
    const int32_t inForce = walk.currentLength > 0 ? walk.currentLength : kUnmetredBarTicks;
    const bool pickup = firstBar && t.agreement >= 0 && t.consensus > 0 && t.consensus < inForce &&
                        next != nullptr && next->consensus > t.consensus;
    const bool longer = t.consensus > inForce || (walk.freeBar && t.consensus < inForce) || pickup;
    if (!walk.unmetred || ownSignature || t.style < 0 || !longer || !SignatureHolding(t.consensus, &sig) ||
        sig.Ticks() == inForce) {
        return false;
    }
    WriteHiddenSignature(item, sig);
    *latest = sig;
    return true;
}

void ReSolve(const PageLayout& p, BarTable& t, int32_t n, int32_t b, const SignatureWalk& walk) {
    std::vector<int32_t> lengths;
    for (int s = 1; s < p.streams; ++s) {
        if (p.Bar(s, n, b) != nullptr) {
            lengths.push_back(SolveBar(p, s, n, b, walk.last, nullptr));
        }
    }
    int32_t consensus = 0, agreement = -1;
    Consensus(lengths, &consensus, &agreement);
    if (agreement >= 0 && consensus == walk.currentLength && agreement >= t.agreement) {
        t.consensus = walk.currentLength;
        t.agreement = agreement;
    }
}

// Writes the signature hidden into the first placeholder of each stream's bar that has no signature of its
// own; answers whether one was written.
bool RestoreSignature(const PageLayout& p, int32_t n, int32_t b, const Signature& sig) {
    bool written = false;
    for (int s = 1; s < p.streams; ++s) {
        const BarPlace* place = p.Bar(s, n, b);
        if (place == nullptr) {
            continue;
        }
        uint8_t* bytes = RecogStreamTable.base[s];
        const int32_t used = RecogStreamTable.used[s];
        for (int32_t pos = place->start; pos < place->end;) {
            const int32_t length = ScoreStream_ItemLength(bytes, used, pos);
            if (length == 0) {
                break;
            }
            uint8_t* item = bytes + pos;
            if ((item[0] & 7) == kItemTimeSig) {
                if ((item[1] & 0x80) != 0) {
                    WriteHiddenSignature(item, sig);
                    written = true;
                }
                break;
            }
            pos += length;
        }
    }
    return written;
}

// The length that more than half of the page's closed bars have, two of them at least; 0 when none. A
// page that prints no signature has a metre only so: else its bars are free, each of its own length.
int32_t MetreLength(const BarTables& bars, int32_t systems) {
    std::vector<int32_t> lengths;
    for (int32_t n = 0; n < systems; ++n) {
        for (int32_t b = 0; b < BarCount(bars, n); ++b) {
            if (bars[n][b].style >= 0 && bars[n][b].consensus > 0 && !bars[n][b].overrun) {
                lengths.push_back(bars[n][b].consensus);
            }
        }
    }
    for (const int32_t length : lengths) {
        const auto count = std::count(lengths.begin(), lengths.end(), length);
        if (count >= 2 && 2 * count > static_cast<int64_t>(lengths.size())) {
            return length;
        }
    }
    return 0;
}

// The longest closed bar of the page; 0 when none.
int32_t LongestBar(const BarTables& bars, int32_t systems) {
    int32_t longest = 0;
    for (int32_t n = 0; n < systems; ++n) {
        for (int32_t b = 0; b < BarCount(bars, n); ++b) {
            if (bars[n][b].style >= 0 && !bars[n][b].overrun) {
                longest = std::max(longest, bars[n][b].consensus);
            }
        }
    }
    return longest;
}

// A bar's length is the last signature in it that the score's readers see, its printed time the first one
// printed. Within a system the bar's placeholder follows its opening bar line, ahead of the signature the
// bar prints, which overrules a hidden length filled into it: the hidden length at pos and the printed
// signature after it change places, rectangles too. A bar that prints none after it is left as it is.
void PutHiddenLengthAfterPrinted(const PageLayout& p, int s, int32_t n, int32_t b, int32_t pos) {
    const BarPlace* place = p.Bar(s, n, b);
    if (place == nullptr) {
        return;
    }
    uint8_t* bytes = RecogStreamTable.base[s];
    const int32_t used = RecogStreamTable.used[s];
    int32_t index = p.BarMark(s, n, b), hiddenIndex = -1;
    for (int32_t at = place->start; at < place->end;) {
        const int32_t length = ScoreStream_ItemLength(bytes, used, at);
        if (length == 0) {
            return;
        }
        uint8_t* item = bytes + at;
        if (at == pos) {
            hiddenIndex = index;
        } else if (hiddenIndex >= 0 && (item[0] & 7) == kItemTimeSig && (item[1] & 0x88) == 0) {
            std::swap(item[0], bytes[pos]);
            std::swap(item[1], bytes[pos + 1]);
            PageBuffer* page = WriterPage();
            if (index < PageItems_Count() && index < kPageItemLimit) {
                std::swap(page->itemRects[hiddenIndex], page->itemRects[index]);
                std::swap(page->itemValues[hiddenIndex], page->itemValues[index]);
            }
            return;
        }
        index += Counted(item) ? 1 : 0;
        at += length;
    }
}

void FillTimeSignatures(const PageLayout& p, BarTables& bars) {
    SignatureWalk walk;
    // A pickup's hidden signature holds for the first bar alone. The bar after it brings the full signature
    // back through its own placeholder, by its agreed length or, without one, as the signature in force;
    // when it writes none at all (its length is not taken, as when it differs from the next bar's), the
    // pickup's length would stay in force and every later bar would be cut to it, its notes lost.
    // So does a bar that keeps its overrunning notes under a hidden length of its own: the bars after it
    // are read in the printed signature again.
    bool pickupInForce = false, overrunInForce = false;
    const Signature atEnd = SignatureAt(ScoreSystemCount(), false, kStreamSlots);
    walk.last = walk.current = atEnd;
    walk.currentLength = atEnd.Ticks();
    walk.unmetred = !atEnd.Known();
    const int32_t systems = std::min(p.Systems(), kFinishSystems);
    const int32_t metre = MetreLength(bars, systems);
    const int32_t longest = LongestBar(bars, systems);
    for (int32_t n = 0; n < systems; ++n) {
        const int32_t count = BarCount(bars, n);
        if (count == 0) {
            break;
        }
        for (int32_t b = 0; b < count; ++b) {
            BarTable& t = bars[n][b];
            const bool firstBar = n == 0 && b == 0;
            const BarTable* next = NextBar(bars, systems, n, b);
            // A bar of overrunning notes is no change of metre, nor is it taken for a misread bar.
            if (next == nullptr ||
                (next->consensus != t.consensus && next->agreement >= 0 && t.agreement >= 0)) {
                if (t.style <= 0 && !firstBar && walk.changeState == 0 && !t.overrun) {
                    t.agreement = -1;
                } else {
                    walk.changeState = 2;
                }
            }
            if (t.style >= 1) {
                walk.changeState = 2;
            }
            // A free bar's own length is no signature to mend the next bar against: a long first bar (a
            // clef or signature misread as notes ahead of the bar's own) would have every bar after it
            // stretched to its length. A bar that prints a signature was measured against that one.
            bool prints = false;
            for (int s = 1; s < p.streams && !prints; ++s) {
                prints = PrintedInBar(p, s, n, b).Known();
            }
            if (t.agreement >= 0 && walk.currentLength > 0 && walk.currentLength != t.consensus &&
                !overrunInForce && !t.overrun && !walk.freeBar && !prints) {
                ReSolve(p, t, n, b, walk);
            }
            Signature latest;
            bool hasLatest = false, free = false;
            for (int s = 1; s < p.streams; ++s) {
                const BarPlace* place = p.Bar(s, n, b);
                if (place == nullptr) {
                    continue;
                }
                uint8_t* bytes = RecogStreamTable.base[s];
                const int32_t used = RecogStreamTable.used[s];
                // The bar's own signature.
                bool own = false;
                for (int32_t pos = place->start; pos < place->end;) {
                    const int32_t length = ScoreStream_ItemLength(bytes, used, pos);
                    if (length == 0) {
                        break;
                    }
                    if ((bytes[pos] & 7) == kItemTimeSig && (bytes[pos + 1] & 0x80) == 0) {
                        own = true;
                        const Signature sig{bytes[pos] >> 3, bytes[pos + 1] & 7};
                        if ((bytes[pos + 1] & 8) == 0) {
                            walk.current = sig;
                            walk.unmetred = false;
                        }
                        latest = sig;
                        hasLatest = true;
                        break;
                    }
                    pos += length;
                }
                if (own && latest.Ticks() == t.consensus) {
                    continue;
                }
                for (int32_t pos = place->start; pos < place->end;) {
                    const int32_t length = ScoreStream_ItemLength(bytes, used, pos);
                    if (length == 0) {
                        break;
                    }
                    uint8_t* item = bytes + pos;
                    if ((item[0] & 7) == kItemTimeSig && (item[1] & 0x80) == 0) {
                        const Signature sig{item[0] >> 3, item[1] & 7};
                        if ((item[1] & 8) == 0) {
                            walk.current = sig;
                            walk.unmetred = false;
                        }
                        latest = sig;
                        hasLatest = true;
                    } else if ((item[0] & 7) == kItemTimeSig) {
                        Signature written;
                        if (FillPlaceholder(item, t, next, firstBar, own, walk, &written)) {
                            // A bar whose notes run past the signature it prints keeps them under its
                            // hidden length only when that comes after the printed one.
                            const Signature printed = PrintedInBar(p, s, n, b);
                            if (printed.Known() && written.Ticks() > printed.Ticks()) {
                                PutHiddenLengthAfterPrinted(p, s, n, b, pos);
                            }
                            // The page's metre when most of its bars share the length, or when it is no
                            // shorter than the 4/4 a score without signature is read in anyway and no bar
                            // of the page is half as long again (a dot or a value misread makes a bar a
                            // little longer, not so much); else a length of this bar alone (a pickup, a
                            // free bar), and later bars keep theirs: a far longer one would be cut to it,
                            // its notes lost.
                            if (written.Ticks() == metre || (written.Ticks() >= kUnmetredBarTicks &&
                                                             2 * longest <= 3 * written.Ticks())) {
                                walk.unmetred = false;
                            }
                            latest = written;
                            hasLatest = true;
                        } else if (FillUnmetredBar(item, t, next, firstBar, own, walk, &written)) {
                            latest = written;
                            hasLatest = free = true;
                        }
                        break;
                    }
                    pos += length;
                }
            }
            if (!firstBar && (pickupInForce || overrunInForce) && !hasLatest &&
                RestoreSignature(p, n, b, walk.current)) {
                latest = walk.current;
                hasLatest = true;
            }
            if (hasLatest) {
                walk.freeBar = free;
                walk.last = latest;
                walk.currentLength = latest.Ticks();
                if (walk.changeState == 0) {
                    walk.current = latest;
                }
            }
            pickupInForce =
                firstBar && hasLatest && walk.current.Known() && walk.currentLength != walk.current.Ticks();
            if (hasLatest) {
                overrunInForce =
                    t.overrun && walk.current.Known() && walk.currentLength != walk.current.Ticks();
            }
            walk.changeState = std::max(walk.changeState - 1, 0);
        }
    }
}

// ---- Step 4 --------------------------------------------------------------------------------------------

int32_t CountItems(int s, int32_t from, int32_t to) {
    int32_t items = 0;
    for (int32_t q = from; q < to;) {
        const int32_t l = ScoreStream_ItemLength(RecogStreamTable.base[s], RecogStreamTable.used[s], q);
        if (l == 0) {
            break;
        }
        items += Counted(RecogStreamTable.base[s] + q);
        q += l;
    }
    return items;
}

// The stave-group start item opens a system's part; it is no part of a bar.
void SkipStartItem(int s, int32_t* pos, int32_t* mark) {
    const int32_t l = ScoreStream_ItemLength(RecogStreamTable.base[s], RecogStreamTable.used[s], *pos);
    if (l > 0 && RecogStreamTable.base[s][*pos] == 0x87) {
        *pos += l;
        ++*mark;
    }
}

// Rewrites the stream's bars, stretch by stretch, against the time signature in force.
void RewriteBars(int s, PageLayout& p) {
    const int32_t systems = static_cast<int32_t>(p.layout[s].size());
    if (systems == 0 || p.systemStart[s].empty() || p.systemStart[s][0] < 0 ||
        WritingServices.bestCombinationForPage == nullptr) {
        return;
    }
    Signature sig = SignatureAt(ScoreSystemCount(), false, kStreamSlots);
    int32_t system = 0, pos = 0, stretchMark = p.systemStart[s][0];
    SkipStartItem(s, &pos, &stretchMark);
    int32_t stretchStart = pos, counted = 0;
    while (pos < RecogStreamTable.used[s]) {
        const uint8_t* bytes = RecogStreamTable.base[s];
        const int32_t length = ScoreStream_ItemLength(bytes, RecogStreamTable.used[s], pos);
        if (length == 0) {
            return;
        }
        if ((bytes[pos] & 7) == kItemTimeSig && (bytes[pos + 1] & 0x80) == 0) {
            sig = Signature{bytes[pos] >> 3, bytes[pos + 1] & 7};
        }
        if (RecogState.inkTranscription) {
            // The ink's time signature at every item; 4/4 where the ink gives none.
            int32_t numerator = 4, denominator = 4;
            if (WritingServices.inkTimeSignature == nullptr ||
                !WritingServices.inkTimeSignature(system, &numerator, &denominator)) {
                numerator = 4;
                denominator = 4;
            }
            sig = Signature{numerator, Log2Level(denominator)};
        }
        if ((bytes[pos] & 7) != kItemBar) {
            ++counted;
            pos += length;
            continue;
        }
        // A bar line or the end of the system closes the stretch.
        if (counted >= 2) {
            const int32_t before = PageItems_Count();
            const int32_t newEnd = WritingServices.bestCombinationForPage(s, stretchStart, pos, stretchMark,
                                                                          sig.numerator, sig.code, s);
            const int32_t markDelta = PageItems_Count() - before;
            if (newEnd >= stretchStart && newEnd <= RecogStreamTable.used[s]) {
                pos = newEnd;
            }
            if (markDelta != 0) {
                // The parts written after this one move with the rectangles.
                for (int t = 1; t < p.streams; ++t) {
                    for (int32_t n = system; n < static_cast<int32_t>(p.systemStart[t].size()); ++n) {
                        if ((n > system || t > s) && p.systemStart[t][n] >= stretchMark) {
                            p.systemStart[t][n] += markDelta;
                        }
                    }
                }
            }
            stretchMark += CountItems(s, stretchStart, pos);
            stretchStart = pos;
            counted = 0;
        }
        const int32_t l = ScoreStream_ItemLength(RecogStreamTable.base[s], RecogStreamTable.used[s], pos);
        if (l == 0) {
            return;
        }
        if (RecogStreamTable.base[s][pos] == kEndOfSystem) {
            pos += l;
            if (++system >= systems || system >= static_cast<int32_t>(p.systemStart[s].size()) ||
                p.systemStart[s][system] < 0) {
                return;
            }
            const Signature again = SignatureAt(system, true, p.streams);
            if (again.Known()) {
                sig = again;
            }
            stretchMark = p.systemStart[s][system];
            SkipStartItem(s, &pos, &stretchMark);
            stretchStart = pos;
            counted = 0;
            continue;
        }
        ++counted;  // the opening bar line of the next stretch
        pos += l;
    }
}

// ---- Slurs that are ties ---------------------------------------------------------------------------------

// A rest item's length in units: a multi-bar rest gives its length in whole notes, any other its value.
int32_t RestUnits(const uint8_t* x) {
    return (x[0] & 0x08) ? ((((x[1] & 0x3F) << 4) | (x[0] >> 4)) << 7)
                         : NoteDurationUnits((x[0] >> 4) & 7, x[1] & 3);
}

// The chords a slur of the voice joins, when they could be the two notes of a tie.
struct TiePair {
    const uint8_t* first = nullptr;
    const uint8_t* last = nullptr;  // null unless the voice's very next note, and a chord
    bool systemBetween = false;     // the stave's system ends between the two
};

// The slur's first chord and its last, the voice's note `length` units after the first. A tie joins a
// note to the voice's very next one: a slur whose length passes other notes or rests of the voice, as
// one from a note over a neighbour to a note on the first one's line, leaves `last` null.
TiePair TiePairAfter(const uint8_t* bytes, int32_t pos, int32_t end, int voice, int32_t length) {
    TiePair pair;
    bool firstSeen = false;
    for (int32_t q = pos; q < end;) {
        const int32_t l = ScoreStream_ItemLength(bytes, end, q);
        if (l == 0) {
            break;
        }
        const uint8_t* x = bytes + q;
        q += l;
        const int kind = x[0] & 7;
        int v = -1;
        int32_t d = 0;
        if (kind == kItemChord) {
            v = (x[4] >> 3) & 3;
            d = NoteDurationUnits((x[1] >> 2) & 0x0F, x[1] >> 6);
        } else if (kind == kItemRest) {
            v = x[1] >> 6;
            d = RestUnits(x);
        } else if (firstSeen && (x[0] == kEndOfSystem || x[0] == kPageBreak)) {
            pair.systemBetween = true;
        }
        if (v != voice) {
            continue;
        }
        if (!firstSeen) {
            firstSeen = true;
            pair.first = kind == kItemChord ? x : nullptr;
            continue;
        }
        pair.last = kind == kItemChord && d == length ? x : nullptr;
        break;
    }
    return pair;
}

// Whether head b ends a tie from head a: the same place on the stave (the same string of a tablature
// stave), and no printed accidental on b that changes the pitch. A tied note repeats its accidental only
// at the start of a new system, so there an accidental on b alone is the old one reprinted; within a
// system, or where a's own accidental is another, it is a new pitch and the curve is a slur.
bool HeadsTied(uint8_t a, uint8_t b, bool tablature, bool systemBetween) {
    if (tablature) {
        return (a >> 5) == (b >> 5);
    }
    if ((a & 0x1F) != (b & 0x1F)) {
        return false;
    }
    const int accidentalA = a >> 5, accidentalB = b >> 5;
    return accidentalB == 0 || accidentalB == accidentalA || (accidentalA == 0 && systemBetween);
}

// Whether the slur's two chords are a tie: about as many heads, and two thirds of the first's heads tied
// to one of the last's.
bool ChordsTied(const uint8_t* first, const uint8_t* last, bool tablature, bool systemBetween) {
    const int h = first[0] >> 3, k = last[0] >> 3;
    if (std::abs(h - k) > std::min(h, k) / 2) {
        return false;
    }
    int partners = 0;
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < k; ++j) {
            if (HeadsTied(first[5 + i], last[5 + j], tablature, systemBetween)) {
                ++partners;
                break;
            }
        }
    }
    return partners >= std::max(1, 2 * h / 3);
}

}  // namespace

void PageFinishing_NoteGroupTexts(int32_t system, int32_t entries) {
    if (system >= 0 && system < kFinishSystems) {
        g_groupTexts[system] += entries;
    }
}

void PageFinishing_Reset() {
    g_groupTexts.fill(0);
}

void ResolveSpanLengths(uint8_t* bytes, int32_t start, int32_t* end) {
    if (bytes == nullptr || end == nullptr) {
        return;
    }
    const int32_t used = *end;
    for (int32_t pos = start; pos < used;) {
        const int32_t length = ScoreStream_ItemLength(bytes, used, pos);
        if (length == 0) {
            return;
        }
        uint8_t* span = bytes + pos;
        pos += length;
        if (span[0] != kSlur && span[0] != kSlurFar) {
            continue;
        }
        if (span[1] == 0xFF && span[2] == 0xFF) {
            span[0] = kVoidSpan;
            span[1] = 0;
            span[2] = 0;
            continue;
        }
        const int32_t chordsToPass = span[1];
        int voice = span[2] >> 6;
        int32_t sum = 0, chords = 0;
        bool first = true, written = false;
        for (int32_t q = pos; q < used;) {
            const int32_t l = ScoreStream_ItemLength(bytes, used, q);
            if (l == 0) {
                break;
            }
            const uint8_t* item = bytes + q;
            q += l;
            const int kind = item[0] & 7;
            if (kind == kItemChord) {
                if (first) {
                    voice = (item[4] >> 3) & 3;
                    first = false;
                    continue;
                }
                if (((item[4] >> 3) & 3) != voice) {
                    continue;
                }
                sum += NoteDurationUnits((item[1] >> 2) & 0x0F, item[1] >> 6);
                ++chords;
                if (chords > chordsToPass && sum > 0) {
                    span[1] = static_cast<uint8_t>(sum & 0xFF);
                    span[2] = static_cast<uint8_t>((voice << 6) | ((sum >> 8) & 0x3F));
                    written = true;
                    break;
                }
            } else if (kind == kItemRest && (item[1] >> 6) == voice) {
                sum += RestUnits(item);
            }
        }
        if (!written) {
            span[1] = 0;
            span[2] = static_cast<uint8_t>(voice << 6);
        }
    }
}

void ConvertTieSlurs(uint8_t* bytes, int32_t start, int32_t end, int slot) {
    if (bytes == nullptr) {
        return;
    }
    const bool tablature = Tablature(slot);
    bool tieSinceChord = false;
    for (int32_t pos = start; pos < end;) {
        const int32_t length = ScoreStream_ItemLength(bytes, end, pos);
        if (length == 0) {
            break;
        }
        uint8_t* item = bytes + pos;
        pos += length;
        if ((item[0] & 7) == kItemChord) {
            tieSinceChord = false;
            continue;
        }
        if (item[0] == kTie) {
            tieSinceChord = true;
            continue;
        }
        if (item[0] != kSlur) {
            continue;
        }
        const int32_t L = item[1] | ((item[2] & 0x3F) << 8);
        bool tie = L == 0;
        if (!tie) {
            const TiePair pair = TiePairAfter(bytes, pos, end, item[2] >> 6, L);
            tie = pair.first != nullptr && pair.last != nullptr &&
                  ChordsTied(pair.first, pair.last, tablature, pair.systemBetween);
        }
        if (tie) {
            if (tieSinceChord) {
                item[0] = kVoidSpan;
            } else {
                item[0] = kTie;
                item[1] = 0x01;
                item[2] = static_cast<uint8_t>(item[2] & 0xC0);
            }
        }
    }
    for (int32_t pos = start; pos < end;) {
        const int32_t length = ScoreStream_ItemLength(bytes, end, pos);
        if (length == 0) {
            break;
        }
        if (bytes[pos] == kSlurFar) {
            bytes[pos] = kSlur;
        }
        pos += length;
    }
}

void Slurs_DeleteAll(uint8_t* bytes, int32_t start, int32_t end) {
    if (bytes == nullptr) {
        return;
    }
    for (int32_t pos = start; pos < end;) {
        const int32_t length = ScoreStream_ItemLength(bytes, end, pos);
        if (length == 0) {
            break;
        }
        if (bytes[pos] == kSlur) {
            bytes[pos] = kVoidSpan;
        }
        pos += length;
    }
}

bool FinishPage() {
    const int32_t streams = std::clamp<int32_t>(StaveStreamCount(), 1, kStreamSlots);
    const bool advanced = ReadingSettings.advancedCorrection != 0;
    const bool ink = RecogState.inkTranscription;
    PageLayout p = ReadLayout(streams);
    if (advanced && !ink) {
        BarTables bars(kFinishSystems);
        FindConsensus(p, bars);
        FillTimeSignatures(p, bars);
    }
    for (int s = 1; s < streams; ++s) {
        if (advanced) {
            RewriteBars(s, p);
        }
        int32_t end = RecogStreamTable.used[s];
        ResolveSpanLengths(RecogStreamTable.base[s], 0, &end);
        ConvertTieSlurs(RecogStreamTable.base[s], 0, RecogStreamTable.used[s], s);
    }
    PageFinishing_Reset();
    return true;
}

bool FinishPage_Stage(PageArrays*, StaveRecord*, int32_t) {
    return FinishPage();
}
