// The ink object tracer and its two step tables.
#include "recognition/reading/ink_objects.h"

#include <cstring>

#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "recognition/page_image_holder.h"
#include "recognition/reading/user_cancel.h"

// Samples the rectangle of InkTraceParams for ink, walks round what it meets and stores the closed
// laps as boxes. InkObjects_Trace drives the sampling; Walk picks each step from a table indexed
// by the last step's direction class and the eight surrounding pixels. InitRunScanTable and
// OutlineStepTable_Load must have filled the two tables before a search uses them. Parameters and
// results share one global record, so two searches cannot overlap. A search does not reset
// foundCount: it adds to the boxes already there.
InkTraceParamsRecord InkTraceParams;
uint8_t DirectionClassTable[kDirectionClassEntries];
uint8_t OutlineStepTable[kOutlineStepTableBytes];

namespace {

// Indexed by step code, the sum of Move's bits: 8 (up) gives class 2 and 1 (right) gives class 4,
// as kClassNorth and kClassEast expect. No class exceeds 7, so class * 256 plus a neighbourhood
// byte stays within the 2,048 entries.
constexpr const char* kDirectionClassDigits = "0465007023001000";
constexpr int kClassNorth = 2;
constexpr int kClassEast = 4;
// The size and exclusion tests run at the second step and every this many steps after it.
constexpr int kCheckInterval = 64;
// The second closing point: the position that this step reaches.
constexpr int kSecondAnchorStep = 11;
constexpr int kDotsPerColumnStep = 200;
constexpr int kDotsPerRowStep = 100;

struct WalkState {
    const uint8_t* pixels = nullptr;
    int64_t stride = 0;
    int32_t width = 0;
    int32_t height = 0;
};

bool Ink(const WalkState& walk, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= walk.width || y >= walk.height) {
        return false;  // beyond the page is paper
    }
    // Eight pixels a byte, lowest bit leftmost: x = 10 is bit 2 of byte 1 in its row.
    return (walk.pixels[y * walk.stride + (x >> 3)] >> (x & 7)) & 1;
}

// One bit a neighbour, from the right-hand pixel clockwise on the page. The step table is indexed
// by this byte, so the bit order cannot change alone.
int Neighbourhood(const WalkState& walk, int32_t x, int32_t y) {
    return (Ink(walk, x + 1, y) ? 1 : 0) | (Ink(walk, x + 1, y + 1) ? 2 : 0) | (Ink(walk, x, y + 1) ? 4 : 0) |
           (Ink(walk, x - 1, y + 1) ? 8 : 0) | (Ink(walk, x - 1, y) ? 16 : 0) |
           (Ink(walk, x - 1, y - 1) ? 32 : 0) | (Ink(walk, x, y - 1) ? 64 : 0) |
           (Ink(walk, x + 1, y - 1) ? 128 : 0);
}

// Bits combine into diagonals: code 9 goes one right and one up, as y grows downwards.
void Move(int code, int32_t* x, int32_t* y) {
    if (code & 1)
        ++*x;
    if (code & 2)
        ++*y;
    if (code & 4)
        --*x;
    if (code & 8)
        --*y;
}

const int32_t* ExclusionAt(int32_t x, int32_t y) {
    const InkTraceParamsRecord& p = InkTraceParams;
    for (int32_t i = 0; p.exclusions != nullptr && i < p.exclusionCount; ++i) {
        const int32_t* box = p.exclusions + 4 * i;
        if (x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]) {
            return box;
        }
    }
    return nullptr;
}

// The test is against the box, not the outline, so a separate speck inside a found object's box
// counts as found.
const InkObjectBox* FoundAt(int32_t x, int32_t y) {
    const InkTraceParamsRecord& p = InkTraceParams;
    for (int32_t i = p.foundCount - 1; i >= 0; --i) {
        const InkObjectBox& box = p.found[i];
        if (x >= InkBox_Left(box) && x <= InkBox_Right(box) && y >= InkBox_Top(box) &&
            y <= InkBox_Bottom(box)) {
            return &box;
        }
    }
    return nullptr;
}

enum class WalkEnd { kClosed, kDropped, kExcluded };

