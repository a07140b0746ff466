// The sprite-area helpers and progress lines shared by the page preparation steps.
#include "recognition/page_pixels.h"

#include <algorithm>
#include <cstring>

#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/progress.h"
#include "shell/alloc_or_report.h"

namespace {

constexpr int kStepTextUnits = 256;

sprite_areainfo* AreaOf(void* const* anchor) {
    return anchor == nullptr ? nullptr : static_cast<sprite_areainfo*>(*anchor);
}

}  // namespace

// The 0 for unsupported levels is what makes Plane_OfArea refuse a picture. PreparePageImage
// relies on it too: 100 levels give 0, which never equals the 1, 4 or 8 bits of a valid plane.
int32_t BitsOfLevels(int levels) {
    switch (levels) {
        case 2:
            return 1;
        case 16:
            return 4;
        case 256:
            return 8;
        default:
            return 0;
    }
}

int LevelsOfMode(int32_t mode) {
    switch (mode) {
        case kSpriteMode1Bit:
        case kSpriteMode1BitAlt:
            return 2;
        case kSpriteMode4Bit:
        case kSpriteMode4BitAlt:
            return 16;
        case kSpriteMode8Bit:
        case kSpriteMode8BitAlt:
            return 256;
        default:
            return 0;
    }
}

bool Plane_OfArea(void* const* anchor, int32_t resolution, PixelPlane* plane) {
    *plane = PixelPlane{};
    sprite_areainfo* area = AreaOf(anchor);
    if (area == nullptr || Mem_Size(anchor) < kSpritePixelOffset) {
        return false;
    }
    // The name is read from the area itself, so the plane describes the area's first sprite
    // whatever name the holder carries. A non-null answer from Sprite_ReadInfo is an error.
    char name[kSpriteNameBytes];
    Sprite_GetName(area, name, 1);
    sprite_info info;
    if (Sprite_ReadInfo(area, name, &info) != nullptr) {
        return false;
    }
    const int32_t bits = BitsOfLevels(LevelsOfMode(info.mode));
    const sprite_header& sprite = area->sprite;
    // The header stores a row's length in four-byte words less one. A 4-bit picture 100 pixels
    // wide needs 50 bytes, so its header says 12 and the stride is 52.
    const int64_t stride = (int64_t(sprite.width) + 1) * 4;
    if (bits == 0 || info.width < 1 || info.height < 1 || sprite.image < kSpriteHeaderBytes ||
        stride * 8 < int64_t(info.width) * bits) {
        return false;
    }
    // The rows must lie inside the block: a damaged header never leads a step past its end.
    const int64_t rowsStart = kSpriteAreaHeaderBytes + int64_t(sprite.image);
    if (rowsStart + stride * info.height > Mem_Size(anchor)) {
        return false;
    }
    plane->rows = reinterpret_cast<uint8_t*>(area) + rowsStart;
    plane->stride = int32_t(stride);
    plane->width = info.width;
    plane->height = info.height;
    plane->bits = bits;
    plane->resolution = resolution;
    return true;
}

bool Plane_OfPage(const PageImageHolder& holder, PixelPlane* plane) {
    return Plane_OfArea(holder.pageSprite, holder.resolution, plane);
}

bool Plane_OfGreyCopy(const PageImageHolder& holder, PixelPlane* plane) {
    // A readable area of another depth gives false but leaves the plane filled in, so go by the
    // answer and not by plane->rows.
    return Plane_OfArea(holder.greyCopy, holder.resolution, plane) && plane->bits == 8;
}

// The plane can write to the caller's rows despite the const. Only the row length is checked, so
// the caller must supply as many rows as ShownPageImage.height.
PixelPlane Plane_OfRows(const uint8_t* rows, int32_t stride, int32_t bits) {
    PixelPlane p;
    if (rows == nullptr || bits == 0 || int64_t(stride) * 8 < int64_t(ShownPageImage.width) * bits) {
        return p;
    }
    p.rows = const_cast<uint8_t*>(rows);
    p.stride = stride;
    p.width = ShownPageImage.width;
    p.height = ShownPageImage.height;
    p.bits = bits;
    p.resolution = ShownPageImage.resolution;
    return p;
}

