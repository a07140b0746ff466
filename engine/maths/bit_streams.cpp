// Bit arrays and component bitmaps. Copies and counts work a 32-bit word at a time.
#include "engine/maths/bit_streams.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "foundation/bit_count_clones.h"

namespace {

// A shift by 32 on a 32-bit word is undefined, so a full word has its own case. n = 0 gives an
// empty mask, which the head mask in Bits_Count relies on.
inline uint32_t LowMask(int n) {
    return n >= 32 ? 0xFFFFFFFFu : ((uint32_t{1} << n) - 1);
}

int64_t WordsFor(int64_t bits) {
    return (bits + 31) / 32;
}

// Writes v's n low bits into the destination by OR at bit position first.
void OrBits(uint32_t* destination, int64_t first, uint32_t v, int n) {
    const int64_t word = first >> 5;
    const int offset = static_cast<int>(first & 31);
    // Bits above the n low ones are dropped first, since the OR would otherwise set pixels beyond
    // the run.
    v &= LowMask(n);
    destination[word] |= v << offset;
    // The next word is touched only when the run crosses into it, so a run ending in an array's
    // last word stays inside the array. Five bits at position 30 put two in bits 30 and 31, and
    // the other three, shifted right by 2, in bits 0 to 2 of the next word.
    if (offset != 0 && offset + n > 32) {
        destination[word + 1] |= v >> (32 - offset);
    }
}

void CheckBox(const ConcompRecord& c) {
    if (c.height < 0 || c.width < 0) {
        EngineStop(kEngineTagBadArgument);
    }
}

// The caller owns the zeroed block. A count of 0 still yields a block, because the heap raises an
// empty request to one byte; a size beyond an int fails there and stops the engine here.
uint32_t* NewBits(int64_t bitCount) {
    uint32_t* bits = nullptr;
    if (!Heap_AllocZeroOf(bits, WordsFor(bitCount) * 4)) {
        EngineStop(kEngineTagNoMemory);
    }
    return bits;
}

}  // namespace