struct WalkBox {
    int32_t left, top, right, bottom;
};

// One lap around the object whose ink lies right of (seedX, seedY) - 1.
WalkEnd Walk(const WalkState& walk, const uint8_t* classTable, int32_t seedX, int32_t seedY, WalkBox* box) {
    const InkTraceParamsRecord& p = InkTraceParams;
    int32_t x = seedX - 1;
    int32_t y = seedY;
    *box = WalkBox{seedX - 1, seedY - 1, seedX + 1, seedY + 1};
    // There is no earlier step to take a class from, so the walk begins as if heading right when
    // ink lies below the start, otherwise as if heading up.
    const int startClass = Ink(walk, x, y + 1) ? kClassEast : kClassNorth;
    int code = p.stepTable[startClass * 256 + Neighbourhood(walk, x, y)];
    Move(code, &x, &y);
    auto grow = [box](int32_t px, int32_t py) {
        if (px < box->left)
            box->left = px;
        if (px > box->right)
            box->right = px;
        if (py < box->top)
            box->top = py;
        if (py > box->bottom)
            box->bottom = py;
    };
    grow(x, y);
    // A walk closes where it has been before going the same way: a narrow bay makes the walk pass one
    // point twice in a lap, in two directions.
    const int32_t firstX = x, firstY = y;
    const int firstCode = code;
    int32_t anchorX = 0, anchorY = 0;
    int anchorCode = -1;
    int32_t steps = 0;
    // Twice the area the walk encloses, positive for a lap around an object (clockwise on the page with
    // the ink on the right hand), negative for a lap around the inside of a hole.
    int64_t area = 0;
    int64_t areaFromAnchor = 0;
    for (;;) {
        code = p.stepTable[classTable[code & 15] * 256 + Neighbourhood(walk, x, y)];
        if (code == 0) {
            return WalkEnd::kDropped;  // inside the ink, with no white place to step to
        }
        const int32_t fromX = x, fromY = y;
        Move(code, &x, &y);
        // The cross product of two successive points; over a closed lap the sum is twice the area.
        // A clockwise unit square from (0, 0) gives 0 + 1 + 1 + 0 = 2.
        const int64_t swept = int64_t(fromX) * y - int64_t(x) * fromY;
        area += swept;
        if (anchorCode >= 0) {
            areaFromAnchor += swept;
        }
        ++steps;
        grow(x, y);
        // The outline must stay strictly inside the rectangle, so an object that reaches its edge
        // is dropped, not cut.
        if (!(x > p.left && x < p.right && y > p.top && y < p.bottom)) {
            return WalkEnd::kDropped;
        }
        if (steps % kCheckInterval == 1) {
            if (ExclusionAt(x, y) != nullptr) {
                return WalkEnd::kExcluded;
            }
            if (box->right - box->left > p.maxWidth || box->bottom - box->top > p.maxHeight) {
                return WalkEnd::kDropped;
            }
        }
        // Ends a walk that comes back to neither closing point. It is tested before them, so a lap
        // closing exactly at the limit is dropped too.
        if (steps >= p.stepLimit) {
            return WalkEnd::kDropped;
        }
        // steps leaves out the move made before the loop, so 10 here is the eleventh move. The
        // first point was reached with an assumed direction and may lie on a lead-in that the lap
        // does not pass again; this later one lets such a walk close.
        if (steps == kSecondAnchorStep - 1) {
            anchorX = x;
            anchorY = y;
            anchorCode = code;
        }
        if (x == firstX && y == firstY && code == firstCode) {
            // A seed whose left neighbour is ink may start the walk inside a hole of its object: that lap
            // is no object's outline.
            return area > 0 ? WalkEnd::kClosed : WalkEnd::kDropped;
        }
        if (steps >= kSecondAnchorStep && x == anchorX && y == anchorY && code == anchorCode) {
            return areaFromAnchor > 0 ? WalkEnd::kClosed : WalkEnd::kDropped;
        }
    }
}

}  // namespace

void InitRunScanTable() {
    for (int i = 0; i < kDirectionClassEntries; ++i) {
        DirectionClassTable[i] = static_cast<uint8_t>(kDirectionClassDigits[i] - '0');
    }
}

