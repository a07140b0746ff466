// Reading a bar's items into the candidate table and writing the corrected table back. Both directions
// walk the bar with the same plan, so the write-back meets the items in the order the fill read them; the
// new bytes and mark entries of the bar are made apart and only put in place once the stream has room and
// the mark table can take them, so a failure leaves the bar as it was.
#include "assembly/rhythm/rhythm_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "assembly/rhythm/late_voice_leads.h"
#include "assembly/rhythm/rhythm_search.h"
#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "shell/reading_settings.h"

namespace {

using namespace candidate_rows;

constexpr uint8_t kTupletItemByte = 0x86;
// The role test, the fill and the write-back share this size: a text with more bytes stays in the
// stream untouched, and a shorter one is padded with zeros in its record and written back five
// bytes long.
constexpr int kTextBytes = 5;
constexpr int kFirstCarriedTextKind = 15;
constexpr int kChordSymbolKind = 14;
constexpr int kLastMarkingTextKind = 4;

// The role decides what the write-back does with an item. Events are rewritten from their records
// or left out when dropped, carried tuplets and texts are made anew from a record, spans get a new
// voice, and the remaining roles are copied byte for byte.
enum class BarItemRole {
    Event,        // a chord with heads or a rest
    Tuplet,       // a tuplet span item
    PendingText,  // a text that travels with the next event
    MarkingText,  // a text that marks the event before it
    Span,         // another span item: takes the voice of the next event
    BarLine,
    Other,
};

struct BarItem {
    int32_t pos = 0;
    int32_t length = 0;
    int32_t mark = -1;  // -1: the bar has no mark entries
    BarItemRole role = BarItemRole::Other;
    int event = -1;        // the event's number in the bar, or for a span the next event's
    bool carried = false;  // a tuplet or pending text that a record carries (its item is replaced)
    // Row and entry have a meaning for events alone. The write-back goes by the event number
    // instead, because the voice assignment may split rows after the fill and so change these two.
    int row = 0;           // where the fill put an event
    int entry = 0;
};

// The bar as the fill walks it: every item up to walkEnd, where the walk stopped.
struct BarPlan {
    std::vector<BarItem> items;
    // The write-back replaces the bytes from the bar's start up to here and moves whatever
    // follows, so items the walk did not reach survive unchanged.
    int32_t walkEnd = 0;
    int events = 0;
};

bool SlotUsable(int slot) {
    return slot >= 0 && slot < kStreamSlots && RecogStreamTable.base[slot] != nullptr;
}

// Cuts the caller's end to the bytes in use. It reads the slot's table entry directly, so
// SlotUsable must have been checked first.
int32_t BarEnd(int slot, int32_t end) {
    return std::min(end, RecogStreamTable.used[slot]);
}

// An index outside the mark table gives an all-zero rectangle. A bar without marks passes -1 for
// its items and so reads zeros throughout, which TupletMark later takes as "no stored mark".
PageItemRect MarkAt(int32_t index) {
    if (index < 0 || index >= RecogPageBuffer.itemCount || index >= kPageItemEntries) {
        return PageItemRect{0, 0, 0, 0};
    }
    return RecogPageBuffer.itemRects[index];
}

// The flag that an event sounds with the one before it sits in bit 0 of a chord's second byte, but
// in the top bit of another item's first byte. PlanBar puts a flagged event in the current row
// instead of opening a new one.
bool WithPrevious(const uint8_t* item) {
    return (item[0] & 7) == kItemChord ? (item[1] & 1) != 0 : (item[0] & 0x80) != 0;
}

// A chord item without heads is no event: it gets no record, takes no event number and is copied
// as it stands. The fill and the write-back both rely on this answer, so a change here changes the
// numbering on both sides at once.
BarItemRole RoleOf(const uint8_t* item, int32_t length) {
    switch (item[0] & 7) {
        case kItemChord:
            return (item[0] >> 3) > 0 ? BarItemRole::Event : BarItemRole::Other;
        case kItemRest:
            return BarItemRole::Event;
        case kItemSpan:
            return Kind6Item_SubType(item) == kSpanTuplet ? BarItemRole::Tuplet : BarItemRole::Span;
        case kItemBar:
            return BarItemRole::BarLine;
        case kItemText: {
            const int kind = Kind7Item_SubKind(item);
            if (kind >= kFirstCarriedTextKind) {
                // A record carries five bytes; a longer text (a hairpin's geometry, a long word) would lose
                // its tail, so it stays where it is. So does the stave-group start, whose place is the
                // group's start and not an event's.
                return length - TextItemHeaderSize() <= kTextBytes && kind != kTextPositionedMark
                           ? BarItemRole::PendingText
                           : BarItemRole::Other;
            }
            return (kind <= kLastMarkingTextKind || kind == kChordSymbolKind) ? BarItemRole::MarkingText
                                                                              : BarItemRole::Other;
        }
        default:
            return BarItemRole::Other;
    }
}

// Walks [start, end) as the fill does; maxEvents ends the walk at that many events.
BarPlan PlanBar(int slot, int32_t start, int32_t end, int32_t firstMark, int maxEvents) {
    BarPlan plan;
    plan.walkEnd = start;
    if (!SlotUsable(slot) || start < 0) {
        return plan;
    }
    const uint8_t* base = RecogStreamTable.base[slot];
    end = BarEnd(slot, end);
    int32_t fillCounts[kCandidateRows] = {};
    int row = -1;
    int pendingTuplet = -1;
    int pendingText = -1;
    int32_t mark = firstMark;
    int32_t pos = start;
    while (pos < end) {
        const int32_t length = ScoreStream_ItemLength(base, end, pos);
        if (length == 0) {
            break;  // an item running past the bar's end: the rest of the bar is not touched
        }
        const uint8_t* item = base + pos;
        BarItem b;
        b.pos = pos;
        b.length = length;
        // The mark index advances with every item, not just with events, since the mark table
        // holds one entry per stream item.
        b.mark = firstMark < 0 ? -1 : mark;
        b.role = RoleOf(item, length);
        if (b.role == BarItemRole::Event) {
            if (plan.events >= maxEvents) {
                break;
            }
            // A flagged event at the very start of the bar has no row to join, so row goes from -1
            // to 0. When the current row is full the event opens the next one, and flagged events
            // after it join that new row.
            if (WithPrevious(item)) {
                row = std::max(row, 0);
                if (fillCounts[row] >= kCandidatesPerRow) {
                    ++row;
                }
            } else {
                ++row;
            }
            // Tested before the counts are touched. The walk ends with walkEnd still in front of
            // this event, so it and everything behind it stay in the stream as they are.
            if (row >= kCandidateRows) {
                break;
            }
            b.row = row;
            b.entry = fillCounts[row]++;
            b.event = plan.events++;
            // An event carries the nearest tuplet and the nearest pending text before it. With two
            // pending texts in front of one event the second replaces the first as the pending
            // one; the first stays uncarried and is copied in place, matching the fill, whose
            // waiting text is overwritten in the same way.
            for (int i : {pendingTuplet, pendingText}) {
                if (i >= 0) {
                    plan.items[static_cast<size_t>(i)].carried = true;
                    plan.items[static_cast<size_t>(i)].event = b.event;
                }
            }
            pendingTuplet = pendingText = -1;
        } else if (b.role == BarItemRole::Tuplet) {
            pendingTuplet = static_cast<int>(plan.items.size());
        } else if (b.role == BarItemRole::PendingText) {
            pendingText = static_cast<int>(plan.items.size());
        }
        plan.items.push_back(b);
        pos += length;
        ++mark;
        plan.walkEnd = pos;
    }
    // Spans take the voice of the event that follows them.
    int next = -1;
    // Walking backwards gives a span the next event's number in one pass. Spans behind the last
    // event keep -1, and the write-back then leaves their voice alone.
    for (auto it = plan.items.rbegin(); it != plan.items.rend(); ++it) {
        if (it->role == BarItemRole::Event) {
            next = it->event;
        } else if (it->role == BarItemRole::Span) {
            it->event = next;
        }
    }
    return plan;
}

// Unpacks a chord's or rest's bytes into a fresh record. The bit positions are those RewriteChord
// and RewriteRest write, so a change to one side needs the same change on the other. Note that
// left and right take the mark's top and bottom, while column is its horizontal middle.
void FillEvent(CandidateRecord& r, const uint8_t* item, const PageItemRect& mark) {
    r = CandidateRecord{};
    r.left = static_cast<uint16_t>(mark.top);
    r.right = static_cast<uint16_t>(mark.bottom);
    // Halving before adding keeps the sum within range for large coordinates, at the price of
    // rounding: 7 and 9 give 3 + 4 = 7, not 8.
    r.column = mark.left / 2 + mark.right / 2;
    // A mark whose right edge lies before its left gives width 0 instead of wrapping round in 16
    // bits.
    r.width = static_cast<uint16_t>(std::clamp<int32_t>(mark.right - mark.left, 0, UINT16_MAX));
    if ((item[0] & 7) == kItemChord) {
        const int heads = item[0] >> 3;
        r.voice = static_cast<uint16_t>((item[4] >> 3) & 3);
        r.valueCode = static_cast<uint16_t>((item[1] >> 2) & 15);
        r.dots = static_cast<uint16_t>(item[1] >> 6);
        uint16_t f = kCandChord;
        f |= r.valueCode < 7 ? kCandShortChord : 0;
        f |= (item[3] & 0x80) ? kCandHeld : 0;
        f |= (item[4] & 0x04) ? kCandUntimed : 0;
        // The beam bits count for value codes up to 4. In a beamed chord the top bit of byte 4
        // means that it is not joined to what came before, so a clear bit sets kCandJoined.
        if (r.valueCode <= 4 && (item[4] & 0x40) != 0) {
            f |= kCandBeamed;
            f |= (item[4] & 0x80) ? 0 : kCandJoined;
        }
        f |= (item[4] & 0x20) ? kCandStemSide : 0;
        f |= (item[2] & 0x04) ? kCandLoose : 0;
        f |= (item[1] & 0x02) ? kCandProtected : 0;
        r.flags = f;
        // The start values 31 and 0 are the ends of the five-bit range, so the first head replaces
        // both as needed. Heads at 12, 19 and 15 leave lowestHead 12 and highestHead 19. RoleOf
        // lets no chord without heads through, so the loop runs at least once.
        uint8_t low = 31;
        uint8_t high = 0;
        for (int h = 0; h < heads; ++h) {
            const uint8_t p = item[kChordHeadSize + h] & 31;
            low = std::min(low, p);
            high = std::max(high, p);
        }
        r.lowestHead = low;
        r.highestHead = high;
        // The two-bit field reads 1 as -1 and 2 as +1; 0 and 3 both become 0, no forced stem.
        // RewriteChord turns -1 back into 0x08 and +1 into 0x10.
        const int stem = (item[2] >> 3) & 3;
        r.forcedStem = static_cast<int8_t>(stem == 1 ? -1 : (stem == 2 ? 1 : 0));
    } else {
        r.voice = static_cast<uint16_t>(item[1] >> 6);
        // A rest with this bit set gets value code 8, no dots and 0 ticks, whatever its other
        // value bits say. RewriteRest recognises the same bit and leaves those bits alone.
        if ((item[0] & 0x08) != 0) {
            r.valueCode = 8;
        } else {
            r.valueCode = static_cast<uint16_t>((item[0] >> 4) & 7);
            r.dots = static_cast<uint16_t>(item[1] & 3);
        }
        r.flags = static_cast<uint16_t>(((item[1] & 0x20) ? kCandRestMark : 0) |
                                        ((item[1] & 0x10) ? kCandProtected : 0));
    }
    r.ticks = (item[0] & 7) == kItemRest && (item[0] & 0x08) != 0 ? 0 : NoteTicks(r.valueCode, r.dots);
}

// CopyMark and MarkOf must use one order, left, right, top, bottom. MarkOf fills the rectangle by
// position, so the order of the members of PageItemRect matters here too.
void CopyMark(int32_t to[4], const PageItemRect& m) {
    to[0] = m.left;
    to[1] = m.right;
    to[2] = m.top;
    to[3] = m.bottom;
}
PageItemRect MarkOf(const int32_t m[4]) {
    return PageItemRect{m[0], m[1], m[2], m[3]};
}

// The records of the table in the order of their events.
struct RecordRef {
    const CandidateRecord* record;
    int row;
    int entry;
};

// Dropped records are listed too. That keeps the index in this list equal to the event number
// PlanBar gives, also after rows were split, as long as the records keep their order.
std::vector<RecordRef> RecordsInOrder(const CandidateTable& table, const int32_t counts[], int rows) {
    std::vector<RecordRef> out;
    for (int r = 0; r < ClampRows(rows); ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            out.push_back(RecordRef{&table.rows[r][e], r, e});
        }
    }
    return out;
}