uint32_t Bits_Read(const uint32_t* source, int64_t first, int n) {
    EngineCheckPointer(source);
    if (n < 0 || n > 32 || first < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    if (n == 0) {
        return 0;
    }
    const int64_t word = first >> 5;
    const int offset = static_cast<int>(first & 31);
    uint32_t value = source[word] >> offset;
    // As in OrBits, the second word is read only when the run reaches it; the test also keeps the
    // shift below 32.
    if (offset != 0 && offset + n > 32) {
        value |= source[word + 1] << (32 - offset);
    }
    return value & LowMask(n);
}

void Bits_Copy(const uint32_t* source, int64_t sourceFirst, uint32_t* destination, int64_t destinationFirst,
               int64_t n) {
    EngineCheckPointer(source);
    EngineCheckPointer(destination);
    if (n <= 0 || sourceFirst < 0 || destinationFirst < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    // Source and destination may be aligned differently, so each chunk is read down to bit 0 and
    // shifted up again. Nothing is cleared: the target bits must be zero beforehand for a plain
    // copy, while Bits_Union uses the OR to merge overlapping pixels.
    for (int64_t done = 0; done < n; done += 32) {
        const int chunk = static_cast<int>(std::min<int64_t>(32, n - done));
        OrBits(destination, destinationFirst + done, Bits_Read(source, sourceFirst + done, chunk), chunk);
    }
}

TESSARELLE_COUNTS_BITS int64_t Bits_Count(const uint32_t* array, int64_t first, int64_t end) {
    EngineCheckPointer(array);
    if (first >= end || first < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    const int64_t firstWord = first >> 5;
    const int64_t lastWord = (end - 1) >> 5;
    // The range [5, 40) counts bits 5 to 31 of word 0 and bits 0 to 7 of word 1: end - 1 = 39 lies
    // at offset 7, so the tail mask has 8 bits. Working from end - 1 keeps an end on a word
    // boundary from reading the word after it.
    const uint32_t headMask = ~LowMask(static_cast<int>(first & 31));
    const uint32_t tailMask = LowMask(static_cast<int>(((end - 1) & 31) + 1));
    if (firstWord == lastWord) {
        return std::popcount(array[firstWord] & headMask & tailMask);
    }
    int64_t count = std::popcount(array[firstWord] & headMask);
    for (int64_t w = firstWord + 1; w < lastWord; ++w) {
        count += std::popcount(array[w]);
    }
    return count + std::popcount(array[lastWord] & tailMask);
}

void Bits_ClearRange(uint32_t* array, int64_t first, int64_t n) {
    EngineCheckPointer(array);
    if (n <= 0 || first < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    const int64_t end = first + n;
    // Each step covers the part of the range within one word. For first = 28 and n = 10 the spans
    // are 4 bits in word 0 and 6 in word 1; after the first step the offset is 0.
    for (int64_t bit = first; bit < end;) {
        const int offset = static_cast<int>(bit & 31);
        const int span = static_cast<int>(std::min<int64_t>(32 - offset, end - bit));
        array[bit >> 5] &= ~(LowMask(span) << offset);
        bit += span;
    }
}

void Bits_SetRange(uint32_t* array, int64_t first, int64_t n) {
    EngineCheckPointer(array);
    if (n <= 0 || first < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    const int64_t end = first + n;
    for (int64_t bit = first; bit < end;) {
        const int offset = static_cast<int>(bit & 31);
        const int span = static_cast<int>(std::min<int64_t>(32 - offset, end - bit));
        array[bit >> 5] |= LowMask(span) << offset;
        bit += span;
    }
}

int Bits_Get(const ConcompRecord* component, int row, int column) {
    EngineCheckPointer(component);
    // The range test comes before the pointer check, so an empty component without bits reads as 0
    // instead of stopping the engine.
    if (row < 0 || column < 0 || row >= component->height || column >= component->width) {
        return 0;
    }
    EngineCheckPointer(component->bits);
    const int64_t bit = int64_t{row} * component->width + column;
    return static_cast<int>((component->bits[bit >> 5] >> (bit & 31)) & 1);
}

// The bits field is overwritten, not freed, so it must not own a block on entry.
void Bits_AllocBitmap(ConcompRecord* component) {
    EngineCheckPointer(component);
    CheckBox(*component);
    component->bits = NewBits(int64_t{component->height} * component->width);
}

bool Bits_RowEmpty(int columns, const uint32_t* bits, int row) {
    EngineCheckPointer(bits);
    // Bits_Count stops the engine on an empty range, so a bitmap without columns is answered here.
    if (columns <= 0) {
        return true;
    }
    return Bits_Count(bits, int64_t{row} * columns, int64_t{row + 1} * columns) == 0;
}

// Rows follow each other without padding, so a column's pixels lie columns bits apart. The column
// must lie within the row: a larger one would test pixels of the next row. With no rows the column
// counts as empty.
bool Bits_ColumnEmpty(int columns, const uint32_t* bits, int rows, int column) {
    EngineCheckPointer(bits);
    for (int r = 0; r < rows; ++r) {
        const int64_t bit = int64_t{r} * columns + column;
        if ((bits[bit >> 5] >> (bit & 31)) & 1) {
            return false;
        }
    }
    return true;
}

void Bits_Trim(ConcompRecord* component) {
    EngineCheckPointer(component);
    CheckBox(*component);
    ConcompRecord& c = *component;
    int firstRow = -1, lastRow = -1;
    if (c.bits != nullptr) {
        for (int r = 0; r < c.height; ++r) {
            if (!Bits_RowEmpty(c.width, c.bits, r)) {
                if (firstRow < 0) {
                    firstRow = r;
                }
                lastRow = r;
            }
        }
    }
    // No inked row was found, which also covers null bits and a box with no width or height.
    if (firstRow < 0) {
        c.top = -1;
        c.left = -1;
        c.height = 0;
        c.width = 0;
        Heap_FreeOf(c.bits);
        return;
    }
    int firstColumn = c.width, lastColumn = -1;
    for (int x = 0; x < c.width; ++x) {
        if (!Bits_ColumnEmpty(c.width, c.bits, c.height, x)) {
            firstColumn = std::min(firstColumn, x);
            lastColumn = x;
        }
    }
    // At least one pixel is set, so both sizes are 1 or more, as Bits_Copy requires.
    const int rows = lastRow - firstRow + 1;
    const int columns = lastColumn - firstColumn + 1;
    uint32_t* bits = NewBits(int64_t{rows} * columns);
    for (int r = 0; r < rows; ++r) {
        Bits_Copy(c.bits, int64_t{firstRow + r} * c.width + firstColumn, bits, int64_t{r} * columns, columns);
    }
    // The old bits are the source of the copy and can go only now.
    Heap_FreeOf(c.bits);
    c.bits = bits;
    // The box keeps its place on the page: with left 100 and ink in columns 3 to 6, left becomes
    // 103 and the width 4.
    c.top += firstRow;
    c.left += firstColumn;
    c.height = rows;
    c.width = columns;
}

int Bits_SplitAtGap(ConcompRecord component, ConcompRecord* leftPart, ConcompRecord* rightPart) {
    EngineCheckPointer(leftPart);
    EngineCheckPointer(rightPart);
    CheckBox(component);
    const int w = component.width;
    // True for widths up to 2, which cannot hold an empty column with ink on both sides.
    if (3 * w <= 7) {
        return 0;
    }
    EngineCheckPointer(component.bits);
    const int m = w / 2;
    int gap = -1;
    // The search goes outwards from the middle, the right column first at each distance, and ends
    // after 3w/8 steps. For w = 16 it tries 8, then 9 and 7, and so on to 13 and 3; the outer
    // columns are never taken as a gap.
    for (int i = 1; gap < 0; ++i) {
        for (int column : {m + i - 1, m - i + 1}) {
            if (column >= 0 && column < w && Bits_ColumnEmpty(w, component.bits, component.height, column)) {
                gap = column;
                break;
            }
        }
        if (i >= 3 * w / 8) {
            break;
        }
    }
    if (gap < 0) {
        return 0;
    }
    // A gap with ink on one side only is a margin, not a split; no other gap is then tried.
    bool leftEmpty = true, rightEmpty = true;
    for (int x = 0; x < gap && leftEmpty; ++x) {
        leftEmpty = Bits_ColumnEmpty(w, component.bits, component.height, x);
    }
    for (int x = gap + 1; x < w && rightEmpty; ++x) {
        rightEmpty = Bits_ColumnEmpty(w, component.bits, component.height, x);
    }
    if (leftEmpty || rightEmpty) {
        return 0;
    }
    // The gap column belongs to neither part. Each part gets bits of its own, and the component's
    // bits stay with the caller.
    ConcompRecord parts[2] = {
        {component.top, component.left, component.height, gap, nullptr, -1, -1},
        {component.top, component.left + gap + 1, component.height, w - gap - 1, nullptr, -1, -1},
    };
    const int firstColumns[2] = {0, gap + 1};
    for (int p = 0; p < 2; ++p) {
        ConcompRecord& part = parts[p];
        part.bits = NewBits(int64_t{part.height} * part.width);
        for (int r = 0; r < part.height; ++r) {
            Bits_Copy(component.bits, int64_t{r} * w + firstColumns[p], part.bits, int64_t{r} * part.width,
                      part.width);
        }
        // Either part may have blank rows or columns at its edges; trimming also moves its top and
        // left to match.
        Bits_Trim(&part);
    }
    *leftPart = parts[0];
    *rightPart = parts[1];
    return 1;
}

void Bits_ToBytes(uint8_t* bytes, int rows, int columns, const uint32_t* bits) {
    EngineCheckPointer(bytes);
    EngineCheckPointer(bits);
    const int64_t n = int64_t{rows} * columns;
    for (int64_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>((bits[i >> 5] >> (i & 31)) & 1);
    }
}

void Bits_FromBytes(const uint8_t* bytes, uint32_t* bits, int64_t n) {
    EngineCheckPointer(bytes);
    EngineCheckPointer(bits);
    if (n <= 0) {
        return;
    }
    // The loop below only sets bits, so old ones must go first. Bits from n onwards keep their
    // values.
    Bits_ClearRange(bits, 0, n);
    for (int64_t i = 0; i < n; ++i) {
        if (bytes[i] != 0) {
            bits[i >> 5] |= uint32_t{1} << (i & 31);
        }
    }
}

void Bits_Reverse(uint32_t* array, int64_t n) {
    EngineCheckPointer(array);
    if (n <= 0) {
        return;
    }
    const int64_t words = WordsFor(n);
    for (int64_t w = 0; w < words; ++w) {
        // Neighbouring bits, then pairs, then groups of four change places, and the byte swap
        // completes the reversal within the word.
        uint32_t v = array[w];
        v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
        v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
        v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
        array[w] = __builtin_bswap32(v);
    }
    std::reverse(array, array + words);
    // After the words are reversed too, the unused high bits of the last word lie at the bottom
    // and must be shifted out. For n = 40, bit 0 has gone to 63 and the shift of 24 brings it to
    // 39. A whole number of words gives 32, which needs no shift.
    const int shift = static_cast<int>(32 - (n & 31));
    if (shift != 32) {
        for (int64_t w = 0; w < words; ++w) {
            // Going upwards, the next word is still unshifted when its low bits are taken.
            const uint32_t next = w + 1 < words ? array[w + 1] : 0;
            array[w] = (array[w] >> shift) | (next << (32 - shift));
        }
    }
}

ConcompRecord Bits_Union(ConcompRecord a, ConcompRecord b) {
    CheckBox(a);
    CheckBox(b);
    const int top = std::min(a.top, b.top);
    const int left = std::min(a.left, b.left);
    // The far edges are summed in 64 bits, so that boxes near the int limit cannot overflow before
    // the size is tested.
    const int64_t bottom = std::max(int64_t{a.top} + a.height, int64_t{b.top} + b.height);
    const int64_t right = std::max(int64_t{a.left} + a.width, int64_t{b.left} + b.width);
    if (bottom - top > INT32_MAX || right - left > INT32_MAX) {
        EngineStop(kEngineTagBadArgument);
    }
    ConcompRecord u{
        top, left, static_cast<int32_t>(bottom - top), static_cast<int32_t>(right - left), nullptr, -1, -1};
    u.bits = NewBits(int64_t{u.height} * u.width);
    for (const ConcompRecord* c : {&a, &b}) {
        // An empty component may have null bits, and Bits_Copy stops on a run of no bits.
        if (c->width == 0 || c->height == 0) {
            continue;
        }
        EngineCheckPointer(c->bits);
        const int64_t dy = int64_t{c->top} - top;
        const int64_t dx = int64_t{c->left} - left;
        if (dy < 0 || dx < 0 || dy + c->height > u.height || dx + c->width > u.width) {
            EngineStop(kEngineTagFatal);
        }
        for (int r = 0; r < c->height; ++r) {
            Bits_Copy(c->bits, int64_t{r} * c->width, u.bits, (dy + r) * u.width + dx, c->width);
        }
    }
    return u;
}
