// The marks of notes and rests as the writers read them (attachments in passes, pending texts) and the
// small items made from them: marks, tuplets, the time-signature placeholders and beam-group tuplets.
#include <algorithm>

#include "documents/page_store/page_buffer.h"
#include "stages/writing/chord_writing.h"
#include "stages/writing/group_writer.h"

namespace {

// Hands out the marks of a note or rest one at a time, and turns marks, tuplets and placeholders
// into small byte items in the writer's stream. The scanners keep their place in a position the
// caller starts at 0 and passes back until -1 comes. The item writers append bytes first and
// register a page item only when that succeeded, so stream and page list stay in step. Closing a
// beam group is different: its tuplet goes in before chords already written, so stored positions
// behind it must move.
constexpr uint8_t kPlaceholder[2] = {3, 0x80};

// The null and range checks matter to callers too: WriteHairpin indexes lines with a reference
// that passed here, without testing it again.
bool LineUsed(const GroupWriter& w, int32_t reference) {
    return w.arrays->lines != nullptr && reference >= 0 && reference < w.LineCount() &&
           (w.arrays->lines[reference].flags & kLineUsed);
}

bool CurveUsable(const GroupWriter& w, int32_t reference) {
    return w.arrays->arcs != nullptr && reference >= 0 && reference < w.ArcCount() &&
           w.arrays->arcs[reference].peakPosition != kArcUnused;
}

// Whether the attachment code is given out in this pass.
bool PassGives(const GroupWriter& w, int code, int32_t reference, int pass, bool symbol) {
    // Pass 0 gives only 165 to 168. ProcessMarks runs it first, so a 167 frees its span slot
    // before a 162 to 164 in pass 1 looks for an empty one.
    if (pass == 0) {
        if (code == 165 || code == 166) {
            return LineUsed(w, reference);
        }
        if (code == 167 || code == 168) {
            return CurveUsable(w, reference);
        }
        return false;
    }
    if ((code >= 144 && code <= 159) || code == 176 || code == 192 || (code >= 208 && code <= 215)) {
        return true;
    }
    if (code == 160 || code == 161) {
        return LineUsed(w, reference);
    }
    // Code 164 is given for notes but held back for symbols.
    if (code == 162 || code == 163 || (code == 164 && !symbol)) {
        return CurveUsable(w, reference);
    }
    return false;
}

// Shared scan for both record types; the two callables read a mark's code and reference. On a hit,
// position is left one past the mark, so the caller finds the mark itself at position - 1. At the
// end it is set to the clamped count and reference keeps its old value.
template <typename Mark, typename Code, typename Ref>
int NextAttachment(const GroupWriter& w, const Mark* marks, int16_t count, int32_t* reference, int pass,
                   int32_t* position, bool symbol, Code code, Ref ref) {
    const int32_t n = std::clamp<int32_t>(count, 0, kMaxMarks);
    for (int32_t i = std::max(*position, 0); i < n; ++i) {
        const int c = code(marks[i]);
        if (PassGives(w, c, ref(marks[i]), pass, symbol)) {
            *position = i + 1;
            *reference = ref(marks[i]);
            return c;
        }
    }
    *position = n;
    return -1;
}

// A text the reference names that is still pending, with a first unit below 0xFFFE.
bool PendingText(const GroupWriter& w, int32_t reference, TextRef* t) {
    return Writer_Text(w, reference, t) && t->Kind() != kTextWritten && t->Text()[0] < 0xFFFE;
}

// Types without a case pass through unchanged, so 11 and 17 both answer 17.
int ClassifyTextType(int type) {
    switch (type) {
        case 6:
            return 20;
        case 7:
            return 21;
        case 8:
            return 22;
        case 9:
            return 24;
        case 10:
            return 16;
        case 11:
            return 17;
        case 13:
            return 19;
        case 15:
            return 23;
        case 16:
            return 31;
        case 19:
            return 25;
        case 20:
            return 26;
        case 21:
            return 27;
        case 23:
            return 28;
        default:
            return type;
    }
}

// Takes the character for a group's count and answers how many normal notes it stands against: '3'
// gives 2, '5' gives 4. Counts above nine run on past '9' in the character table, so ten is ':'
// and gives 8.
int NormalCount(char16_t c) {
    switch (c) {
        case u'2':
            return 3;
        case u'3':
            return 2;
        case u'4':
            return 6;
        case u'5':
        case u'6':
        case u'7':
            return 4;
        case u'8':
            return 12;
        default:
            return c >= u'9' && c <= u'?' ? 8 : c - u'0';
    }
}

// Strictly beyond: with 5 bytes inserted at 40, a position of 41 becomes 46 but 40 stays, now
// pointing at the inserted item. Unset positions of -1 are untouched.
void ShiftBeyond(int32_t& value, int32_t at, int32_t by) {
    if (value > at) {
        value += by;
    }
}

}  // namespace

