// The PICT writer of sprite areas: the sprite is copied into an off-screen picture of its depth with the
// platform's grey colour table and recorded as a version 2 picture, behind the 512-byte header that PICT
// files carry. Like the other writers it replaces its destination only once the file is complete.
#include <cstring>
#include <vector>

#include "documents/pictures/picture_files.h"
#include "documents/pictures/picture_temp_file.h"
#include "documents/pictures/sprite_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/text/text_conversion.h"
#include "platform/quickdraw/offscreen_picture.h"
#include "shell/scan_settings.h"

namespace {

constexpr size_t kPictHeaderBytes = 512;
constexpr int kCreditUnits = 256;
constexpr int kConversionSlot = 0;

bool IsPictMode(int32_t mode) {
    switch (mode) {
        case kSpriteMode1Bit:
        case kSpriteMode1BitAlt:
        case kSpriteMode4Bit:
        case kSpriteMode4BitAlt:
        case kSpriteMode8Bit:
        case kSpriteMode8BitAlt:
            return true;
        default:
            return false;
    }
}

// The header: the program's credit line in the system encoding, then zero bytes.
std::vector<uint8_t> PictHeader() {
    std::vector<uint8_t> header(kPictHeaderBytes, 0);
    char16_t credit[kCreditUnits];
    Msgs_Lookup("MGS_prodbyqts", credit, kCreditUnits);
    const char* text = Str_ToSystemText(credit, kConversionSlot);
    size_t n = text == nullptr ? 0 : std::strlen(text);
    std::memcpy(header.data(), text, n < kPictHeaderBytes ? n : kPictHeaderBytes);
    return header;
}

}  // namespace

sprite_error* Sprite_SavePict(const sprite_areainfo* area, const char16_t* path) {
    SpriteError_Begin();
    if (area == nullptr) {
        return SpriteError_Fail("ER_spritenotfound");
    }
    if (!IsPictMode(area->sprite.mode)) {
        return SpriteError_Fail("ER_badscreenmode");
    }
    sprite_info info;
    if (sprite_error* error = Sprite_ReadInfo(area, area->sprite.name, &info)) {
        return error;
    }
    int depth = Sprite_BitsOfMode(area->sprite.mode);
    QdOffscreen offscreen;
    if (!Qd_NewOffscreen(&offscreen, info.width, info.height, depth)) {
        return SpriteError_Fail("ER_pictnomem");
    }
    size_t stride = (size_t(area->sprite.width) + 1) * 4;
    size_t copied = size_t(offscreen.rowBytes) < stride ? size_t(offscreen.rowBytes) : stride;
    const uint8_t* pixels = Sprite_Pixels(area);
    for (int32_t y = 0; y < info.height; ++y) {
        uint8_t* row = offscreen.pixels.data() + size_t(y) * size_t(offscreen.rowBytes);
        std::memcpy(row, pixels + size_t(y) * stride, copied);
        // The picture's grey colour table runs from white at 0 to black, the opposite of grey sprites, so
        // grey pixels are complemented; one-bit ink (1) is black in both.
        for (size_t i = 0; i < copied; ++i) {
            row[i] = depth == 1 ? kReversedBits.bytes[row[i]] : static_cast<uint8_t>(~row[i]);
        }
    }
    std::vector<uint8_t> picture = Qd_RecordCopyPicture(offscreen, ScanSettings.resolution);

    if (path == nullptr) {
        return SpriteError_Fail("ER_filenotcreated");
    }
    PictureTempFile temp(path);
    FILE* file = temp.Created() ? File_FOpen(temp.Path(), u"wb") : nullptr;
    if (file == nullptr) {
        return SpriteError_Fail("ER_filenotcreated");
    }
    std::vector<uint8_t> header = PictHeader();
    bool stored = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    stored = stored && std::fwrite(picture.data(), 1, picture.size(), file) == picture.size();
    bool closed = File_Close(file) == nullptr;
    if (!stored || !closed || !temp.Commit(path)) {
        return SpriteError_Fail("ER_pictnotsaved");
    }
    File_SetType(path, kKindPict);
    return nullptr;
}