// With dropped false this asks whether an event that remains stands earlier in the row, with
// dropped true whether a removed one does. In a row whose first of two records was dropped, the
// second gets false for the first question and true for the other.
bool EarlierInRow(const CandidateTable& t, const RecordRef& ref, bool dropped) {
    for (int e = 0; e < ref.entry; ++e) {
        if (Live(t.rows[ref.row][e]) != dropped) {
            return true;
        }
    }
    return false;
}

// An unjoined beamed chord whose previous row holds an unjoined beamed chord of its side continues that
// beam.
bool JoinsPreviousBeam(const CandidateTable& t, const int32_t counts[], const RecordRef& ref) {
    if (ref.row == 0) {
        return false;
    }
    const CandidateRecord& q = *ref.record;
    for (int e = 0; e < RowCount(counts, ref.row - 1); ++e) {
        const CandidateRecord& p = t.rows[ref.row - 1][e];
        if (Live(p) && IsChord(p) && Has(p, kCandBeamed) && !Has(p, kCandJoined) && SameStemSide(p, q, 2)) {
            return true;
        }
    }
    return false;
}

// Changes bytes 1 to 4 of a copied chord. The head count in byte 0 and the heads themselves stay,
// so the item keeps its length and the caller can write it with the length it was read with.
void RewriteChord(uint8_t* item, const CandidateTable& t, const int32_t counts[], const RecordRef& ref,
                  bool clearProtection) {
    const CandidateRecord& r = *ref.record;
    // Of the old byte just the protection bit survives; the rest is built from the record. Value
    // code 3 with one dot gives 0x0C + 0x40 = 0x4C, plus 1 when an event that remains stands
    // before it in the row, so a chord whose predecessors were all dropped opens the row itself.
    uint8_t b1 = static_cast<uint8_t>(item[1] & 0x02);
    b1 |= EarlierInRow(t, ref, false) ? 1 : 0;
    b1 |= static_cast<uint8_t>((r.valueCode & 15) << 2);
    b1 |= static_cast<uint8_t>((r.dots & 3) << 6);
    if (clearProtection) {
        b1 &= static_cast<uint8_t>(~0x02);
    }
    item[1] = b1;
    uint8_t b2 = static_cast<uint8_t>(item[2] & ~(0x04 | 0x18));
    b2 |= Has(r, kCandLoose) ? 0x04 : 0;
    b2 |= r.forcedStem < 0 ? 0x08 : (r.forcedStem > 0 ? 0x10 : 0);
    item[2] = b2;
    item[3] = static_cast<uint8_t>((item[3] & 0x7F) | (Has(r, kCandHeld) ? 0x80 : 0));
    // The stem side bit 0x20 and the two lowest bits are kept. The beam bits are cleared first, so
    // a chord whose value code rose above 4 in the correction loses its beam.
    uint8_t b4 = static_cast<uint8_t>(item[4] & ~(0x04 | 0x18 | 0x40 | 0x80));
    b4 |= Has(r, kCandUntimed) ? 0x04 : 0;
    b4 |= static_cast<uint8_t>((r.voice & 3) << 3);
    if (r.valueCode <= 4 && (Has(r, kCandBeamed) || Has(r, kCandJoined))) {
        b4 |= 0x40;
        const bool joined = Has(r, kCandJoined) || JoinsPreviousBeam(t, counts, ref);
        b4 |= (Has(r, kCandBeamed) && !joined) ? 0x80 : 0;
    }
    item[4] = b4;
}