int Note_NextAttachment(const GroupWriter& w, int32_t index, int32_t* reference, int pass,
                        int32_t* position) {
    const NoteRecord& n = w.arrays->notes[index];
    return NextAttachment(
        w, n.marks, n.markCount, reference, pass, position, false,
        [](const NoteMark& m) { return int(m.code); }, [](const NoteMark& m) { return m.reference; });
}

int Symbol_NextAttachment(const GroupWriter& w, int32_t index, int32_t* reference, int pass,
                          int32_t* position) {
    const SymbolRecord& s = w.arrays->symbols[index];
    return NextAttachment(
        w, s.marks, s.markCount, reference, pass, position, true,
        [](const SymbolMark& m) { return int(m.kind); }, [](const SymbolMark& m) { return m.link; });
}

int Note_NextText(const GroupWriter& w, int32_t index, int32_t* reference, int32_t* position) {
    const NoteRecord& n = w.arrays->notes[index];
    const int32_t count = std::clamp<int32_t>(n.markCount, 0, kMaxMarks);
    for (int32_t i = std::max(*position, 0); i < count; ++i) {
        TextRef t;
        if (n.marks[i].code >= 16 && n.marks[i].code <= 31 && PendingText(w, n.marks[i].reference, &t)) {
            *position = i + 1;
            *reference = n.marks[i].reference;
            // The class comes from the text's own kind, whereas Symbol_NextText answers the kind
            // stored in the mark.
            return ClassifyTextType(t.Kind());
        }
    }
    *position = count;
    return -1;
}

int Symbol_NextText(const GroupWriter& w, int32_t index, int32_t* reference, int32_t* position) {
    const SymbolRecord& s = w.arrays->symbols[index];
    const int32_t count = std::clamp<int32_t>(s.markCount, 0, kMaxMarks);
    for (int32_t i = std::max(*position, 0); i < count; ++i) {
        TextRef t;
        if (s.marks[i].kind >= 16 && s.marks[i].kind <= 31 && PendingText(w, s.marks[i].link, &t)) {
            *position = i + 1;
            *reference = s.marks[i].link;
            return s.marks[i].kind;
        }
    }
    *position = count;
    return -1;
}

// Value v lasts 2^v units and each dot adds half of the part before: value 4 with one dot is 16 +
// 8 = 24. Value 15 is a special case of one unit, and invalid input gives 0.
int32_t NoteDurationUnits(int32_t value, int32_t dots) {
    if (value == 15) {
        return 1;
    }
    if (dots < 0 || value < 0 || value > 30) {
        return 0;
    }
    const int32_t d = 1 << value;
    int32_t total = 0;
    for (int32_t i = 0; i <= dots && i < 31; ++i) {
        total += d >> i;
    }
    return total;
}

// Value 5 equals one unit and each step doubles or halves it. With unit 8, value 6 and one dot
// give 16 + 8 = 24, and value 3 gives 2.
int32_t ScaledDottedLength(int32_t value, int32_t dots, int32_t unit) {
    if (dots < 0) {
        return 0;
    }
    const int32_t d = value >= 5 ? unit << std::min(value - 5, 24) : unit >> std::min(5 - value, 31);
    int32_t total = 0;
    for (int32_t i = 0; i <= dots && i < 31; ++i) {
        total += d >> i;
    }
    return total;
}

// Here last is the index of the final byte, not one past it, since the loop reads bytes[i + 1].
// Mode 1 sorts by the top three bits, other accepted modes by the low five.
void SortCharsByKey(uint8_t* bytes, int32_t first, int32_t last, int mode, uint8_t* headSelection) {
    if (mode > 2 || bytes == nullptr) {
        return;
    }
    auto key = [mode](uint8_t b) { return mode == 1 ? b >> 5 : b & 0x1F; };
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int32_t i = first; i < last; ++i) {
            // Only a strictly greater key swaps. Equal keys keep their order, and the loop could
            // not end if they were swapped too.
            if (key(bytes[i]) > key(bytes[i + 1])) {
                std::swap(bytes[i], bytes[i + 1]);
                // Heads start after the five header bytes, so byte i belongs to selection entry i
                // - 5, and both must move together.
                if (headSelection != nullptr && i >= 5) {
                    std::swap(headSelection[i - 5], headSelection[i - 4]);
                }
                swapped = true;
            }
        }
    }
}

// A code outside 208 to 215 writes nothing and still answers true; false means only that the
// stream could not take the item.
bool WriteMarkItem(GroupWriter& w, int code, int32_t reference, int16_t left, int16_t right, int16_t top,
                   int16_t bottom) {
    uint8_t b[5] = {0, 0, 0, 0, 0};
    if (code >= 208 && code <= 210) {
        b[0] = 0xD6;
        b[3] = static_cast<uint8_t>(code - 208);
    } else if (code >= 211 && code <= 215) {
        b[0] = 0xE6;
        b[3] = static_cast<uint8_t>(code - 211);
    } else {
        return true;
    }
    if (!Writer_Append(w, b, 5)) {
        return false;
    }
    PageItems_Add(left, right, top, bottom, false, 0);
    TextRef t;
    // Marking the text written keeps PendingText from offering it again.
    if (reference != -1 && Writer_Text(w, reference, &t)) {
        t.Kind() = kTextWritten;
    }
    return true;
}