bool OutlineStepTable_Load() {
    char16_t path[kPathCapacity];
    ResourcesPath(path, u"otable");
    FILE* stream = File_Open(path, kFileRead, false, 0);
    if (stream == nullptr) {
        return false;
    }
    const bool whole = File_ReadExtent(stream) == kOutlineStepTableBytes &&
                       File_ReadBytes(stream, OutlineStepTable, kOutlineStepTableBytes) == 0;
    File_Close(stream);
    if (!whole) {
        // Clears what a failed read left behind. With a zero table each step code is 0 and Walk
        // answers kDropped, so nothing is found.
        std::memset(OutlineStepTable, 0, sizeof OutlineStepTable);
    }
    return whole;
}

int InkObjects_Trace(const void*, const uint8_t* classTable, int32_t rowWords, const uint8_t* pixels) {
    InkTraceParamsRecord& p = InkTraceParams;
    p.cancelled = 0;
    const int32_t resolution = RecogPageImage.resolution;
    // At a resolution of 600 each third column and sixth row is sampled. An object lying wholly
    // between the samples is missed.
    const int32_t columnStep = resolution / kDotsPerColumnStep > 1 ? resolution / kDotsPerColumnStep : 1;
    const int32_t rowStep = resolution / kDotsPerRowStep > 1 ? resolution / kDotsPerRowStep : 1;
    WalkState walk;
    walk.pixels = pixels;
    walk.stride = int64_t(rowWords) * 4;
    walk.width = p.imageWidth > 0 ? p.imageWidth : RecogPageImage.width;
    walk.height = p.imageHeight > 0 ? p.imageHeight : RecogPageImage.height;
    if (walk.width > rowWords * 32) {
        walk.width = rowWords * 32;
    }
    if (pixels == nullptr || classTable == nullptr || p.stepTable == nullptr || p.found == nullptr ||
        p.foundCount >= p.foundCapacity) {
        return 0;
    }
    for (int32_t y = p.top; y <= p.bottom; y += rowStep) {
        for (int32_t x = p.left; x < p.right; x += columnStep) {
            if (!Ink(walk, x, y)) {
                continue;
            }
            if (const InkObjectBox* box = FoundAt(x, y)) {
                x = InkBox_Right(*box);
                continue;
            }
            if (const int32_t* box = ExclusionAt(x, y)) {
                x = box[2];
                continue;
            }
            WalkBox walkBox;
            const WalkEnd end = Walk(walk, classTable, x, y, &walkBox);
            if (end == WalkEnd::kExcluded) {
                continue;  // on from just after the seed
            }
            if (end == WalkEnd::kClosed) {
                const int32_t left = walkBox.left + 1, right = walkBox.right - 1;
                const int32_t top = walkBox.top + 1, bottom = walkBox.bottom - 1;
                // A dot at (10, 20) has a walk box from 9 to 11 across, so left and right are both
                // 10, xRange is 655370 and its width counts as 0. The box is written before the
                // size test; a rejected one lies beyond foundCount and is overwritten by the next.
                p.found[p.foundCount] = InkObjectBox{right * 65536 + left, bottom * 65536 + top};
                if (right - left >= p.minWidth && right - left <= p.maxWidth && bottom - top >= p.minHeight &&
                    bottom - top <= p.maxHeight) {
                    if (++p.foundCount >= p.foundCapacity) {
                        return 0;
                    }
                }
            }
            // Goes on past the columns the walk covered, closed or dropped. walkBox.right is at
            // least the seed plus 1, so x cannot move back.
            x = walkBox.right - 1;
        }
        if (PollUserCancel(1) == 0) {
            p.cancelled = 1;
            return 0;
        }
    }
    return 0;
}

void Buffer_ClearWords(void* buffer, int32_t n) {
    // n = 5 clears 8 bytes and n = 0 clears 4, so the buffer needs room for the rounded size.
    const int32_t bytes = ((n > 4 ? n : 4) + 3) / 4 * 4;
    std::memset(buffer, 0, static_cast<size_t>(bytes));
}
