// Text-line finding. A first pass clusters character-sized components into blocks and reads them; the
// rows where they read like words become evidence. Baselines show as sharp drops of a row profile of
// character ink; where the evidence agrees, each such band is read between its staves as a lyric line or
// a chord line. What is left is clustered and read again as free text. Text lines are horizontal only
// after straightening: y is shifted by the page skew at the column.
#include "engine/text/text_line_finding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/bit_streams.h"
#include "engine/maths/integer_maths.h"
#include "engine/maths/merger.h"
#include "engine/maths/smoothing.h"
#include "engine/objects/connected_components.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/page/staff_space_scale.h"
#include "engine/staves/staff_finder.h"
#include "engine/text/spelling_data.h"
#include "engine/text/text_line_reading.h"
#include "engine/text/word_cost.h"

namespace {

// Turns a page's connected components into stored lines of words and then answers queries about
// them. Findtext_Run rebuilds everything in g_text, and its stages hand data on through that
// state: clusters give readings, readings give evidence per row, evidence picks bandRows, and each
// band that is accepted marks its components in used so that the second clustering leaves them
// out. Stages therefore cannot be reordered. The accessors go through LineAt and WordAt; the
// pointers they hand out point into g_text and die at the next Findtext_Run or Findtext_Reset.
constexpr int32_t kWordsPerLine = 1000;
constexpr int32_t kExtraTextLines = 100;
constexpr int32_t kEvidenceNeeded = 665;
constexpr uint32_t kMustBeWord = 0x100;
constexpr uint32_t kMustBeNumber = 0x200;

// A reading with its own copy of the reader's words.
struct Reading {
    // Words are reached through the vector below; the words pointer inside line is not set here,
    // while line.count is kept equal to the vector's size.
    LineRead line{};
    std::vector<WordRead> words;
};

// The record given to callers and the storage behind it. line.words must point at this object's
// own vector, which Append takes care of.
struct StoredLine {
    EngineTextLine line{};
    std::vector<EngineTextWord> words;
};

// Lives in memory of the merger between Merger_Begin and Merger_FreeAll, so component indexes have
// to be copied out before the latter.
struct ClusterItem {
    int32_t component;
    EngineBox box;  // straightened; on a cluster's head, the union of the cluster
};

struct FindtextState {
    std::vector<StoredLine> lyrics;
    std::vector<StoredLine> texts;
    // Set to the number of bands just before they are read. A band stores at most one lyric line,
    // so this limit covers them all.
    int32_t lyricCapacity = 0;
    // Number of blocks read in the first pass plus kExtraTextLines. It must be set before
    // FindBands, because ReadBand already stores chord words against it.
    int32_t textCapacity = 0;
    // Count of straightened rows, not page rows: the page height plus the largest downward shift.
    // It is also the length of evidence.
    int32_t rows = 0;
    std::vector<int32_t> evidence;
    // Straightened baseline rows in ascending order. BandDistance relies on the order, as
    // neighbours in the list are neighbours on the page.
    std::vector<int32_t> bandRows;
    std::vector<uint8_t> used;  // per component: a lyric or chord line took it
    // Component indexes per cluster. An empty entry is a cluster that another block has absorbed;
    // ReadBlock skips it.
    std::vector<std::vector<int32_t>> clusters;
};
FindtextState g_text;

int32_t P(int32_t percent) {
    return Scale_SpacePercent(percent);
}

// The straightening shift of column x.
int32_t Shift(int32_t x) {
    return static_cast<int32_t>((int64_t{x} * Scale_Slope() + Scale_ShiftY() + 512) >> 10);
}

// The whole box moves by the shift of its left column, so a component stays rigid. ReadComponents
// places pixels by the same rule; the two must agree or pixels would fall outside the picture.
EngineBox StraightBox(const ConcompBox& b) {
    const int32_t s = Shift(b.left);
    return {b.left, b.top + s, b.right, b.bottom + s};
}

EngineBox Union(const EngineBox& a, const EngineBox& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

std::vector<StoredLine>& List(bool lyric) {
    return lyric ? g_text.lyrics : g_text.texts;
}

StoredLine& LineAt(bool lyric, int line) {
    std::vector<StoredLine>& list = List(lyric);
    EngineCheckIndex(line, static_cast<int64_t>(list.size()));
    return list[static_cast<size_t>(line)];
}

EngineTextWord& WordAt(bool lyric, int32_t reference) {
    if (reference < 0) {
        EngineStop(kEngineTagBadIndex);
    }
    StoredLine& line = LineAt(lyric, reference / kWordsPerLine);
    const int32_t word = reference % kWordsPerLine;
    EngineCheckIndex(word, line.line.wordCount);
    return line.words[static_cast<size_t>(word)];
}

// Clustering.

EngineBox& HeadBox(const MergeNode* node) {
    return static_cast<ClusterItem*>(node->item)->box;
}

// Sort key of a cluster: left edge and middle row. Straightening can push a box above row 0, so
// both values are held at 0 or more.
GrangeKey ClusterKey(const MergeNode* node) {
    const EngineBox& b = HeadBox(node);
    return {std::max(0, b.left), std::max(0, (b.top + b.bottom) / 2)};
}

// The window starts at the cluster's own left edge and reaches four stave spaces past its right
// edge, as joining goes from left to right; ClusterDistance then turns down what is too far.
MergerBox ClusterSearch(const MergeNode* node) {
    const EngineBox& b = HeadBox(node);
    return {b.left, b.top - P(200), b.right + P(400), b.bottom + P(200)};
}

// Cost of joining a candidate on the right, in 1/1024 units. The vertical part grows with the
// offset between the two middles, the horizontal part with the gap. Boxes 0..100 and 40..60 have
// overlap 60 and t = 120, so the vertical part is 0; with 0..20 instead, overlap is 20 and it is
// 683. A gap of two stave spaces alone costs 1024.
int32_t ClusterDistance(const MergeNode* searching, const MergeNode* candidate) {
    const EngineBox& a = HeadBox(searching);
    const EngineBox& b = HeadBox(candidate);
    const int64_t overlap = std::min(a.bottom - b.top, b.bottom - a.top);
    const EngineBox u = Union(a, b);
    // 1025 is one more than the limit of 1024 that Cluster passes to the merger, so it stands for
    // "do not join". Turned down are candidates starting further left, unions taller than four
    // stave spaces, and boxes with no common row.
    if (b.left < a.left || u.bottom - u.top > P(400) || overlap <= 0) {
        return 1025;
    }
    const int64_t t = int64_t{a.bottom - a.top} + (b.bottom - b.top);
    const int64_t gap = std::max(0, b.left - a.right);
    const int64_t tall = (1024 * (t - 2 * overlap) + t / 2) / std::max<int64_t>(1, t);
    const int64_t wide = (1024 * gap + P(200) / 2) / P(200);
    return static_cast<int32_t>(std::min<int64_t>(INT32_MAX, tall + wide));
}

// The merged cluster's box is the union of both; the chains are joined by the merger.
void ClusterMerge(MergeNode* survivor, MergeNode* absorbed) {
    HeadBox(survivor) = Union(HeadBox(survivor), HeadBox(absorbed));
}

// Walks the chain of a finished cluster and copies the indexes, so that the result outlives the
// merger's items.
void RecordCluster(MergeNode* head) {
    std::vector<int32_t> members;
    for (const MergeNode* n = head; n != nullptr; n = n->next) {
        members.push_back(static_cast<ClusterItem*>(n->item)->component);
    }
    g_text.clusters.push_back(std::move(members));
}

void FreeClusters() {
    g_text.clusters.clear();
}

// Rebuilds g_text.clusters from the character-sized components not marked in used. The used array
// must already have one entry per component. With nothing added, the merger is not run and the
// list stays empty.
void Cluster() {
    FreeClusters();
    Merger_Begin();
    int added = 0;
    for (int32_t i = 0; i < Concomp_Count(); ++i) {
        if (g_text.used[static_cast<size_t>(i)]) {
            continue;
        }
        const EngineBox b = StraightBox(Concomp_Box(i));
        if (!Findtext_IsCharSize(b.right - b.left, b.bottom - b.top)) {
            continue;
        }
        auto* item = static_cast<ClusterItem*>(Merger_NewItem(static_cast<int>(sizeof(ClusterItem))));
        *item = {i, b};
        added += 1;
    }
    if (added > 0) {
        Merger_Cluster(ClusterDistance, ClusterMerge, ClusterKey, ClusterSearch, nullptr, 32, 32, 1024);
        Merger_ForEach(RecordCluster);
    }
    Merger_FreeAll();
}

// Starts from an inverted box, so the first union yields the first component's box. An empty list
// returns the inverted box, whose width must not be computed: the subtraction would overflow.
EngineBox ComponentsBox(const std::vector<int32_t>& components) {
    EngineBox box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t c : components) {
        box = Union(box, StraightBox(Concomp_Box(c)));
    }
    return box;
}

// Reading.

Reading ReadComponents(const std::vector<int32_t>& components, int mode) {
    Reading reading;
    const EngineBox box = ComponentsBox(components);
    reading.line.top = box.top;
    reading.line.left = box.left;
    if (components.empty() || box.right <= box.left || box.bottom <= box.top) {
        return reading;
    }
    const int32_t width = box.right - box.left, height = box.bottom - box.top;
    HeapWorkBlock<uint8_t> picture(Onebpp_BlockSize(width, height));
    Onebpp_InitHeader(picture.get(), width, height, "textline");
    size_t copied = 0;
    for (int32_t c : components) {
        const ConcompRecord record = Concomp_Get(c);
        // Long flat strokes (underlines, hyphen lines) are no characters.
        if (record.width >= P(200) && int64_t{record.width} >= 20 * (int64_t{record.height} - P(25))) {
            continue;
        }
        copied += 1;
        // Not negative, because box.top is the smallest of these same straightened tops.
        const int32_t dy = record.top + Shift(record.left) - box.top;
        const int32_t dx = record.left - box.left;
        for (int32_t r = 0; r < record.height; ++r) {
            for (int32_t col = 0; col < record.width; ++col) {
                if (Bits_Get(&record, r, col)) {
                    Onebpp_SetPixel(picture.get(), r + dy, col + dx, true);
                }
            }
        }
    }
    // At least half of the components, rounded up, must have been drawn: 3 of 5. A group made
    // mostly of long strokes is not read at all.
    if (copied >= components.size() - components.size() / 2) {
        const LineRead read = TextRead_Line(picture.get(), mode);
        reading.line.xheight = read.xheight;
        // The words are copied here because the reader owns its lines and frees them in
        // TextRead_FreeLines. A negative count is taken as no words.
        reading.words.assign(read.words, read.words + std::max(0, read.count));
        reading.line.count = static_cast<int32_t>(reading.words.size());
    }
    return reading;
}

// Reads cluster c as a block; false when the block is skipped or dropped.
bool ReadBlock(size_t c, int mode, Reading* out) {
    std::vector<int32_t>& members = g_text.clusters[c];
    if (members.empty()) {
        return false;
    }
    const EngineBox box = ComponentsBox(members);
    const int32_t w = box.right - box.left, h = box.bottom - box.top;
    if (h < P(70) || h > P(400) || w < P(70) || w < h / 2) {
        return false;
    }
    Reading reading = ReadComponents(members, mode);
    if (reading.line.count == 0 || reading.line.xheight < P(100) || reading.line.xheight > P(300)) {
        return false;
    }
    const int32_t x = reading.line.xheight;
    // The baseline counts from the picture's top, so a value below the x-height means the picture
    // begins lower than the letters should reach.
    const bool lowBaseline = std::any_of(reading.words.begin(), reading.words.end(),
                                         [x](const WordRead& word) { return word.baseline < x; });
    if (lowBaseline) {
        // Accents and dots above the first line of a block were clustered apart: take them in.
        int absorbed = 0;
        for (size_t o = 0; o < g_text.clusters.size(); ++o) {
            std::vector<int32_t>& other = g_text.clusters[o];
            if (o == c || other.empty()) {
                continue;
            }
            const EngineBox b = ComponentsBox(other);
            // Tested against the box from before any absorption, so the order of the clusters does
            // not change what is taken in. The window opens upward by half an x-height and not to
            // the sides or below.
            if (b.left >= box.left && b.right <= box.right && b.top >= box.top - x / 2 &&
                b.bottom <= box.bottom) {
                members.insert(members.end(), other.begin(), other.end());
                // Emptied so that its components are not read again as a block of their own when
                // the caller's loop gets there.
                other.clear();
                absorbed += 1;
            }
        }
        if (absorbed > 0) {
            // This reading is not measured again and may have no words; AddEvidence and FreeText
            // then treat the block as nothing.
            reading = ReadComponents(members, kReadNoDictionary);
        }
    }
    *out = std::move(reading);
    return true;
}

// Storing.

TextPoint ToPage(int32_t y, int32_t x) {
    return {y - Shift(x), x};
}

bool HasClass(char c, uint32_t flag) {
    return Spell_HasClass(static_cast<uint8_t>(c), flag);
}

// Converts a reading to page coordinates. The baseline ends are shifted back at their own columns,
// while a word's box uses its left column for top and bottom, which keeps its height. The cost is
// weighted on the converted text, so the conversion must come first. line.words stays null until
// Append sets it.
StoredLine StoreLine(const Reading& r, uint8_t kind) {
    StoredLine stored;
    EngineTextLine& line = stored.line;
    if (!r.words.empty()) {
        const WordRead& first = r.words.front();
        const WordRead& last = r.words.back();
        const TextPoint start = ToPage(r.line.top + first.baseline, r.line.left + first.left);
        const TextPoint end = ToPage(r.line.top + last.baseline, r.line.left + last.right);
        line.startY = start.y;
        line.startX = start.x;
        line.endY = end.y;
        line.endX = end.x;
    }
    line.size = r.line.xheight;
    line.reserved = 0;
    line.kind = kind;
    line.wordCount = static_cast<int32_t>(r.words.size());
    for (const WordRead& w : r.words) {
        EngineTextWord word{};
        const int32_t left = r.line.left + w.left;
        const int32_t s = Shift(left);
        word.left = left;
        word.right = r.line.left + w.right;
        word.top = r.line.top + w.top - s;
        word.bottom = r.line.top + w.bottom - s;
        Findtext_ConvertText(w.text, word.text);
        word.cost = Findtext_WeightedCost(w.cost, word.text);
        stored.words.push_back(word);
    }
    return stored;
}

// Callers check the capacity first. Growth of the list moves its elements because StoredLine has
// an implicit move that cannot throw; a hand-written copy or destructor would make it copy, and
// the word pointers of earlier lines would dangle.
void Append(std::vector<StoredLine>& list, StoredLine line) {
    line.line.words = line.words.empty() ? nullptr : line.words.data();
    list.push_back(std::move(line));
    // Moving a vector keeps its storage, so the word pointers stay good.
    list.back().line.words = list.back().words.empty() ? nullptr : list.back().words.data();
}

// Tests of a reading.

bool Intrudes(const Reading& r, bool marginRule) {
    if (r.words.empty()) {
        return false;
    }
    const int32_t staves = Findstav_Count();
    const WordRead& first = r.words.front();
    const WordRead& last = r.words.back();
    const TextPoint a = ToPage(r.line.top + first.baseline, r.line.left + first.left);
    const TextPoint b = ToPage(r.line.top + last.baseline, r.line.left + last.right);
    const int32_t stave = staves > 0 ? Findstav_FindAbove((a.y + b.y) / 2, (a.x + b.x) / 2) : -1;
    const int32_t next = stave + 1 < staves ? stave + 1 : -1;
    const int32_t pageWidth = Onebpp_Page().width;
    for (const WordRead& w : r.words) {
        // The stave lines are looked up at the word's middle column, held inside the page since a
        // word box may stick out of it.
        const int32_t x = std::clamp(r.line.left + (w.left + w.right) / 2, 0, std::max(0, pageWidth - 1));
        const TextPoint base = ToPage(r.line.top + w.baseline, x);
        const int32_t upper = base.y - r.line.xheight;
        const int32_t right = r.line.left + w.right;
        // The baseline lies below the top line of the next stave.
        if (next >= 0 && Findstav_TopLineY(next, x) < base.y &&
            (!marginRule || right > Findstav_Left(next))) {
            return true;
        }
        // The top of the small letters lies above the bottom line of the stave overhead.
        if (stave >= 0 && upper < Findstav_BottomLineY(stave, x) &&
            (!marginRule || right > Findstav_Left(stave))) {
            return true;
        }
    }
    return false;
}

int CountClass(const char* text, uint32_t flag) {
    int n = 0;
    for (const char* p = text; *p != 0; ++p) {
        n += HasClass(*p, flag) ? 1 : 0;
    }
    return n;
}

// Needs three or more chord names, however many other words there are. The test sees the reader's
// raw character codes; the conversion happens later in StoreLine.
bool ChordLine(const Reading& r) {
    if (r.words.empty()) {
        return false;
    }
    int chords = 0;
    for (const WordRead& w : r.words) {
        chords += Spell_IsChordName(w.text) ? 1 : 0;
    }
    return chords > 2 && !Intrudes(r, false);
}

// Accepts a line that consists largely of words. A word counts as wordy when it has more than one
// character and over half of them are of the word class. Lone hyphens, which separate syllables,
// are taken out of both totals so that they do not weigh against the line.
bool LyricLine(const Reading& r, int32_t lyricStave) {
    if (r.words.empty()) {
        return false;
    }
    int32_t wordy = 0, hyphens = 0, characters = 0, letters = 0;
    for (const WordRead& w : r.words) {
        const int32_t n = static_cast<int32_t>(std::strlen(w.text));
        const int32_t m = CountClass(w.text, kMustBeWord);
        wordy += n > 1 && 2 * m > n ? 1 : 0;
        hyphens += std::strcmp(w.text, "-") == 0 ? 1 : 0;
        characters += n;
        letters += m;
    }
    const int32_t count = static_cast<int32_t>(r.words.size());
    // Integer division sets the edges: of 12 words without hyphens, 3 wordy ones fail (12 / 4 >=
    // 3) and 4 pass; of 11, 3 are enough.
    if (wordy < 2 || (count - hyphens) / 4 >= wordy || (characters - hyphens) / 2 >= letters) {
        return false;
    }
    // Bands are read from top to bottom, so an empty list means no lyric line higher up. A page
    // with a single stave therefore gets none.
    if (lyricStave == Findstav_Count() - 1 && g_text.lyrics.empty()) {
        return false;  // the first lyrics of a page lie under a stave with another below
    }
    return !Intrudes(r, false);
}

// Accepts a lone chord name, or a block with two neighbouring characters of the same class, word
// or number, inside one word. Scattered single marks fail this. Text in the margin beside a stave
// is allowed.
bool FreeText(const Reading& r) {
    if (r.words.empty() || Intrudes(r, true)) {
        return false;
    }
    if (r.words.size() == 1 && Spell_IsChordName(r.words[0].text)) {
        return true;
    }
    for (const WordRead& w : r.words) {
        for (const char* p = w.text; p[0] != 0 && p[1] != 0; ++p) {
            if ((HasClass(p[0], kMustBeWord) && HasClass(p[1], kMustBeWord)) ||
                (HasClass(p[0], kMustBeNumber) && HasClass(p[1], kMustBeNumber))) {
                return true;
            }
        }
    }
    return false;
}

// Bands.

void AddEvidence(const Reading& r) {
    int32_t n = 0, m = 0;
    for (const WordRead& w : r.words) {
        n += static_cast<int32_t>(std::strlen(w.text));
        m += CountClass(w.text, kMustBeWord);
    }
    for (const WordRead& w : r.words) {
        const int64_t row = int64_t{r.line.top} + w.baseline;
        if (row >= 0 && row < g_text.rows) {
            const uint32_t add =
                Findtext_Evidence(n, m, r.line.xheight, static_cast<int32_t>(std::strlen(w.text)));
            g_text.evidence[static_cast<size_t>(row)] = static_cast<int32_t>(
                std::min<int64_t>(INT32_MAX, int64_t{g_text.evidence[static_cast<size_t>(row)]} + add));
        }
    }
}

// Distance from a box to the middle of the letters, 60 % of a stave space above the baseline,
// taken as the worse of top and bottom. For baseline 300 and a stave space of 20 the middle is
// 288; a box 275..300 is 13 away. An index off either end gives a large distance, so the first and
// last bands need no special case.
int32_t BandDistance(const EngineBox& b, int64_t band) {
    if (band < 0 || band >= static_cast<int64_t>(g_text.bandRows.size())) {
        return P(1000);
    }
    const int32_t q = g_text.bandRows[static_cast<size_t>(band)] - P(60);
    return std::max(std::abs(b.top - q), std::abs(b.bottom - q));
}

// Cross products avoid rounding and division by zero. Costs 10 and 20 against 12, 12 and 12 give
// 30 x 3 - 36 x 2 = 18: a has the higher mean, 15 against 12.
int64_t MeanCostCross(const StoredLine& a, const StoredLine& b) {
    // a's mean word cost against b's, as cross products: negative when a's is lower.
    int64_t sa = 0, sb = 0;
    for (const EngineTextWord& w : a.words) {
        sa += w.cost;
    }
    for (const EngineTextWord& w : b.words) {
        sb += w.cost;
    }
    return sa * static_cast<int64_t>(b.words.size()) - sb * static_cast<int64_t>(a.words.size());
}

// Gathers the components that belong to one band, reads them as chords and as letters, and stores
// the better reading. Lyrics belong to the stave above the band, chords to the one below, or above
// when there is none below. If both readings are refused nothing is marked, so the free-text pass
// can still use the components.
void ReadBand(size_t index, bool lyricsOn, bool chordsOn) {
    const int32_t r = g_text.bandRows[index];
    const int32_t staves = Findstav_Count();
    int32_t above = staves > 0 ? Findstav_FindAbove(r, Onebpp_Page().height / 2) : -1;
    int32_t below = above >= 0 && above + 1 < staves ? above + 1 : -1;
    if (above < 0 && staves > 0) {
        below = 0;
    }
    const int32_t lyricStave = above;
    const int32_t chordStave = below >= 0 ? below : above;
    const bool lyrics = lyricsOn && lyricStave >= 0;
    const bool chords = chordsOn && chordStave >= 0;
    if (!lyrics && !chords) {
        return;
    }
    // Starting values for the min and max below; at least one of the two branches replaces them.
    int32_t left = 15000, right = 0;
    if (lyrics) {
        left = Findstav_Left(lyricStave);
        right = Findstav_Right(lyricStave);
    }
    if (chords) {
        left = std::min(left, Findstav_Left(chordStave));
        right = std::max(right, Findstav_Right(chordStave));
    }
    std::vector<int32_t> members;
    for (int32_t i = 0; i < Concomp_Count(); ++i) {
        const EngineBox b = StraightBox(Concomp_Box(i));
        const int32_t d = BandDistance(b, static_cast<int64_t>(index));
        // Both comparisons with the neighbouring bands are strict, so a component lies in one band
        // at most, and one exactly midway lies in none. The index is widened to a signed type so
        // that band 0 asks for -1. The remaining limits keep the box near the baseline and between
        // the ends of the staves in question.
        if (b.top >= r - P(220) && Findtext_IsCharSize(b.right - b.left, b.bottom - b.top) &&
            d < BandDistance(b, static_cast<int64_t>(index) - 1) &&
            d < BandDistance(b, static_cast<int64_t>(index) + 1) && b.bottom >= r - P(150) &&
            b.top <= r + P(50) && b.bottom <= r + P(110) && b.left >= left && b.right <= right) {
            members.push_back(i);
        }
    }
    if (members.empty()) {
        return;
    }
    StoredLine chordLine, lyricLine;
    if (chords) {
        const Reading reading = ReadComponents(members, kReadChords);
        if (ChordLine(reading)) {
            chordLine = StoreLine(reading, kTextLineChord);
        }
    }
    if (lyrics) {
        const Reading reading = ReadComponents(members, kReadLetters);
        if (LyricLine(reading, lyricStave)) {
            lyricLine = StoreLine(reading, kTextLineLyric);
        }
    }
    if (chordLine.words.empty() && lyricLine.words.empty()) {
        return;
    }
    // The lyric reading wins on a strictly lower mean cost; a tie goes to the chords.
    if (!lyricLine.words.empty() && (chordLine.words.empty() || MeanCostCross(lyricLine, chordLine) < 0)) {
        if (static_cast<int32_t>(g_text.lyrics.size()) < g_text.lyricCapacity) {
            Append(g_text.lyrics, std::move(lyricLine));
        }
    } else {
        const EngineTextLine& c = chordLine.line;
        // Chord words are stored as lines of their own, with the ends of each baseline
        // interpolated on the line they were read from.
        for (const EngineTextWord& w : chordLine.words) {
            if (static_cast<int32_t>(g_text.texts.size()) >= g_text.textCapacity) {
                break;
            }
            // Points of the chord line's baseline at the word's two ends.
            auto baselineAt = [&c](int32_t x) {
                if (c.endX == c.startX) {
                    return c.startY;
                }
                return static_cast<int32_t>(c.startY + (int64_t{c.endY} - c.startY) *
                                                           (int64_t{x} - c.startX) /
                                                           (int64_t{c.endX} - c.startX));
            };
            StoredLine single;
            single.line = c;
            single.line.startX = w.left;
            single.line.startY = baselineAt(w.left);
            single.line.endX = w.right;
            single.line.endY = baselineAt(w.right);
            single.line.wordCount = 1;
            single.words.push_back(w);
            Append(g_text.texts, std::move(single));
        }
    }
    // Marked whichever reading won, and also when the text list was full, so these components do
    // not return as free text.
    for (int32_t i : members) {
        g_text.used[static_cast<size_t>(i)] = 1;
    }
}

// Finds the baseline rows, reads each band, then evens out the lyric size. The evidence must be
// complete before this runs.
void FindBands(bool lyricsOn, bool chordsOn) {
    const int32_t rows = g_text.rows;
    std::vector<int32_t> profile(static_cast<size_t>(rows), 0);
    for (int32_t i = 0; i < Concomp_Count(); ++i) {
        const ConcompRecord c = Concomp_Get(i);
        // Leaves out what is too large for a letter, and strokes over 12 times as high as wide,
        // which would add ink to many rows without marking a baseline.
        if (c.height > P(400) || c.width > P(500) || int64_t{c.width} * 12 < c.height) {
            continue;
        }
        for (int32_t col = 0; col < c.width; ++col) {
            // Shifted per column here, not per component, so wide components on a sloping page do
            // not blur the profile.
            const int32_t s = Shift(c.left + col);
            for (int32_t r = 0; r < c.height; ++r) {
                const int32_t y = c.top + r + s;
                if (y >= 0 && y < rows && Bits_Get(&c, r, col)) {
                    profile[static_cast<size_t>(y)] += 1;
                }
            }
        }
    }
    if (rows < 3) {
        return;
    }
    Smooth_Gauss(profile.data(), rows, std::min(255.0, P(100) / 12.0));
    std::vector<int32_t> band(static_cast<size_t>(rows), 0);
    for (int32_t k = 0; k + 1 < rows; ++k) {
        // Turns the profile into the drop from a row to the one below: 40, 42, 5 gives -2, 37.
        // Going upward in k is required, as row k + 1 must still hold its original value.
        profile[static_cast<size_t>(k)] -= profile[static_cast<size_t>(k) + 1];
    }
    profile[static_cast<size_t>(rows) - 1] = 0;
    Imath_LocalMaxima(band.data(), profile.data(), rows, P(125));
    const int32_t reach = P(75);
    for (int32_t i = 0; i < rows; ++i) {
        if (band[static_cast<size_t>(i)] <= 0) {
            continue;
        }
        int64_t sum = 0;
        for (int32_t j = std::max(0, i - reach); j <= std::min(rows - 1, i + reach); ++j) {
            sum += g_text.evidence[static_cast<size_t>(j)];
        }
        // The sum covers 75 % of a stave space on both sides, since the baselines read and the row
        // of the sharpest drop need not match exactly.
        if (sum <= kEvidenceNeeded) {
            band[static_cast<size_t>(i)] = 0;
        }
    }
    const int32_t threshold = 8 + P(25);
    g_text.bandRows.clear();
    for (int32_t i = 1; i <= rows - 2; ++i) {
        if (band[static_cast<size_t>(i)] > threshold) {
            // The list is completed before any band is read, because ReadBand compares with the
            // band after its own.
            g_text.bandRows.push_back(i);
        }
    }
    g_text.lyricCapacity = static_cast<int32_t>(g_text.bandRows.size());
    for (size_t i = 0; i < g_text.bandRows.size(); ++i) {
        ReadBand(i, lyricsOn, chordsOn);
    }
    int64_t sum = 0, words = 0;
    for (const StoredLine& l : g_text.lyrics) {
        sum += int64_t{l.line.size} * l.line.wordCount;
        words += l.line.wordCount;
    }
    if (words > 0) {
        // Mean weighted by word count and rounded: size 20 with 3 words and 24 with 1 give (84 +
        // 2) / 4 = 21. All lyric lines of the page then share that size.
        const int32_t size = static_cast<int32_t>((sum + words / 2) / words);
        for (StoredLine& l : g_text.lyrics) {
            l.line.size = size;
        }
    }
}

void FreeAll() {
    g_text = FindtextState{};
}

}  // namespace

