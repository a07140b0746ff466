// The sprite area record and the routines that make and query its one sprite, with the error record they
// share with the loaders and writers. An area always holds exactly one sprite, so "finding" a sprite is
// comparing its name with the one in the header.
#include "documents/pictures/sprite_area.h"

#include <cstring>

#include "documents/pictures/sprite_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"

// Turns a pixel width, height and mode into the byte counts and header fields of a picture block,
// and reads them back for callers. Sizes are worked out in 64 bits and checked against the block's
// capacity, and only then narrowed into the 32-bit header fields. Creating a sprite goes through
// all of these steps here, while a loader does its own checking and has the headers filled at the
// end. The routines that answer a sprite_error pointer share one global record, so an error has to
// be used before the next such call resets it.
sprite_error sp_error = {};
uint16_t TiffPageIndex = 0;
void* PageSpriteArea = nullptr;

namespace {

// Lookups compare names, so a caller must ask for exactly this name to reach a loaded picture.
constexpr char kLoadedName[] = "scanned";

// Stored modes: the alternative numbers stand for the same formats.
int32_t CanonicalMode(int32_t mode) {
    switch (mode) {
        case kSpriteMode1BitAlt:
            return kSpriteMode1Bit;
        case kSpriteMode4BitAlt:
            return kSpriteMode4Bit;
        case kSpriteMode8BitAlt:
            return kSpriteMode8Bit;
        default:
            return mode;
    }
}

// The padding at the end of a row, in bits, which lets Sprite_ReadInfo recover a width that the
// word count alone has rounded up. A row of 10 pixels gives 4 * 8 - 10 = 22 at 1 bit, (8 * 2 - 10)
// * 4 = 24 at 4 bits and (12 - 10) * 8 = 16 at 8 bits.
int32_t UnusedBits(int bits, int64_t bytesPerRow, int64_t width) {
    switch (bits) {
        case 1:
            return static_cast<int32_t>(bytesPerRow * 8 - width);
        case 4:
            return static_cast<int32_t>((bytesPerRow * 2 - width) * 4);
        case 8:
            return static_cast<int32_t>((bytesPerRow - width) * 8);
        default:
            return 0;
    }
}

// Case matters, and a null name matches nothing. The comparison covers all 12 bytes while a stored
// name keeps at most 11 characters, so a longer name is cut when stored and no longer matches its
// full form.
bool NameMatches(const sprite_areainfo* area, const char* name) {
    return name != nullptr && std::strncmp(area->sprite.name, name, kSpriteNameBytes) == 0;
}

// Expects a mode, width and height already checked with Sprite_Fits, since the narrowing to 32
// bits here is unchecked. It leaves area->size alone, so after Sprite_Create that word still holds
// the capacity.
void FillSprite(sprite_areainfo* area, const char* name, int32_t width, int32_t height, int32_t mode) {
    int bits = Sprite_BitsOfMode(mode);
    int64_t bytesPerRow = Sprite_BytesPerRow(bits, width);
    int32_t pixelBytes = static_cast<int32_t>(bytesPerRow * height);
    area->number = 1;
    area->freeoff = pixelBytes + kSpriteAreaHeaderBytes;
    sprite_header& sprite = area->sprite;
    sprite.next = pixelBytes;
    std::memset(sprite.name, 0, sizeof sprite.name);
    // The copy stops one byte short of the field, and the clearing above keeps that last byte 0,
    // so the name is always terminated.
    std::strncpy(sprite.name, name, kSpriteNameBytes - 1);
    // Stored as words less one: 10 pixels at 8 bits take 12 bytes, which gives 12 / 4 - 1 = 2.
    sprite.width = static_cast<int32_t>(bytesPerRow / 4 - 1);
    sprite.height = height - 1;
    sprite.lbit = 0;
    sprite.rbit = UnusedBits(bits, bytesPerRow, width);
    sprite.image = kSpriteHeaderBytes;
    sprite.mask = kSpriteHeaderBytes;
    sprite.mode = CanonicalMode(mode);
}

}  // namespace

// Empties the key but leaves the old message text in place, so errmess means something only after
// a failure.
sprite_error* SpriteError_Begin() {
    sp_error.errnum = 0;
    sp_error.key[0] = '\0';
    return nullptr;
}

// errnum stays 0 on failure too; the non-null pointer is what tells the caller that something went
// wrong.
sprite_error* SpriteError_Fail(const char* key) {
    sp_error.errnum = 0;
    Msgs_Lookup(key, sp_error.errmess, kSpriteErrorUnits + 1);
    Msgs_CopyKey(sp_error.key, kSpriteErrorKeyBytes, key);
    return &sp_error;
}