void RewriteRest(uint8_t* item, const CandidateTable& t, const RecordRef& ref, bool clearProtection) {
    const CandidateRecord& r = *ref.record;
    item[1] = static_cast<uint8_t>((item[1] & 0x3F) | ((r.voice & 3) << 6));
    // The voice above is written for every rest, but value, dots and the rest mark just for rests
    // that have an ordinary value. Value code 5 with one dot puts 0x50 into byte 0 and 1 into the
    // low bits of byte 1.
    if ((item[0] & 0x08) == 0 && r.valueCode <= 7) {
        item[0] = static_cast<uint8_t>((item[0] & ~0x70) | ((r.valueCode & 7) << 4));
        item[1] = static_cast<uint8_t>((item[1] & ~(0x03 | 0x20)) | (r.dots & 3) |
                                       (Has(r, kCandRestMark) ? 0x20 : 0));
        if (clearProtection) {
            item[1] &= static_cast<uint8_t>(~0x10);
        }
    }
    if (EarlierInRow(t, ref, true)) {
        item[0] &= 0x7F;
    }
}

// What the bar becomes: its bytes and, when it has marks, one mark entry per item.
struct NewBar {
    std::vector<uint8_t> bytes;
    std::vector<PageItemRect> marks;
    std::vector<float> values;
    bool withMarks = false;