bool WriteTupletMarkItem(GroupWriter& w, int32_t packed, int voice, int32_t left, int32_t right, int32_t top,
                         int32_t bottom) {
    const int32_t s = (packed >> 16) & 0x1F;
    // The low byte of packed is shifted by bits 16 to 20: 3 with shift 4 gives 48. At shift 23 the
    // largest byte still fits a signed 32-bit value; from 24 on it might not, so the result is 0.
    const int32_t d = s < 24 ? (packed & 0xFF) << s : 0;
    uint8_t b[5];
    b[0] = 0x86;
    b[1] = static_cast<uint8_t>(d & 0xFF);
    b[2] = static_cast<uint8_t>(((voice & 3) << 6) | ((d >> 8) & 0x3F));
    // Bits 8 to 13 of the duration share this byte with the voice in the top two bits; higher
    // duration bits are dropped.
    b[3] = static_cast<uint8_t>((((packed >> 8) & 0xFF) + (w.bracketTuplets ? 128 : 0)) & 0xFF);
    b[4] = static_cast<uint8_t>(((1u << s) - 1) & 0xFF);
    if (!Writer_Append(w, b, 5)) {
        return false;
    }
    PageItems_Add(left, right, top, bottom, false, 0);
    return true;
}

bool WritePlaceholder(GroupWriter& w, bool atStaveStart) {
    if (!Writer_Append(w, kPlaceholder, 2)) {
        return false;
    }
    const StaveRecord* s = w.stave >= 0 ? &w.staves[w.stave] : nullptr;
    const int32_t y = s != nullptr ? s->topY : 0;
    int32_t x = 1;
    if (atStaveStart && s != nullptr) {
        x = s->leftX + 8;
    } else {
        const int32_t count = PageItems_Count();
        if (count > 0) {
            // The cap keeps the index inside the rectangle table when the list is full.
            x = WriterPage()->itemRects[std::min(count, kPageItemLimit - 1) - 1].right + 1;
        }
    }
    PageItems_Add(x, x, y, y, true, 0);
    return true;
}

bool WriteStartPlaceholders(GroupWriter& w) {
    const bool pending = w.placeholdersPending;
    // The request is cleared before advancedCorrection is looked at, so it lapses even when
    // nothing is written.
    w.placeholdersPending = false;
    if (!pending || !w.advancedCorrection) {
        return true;
    }
    return WritePlaceholder(w, w.noSymbolYet) && WritePlaceholder(w, false);
}

bool BeamGroup_CloseTuplet(GroupWriter& w, int voice) {
    voice &= 3;
    BeamGroupSlot& g = w.groups[voice];
    const int32_t reference = w.tupletText[voice];
    const BeamGroupSlot group = g;
    // The slot and its text are cleared before the checks, so every way out leaves the voice ready
    // for a new group.
    g = BeamGroupSlot{};
    w.tupletText[voice] = -1;
    TextRef t;
    // A tuplet is written only if the digit agrees with the notes counted: three notes need '3'.
    // Otherwise the group closes without one, which is no failure.
    if (group.start < 0 || reference < 0 || !Writer_Text(w, reference, &t) ||
        t.Text()[0] != u'0' + group.count) {
        return !w.failed;
    }
    const char16_t c = t.Text()[0];
    uint8_t b[5];
    b[0] = 0x86;
    b[1] = static_cast<uint8_t>(group.duration & 0xFF);
    b[2] = static_cast<uint8_t>((voice << 6) | ((group.duration >> 8) & 0x3F));
    b[3] = static_cast<uint8_t>(c - u'0');
    b[4] = static_cast<uint8_t>(NormalCount(c));
    // Count and duration are known only once the group ends, so the item is inserted at the stream
    // position recorded before its first chord. Three notes of value 3 give duration 24, count 3
    // and normal count 2.
    if (w.failed || !WriterStream_Insert(w.slot, group.start, b, 5)) {
        w.failed = true;
        return false;
    }
    ShiftBeyond(w.barStart, group.start, 5);
    for (BeamGroupSlot& other : w.groups) {
        ShiftBeyond(other.start, group.start, 5);
    }
    // CloseSpanSlot later patches bytes at the span's position; unshifted, it would overwrite part
    // of another item.
    for (OpenSpan& span : w.spans) {
        ShiftBeyond(span.position, group.start, 5);
    }
    PageItems_Insert(group.startEntry, t.Left(), t.Right(), t.Top(), t.Bottom());
    ShiftBeyond(w.barStartEntry, group.startEntry, 1);
    for (BeamGroupSlot& other : w.groups) {
        // Page entries move by one per item, not by five bytes, and only an open group has a
        // startEntry worth moving.
        if (other.start >= 0) {
            ShiftBeyond(other.startEntry, group.startEntry, 1);
        }
    }
    return true;
}
