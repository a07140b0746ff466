// The two page buffers, the score page's stave line tables and the 36-byte stave line record, packed
// field by field in little-endian order.
#include "documents/page_store/page_buffer.h"

#include <cstring>

#include "documents/pictures/sprite_area.h"

namespace {

// The cast to unsigned keeps the bit pattern of a negative value, so the shift brings down plain
// high bits: -2 becomes 0xFFFE and is stored as FE FF.
void Put16(uint8_t* out, int16_t value) {
    const auto bits = static_cast<uint16_t>(value);
    out[0] = static_cast<uint8_t>(bits & 0xFF);
    out[1] = static_cast<uint8_t>(bits >> 8);
}

int16_t Get16(const uint8_t* in) {
    return static_cast<int16_t>(static_cast<uint16_t>(in[0] | (in[1] << 8)));
}

}  // namespace

// Zero-filled static storage; each buffer reads the streams of its own table.
PageBuffer MainPageBuffer;
PageBuffer RecogPageBuffer;
StaffLineTable ScorePageStaffTable;

namespace {

// The constructor fills in at start-up what zeroed storage can't give: the stream table pointers
// and a storeIndex of -1 instead of 0. Initialisers in other source files may run earlier and
// still see null and 0.
struct PageBufferLinks {
    PageBufferLinks() {
        MainPageBuffer.streams = &ScoreStreamTable;
        RecogPageBuffer.streams = &RecogStreamTable;
        MainPageBuffer.storeIndex = -1;
        RecogPageBuffer.storeIndex = -1;
    }
};
const PageBufferLinks g_links;

}  // namespace

void PageStaffRecord_Encode(const PageStaffRecord& record, uint8_t out[kPageStaffRecordSize]) {
    // The array order is the disc order: entry i lands at byte 2 * i, so the twelve fields fill
    // bytes 0 to 23. Moving one means changing its offset in PageStaffRecord_Decode too.
    const int16_t fields[12] = {record.leftX,   record.topY,    record.rightX, record.bottomY,
                                record.valueA,  record.system,  record.lines,  record.valueB,
                                record.middleX, record.middleY, record.rightY, record.kind};
    for (int i = 0; i < 12; ++i) {
        Put16(out + 2 * i, fields[i]);
    }
    // Copied as raw bytes, so the stored spacing survives a round trip bit for bit.
    std::memcpy(out + 24, record.extra, sizeof record.extra);
    Put16(out + 32, record.linkA);
    Put16(out + 34, record.linkB);
}

PageStaffRecord PageStaffRecord_Decode(const uint8_t in[kPageStaffRecordSize]) {
    PageStaffRecord record = {};
    record.leftX = Get16(in + 0);
    record.topY = Get16(in + 2);
    record.rightX = Get16(in + 4);
    record.bottomY = Get16(in + 6);
    record.valueA = Get16(in + 8);
    record.system = Get16(in + 10);
    record.lines = Get16(in + 12);
    record.valueB = Get16(in + 14);
    record.middleX = Get16(in + 16);
    record.middleY = Get16(in + 18);
    record.rightY = Get16(in + 20);
    record.kind = Get16(in + 22);
    std::memcpy(record.extra, in + 24, sizeof record.extra);
    record.linkA = Get16(in + 32);
    record.linkB = Get16(in + 34);
    return record;
}

// Clears the old picture first, so every early return leaves rows null. No pixels are copied here:
// the buffer keeps only the pointer from Sprite_Pixels, and a replaced area must be attached
// again.
void PageBuffer_AttachPicture(PageBuffer* buffer, void* const* spriteArea) {
    buffer->picture = PagePicture{};
    const auto* area = spriteArea != nullptr ? static_cast<const sprite_areainfo*>(*spriteArea) : nullptr;
    sprite_info info;
    // The order matters: area is tested before its name is used, and info.mode is read only once
    // Sprite_ReadInfo has reported no error.
    if (area == nullptr || Sprite_ReadInfo(area, area->sprite.name, &info) != nullptr ||
        (info.mode != kSpriteMode1Bit && info.mode != kSpriteMode1BitAlt)) {
        return;
    }
    // The sprite header holds the row width in 32-bit words less one: 19 gives (19 + 1) * 4 = 80
    // bytes, room for 640 pixels, though info.width may be smaller.
    buffer->picture = PagePicture{Sprite_Pixels(area), (area->sprite.width + 1) * 4, info.width, info.height};
}