    // One call must add exactly one stream item. Marks and values are matched to items by
    // position, so two items in one call would shift the marks of everything behind them.
    void Add(const uint8_t* item, int32_t length, const PageItemRect& mark, float value) {
        bytes.insert(bytes.end(), item, item + length);
        if (withMarks) {
            marks.push_back(mark);
            values.push_back(value);
        }
    }
};

float ValueAt(int32_t index) {
    return index >= 0 && index < RecogPageBuffer.itemCount ? RecogPageBuffer.itemValues[index] : 0.0f;
}

// The new tuplet item's mark: the stored one, else fitted over the tuplet's events of its voice.
PageItemRect TupletMark(const CandidateRecord& start, const std::vector<RecordRef>& records,
                        const std::vector<PageItemRect>& eventMarks, size_t first, bool above[kVoiceCount]) {
    const PageItemRect stored = MarkOf(start.tupletMark);
    if (stored.left != 0 || stored.right != 0 || stored.top != 0 || stored.bottom != 0) {
        return stored;
    }
    PageItemRect mark = eventMarks[first];
    // This line over the first event is kept just when the tuplet's length is too small for the
    // loop to run at all, as with count 2 and unit 0, which gives 2.
    mark.top = mark.bottom = mark.top - PageScaleValue() / 4;
    // The tuplet's length in eighths of a tick count, used up by the events as they pass. Count 3
    // and unit 5 give 18; three records of 48 ticks take 6 each and leave 0. A remainder of 2 or
    // less ends the loop, so small rounding losses do not draw in the next event.
    int32_t remaining = int32_t{start.tupletCount} * (int32_t{start.tupletUnit} + 1);
    const uint16_t voice = start.voice;
    bool placed = false;
    for (size_t k = first; k < records.size() && remaining > 2; ++k) {
        const CandidateRecord& r = *records[k].record;
        if (!Live(r) || r.voice != voice) {
            continue;
        }
        const PageItemRect& e = eventMarks[k];
        if (!placed) {
            PlaceTupletMark(mark, e, start, above);
            placed = true;
        } else if (above[voice & 3]) {
            // Coordinates grow downwards, so a mark above moves only to smaller values. With the
            // mark at 100 and an event's top at 90, d is -10 and the mark goes to 90. A lower
            // event leaves it where it is.
            const int32_t d = e.top - mark.top;
            if (d < 0) {
                mark.top += d;
                mark.bottom += d;
            }
        } else {
            const int32_t d = e.bottom - mark.bottom;
            if (d > 0) {
                mark.top += d;
                mark.bottom += d;
            }
        }
        remaining -= r.ticks / 8;
    }
    return mark;
}

}  // namespace

int32_t PageMarkCount() {
    return RecogPageBuffer.itemCount;
}