// With a stave space of 20 pixels: sides of at least 3, width under 120, height under 80, and
// width at most 3 x height + 10. The explicit test for more than 1 matters when the stave space is
// so small that 15 % of it rounds to less than 2.
bool Findtext_IsCharSize(int32_t w, int32_t h) {
    return w > 1 && h > 1 && w >= P(15) && h >= P(15) && w < P(600) && h < P(400) &&
           int64_t{w} <= 3 * int64_t{h} + P(50);
}

// Maps the reader's codes to plain characters: 'A' followed by 0x88 becomes "Ab". Some codes give
// two characters and 0x8F gives none, so the length can change; the result is cut to 31 characters
// and is terminated in any case.
void Findtext_ConvertText(const char* read, char out[kTextWordChars]) {
    std::string s;
    for (const char* p = read; *p != 0; ++p) {
        // Plain char may be signed, so codes from 0x80 up would not match without the cast.
        switch (static_cast<uint8_t>(*p)) {
            case 0x87:
                s += '#';
                break;
            case 0x88:
                s += 'b';
                break;
            case 0x8F:
                break;
            case 0x90:
            case 0x91:
                s += '\'';
                break;
            case 0x94:
            case 0x95:
                s += '"';
                break;
            case 0x9E:
                s += "fi";
                break;
            case 0x9F:
                s += "fl";
                break;
            default:
                s += *p;
                break;
        }
    }
    const size_t n = std::min<size_t>(s.size(), kTextWordChars - 1);
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

// Lowers the cost of longer words: with k letters and digits it is multiplied by k to the power
// -0.3, so 1000 stays 1000 for k = 1 and becomes 659 for k = 4. Text without any has its cost
// doubled.
int32_t Findtext_WeightedCost(int32_t cost, const char* text) {
    int k = 0;
    for (const char* p = text; *p != 0; ++p) {
        k += HasClass(*p, kMustBeWord) || HasClass(*p, kMustBeNumber) ? 1 : 0;
    }
    const double weighted = k == 0 ? cost * 2.0 : cost * std::pow(static_cast<double>(k), -0.3);
    // Clamped before the cast, because converting a double outside the range of int32_t is
    // undefined.
    return static_cast<int32_t>(std::clamp(std::trunc(weighted), double{INT32_MIN}, double{INT32_MAX}));
}

// Grows with the share of word characters and the word's length, and falls off when the x-height
// is far from 125 % of a stave space. For n = 10, m = 9, the ideal x-height and a word of 5: b =
// 10, d = 100, and (5 + 5000) / 10 = 500. Two such words near one row pass kEvidenceNeeded, one
// does not.
uint32_t Findtext_Evidence(int32_t n, int32_t m, int32_t xheight, int32_t length) {
    if (m == 0 || n <= 0) {
        return 0;
    }
    const int64_t b = 2 * int64_t{m} - n + 2;
    // r = x-height / (125 % of S), or its inverse below 1; d = trunc(100 - 300 max(0, r - 1.5)), in
    // integers so that r = 1.8 gives 10 exactly.
    int64_t num = xheight, den = P(125);
    if (num < den) {
        // Makes the ratio at least 1, so letters half the expected height are rated like letters
        // of twice the height.
        std::swap(num, den);
    }
    if (den <= 0) {
        return 0;
    }
    const int64_t over = std::max<int64_t>(0, 2 * num - 3 * den);  // (r - 1.5) x 2 den
    const int64_t d = (100 * den - 150 * over) / den;
    if (b < 1 || d < 1) {
        return 0;
    }
    return static_cast<uint32_t>((static_cast<uint64_t>(n / 2) + static_cast<uint64_t>(b * length * d)) /
                                 static_cast<uint64_t>(n));
}

// Order matters here: rows and the arrays sized by it come before Cluster and AddEvidence, and
// textCapacity before FindBands. The old lists are dropped even when both switches are off. Free
// text is looked for only with chordsOn.
void Findtext_Run(bool lyricsOn, bool chordsOn) {
    FreeAll();
    if (!lyricsOn && !chordsOn) {
        return;
    }
    const EnginePageImage& page = Onebpp_Page();
    const int32_t width = std::max(1, page.width);
    // Rows reach the largest straightening shift of either top corner (the page may slope either way).
    const int32_t shift = std::max({0, Shift(0), Shift(width - 1)});
    g_text.rows = std::max(0, page.height) + shift;
    g_text.evidence.assign(static_cast<size_t>(g_text.rows), 0);
    g_text.used.assign(static_cast<size_t>(std::max(0, Concomp_Count())), 0);

    Cluster();
    std::vector<Reading> blocks;
    for (size_t c = 0; c < g_text.clusters.size(); ++c) {
        Reading reading;
        if (ReadBlock(c, kReadLetters, &reading)) {
            blocks.push_back(std::move(reading));
        }
    }
    for (const Reading& b : blocks) {
        AddEvidence(b);
    }
    g_text.textCapacity = static_cast<int32_t>(blocks.size()) + kExtraTextLines;
    blocks.clear();
    FreeClusters();

    FindBands(lyricsOn, chordsOn);

    if (chordsOn) {
        // Clusters anew, now without the components that bands have marked as used.
        Cluster();
        for (size_t c = 0; c < g_text.clusters.size(); ++c) {
            Reading reading;
            if (ReadBlock(c, kReadDictionary, &reading)) {
                blocks.push_back(std::move(reading));
            }
        }
        for (const Reading& b : blocks) {
            if (static_cast<int32_t>(g_text.texts.size()) >= g_text.textCapacity) {
                break;
            }
            if (!FreeText(b)) {
                continue;
            }
            const bool chord = b.words.size() == 1 && Spell_IsChordName(b.words[0].text);
            Append(g_text.texts, StoreLine(b, chord ? kTextLineChord : kTextLineFree));
        }
        FreeClusters();
    }
    // The readings kept their own copies of the words, so the reader's lines can go.
    TextRead_FreeLines();
}

void Findtext_Reset() {
    FreeAll();
}

int32_t Findtext_LyricCount() {
    return static_cast<int32_t>(g_text.lyrics.size());
}

int32_t Findtext_TextCount() {
    return static_cast<int32_t>(g_text.texts.size());
}

TextPoint Findtext_LyricStart(int line) {
    const EngineTextLine& l = LineAt(true, line).line;
    return {l.startY, l.startX};
}

TextPoint Findtext_TextStart(int line) {
    const EngineTextLine& l = LineAt(false, line).line;
    return {l.startY, l.startX};
}

TextPoint Findtext_LyricEnd(int line) {
    const EngineTextLine& l = LineAt(true, line).line;
    return {l.endY, l.endX};
}

TextPoint Findtext_TextEnd(int line) {
    const EngineTextLine& l = LineAt(false, line).line;
    return {l.endY, l.endX};
}

int32_t Findtext_LyricSize(int line) {
    return LineAt(true, line).line.size * 1741;
}

int32_t Findtext_TextSize(int line) {
    return LineAt(false, line).line.size * 1741;
}

int32_t Findtext_LyricReserved(int line) {
    return LineAt(true, line).line.reserved;
}

int32_t Findtext_TextReserved(int line) {
    return LineAt(false, line).line.reserved;
}

uint8_t Findtext_TextKind(int line) {
    return LineAt(false, line).line.kind;
}

int32_t Findtext_LyricWordCount(int line) {
    return LineAt(true, line).line.wordCount;
}

int32_t Findtext_TextWordCount(int line) {
    return LineAt(false, line).line.wordCount;
}

// The pointer leads into the stored word, so a later clear of that word shows through it.
const char* Findtext_LyricWordText(int32_t reference) {
    return WordAt(true, reference).text;
}

const char* Findtext_TextWordText(int32_t reference) {
    return WordAt(false, reference).text;
}

int32_t Findtext_LyricWordMidX(int32_t reference) {
    const EngineTextWord& w = WordAt(true, reference);
    return (w.left + w.right) / 2;
}

int32_t Findtext_TextWordMidX(int32_t reference) {
    const EngineTextWord& w = WordAt(false, reference);
    return (w.left + w.right) / 2;
}

EngineBox Findtext_LyricWordBox(int32_t reference) {
    const EngineTextWord& w = WordAt(true, reference);
    return {w.left, w.top, w.right, w.bottom};
}

EngineBox Findtext_TextWordBox(int32_t reference) {
    const EngineTextWord& w = WordAt(false, reference);
    return {w.left, w.top, w.right, w.bottom};
}

int32_t Findtext_LyricWordCost(int32_t reference) {
    return WordAt(true, reference).cost;
}

int32_t Findtext_TextWordCost(int32_t reference) {
    return WordAt(false, reference).cost;
}

// The word keeps its place, box and cost, so other references and the word count stay valid; an
// empty text marks it as taken. WordAt has checked the reference by the time the line is looked
// up.
EngineTextWord* Findtext_LyricWordClear(int32_t reference) {
    WordAt(true, reference).text[0] = 0;
    return LineAt(true, reference / kWordsPerLine).line.words;
}

EngineTextWord* Findtext_TextWordClear(int32_t reference) {
    WordAt(false, reference).text[0] = 0;
    return LineAt(false, reference / kWordsPerLine).line.words;
}

int32_t Findtext_WordRef(int line, int word) {
    return line * kWordsPerLine + word;
}

int32_t Findtext_RefLine(int32_t reference) {
    return reference / kWordsPerLine;
}

// Inverse of Findtext_WordRef for references of 0 or more. Both pointers are written without a
// test, so neither may be null.
void Findtext_SplitRef(int32_t reference, int* line, int* word) {
    *line = reference / kWordsPerLine;
    *word = reference % kWordsPerLine;
}
