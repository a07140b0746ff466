// The engine's one-bit page image. Scans along a row and counts work a 32-bit word at a time; scans down a
// column read one pixel a row. Pixels beyond the width in a row's last word are never looked at.
#include "engine/page/one_bit_page_image.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/engine_fatal.h"
#include "engine/heap_arena.h"
#include "engine/maths/bit_streams.h"
#include "engine/page/staff_space_scale.h"
#include "engine/page/vertical_segments.h"
#include "foundation/files/file_stream.h"

namespace {

constexpr const char* kTagMemory = "Xmem1bpp";
constexpr const char* kTagOpen = "Xopen1bpp";
constexpr const char* kTagRead = "Xread1bpp";
constexpr const char* kTagFileMemory = "Xmembmp";

// The one page image that the loaders, scans and counts of this file share. A null rows pointer
// means there is no page. An owned page has block set and rows pointing just past its header,
// while a page that is only looked at has a null block and readOnly set.
EnginePageImage g_page;

// Header fields are copied through memcpy, so they are in the host's byte order and the block
// needs no particular alignment for them.
int32_t ReadField(const uint8_t* block, int offset) {
    int32_t v;
    std::memcpy(&v, block + offset, sizeof v);
    return v;
}

void WriteField(uint8_t* block, int offset, int32_t v) {
    std::memcpy(block + offset, &v, sizeof v);
}

// Rounds up to whole words: width 70 gives (70 + 31) / 32 = 3, and width 0 gives 0. The sum is
// taken in 64 bits so that a width near the int limit cannot overflow.
int WordsFor(int width) {
    return static_cast<int>((int64_t{width} + 31) / 32);
}

// Writes the header fields; the rows are left as they are.
void WriteHeader(uint8_t* block, int width, int height, const char* name) {
    const int w = WordsFor(width);
    const int64_t rowBytes = int64_t{height} * w * 4;
    std::memset(block, 0, kOnebppHeaderBytes);
    WriteField(block, 0, static_cast<int32_t>(kOnebppHeaderBytes + rowBytes));
    WriteField(block, 4, 1);
    WriteField(block, 8, 16);
    WriteField(block, 12, static_cast<int32_t>(rowBytes + 76));
    WriteField(block, 16, static_cast<int32_t>(rowBytes + 60));
    // At most 11 characters are copied into bytes 20 to 30. Byte 31 keeps its zero from the
    // memset, so the name stays terminated.
    if (name != nullptr) {
        std::memcpy(block + 20, name, strnlen(name, 11));
    }
    // The width is split over two fields that Onebpp_Width joins again. Width 70 stores 3 - 1 = 2
    // here and 101 % 32 = 5 at offset 44, and 5 + 32 * 2 + 1 gives 70. Width 0 stores -1 and 31,
    // which gives 0.
    WriteField(block, 32, w - 1);
    WriteField(block, 36, height - 1);
    WriteField(block, 40, 0);
    WriteField(block, 44, static_cast<int32_t>((int64_t{width} + 31) % 32));
    WriteField(block, 48, 60);
    WriteField(block, 52, 60);
    WriteField(block, 56, 18);
    WriteField(block, 60, -256);
    WriteField(block, 64, -256);
    WriteField(block, 68, 0);
    WriteField(block, 72, 0);
}

// Used by the functions that cannot give a meaningful answer without a page. The plain row and
// column counts don't call it and answer 0 instead.
const EnginePageImage& RequirePage() {
    if (g_page.rows == nullptr) {
        EngineStop(kEngineTagFatal);
    }
    return g_page;
}

// The page image for a change of its pixels: a page looked at in the caller's rows is never written.
const EnginePageImage& RequireWritablePage() {
    if (g_page.readOnly) {
        EngineStop(kEngineTagFatal);
    }
    return RequirePage();
}

// Neither this nor PagePixel checks its arguments, so callers must have tested or clipped them
// first. The 64-bit product keeps the word offset from overflowing on large pages.
const uint32_t* PageRow(int y) {
    return g_page.rows + int64_t{y} * g_page.wordsPerRow;
}

int PagePixel(int y, int x) {
    return static_cast<int>((PageRow(y)[x >> 5] >> (x & 31)) & 1);
}

bool InsidePage(int y, int x) {
    return y >= 0 && y < g_page.height && x >= 0 && x < g_page.width;
}

// The pixel (y, x) of the page, which must lie inside and be of the expected colour.
void RequirePixel(int y, int x, int colour) {
    RequirePage();
    if (!InsidePage(y, x)) {
        EngineStop(kEngineTagBadIndex);
    }
    if (PagePixel(y, x) != colour) {
        EngineStop(kEngineTagBadArgument);
    }
}

void RequireColumn(int x) {
    RequirePage();
    if (x < 0 || x >= g_page.width) {
        EngineStop(kEngineTagBadIndex);
    }
}

// The first column in [from, end) of the wanted colour, or end.
int FindForward(const uint32_t* row, int from, int end, int colour) {
    if (from >= end) {
        return end;
    }
    int word = from >> 5;
    // When white is sought the word is inverted, so the wanted colour is a set bit in both cases
    // and one bit search serves both.
    const uint32_t flip = colour ? 0u : 0xFFFFFFFFu;
    // Drops the columns before from in the first word. With a word of 0x41, from 3 and colour
    // black, the mask leaves 0x40 and the answer is column 6.
    uint32_t bits = (row[word] ^ flip) & (0xFFFFFFFFu << (from & 31));
    const int lastWord = (end - 1) >> 5;
    while (bits == 0) {
        if (++word > lastWord) {
            return end;
        }
        bits = row[word] ^ flip;
    }
    const int found = word * 32 + std::countr_zero(bits);
    // The last word can hold a match at or past end, even in the padding, so the result is cut
    // back to end.
    return found < end ? found : end;
}

// The last column in [low, from] of the wanted colour, or low - 1.
int FindBackward(const uint32_t* row, int from, int low, int colour) {
    if (from < low) {
        return low - 1;
    }
    int word = from >> 5;
    const uint32_t flip = colour ? 0u : 0xFFFFFFFFu;
    const int top = from & 31;
    // Keeps bits 0 to top of the first word. The case of 31 is separate because a shift by 32 is
    // undefined.
    uint32_t bits = (row[word] ^ flip) & (top == 31 ? 0xFFFFFFFFu : ((uint32_t{1} << (top + 1)) - 1));
    const int firstWord = low >> 5;
    while (bits == 0) {
        if (--word < firstWord) {
            return low - 1;
        }
        bits = row[word] ^ flip;
    }
    // The highest set bit is the nearest match to the left. For a word of 0x41 searched back from
    // column 5, the mask leaves 0x01, which has 31 leading zeros, so the answer is column 0.
    const int found = word * 32 + 31 - std::countl_zero(bits);
    return found >= low ? found : low - 1;
}

// a / b rounded half away from zero, b > 0.
int64_t RoundDivide(int64_t a, int64_t b) {
    // C++ division truncates towards zero, so a negative a is negated, rounded and negated back:
    // -3 / 2 gives -2 just as 3 / 2 gives 2.
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

// Mirrors the bits by swapping nibbles, then pairs, then neighbours: 0x01 becomes 0x10, 0x40 and
// finally 0x80.
uint8_t ReverseByte(uint8_t b) {
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Built byte by byte, so the result does not depend on the host's byte order or on the alignment
// of p.
uint32_t LittleEndian32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint32_t LittleEndian16(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}

// Makes a new page image block of width x height with its header written and its rows not yet filled;
// null when the engine heap cannot supply it.
uint8_t* NewPageBlock(int width, int height) {
    const int64_t size = Onebpp_BlockSize(width, height);
    uint8_t* block = nullptr;
    // The header keeps the block size in a signed 32-bit field, so a larger block is refused in
    // the same way as a failed allocation.
    if (size > INT32_MAX || !Heap_AllocOf(block, size)) {
        return nullptr;
    }
    WriteHeader(block, width, height, "onebpp");
    return block;
}

// Makes the block the current page and hands its ownership to g_page. Any earlier page must have
// been freed first, since its pointer is overwritten here. The saved copy is not touched.
void AdoptPageBlock(uint8_t* block, int width, int height) {
    g_page.block = block;
    g_page.rows = reinterpret_cast<uint32_t*>(block + kOnebppHeaderBytes);
    g_page.readOnly = false;
    g_page.width = width;
    g_page.height = height;
    g_page.wordsPerRow = WordsFor(width);
}

// Every black pixel met in a left-to-right walk makes the next thicken - 1 pixels black; the walk then
// goes on past them, so each black stretch grows to the right by up to thicken - 1 pixels.
void Thicken(int thicken) {
    if (thicken <= 1 || g_page.width <= thicken) {
        return;
    }
    for (int y = 0; y < g_page.height; ++y) {
        uint32_t* row = g_page.rows + int64_t{y} * g_page.wordsPerRow;
        // Stopping at width - thicken keeps the furthest pixel set, d + thicken - 1, inside the
        // row, so the padding is never blackened. Black pixels in the last thicken columns start
        // no growth.
        for (int d = 0; d < g_page.width - thicken;) {
            if ((row[d >> 5] >> (d & 31)) & 1) {
                // With thicken 3 and black columns 10 to 13, the pixel at 10 sets 11 and 12, the
                // walk resumes at 13, and that pixel sets 14 and 15.
                Bits_SetRange(row, d + 1, thicken - 1);
                d += thicken;
            } else {
                ++d;
            }
        }
    }
}

}  // namespace

// The reference is to the live page, so what it shows changes with the next load or free. Nothing
// is checked: without a page, rows is null and the sizes are 0.
const EnginePageImage& Onebpp_Page() {
    return g_page;
}

int64_t Onebpp_BlockSize(int width, int height) {
    return kOnebppHeaderBytes + int64_t{height} * WordsFor(width) * 4;
}

int Onebpp_RowBytes(int width) {
    return WordsFor(width) * 4;
}

// Clears the rows as well as the header, so the caller's memory must hold the full
// Onebpp_BlockSize for these dimensions. The result is an all-white picture.
void Onebpp_InitHeader(uint8_t* block, int width, int height, const char* name) {
    EngineCheckPointer(block);
    if (width < 0 || height < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    std::memset(block, 0, static_cast<size_t>(Onebpp_BlockSize(width, height)));
    WriteHeader(block, width, height, name);
}

int Onebpp_Width(const uint8_t* block) {
    EngineCheckPointer(block);
    return ReadField(block, 44) + 32 * ReadField(block, 32) + 1;
}

int Onebpp_Height(const uint8_t* block) {
    EngineCheckPointer(block);
    return ReadField(block, 36) + 1;
}

int Onebpp_WordsPerRow(const uint8_t* block) {
    EngineCheckPointer(block);
    return ReadField(block, 32) + 1;
}

// The row stride comes from the block's own header, so the header must have been written before
// any row is reached.
uint32_t* Onebpp_Row(uint8_t* block, int y) {
    EngineCheckIndex(y, Onebpp_Height(block));
    return reinterpret_cast<uint32_t*>(block + kOnebppHeaderBytes) + int64_t{y} * Onebpp_WordsPerRow(block);
}

void Onebpp_SetPixel(uint8_t* block, int y, int x, bool black) {
    EngineCheckIndex(x, Onebpp_Width(block));
    uint32_t* row = Onebpp_Row(block, y);
    const uint32_t bit = uint32_t{1} << (x & 31);
    if (black) {
        row[x >> 5] |= bit;
    } else {
        row[x >> 5] &= ~bit;
    }
}

// A position outside the picture reads as white, unlike Onebpp_SetPixel, which checks its indices
// as a condition on the caller.
int Onebpp_GetPixel(const uint8_t* block, int y, int x) {
    EngineCheckPointer(block);
    if (y < 0 || x < 0 || y >= Onebpp_Height(block) || x >= Onebpp_Width(block)) {
        return 0;
    }
    const auto* rows = reinterpret_cast<const uint32_t*>(block + kOnebppHeaderBytes);
    return static_cast<int>((rows[int64_t{y} * Onebpp_WordsPerRow(block) + (x >> 5)] >> (x & 31)) & 1);
}

namespace {

// The vertical segments of a page image just made. Without a poll the segments pass is never cancelled:
// the one way it fails is the heap refusing its table, which the engine names by the heap's own tag.
const char* BuildSegments() {
    // On failure the page goes too, so a loader that returns a tag leaves no page that lacks its
    // segments.
    if (Vertsegs_Build(nullptr) != 0) {
        EngineFreePageImage();
        return kEngineTagNoMemory;
    }
    return nullptr;
}

}  // namespace

// Copies the caller's rows into an owned block, thickens them and then builds the segments.
// Answers null on success, otherwise a tag naming the failure. The caller's buffer is not needed
// afterwards.
const char* EngineLoadPageImage(const uint8_t* pixels, int width, int height, int thicken) {
    if (width < 0 || height < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    // A page image left from an earlier page takes its segments and saved copy with it.
    EngineFreePageImage();
    Vertsegs_Free();
    // The old page is already gone at this point, so a failure here leaves the engine without a
    // page.
    uint8_t* block = NewPageBlock(width, height);
    if (block == nullptr) {
        return kTagMemory;
    }
    const int64_t rowBytes = int64_t{height} * WordsFor(width) * 4;
    // An empty page copies nothing, so pixels may be null when the width or the height is 0.
    if (rowBytes > 0) {
        EngineCheckPointer(pixels);
        std::memcpy(block + kOnebppHeaderBytes, pixels, static_cast<size_t>(rowBytes));
    }
    AdoptPageBlock(block, width, height);
    // Thickening comes before the segments are built, because it changes the pixels they describe.
    Thicken(thicken);
    return BuildSegments();
}

const char* EngineLookAtPageImage(const uint8_t* pixels, int width, int height) {
    if (width < 0 || height < 0) {
        EngineStop(kEngineTagBadArgument);
    }
    EngineFreePageImage();
    Vertsegs_Free();
    if (int64_t{height} * WordsFor(width) > 0) {
        EngineCheckPointer(pixels);
    }
    // The rows are only read while the caller's page is looked at.
    g_page.block = nullptr;
    // The const is cast away only because owned and borrowed rows share one field. The readOnly
    // flag is what makes the writing functions stop before they touch these rows.
    g_page.rows = reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(pixels));
    g_page.width = width;
    g_page.height = height;
    g_page.wordsPerRow = WordsFor(width);
    g_page.readOnly = true;
    return BuildSegments();
}

// Frees what the engine owns and puts the fields back to the state that means no page. Borrowed
// rows are merely forgotten, as block is null for them. The vertical segments are not freed here;
// the loaders do that themselves.
void EngineFreePageImage() {
    Heap_FreeOf(g_page.block);
    Heap_FreeOf(g_page.savedCopy);
    g_page.rows = nullptr;
    g_page.readOnly = false;
    g_page.width = 0;
    g_page.height = 0;
    g_page.wordsPerRow = 0;
}

void Onebpp_SaveCopy() {
    RequireWritablePage();
    // Only one copy can be held at a time, so each save must be followed by a restore, or by
    // freeing the page, before the next.
    if (g_page.savedCopy != nullptr) {
        EngineStop(kEngineTagFatal);
    }
    const int64_t size = Onebpp_BlockSize(g_page.width, g_page.height);
    if (!Heap_AllocOf(g_page.savedCopy, size)) {
        EngineStop(kEngineTagNoMemory);
    }
    std::memcpy(g_page.savedCopy, g_page.block, static_cast<size_t>(size));
}

// Puts back the whole block, header included, as it was at Onebpp_SaveCopy, then frees the copy. A
// second restore therefore needs a new save.
void Onebpp_RestoreCopy() {
    RequireWritablePage();
    if (g_page.savedCopy == nullptr) {
        EngineStop(kEngineTagFatal);
    }
    std::memcpy(g_page.block, g_page.savedCopy,
                static_cast<size_t>(Onebpp_BlockSize(g_page.width, g_page.height)));
    Heap_FreeOf(g_page.savedCopy);
}

// A position outside the page, or no page at all, is quietly ignored, so drawing may run over the
// edges. Writing to a borrowed page still stops.
void Onebpp_PutPixel(int y, int x, bool black) {
    if (g_page.readOnly) {
        EngineStop(kEngineTagFatal);
    }
    if (g_page.rows == nullptr || !InsidePage(y, x)) {
        return;
    }
    uint32_t* word = g_page.rows + int64_t{y} * g_page.wordsPerRow + (x >> 5);
    const uint32_t bit = uint32_t{1} << (x & 31);
    *word = black ? (*word | bit) : (*word & ~bit);
}

void Onebpp_ClearSpan(int y, int x0, int x1) {
    if (g_page.readOnly) {
        EngineStop(kEngineTagFatal);
    }
    if (g_page.rows == nullptr || y < 0 || y >= g_page.height) {
        return;
    }
    // The span is half open and is clipped to the row: x0 = -5 with x1 = 3 clears columns 0 to 2.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, g_page.width);
    if (x0 >= x1) {
        return;
    }
    // Bits_ClearRange takes a start and a length, whereas Bits_Count takes a start and an end.
    Bits_ClearRange(g_page.rows + int64_t{y} * g_page.wordsPerRow, x0, x1 - x0);
}

// The destination must have room for height * wordsPerRow words. Whole words are copied, so the
// padding bits go along as they are.
void Onebpp_CopyOut(uint32_t* destination) {
    EngineCheckPointer(destination);
    RequirePage();
    std::memcpy(destination, g_page.rows,
                static_cast<size_t>(int64_t{g_page.height} * g_page.wordsPerRow * 4));
}

// Counts the ink in columns [x0, x1) of one row. Everything outside the page counts as white, so
// callers need not clip.
int Onebpp_RowCount(int y, int x0, int x1) {
    if (g_page.rows == nullptr || y < 0 || y >= g_page.height) {
        return 0;
    }
    x0 = std::clamp(x0, 0, g_page.width);
    x1 = std::clamp(x1, 0, g_page.width);
    if (x0 >= x1) {
        return 0;
    }
    return static_cast<int>(Bits_Count(PageRow(y), x0, x1));
}

int64_t Onebpp_RowCountArea(int y0, int x0, int y1, int x1) {
    int64_t sum = 0;
    // Without a page the height is 0, so the loop does not run and the sum is 0.
    for (int y = std::max(y0, 0); y < std::min(y1, g_page.height); ++y) {
        sum += Onebpp_RowCount(y, x0, x1);
    }
    return sum;
}

int64_t Onebpp_RowCountAreaOf(const uint8_t* block, int y0, int x0, int y1, int x1) {
    const int width = Onebpp_Width(block);
    const int height = Onebpp_Height(block);
    // Here a rectangle that reaches outside the block is a fatal stop, while Onebpp_RowCountArea
    // clips it. An empty or reversed range inside the bounds gives 0.
    if (y0 < 0 || x0 < 0 || y1 > height || x1 > width) {
        EngineStop(kEngineTagBadIndex);
    }
    const auto* rows = reinterpret_cast<const uint32_t*>(block + kOnebppHeaderBytes);
    const int words = Onebpp_WordsPerRow(block);
    int64_t sum = 0;
    for (int y = y0; y < y1 && x0 < x1; ++y) {
        sum += Bits_Count(rows + int64_t{y} * words, x0, x1);
    }
    return sum;
}

// Counts the ink of a column over rows [y0, y1). On a page with large staves it reads every second
// row and scales the count up, so the result is then an estimate.
int Onebpp_ColumnCount(int x, int y0, int y1) {
    if (g_page.rows == nullptr || x < 0 || x >= g_page.width) {
        return 0;
    }
    y0 = std::clamp(y0, 0, g_page.height);
    y1 = std::clamp(y1, 0, g_page.height);
    const int n = y1 - y0;
    if (n <= 0) {
        return 0;
    }
    int q = Scale_Space() / 6400;
    // An odd quotient moves to the next even number away from zero, so 3 becomes 4. Sampling thus
    // begins at a space of 3 * 6400 = 19200, provided that at least 4 rows are asked for.
    if (q % 2 != 0) {
        q += q > 0 ? 1 : -1;
    }
    const bool sampled = q >= 4 && n >= 4;
    const int step = sampled ? 2 : 1;
    int k = 0;
    for (int y = y0; y < y1; y += step) {
        k += PagePixel(y, x);
    }
    if (!sampled) {
        return k;
    }
    // Sampling reads (n + 1) / 2 rows. For an even n doubling is in proportion; for an odd n from
    // 11 up it can come to n + 1, as 11 black rows give 6 hits and 12.
    if (n % 2 == 0 || n >= 11) {
        return 2 * k;
    }
    // Short odd spans are scaled by the rows really read: 5 black rows give 3 hits and 5 * 3 / 3 =
    // 5, where doubling would give 6.
    return n * k / ((n + 1) / 2);
}

// Answers the first white column after x, or the nearer of limit and the page width when the run
// reaches that far. With black in columns 5 to 9 and x = 6 the answer is 10. A limit at or before
// x is returned as it is.
int Onebpp_BlackRunEnd(int y, int x, int limit) {
    RequirePixel(y, x, 1);
    const int end = std::min(limit, g_page.width);
    const int white = FindForward(PageRow(y), x + 1, end, 0);
    return std::min(white, limit);
}

int Onebpp_WhiteRunEnd(int y, int x, int limit) {
    RequirePixel(y, x, 0);
    return FindForward(PageRow(y), x + 1, std::min(limit, g_page.width), 1);
}

int Onebpp_BlackRunStart(int y, int x, int limit) {
    RequirePixel(y, x, 1);
    const int low = std::max(limit, 0);
    // The search starts left of x, whose colour is already known. A result of low - 1 means that
    // no white was met, and the run is then taken to start at low.
    const int white = FindBackward(PageRow(y), x - 1, low, 0);
    const int start = white >= low ? white + 1 : low;
    return std::max(start, limit);
}

int Onebpp_WhiteRunStart(int y, int x, int limit) {
    RequirePixel(y, x, 0);
    const int low = std::max(limit, 0);
    const int black = FindBackward(PageRow(y), x - 1, low, 1);
    const int start = black >= low ? black + 1 : low;
    // A white run that reaches column 0 answers -1 instead of 0, so callers can tell the page's
    // edge from a run that starts after ink.
    return start == 0 ? -1 : start;
}

// Answers the white row just above the run, not the run's top row: with black rows 5 to 9 and y =
// 8 it gives 4. When no white is met it gives low - 1, which is -1 for a run that reaches the top
// edge.
int Onebpp_BlackRunUp(int y, int x, int limit) {
    RequirePixel(y, x, 1);
    // A limit at or below the starting row leaves nothing to scan, so the row above is answered
    // without being read.
    if (limit >= y) {
        return y - 1;
    }
    const int low = std::max(limit, 0);
    for (int r = y - 1; r >= low; --r) {
        if (!PagePixel(r, x)) {
            return r;
        }
    }
    return low - 1;
}

// Answers the first white row below the run, or the smaller of limit and the page height. A limit
// at or above y gives y itself, although that pixel is black.
int Onebpp_BlackRunDown(int y, int x, int limit) {
    RequirePixel(y, x, 1);
    if (limit <= y) {
        return y;
    }
    const int end = std::min(limit, g_page.height);
    for (int r = y; r < end; ++r) {
        if (!PagePixel(r, x)) {
            return r;
        }
    }
    return end;
}

// The counterpart of Onebpp_BlackRunUp for a white start: it answers the first black row above, or
// low - 1 when there is none.
int Onebpp_WhiteRunUp(int y, int x, int limit) {
    RequirePixel(y, x, 0);
    if (limit >= y) {
        return y - 1;
    }
    const int low = std::max(limit, 0);
    for (int r = y - 1; r >= low; --r) {
        if (PagePixel(r, x)) {
            return r;
        }
    }
    return low - 1;
}

// Unlike the run scans, this checks only the column: the start may be of either colour or above
// the page, and it may itself be the answer.
int Onebpp_NextBlackDown(int y, int x, int limit) {
    RequireColumn(x);
    const int b = std::min(limit, g_page.height - 1);
    int result = b;
    if (y >= b) {
        result = y;
    } else {
        // Row b is not read. It is the answer both when nothing black lies before it and when it
        // is black itself.
        for (int r = std::max(y, 0); r < b; ++r) {
            if (PagePixel(r, x)) {
                result = r;
                break;
            }
        }
    }
    // The page's last row is reported as the height. On a page of 100 rows with limit 200 and no
    // ink found, b is 99 and the answer is 100.
    return result == g_page.height - 1 ? g_page.height : result;
}

// Counts the steps along a line at which a band three pixels wide is wholly white. A steep line is
// walked by rows, a flat one by columns, and one near the diagonal both ways, with the smaller
// count as the answer. At least one walk always applies, and two equal end points give 0.
int Onebpp_LineGaps(int row0, int col0, int row1, int col1) {
    RequirePage();
    // Indexed by the number of white pixels in the band, so a single black pixel among the three
    // is enough for a step to cost nothing.
    static constexpr int kCost[4] = {0, 0, 0, 1};
    const int64_t dr = std::llabs(int64_t{row1} - row0);
    const int64_t dc = std::llabs(int64_t{col1} - col0);
    // Stands for a walk that is not made. With dr = 10 and dc = 2 only the row walk runs (40 >= 6,
    // but 8 < 30); with dc = 12 both run (40 >= 36 and 48 >= 30).
    int64_t g = 1024, h = 1024;
    if (4 * dr >= 3 * dc) {
        const bool ordered = row0 <= row1;
        // The ends are swapped so that the walk goes downwards. This keeps n positive, and makes
        // the order in which the caller gives the ends irrelevant.
        const int64_t ra = ordered ? row0 : row1, rb = ordered ? row1 : row0;
        const int64_t ca = ordered ? col0 : col1, cb = ordered ? col1 : col0;
        const int64_t n = rb - ra;
        g = 0;
        for (int64_t i = ra; i < rb; ++i) {
            // The line is taken at the middle of row i and moved left by one and a half pixels to
            // give the band's first column. For a vertical line at column 20 with n = 10, the
            // first row gives -30 / 20, rounded to -2, so the band is columns 18 to 20.
            const int64_t e = ca + RoundDivide((2 * (i - ra) + 1) * (cb - ca) - 3 * n, 2 * n);
            const int64_t from = std::max<int64_t>(e, 0);
            // A band beyond the left edge is shifted to start at column 0. One cut short on the
            // right has fewer than three pixels and so adds nothing to the count.
            const int64_t to = std::min<int64_t>(from + 3, g_page.width - 1);
            int whites = 0;
            for (int64_t c = from; c < to; ++c) {
                const bool inside = i >= 0 && i < g_page.height;
                whites += inside ? 1 - PagePixel(static_cast<int>(i), static_cast<int>(c)) : 1;
            }
            g += kCost[std::min(whites, 3)];
        }
    }
    if (4 * dc >= 3 * dr) {
        const bool ordered = col0 <= col1;
        const int64_t ca = ordered ? col0 : col1, cb = ordered ? col1 : col0;
        const int64_t ra = ordered ? row0 : row1, rb = ordered ? row1 : row0;
        const int64_t n = cb - ca;
        h = 0;
        for (int64_t j = ca; j < cb; ++j) {
            const int64_t e = ra + RoundDivide((2 * (j - ca) + 1) * (rb - ra) - 3 * n, 2 * n);
            int whites = 0;
            for (int64_t r = e; r < e + 3; ++r) {
                // In the column walk the band is not shifted or cut: every position outside the
                // page counts as white.
                const bool inside = j >= 0 && j < g_page.width && r >= 0 && r < g_page.height;
                whites += inside ? 1 - PagePixel(static_cast<int>(r), static_cast<int>(j)) : 1;
            }
            h += kCost[whites];
        }
    }
    return static_cast<int>(std::min(g, h));
}

void Onebpp_RowsToBytes(uint8_t* buffer, int y0, int x0, int rows, int rowLength) {
    RequirePage();
    EngineCheckPointer(buffer);
    if (rows <= 0 || rowLength <= 0) {
        return;
    }
    // The buffer is cleared first, so the parts of the rectangle outside the page stay 0 without
    // being visited.
    std::memset(buffer, 0, static_cast<size_t>(int64_t{rows} * rowLength));
    const int first = std::max(x0, 0);
    const int end = static_cast<int>(std::min<int64_t>(g_page.width, int64_t{x0} + rowLength));
    for (int r = 0; r < rows; ++r) {
        const int64_t y = int64_t{y0} + r;
        if (y < 0 || y >= g_page.height) {
            continue;
        }
        uint8_t* out = buffer + int64_t{r} * rowLength;
        const uint32_t* row = PageRow(static_cast<int>(y));
        for (int c = first; c < end; ++c) {
            // The output index is relative to x0, which may be negative: with x0 = -2 and
            // rowLength 5, columns 0 to 2 go to places 2 to 4.
            out[c - x0] = static_cast<uint8_t>((row[c >> 5] >> (c & 31)) & 1);
        }
    }
}

// The caller fills in top, left, rows and rowLength and leaves both pointers null; a raster still
// holding memory is refused. The result is released with Onebpp_ByteRasterFree.
void Onebpp_ByteRasterMake(ByteRaster* raster) {
    EngineCheckPointer(raster);
    if (raster->data != nullptr || raster->rowPointers != nullptr || raster->rows <= 0 ||
        raster->rowLength <= 0) {
        EngineStop(kEngineTagBadArgument);
    }
    if (!Heap_AllocZeroOf(raster->data, int64_t{raster->rows} * raster->rowLength) ||
        !Heap_AllocZeroOf(raster->rowPointers, int64_t{raster->rows} * sizeof(uint8_t*))) {
        Heap_FreeOf(raster->data);
        EngineStop(kEngineTagNoMemory);
    }
    for (int i = 0; i < raster->rows; ++i) {
        raster->rowPointers[i] = raster->data + int64_t{i} * raster->rowLength;
    }
    Onebpp_RowsToBytes(raster->data, raster->top, raster->left, raster->rows, raster->rowLength);
}

void Onebpp_ByteRasterFree(ByteRaster* raster) {
    EngineCheckPointer(raster);
    Heap_FreeOf(raster->data);
    Heap_FreeOf(raster->rowPointers);
}

bool Onebpp_IsThinComponent(const ConcompRecord* component) {
    EngineCheckPointer(component);
    // A tenth of the staff space, rounded to whole pixels and at least 1. A space of 20480, which
    // is 20 pixels, gives 256000 / 102400 = 2, so a component at most 2 pixels high or wide is
    // thin.
    int64_t s = (int64_t{Scale_Space()} * 10 + 51200) / 102400;
    if (s < 1) {
        s = 1;
    }
    return component->height <= s || component->width <= s;
}

// Reads the whole file before it touches the current page, then turns the rows into the engine's
// layout and whitens a one-pixel frame. Unlike EngineLoadPageImage it does no thickening and
// builds no segments.
const char* Onebpp_LoadFile(const char* path) {
    EngineCheckPointer(path);
    std::u16string path16;
    try {
        // Going through u8string makes the path decode as UTF-8 whatever the system's locale. A
        // conversion that throws is reported as a file that cannot be opened.
        const std::string_view bytes(path);
        path16 = std::filesystem::path(std::u8string(bytes.begin(), bytes.end())).u16string();
    } catch (const std::exception&) {
        return kTagOpen;
    }
    FILE* stream = File_FOpen(path16.c_str(), u"rb");
    if (stream == nullptr) {
        return kTagOpen;
    }
    // Room for the 14-byte file header, the 40-byte info header and two palette entries of 4
    // bytes, so the pixel data must begin at offset 62.
    uint8_t header[62];
    if (File_ReadBytes(stream, header, sizeof header) != 0) {
        File_Close(stream);
        return kTagRead;
    }
    const int32_t width = static_cast<int32_t>(LittleEndian32(header + 18));
    const int32_t height = static_cast<int32_t>(LittleEndian32(header + 22));
    const bool valid = LittleEndian16(header) == 19778 && LittleEndian16(header + 6) == 0 &&
                       LittleEndian16(header + 8) == 0 && LittleEndian32(header + 10) == 62 &&
                       LittleEndian32(header + 14) == 40 && LittleEndian16(header + 26) == 1 &&
                       LittleEndian16(header + 28) == 1 && LittleEndian32(header + 30) == 0 && width > 0 &&
                       height > 0;
    if (!valid) {
        File_Close(stream);
        return kTagRead;
    }
    // The palette's first entry darker than its second means the file's 1 is black; else invert.
    const bool invert = header[54 + 1] < header[58 + 1];
    // BMP rows are padded to 4 bytes, so a file row and a page row have the same length.
    const int words = WordsFor(width);
    const int64_t need = int64_t{height} * words * 4;
    if (need > INT32_MAX) {
        File_Close(stream);
        return kTagFileMemory;
    }
    // The data is read in growing pieces, so that a header claiming more than the file holds costs no
    // more memory than the file itself.
    uint8_t* data = nullptr;
    int64_t capacity = 0, got = 0;
    while (got < need) {
        if (got == capacity) {
            // The buffer starts at 64 KB and doubles up to need: for 200000 bytes it grows to
            // 65536, 131072 and then 200000.
            capacity = std::min(need, std::max<int64_t>(capacity * 2, 1 << 16));
            auto* grown = static_cast<uint8_t*>(std::realloc(data, static_cast<size_t>(capacity)));
            if (grown == nullptr) {
                // When realloc fails the old buffer is still allocated, so it has to be freed
                // here.
                std::free(data);
                File_Close(stream);
                return kTagFileMemory;
            }
            data = grown;
        }
        const int want = static_cast<int>(capacity - got);
        // The return value is used as the number of bytes not read, so zero means the piece is
        // complete.
        const int missing = File_ReadBytes(stream, data + got, want);
        got += want - missing;
        if (missing != 0) {
            break;
        }
    }
    File_Close(stream);
    if (got < need) {
        std::free(data);
        return kTagRead;
    }
    // The old page is dropped only now, so an unreadable or short file leaves it in place.
    EngineFreePageImage();
    Vertsegs_Free();
    uint8_t* block = NewPageBlock(width, height);
    if (block == nullptr) {
        std::free(data);
        return kTagMemory;
    }
    AdoptPageBlock(block, width, height);
    const int rowBytes = words * 4;
    for (int r = 0; r < height; ++r) {
        const uint8_t* in = data + int64_t{r} * rowBytes;
        // A BMP with a positive height stores its bottom row first, so file row r becomes page row
        // height - 1 - r.
        auto* out = reinterpret_cast<uint8_t*>(g_page.rows + int64_t{height - 1 - r} * words);
        for (int i = 0; i < rowBytes; ++i) {
            // The file has its leftmost pixel in a byte's top bit and the page has it in the
            // lowest, hence the reversal. With invert set, the file's 0 bits become ink.
            out[i] = ReverseByte(static_cast<uint8_t>(invert ? ~in[i] : in[i]));
        }
    }
    std::free(data);
    const int cleared = words * 32 - width + 1;  // the padding and the last pixel
    // For width 70 this is 96 - 70 + 1 = 27, which covers bits 69 to 95. It runs from 1, when the
    // width fills its words, to 32, when one pixel spills into a new word.
    if (cleared < 1 || cleared > 32) {
        EngineStop(kEngineTagFatal);
    }
    for (int y = 0; y < height; ++y) {
        uint32_t* row = g_page.rows + int64_t{y} * words;
        if (y == 0 || y == height - 1) {
            std::memset(row, 0, static_cast<size_t>(rowBytes));
            continue;
        }
        row[0] &= ~uint32_t{1};
        Bits_ClearRange(row, width - 1, cleared);
    }
    return nullptr;
}