// Writes the records it fills and no others, so entries beyond counts hold whatever the table held
// before. An unusable slot or an empty bar gives zero rows. The numbering comes from PlanBar,
// which makes the later write-back fit.
void FillCandidateTable(int slot, int32_t start, int32_t end, int32_t firstMark, CandidateTable& table,
                        int32_t counts[kCandidateRows], int* rows) {
    std::fill(counts, counts + kCandidateRows, 0);
    *rows = 0;
    const BarPlan plan = PlanBar(slot, start, end, firstMark, kCandidateRows * kCandidatesPerRow);
    if (plan.items.empty()) {
        return;
    }
    const uint8_t* base = RecogStreamTable.base[slot];
    // Points to the event a following marking text belongs to. A bar line clears it, so a text
    // right after the line marks nothing.
    CandidateRecord* last = nullptr;
    bool markPending = false;
    // The tuplet item waiting for its events: its span stays for every later event, its count only for
    // the first.
    int32_t span = 0;
    uint8_t count = 0;
    uint8_t unit = 0;
    uint8_t tupletFlags = 0;
    PageItemRect tupletMark{0, 0, 0, 0};
    bool textWaiting = false;
    CandidateRecord text;
    int lastRow = -1;
    for (const BarItem& b : plan.items) {
        const uint8_t* item = base + b.pos;
        switch (b.role) {
            case BarItemRole::Event: {
                CandidateRecord& r = table.rows[b.row][b.entry];
                FillEvent(r, item, MarkAt(b.mark));
                counts[b.row] = b.entry + 1;
                lastRow = b.row;
                r.tupletSpan = span;
                r.tupletCount = count;
                r.tupletUnit = unit;
                r.tupletFlags = tupletFlags;
                CopyMark(r.tupletMark, tupletMark);
                // Clearing the count leaves it on the tuplet's first event alone. The write-back
                // makes one tuplet item for each live record with a count, so a count left
                // standing would repeat the item before every later event.
                count = 0;
                if (textWaiting) {
                    std::memcpy(r.text, text.text, sizeof r.text);
                    std::memcpy(r.textMark, text.textMark, sizeof r.textMark);
                    r.textFlags = kCandTextAttached | kCandTextPending;
                    r.textKind = text.textKind;
                    textWaiting = false;
                }
                if (markPending) {
                    r.flags |= kCandHasText;
                    markPending = false;
                }
                last = &r;
                break;
            }
            case BarItemRole::Tuplet:
                // The span has 14 bits, low byte first; the top two bits of the next byte are the
                // voice and are masked off. Bytes 0x2C and 0x41 give 0x12C = 300.
                span = item[1] | ((item[2] & 0x3F) << 8);
                count = static_cast<uint8_t>(item[3] & 0x7F);
                unit = item[4];
                tupletFlags = static_cast<uint8_t>(item[3] >> 7);
                tupletMark = MarkAt(b.mark);
                break;
            case BarItemRole::PendingText: {
                const int header = TextItemHeaderSize();
                text = CandidateRecord{};
                // A short text's missing bytes read 0.
                for (int i = 0; i < kTextBytes && header + i < b.length; ++i) {
                    text.text[i] = item[header + i];
                }
                CopyMark(text.textMark, MarkAt(b.mark));
                text.textKind = item[0];
                textWaiting = true;
                markPending = true;
                break;
            }
            case BarItemRole::MarkingText:
                if (last != nullptr) {
                    last->flags |= kCandHasText;
                }
                break;
            // The bar line ends the text flag but not the waiting text or the tuplet, which still
            // go to the next event. PlanBar keeps them pending across a bar line as well, so both
            // agree on what is carried.
            case BarItemRole::BarLine:
                last = nullptr;
                markPending = false;
                break;
            default:
                break;
        }
    }
    *rows = lastRow + 1;
}

// Chooses the side from the stem side flag and the highest head, then shrinks the event's mark to
// a line of no height at y, keeping its left and right. The side is stored under the voice so that
// TupletMark knows which way to push.
void PlaceTupletMark(PageItemRect& tuplet, const PageItemRect& event, const CandidateRecord& record,
                     bool aboveFlags[kVoiceCount]) {
    const int32_t res = PageScaleValue();
    const int32_t r25 = static_cast<int32_t>(static_cast<double>(res) / 2.5);
    const int32_t r8 = res / 8;
    const int32_t r16 = res / 16;
    const bool hw = RecogScale.HandwritingPass;
    const bool side = Has(record, kCandStemSide);
    int32_t y = 0;
    bool above = false;
    // The distances scale with the page. At a scale of 80, r25 is 32, r8 is 10 and r16 is 5: in
    // this first case the mark lies 15 below the event, or 22 in the handwriting pass.
    if (side && record.highestHead < 19) {
        y = event.bottom + (hw ? r25 - r8 : r8 + r16);
    } else if (side) {
        y = event.top - (hw ? r8 : r16);
        above = true;
    } else if (record.highestHead < 13) {
        y = event.bottom + (hw ? -r8 : r16);
    } else {
        y = event.top - (hw ? r25 + r8 : r8 + r16);
        above = true;
    }
    tuplet = event;
    tuplet.top = tuplet.bottom = y;
    aboveFlags[record.voice & 3] = above;
}