int Sprite_BitsOfMode(int32_t mode) {
    switch (mode) {
        case kSpriteMode1Bit:
        case kSpriteMode1BitAlt:
            return 1;
        case kSpriteMode4Bit:
        case kSpriteMode4BitAlt:
            return 4;
        case kSpriteMode8Bit:
        case kSpriteMode8BitAlt:
            return 8;
        case kSpriteMode24Bit:
            return 24;
        case kSpriteMode32Bit:
            return 32;
        default:
            return 0;
    }
}

int32_t Sprite_ModeOfBits(int bits) {
    switch (bits) {
        case 1:
            return kSpriteMode1Bit;
        case 4:
            return kSpriteMode4Bit;
        case 8:
            return kSpriteMode8Bit;
        case 24:
            return kSpriteMode24Bit;
        default:
            return kSpriteMode32Bit;
    }
}

int64_t Sprite_BytesPerRow(int bits, int64_t width) {
    if (width < 1 || width > INT32_MAX) {
        return -1;
    }
    int64_t bytes;
    switch (bits) {
        case 1:
            bytes = (width + 7) / 8;
            break;
        case 4:
            bytes = ((width + 7) / 8) * 4;
            break;
        case 8:
            bytes = width;
            break;
        case 24:
            bytes = width * 3;
            break;
        case 32:
            bytes = width * 4;
            break;
        default:
            return -1;
    }
    // Rounds up to whole 32-bit words: 33 pixels at 1 bit need 5 bytes and get 8, and 5 pixels at
    // 24 bits need 15 and get 16.
    return (bytes + 3) / 4 * 4;
}

bool Sprite_Fits(int64_t bytesPerRow, int64_t rows, int64_t capacity) {
    // Bounding both factors first keeps the product below within 64 bits, whatever sizes a picture
    // file claims.
    if (bytesPerRow < 1 || rows < 1 || rows > INT32_MAX || bytesPerRow > kSpriteMaxPixelBytes) {
        return false;
    }
    int64_t pixelBytes = bytesPerRow * rows;
    // The capacity has to cover both headers as well: three rows of 4 bytes need 12 + 60 = 72.
    return pixelBytes <= kSpriteMaxPixelBytes && pixelBytes + kSpritePixelOffset <= capacity;
}

void Sprite_FillLoaded(sprite_areainfo* area, int32_t width, int32_t height, int32_t mode) {
    FillSprite(area, kLoadedName, width, height, mode);
    // This replaces the capacity the caller had stored. A block of 72 bytes holding 12 pixel bytes
    // now says 28, so the capacity must be stored again before the block is used for another
    // picture.
    area->size = area->sprite.next + kSpriteAreaHeaderBytes;
    area->sproff = kSpriteAreaHeaderBytes;
}

sprite_error* Sprite_Create(sprite_areainfo* area, const char* name, int32_t width, int32_t height,
                            int32_t mode) {
    SpriteError_Begin();
    if (area == nullptr) {
        return SpriteError_Fail("ER_spritenotfound");
    }
    int bits = Sprite_BitsOfMode(mode);
    if (bits == 0) {
        return SpriteError_Fail("ER_badscreenmode");
    }
    int64_t bytesPerRow = Sprite_BytesPerRow(bits, width);
    if (bytesPerRow < 0 || height < 1) {
        return SpriteError_Fail("ER_badspritesize");
    }
    // The last check before anything is written: a refused call leaves the area as it was.
    if (!Sprite_Fits(bytesPerRow, height, area->size)) {
        return SpriteError_Fail("ER_bitmapnomem");
    }
    // Zero is no ink in a 1-bit sprite, so that one starts out blank.
    std::memset(Sprite_Pixels(area), 0, static_cast<size_t>(bytesPerRow * height));
    FillSprite(area, name == nullptr ? "" : name, width, height, mode);
    return nullptr;
}