// With black 28, threshold 128 and white 227, level 78 gives 50 * 128 / 100 = 64 and is stored as
// 191, while level 177 gives 62 + 128 = 190 and is stored as 65. Levels beyond either end are
// clamped, and the divisors are at least 1 even when the ends meet the threshold.
uint8_t GreyCopyLevel(int v, int threshold, int black, int white) {
    int r;
    if (v < threshold) {
        r = std::max(0, v - black) * 128 / std::max(1, threshold - black);
    } else {
        r = std::min(127, (v - threshold) * 128 / std::max(1, white - threshold + 1)) + 128;
    }
    return uint8_t(std::clamp(255 - r, 0, 255));
}

bool Area_Create(void** anchor, int64_t blockBytes, int64_t sizeWord, const char* key, const char* name,
                 int32_t width, int32_t height, int32_t mode) {
    // The upper limit keeps the size word within its 32-bit field. A null key keeps this report
    // and the one after a failed Sprite_Create silent.
    if (anchor == nullptr || blockBytes <= kSpritePixelOffset || blockBytes > INT32_MAX ||
        sizeWord > blockBytes || width < 1 || height < 1) {
        if (key != nullptr) {
            Msgs_Report(0, key);
        }
        return false;
    }
    if (AllocOrReport(anchor, long(blockBytes), key, 0) == 0) {
        return false;
    }
    sprite_areainfo* area = AreaOf(anchor);
    area->size = int32_t(sizeWord);
    area->number = 1;
    // Plane_OfArea finds the rows from this same constant, so the first sprite has to start
    // directly behind the area header.
    area->sproff = kSpriteAreaHeaderBytes;
    area->freeoff = kSpriteAreaHeaderBytes;
    if (Sprite_Create(area, name, width, height, mode) != nullptr) {
        Mem_Free(anchor);
        if (key != nullptr) {
            Msgs_Report(0, key);
        }
        return false;
    }
    return true;
}

void Area_Fill(void* const* anchor, uint8_t value) {
    PixelPlane plane;
    if (Plane_OfArea(anchor, 0, &plane)) {
        std::memset(plane.rows, value, size_t(int64_t(plane.stride) * plane.height));
    }
}

// The old block must go first, since moving the new one in would overwrite the only pointer to it.
void Area_Replace(void** old, void** fresh) {
    Mem_Free(old);
    Mem_MoveAnchor(fresh, old);
}

bool Image_ReplacePage(int32_t width, int32_t height,
                       const std::function<void(const PixelPlane& old, const PixelPlane& fresh)>& draw) {
    PageImageHolder& holder = ShownPageImage;
    PixelPlane old;
    if (!Plane_OfArea(holder.pageSprite, holder.resolution, &old)) {
        return false;
    }
    void* fresh = nullptr;
    // Deliberately roomy: for 100 by 50 pixels this is 21 * 55 = 1155 bytes, where rows of 16
    // bytes need 800. The extra 256 and 1280 bytes leave room for the headers.
    const int64_t bytes = (int64_t(width) / 8 + 9) * (int64_t(height) + 5);
    if (!Area_Create(&fresh, bytes + 1280, bytes + 256, "ER_mempi", holder.spriteName, width, height,
                     kSpriteMode1Bit)) {
        return false;
    }
    PixelPlane plane;
    if (!Plane_OfArea(&fresh, holder.resolution, &plane)) {
        Mem_Free(&fresh);
        return false;
    }
    // Both planes point straight into their blocks, so draw must not keep them: the old rows are
    // freed on the next line. The holder is refreshed last, once its anchor holds the new area.
    draw(old, plane);
    Area_Replace(holder.pageSprite, &fresh);
    PageImageHolder_Refresh(&holder, holder.pageSprite);
    return true;
}

void Prep_ShowStep(const char* key) {
    char16_t text[kStepTextUnits];
    Msgs_Lookup(key, text, kStepTextUnits);
    ShowProgress(text, true, false, 0);
}

// The value is passed on unclamped, so callers keep it in range.
void Prep_Bar(int value) {
    Progress_SetValue(value);
}