namespace {

// The hidden rests that start the bar's late voices (see late_voice_leads.h): answers the event after which
// they go, the last remaining event of the first slot, or -1 when no voice needs one. They sound with that
// slot, so a slot with no room left for them gets none.
int LeadsOfBar(int slot, int32_t end, int32_t firstMark, const BarPlan& plan, const CandidateTable& table,
               const int32_t counts[], int rows, int32_t barLength, VoiceLead leads[kVoiceCount]) {
    using namespace candidate_rows;
    // The closing bar line is needed as the right edge for timing, so the walk must have reached
    // the bar's end and the item standing there must be a bar line. One row alone leaves no room
    // for a voice that starts late.
    if (plan.walkEnd != BarEnd(slot, end) || end >= RecogStreamTable.used[slot] ||
        (RecogStreamTable.base[slot][end] & 7) != kItemBar || rows < 2) {
        return -1;
    }
    // A bar that holds hidden rests already (a note drawn on another stave, a lead written before) is
    // timed by them.
    for (int r = 0; r < ClampRows(rows); ++r) {
        for (int e = 0; e < RowCount(counts, r); ++e) {
            if (!IsChord(table.rows[r][e]) && Has(table.rows[r][e], kCandRestMark)) {
                return -1;
            }
        }
    }
    int32_t startColumn = 0;
    int live = 0;
    for (int e = 0; e < RowCount(counts, 0); ++e) {
        const CandidateRecord& r = table.rows[0][e];
        if (Live(r)) {
            startColumn = startColumn == 0 ? r.column : std::min(startColumn, r.column);
            ++live;
        }
    }
    // The plan has one mark per item, so the entry after the last of them belongs to the bar line
    // at end.
    const PageItemRect closing = MarkAt(firstMark + static_cast<int32_t>(plan.items.size()));
    const int32_t endColumn = closing.left / 2 + closing.right / 2;
    if (live == 0 || !LateVoiceLeads(table, counts, rows, barLength, startColumn, endColumn, leads)) {
        return -1;
    }
    int needed = 0;
    for (int v = 0; v < kVoiceCount; ++v) {
        needed += leads[v].ticks > 0 ? 1 : 0;
    }
    // Read again, the hidden rests join the first row, and a row that overflows would spill into a
    // new one and change the timing. Dropped records are counted here as well.
    if (RowCount(counts, 0) + needed > kCandidatesPerRow) {
        return -1;
    }
    int after = -1;
    int index = 0;
    for (const RecordRef& ref : RecordsInOrder(table, counts, rows)) {
        if (ref.row == 0 && Live(*ref.record)) {
            after = index;
        }
        ++index;
    }
    return after;
}

// The leads of the voices of hidden rests that enter while another voice's note sounds (see
// HiddenVoiceLeads), each with the event after which it goes: the last remaining event of the row it
// sounds with.
struct PlacedLead {
    int after = -1;
    int voice = 0;
    VoiceLead lead;
};
// A lead whose length no single rest can express is left out, and so is one whose row has no live
// event. The inner loop runs on after a match, so the last live event of the row wins.
std::vector<PlacedLead> HiddenLeadsOfBar(const CandidateTable& table, const int32_t counts[], int rows,
                                         const std::vector<RecordRef>& records) {
    std::vector<PlacedLead> placed;
    for (const HiddenLead& h : HiddenVoiceLeads(table, counts, rows)) {
        PlacedLead p;
        p.voice = h.voice;
        p.lead.ticks = h.ticks;
        if (!SingleRestValue(h.ticks, &p.lead.valueCode, &p.lead.dots)) {
            continue;
        }
        for (size_t k = 0; k < records.size(); ++k) {
            if (records[k].row == h.row && Live(*records[k].record)) {
                p.after = static_cast<int>(k);
            }
        }
        if (p.after >= 0) {
            placed.push_back(p);
        }
    }
    return placed;
}

// A hidden rest of each lead, in its voice, sounding with the events before it.
void AddLeads(NewBar& bar, const VoiceLead leads[kVoiceCount], const PageItemRect& mark) {
    for (int v = 0; v < kVoiceCount; ++v) {
        if (leads[v].ticks <= 0) {
            continue;
        }
        const uint8_t rest[2] = {static_cast<uint8_t>(0x80 | ((leads[v].valueCode & 7) << 4) | kItemRest),
                                 static_cast<uint8_t>((v << 6) | 0x20 | (leads[v].dots & 3))};
        bar.Add(rest, 2, mark, 0.0f);
    }
}

}  // namespace