// Works the pixel width back out of the stored word count and, below 24 bits, the unused bits.
// With 10 pixels at 4 bits the header holds width 1 and rbit 24, so 2 * 8 - 24 / 4 = 10. On
// failure info is not written.
sprite_error* Sprite_ReadInfo(const sprite_areainfo* area, const char* name, sprite_info* info) {
    SpriteError_Begin();
    if (area == nullptr || !NameMatches(area, name)) {
        return SpriteError_Fail("ER_spritenotfound");
    }
    const sprite_header& sprite = area->sprite;
    int64_t words = int64_t(sprite.width) + 1;
    int64_t unused = sprite.rbit;
    int64_t width;
    switch (sprite.mode) {
        case kSpriteMode1Bit:
        case kSpriteMode1BitAlt:
            width = words * 32 - unused;
            break;
        case kSpriteMode4Bit:
        case kSpriteMode4BitAlt:
            width = words * 8 - unused / 4;
            break;
        case kSpriteMode8Bit:
        case kSpriteMode8BitAlt:
            width = words * 4 - unused / 8;
            break;
        case kSpriteMode24Bit:
            width = (words * 4) / 3;
            break;
        case kSpriteMode32Bit:
            width = words;
            break;
        default:
            return SpriteError_Fail("ER_badscreenmode");
    }
    // A null info is allowed and turns the call into a test of the name and mode.
    if (info != nullptr) {
        info->width = static_cast<int32_t>(width);
        info->height = sprite.height + 1;
        info->mask = 0;
        info->mode = sprite.mode;
    }
    return nullptr;
}

// The header answered lies inside the area's own block, so it is valid only as long as that block
// is.
sprite_error* Sprite_Select(sprite_areainfo* area, const char* name, sprite_header** header) {
    SpriteError_Begin();
    if (area == nullptr || !NameMatches(area, name)) {
        return SpriteError_Fail("ER_spritenotfound");
    }
    if (header != nullptr) {
        *header = &area->sprite;
    }
    return nullptr;
}

// Reports failure by length 0 and an empty buffer, without touching the shared error record.
int Sprite_GetName(const sprite_areainfo* area, char* buffer, int number) {
    if (buffer != nullptr) {
        buffer[0] = 0;
    }
    if (area == nullptr || buffer == nullptr || number != 1) {
        return 0;
    }
    // The bounded length keeps the copy and its terminator within 12 bytes even if the stored name
    // has no terminator.
    size_t length = strnlen(area->sprite.name, kSpriteNameBytes - 1);
    std::memcpy(buffer, area->sprite.name, length);
    buffer[length] = 0;
    return static_cast<int>(length);
}

sprite_error* PC_Wimp_ReadPixTrans(const sprite_areainfo* area, scale_block* scale, uint8_t* table) {
    SpriteError_Begin();
    if (area == nullptr) {
        return SpriteError_Fail("ER_spritenotfound");
    }
    int colours;
    switch (area->sprite.mode) {
        case kSpriteMode1Bit:
        case kSpriteMode1BitAlt:
            colours = 2;
            break;
        case kSpriteMode4Bit:
        case kSpriteMode4BitAlt:
            colours = 16;
            break;
        case kSpriteMode8Bit:
        case kSpriteMode8BitAlt:
            colours = 256;
            break;
        // 24- and 32-bit sprites end here, before scale or table is written.
        default:
            return SpriteError_Fail("ER_badscreenmode");
    }
    if (scale != nullptr) {
        *scale = scale_block{1, 1, 1, 1};
    }
    if (table != nullptr) {
        // Only the entries the mode can use are set: a 4-bit sprite fills 0 to 15 and leaves the
        // rest of the table as it was.
        for (int i = 0; i < colours; ++i) {
            table[i] = static_cast<uint8_t>(i);
        }
    }
    return nullptr;
}

// Answers the pointer it was given, null included. A byte of 0x12 becomes 0x48.
uint8_t* reverseEndian(uint8_t* byte) {
    if (byte != nullptr) {
        *byte = kReversedBits.bytes[*byte];
    }
    return byte;
}

void* LoadSpritesFile() {
    char16_t path[kPathCapacity];
    ResourcesPath(path, u"Sprites");
    FILE* file = File_Open(path, kFileRead, false, 0);
    if (file == nullptr) {
        return nullptr;
    }
    long length = File_ReadExtent(file);
    void* block = nullptr;
    // The block's first word is a 32-bit size: a longer file cannot be held.
    if (length >= 0 && length <= INT32_MAX - 4 && Mem_Alloc(&block, length + 4)) {
        // The size word counts itself: a file of 100 bytes gives a block of 104 whose first word
        // is 104, with the file's bytes starting at offset 4.
        int32_t size = static_cast<int32_t>(length + 4);
        std::memcpy(block, &size, sizeof size);
        if (File_ReadBytes(file, static_cast<uint8_t*>(block) + 4, static_cast<int>(length)) != 0) {
            Mem_Free(&block);
        }
    }
    // Reached whether or not the length, the allocation and the read succeeded, so an opened file
    // is closed on every path.
    File_Close(file);
    return block;
}