// Answers the bar's new end, or the old one when nothing was written, so a caller can continue
// from the result either way. The records must stem from a fill of this same unchanged range.
// Leads are added just for a positive barLength and a bar with marks.
int32_t WriteBackCandidates(int slot, int32_t start, int32_t end, int32_t firstMark,
                            const CandidateTable& table, const int32_t counts[kCandidateRows], int rows,
                            bool clearProtection, int32_t barLength) {
    if (!SlotUsable(slot) || start < 0 || start > BarEnd(slot, end)) {
        return end;
    }
    const std::vector<RecordRef> records = RecordsInOrder(table, counts, rows);
    const BarPlan plan = PlanBar(slot, start, end, firstMark, static_cast<int>(records.size()));
    const uint8_t* base = RecogStreamTable.base[slot];

    // Collected before the main loop because TupletMark looks ahead to the marks of events that
    // have not been written yet.
    std::vector<PageItemRect> eventMarks(records.size(), PageItemRect{0, 0, 0, 0});
    std::vector<int32_t> eventMarkIndex(records.size(), -1);
    for (const BarItem& b : plan.items) {
        if (b.role == BarItemRole::Event) {
            eventMarks[static_cast<size_t>(b.event)] = MarkAt(b.mark);
            eventMarkIndex[static_cast<size_t>(b.event)] = b.mark;
        }
    }

    NewBar bar;
    bar.withMarks = firstMark >= 0;
    bool above[kVoiceCount] = {};
    VoiceLead leads[kVoiceCount];
    const int leadAfter = barLength > 0 && bar.withMarks
                              ? LeadsOfBar(slot, end, firstMark, plan, table, counts, rows, barLength, leads)
                              : -1;
    const std::vector<PlacedLead> hiddenLeads = barLength > 0 && bar.withMarks
                                                    ? HiddenLeadsOfBar(table, counts, rows, records)
                                                    : std::vector<PlacedLead>{};
    for (const BarItem& b : plan.items) {
        const uint8_t* item = base + b.pos;
        const PageItemRect mark = MarkAt(b.mark);
        const float value = ValueAt(b.mark);
        switch (b.role) {
            case BarItemRole::Event: {
                const size_t k = static_cast<size_t>(b.event);
                const RecordRef& ref = records[k];
                const CandidateRecord& r = *ref.record;
                // Made from the record, not from the old item, so a tuplet the search added is
                // written in the same way as one that was read. Span 300 in voice 1 gives the
                // bytes 0x2C and 0x41. The order is tuplet, text, event.
                if (Live(r) && r.tupletCount != 0) {
                    const int32_t span = r.tupletSpan & 0x3FFF;
                    const uint8_t tuplet[kSpanItemLength] = {
                        kTupletItemByte, static_cast<uint8_t>(span & 0xFF),
                        static_cast<uint8_t>(((r.voice & 3) << 6) | (span >> 8)),
                        static_cast<uint8_t>((r.tupletCount & 0x7F) | ((r.tupletFlags & 1) << 7)),
                        r.tupletUnit};
                    const PageItemRect tm =
                        bar.withMarks ? TupletMark(r, records, eventMarks, k, above) : PageItemRect{};
                    bar.Add(tuplet, kSpanItemLength, tm, 0.0f);
                }
                // The text goes in front of its event, where the fill takes it from, so that a bar read and
                // written twice keeps it on the same event. A dropped event's text is written all the same.
                if ((r.textFlags & (kCandTextAttached | kCandTextPending)) ==
                    (kCandTextAttached | kCandTextPending)) {
                    // Three bytes are set aside for the header, so TextItemHeaderSize must not
                    // exceed 3.
                    uint8_t text[3 + kTextBytes] = {r.textKind, kTextBytes, 0};
                    const int header = TextItemHeaderSize();
                    std::memcpy(text + header, r.text, kTextBytes);
                    bar.Add(text, header + kTextBytes, MarkOf(r.textMark), 0.0f);
                }
                if (Live(r)) {
                    std::vector<uint8_t> copy(item, item + b.length);
                    if ((item[0] & 7) == kItemChord) {
                        RewriteChord(copy.data(), table, counts, ref, clearProtection);
                    } else {
                        RewriteRest(copy.data(), table, ref, clearProtection);
                    }
                    bar.Add(copy.data(), b.length, mark, value);
                    // The leads must directly follow the event they sound with, since their
                    // with-previous bit ties them to the row then open. Both sorts of lead name a
                    // live event, so testing inside this branch misses none.
                    if (static_cast<int>(k) == leadAfter) {
                        AddLeads(bar, leads, mark);
                    }
                    for (const PlacedLead& p : hiddenLeads) {
                        if (static_cast<int>(k) == p.after) {
                            VoiceLead one[kVoiceCount];
                            one[p.voice & 3] = p.lead;
                            AddLeads(bar, one, mark);
                        }
                    }
                }
                break;
            }
            // A carried item is written again from its record in front of the event; copying it
            // here too would double it.
            case BarItemRole::Tuplet:
            case BarItemRole::PendingText:
                if (!b.carried) {
                    bar.Add(item, b.length, mark, value);
                }
                break;
            case BarItemRole::Span: {
                std::vector<uint8_t> copy(item, item + b.length);
                // The voice sits in the top two bits of byte 2. When the event that follows was
                // dropped, or there is none, the span keeps the voice it had.
                if (b.event >= 0 && Live(*records[static_cast<size_t>(b.event)].record)) {
                    copy[2] = static_cast<uint8_t>(
                        (copy[2] & 0x3F) | ((records[static_cast<size_t>(b.event)].record->voice & 3) << 6));
                }
                bar.Add(copy.data(), b.length, mark, value);
                break;
            }
            default:
                bar.Add(item, b.length, mark, value);
                break;
        }
    }

    const int32_t oldLength = plan.walkEnd - start;
    const int32_t newLength = static_cast<int32_t>(bar.bytes.size());
    const int32_t delta = newLength - oldLength;
    const int32_t oldMarks = static_cast<int32_t>(plan.items.size());
    const int32_t newMarks = static_cast<int32_t>(bar.marks.size());
    const int32_t markCount = RecogPageBuffer.itemCount;
    // Both checks come before the first write. The mark test stands ahead of the reserve, so a bar
    // refused for its marks does not make the stream grow either.
    if (bar.withMarks &&
        (firstMark + oldMarks > markCount || markCount - oldMarks + newMarks > kLayoutMarkLimit)) {
        return end;
    }
    // A bar that shrinks or keeps its size needs no room.
    if (delta > 0 && !RecogStream_Reserve(slot, delta)) {
        return end;
    }
    // The reserve may have moved the block.
    uint8_t* stream = RecogStreamTable.base[slot];
    int32_t& used = RecogStreamTable.used[slot];
    // The tail must move before the new bytes go in, or a longer bar would overwrite it. With
    // start 100, walkEnd 140, 200 bytes used and 46 new ones, 60 bytes move from 140 to 146 and
    // used becomes 206.
    std::memmove(stream + start + newLength, stream + plan.walkEnd, static_cast<size_t>(used - plan.walkEnd));
    if (!bar.bytes.empty()) {
        std::memcpy(stream + start, bar.bytes.data(), bar.bytes.size());
    }
    used += delta;
    if (bar.withMarks) {
        PageItemRect* rects = RecogPageBuffer.itemRects;
        float* values = RecogPageBuffer.itemValues;
        // The marks move like the bytes. With firstMark 10, 8 old and 10 new entries and a count
        // of 30, the 12 entries from 18 go to 20 and the count becomes 32. A bar without marks
        // leaves this table alone.
        const int32_t tail = markCount - (firstMark + oldMarks);
        std::memmove(rects + firstMark + newMarks, rects + firstMark + oldMarks,
                     sizeof(PageItemRect) * static_cast<size_t>(tail));
        std::memmove(values + firstMark + newMarks, values + firstMark + oldMarks,
                     sizeof(float) * static_cast<size_t>(tail));
        std::copy(bar.marks.begin(), bar.marks.end(), rects + firstMark);
        std::copy(bar.values.begin(), bar.values.end(), values + firstMark);
        RecogPageBuffer.itemCount = static_cast<int16_t>(markCount - oldMarks + newMarks);
    }
    return end + delta;
}

// Gives the bar its voices without searching for a better timing. The protection bits are cleared
// when advanced correction is off; when it is on they stay in the stream, where a later fill reads
// them as kCandProtected.
int32_t CombineCandidateRows(int slot, int32_t start, int32_t end, int32_t firstMark, int32_t numerator,
                             int32_t denominatorCode, int staveSlot) {
    auto table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows];
    int rows = 0;
    FillCandidateTable(slot, start, end, firstMark, *table, counts, &rows);
    const bool tablature =
        staveSlot >= 0 && staveSlot < kStreamTableEntries && RecogPageBuffer.tablatureFlags[staveSlot] != 0;
    ResolveVoices(*table, counts, &rows, numerator, denominatorCode, tablature);
    return WriteBackCandidates(slot, start, end, firstMark, *table, counts, rows,
                               ReadingSettings.advancedCorrection == 0);
}

// Tries up to three results in order: the bar read as one voice, the search on the voices as
// resolved, and last the resolved table without any timing edits. Whichever is taken is written
// once, with the protection bits cleared.
int32_t BestCombinationForPage(int slot, int32_t start, int32_t end, int32_t firstMark, int32_t numerator,
                               int32_t denominatorCode, int staveSlot) {
    auto table = std::make_unique<CandidateTable>();
    int32_t counts[kCandidateRows];
    int rows = 0;
    FillCandidateTable(slot, start, end, firstMark, *table, counts, &rows);
    const bool tablature =
        staveSlot >= 0 && staveSlot < kStreamTableEntries && RecogPageBuffer.tablatureFlags[staveSlot] != 0;
    // Done before the copy below, so that both readings start from the same beams.
    JoinBeamStarts(*table, counts, rows);
    // A bar of one line of music whose timing is wrong keeps the stages' voices by stem side; read as the
    // one voice it is, the search may mend its timing (a tuplet among crotchets whose stems turn). That
    // reading is taken when it fills the bar.
    auto single = std::make_unique<CandidateTable>(*table);
    int32_t singleCounts[kCandidateRows];
    std::memcpy(singleCounts, counts, sizeof(singleCounts));
    int singleRows = rows;
    ResolveVoices(*table, counts, &rows, numerator, denominatorCode, tablature);
    int32_t times[kVoiceCount];
    VoiceTimeRange(*table, counts, rows, times, nullptr);
    auto search = std::make_unique<RhythmSearch>();
    search->tablature = tablature;
    StartRhythmSearch(*search, *table, counts, rows, numerator, denominatorCode);
    // A negative bar length means there is no target to fill, and then neither search is run.
    // ResolveAsOneVoice changes the copy alone, so the table for the second attempt is intact if
    // this one fails.
    if (search->barLength >= 0 &&
        ResolveAsOneVoice(*single, singleCounts, &singleRows, numerator, denominatorCode, tablature)) {
        // A separate state keeps this attempt's call count and best table apart from those of the
        // search that may follow.
        auto one = std::make_unique<RhythmSearch>();
        one->tablature = tablature;
        StartRhythmSearch(*one, *single, singleCounts, singleRows, numerator, denominatorCode);
        SearchCombinations(*one, *single, singleCounts, singleRows, 0, 0, 0, 0, 0);
        if (MergeVoiceCandidates(one->bestTimes, one->barLength) != -1) {
            return WriteBackCandidates(slot, start, end, firstMark, *one->best, one->bestCounts,
                                       one->bestRows, true, one->barLength);
        }
    }
    if (search->barLength >= 0) {
        SearchCombinations(*search, *table, counts, rows, 0, 0, 0, 0, 0);
        // A result is taken when its cost is negative or when the voices' end times fit the bar;
        // otherwise its edits are discarded.
        if (search->bestCost < 0 || MergeVoiceCandidates(search->bestTimes, search->barLength) != -1) {
            return WriteBackCandidates(slot, start, end, firstMark, *search->best, search->bestCounts,
                                       search->bestRows, true, search->barLength);
        }
    }
    // The searches take their tables as const and keep their edits in their own state, so this
    // table still has the timing that was read, with the voices from ResolveVoices. A negative bar
    // length passed on here means no leads are added.
    return WriteBackCandidates(slot, start, end, firstMark, *table, counts, rows, true, search->barLength);
}
