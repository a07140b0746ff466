// The item conversions of the score document: halved positions, the older stream versions and the
// repairs of early documents, one item at a time and always in place.
#include "documents/score_document/score_document_items.h"

#include <algorithm>
#include <cstring>

#include "score/streams/score_items.h"

namespace {

constexpr uint8_t kFlagBit = 0x80;
constexpr uint8_t kMagnitude7 = 0x7F;
constexpr uint16_t kSignBit16 = 0x8000;
constexpr uint16_t kMagnitude15 = 0x7FFF;
constexpr uint32_t kMagnitude16 = 0xFFFF;
constexpr uint32_t kMagnitude8 = 0xFF;

// The first byte of a bar line code 9, and what older versions read instead.
constexpr uint8_t kBarLine9 = 0x48;
constexpr uint8_t kBarLineNormal = 0x00;
// Clef code 10 (percussion) in the first byte's bits 3-6, and the treble clef that replaces it.
constexpr uint8_t kClefCodeMask = 0x78;
constexpr uint8_t kClefPercussion = 0x50;
constexpr uint8_t kTrebleClefByte = 9;
// The first byte of a text item of sub-kind 0, and of a span item no older reader knows.
constexpr uint8_t kPlainTextByte = 7;
constexpr uint8_t kUnknownSpanByte = 0xFE;

constexpr int kVersionBeforeHiddenKeys = 4;  // versions up to this lack the marks added in version 5
constexpr int kVersionBeforeVoiceBits = 3;   // versions up to this read bit 7 of the voice bytes as flags

uint32_t Scaled(uint32_t value, bool halve, uint32_t largest) {
    if (halve) {
        return (value + 1) / 2;
    }
    return std::min(value * 2, largest);
}

// A 7-bit magnitude with a flag (or sign) in bit 7.
void ScaleFlagged7(uint8_t* byte, bool halve) {
    const uint8_t flag = *byte & kFlagBit;
    *byte = static_cast<uint8_t>(flag | Scaled(*byte & kMagnitude7, halve, kMagnitude7));
}

void ScalePlain8(uint8_t* byte, bool halve) {
    *byte = static_cast<uint8_t>(Scaled(*byte, halve, kMagnitude8));
}

uint16_t Get16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

void Put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void ScalePlain16(uint8_t* at, bool halve) {
    Put16(at, Scaled(Get16(at), halve, kMagnitude16));
}

// A 15-bit magnitude with the sign in bit 15.
void ScaleSigned16(uint8_t* at, bool halve) {
    const uint16_t value = Get16(at);
    Put16(at, (value & kSignBit16) | Scaled(value & kMagnitude15, halve, kMagnitude15));
}

void ScalePositions(uint8_t* item, int32_t length, int headSize, bool halve) {
    if (length < 1 || ScoreItem_Kind(item) != kItemText) {
        return;
    }
    uint8_t* body = item + headSize;
    const int32_t room = length - headSize;  // body bytes present; fields beyond them are left alone
    switch (Kind7Item_PositionForm(Kind7Item_SubKind(item))) {
        case kTextPosOffsets:
            for (int i = 0; i < 2 && i < room; ++i) {
                ScaleFlagged7(body + i, halve);
            }
            break;
        case kTextPosXY:
            for (int i = 0; i + 2 <= 4 && i + 2 <= room; i += 2) {
                ScalePlain16(body + i, halve);
            }
            break;
        case kTextPosHairpin:
            // x1 (2 bytes, signed), y1 (flagged), x2 (2 bytes, signed), y2 (flagged), size.
            if (room >= 2) {
                ScaleSigned16(body, halve);
            }
            if (room >= 3) {
                ScaleFlagged7(body + 2, halve);
            }
            if (room >= 5) {
                ScaleSigned16(body + 3, halve);
            }
            if (room >= 6) {
                ScaleFlagged7(body + 5, halve);
            }
            if (room >= 7) {
                ScalePlain8(body + 6, halve);
            }
            break;
        case kTextPosNone:
            break;
    }
}

}  // namespace

int ScoreDocItems_TextHeadSize(int version) {
    return version < kStreamVersionLongTexts ? 2 : 3;
}

void ScoreDocItems_HalvePositions(uint8_t* item, int32_t length, int headSize) {
    ScalePositions(item, length, headSize, true);
}

void ScoreDocItems_DoublePositions(uint8_t* item, int32_t length, int headSize) {
    ScalePositions(item, length, headSize, false);
}

void ScoreDocItems_ConvertForVersion(uint8_t* item, int32_t length, int version, int headSize) {
    if (length < 1 || version >= kStreamVersionCurrent) {
        return;
    }
    const bool upTo4 = version <= kVersionBeforeHiddenKeys;
    const bool upTo3 = version <= kVersionBeforeVoiceBits;
    switch (ScoreItem_Kind(item)) {
        case kItemBar:
            if (upTo4 && item[0] == kBarLine9) {
                item[0] = kBarLineNormal;
            }
            break;
        case kItemClef:
            if (upTo3 && (item[0] & kClefCodeMask) == kClefPercussion) {
                item[0] = kTrebleClefByte;
            }
            break;
        case kItemKey:
            if (upTo4) {
                item[0] &= 0x7F;
            }
            break;
        case kItemChord:
            if (upTo4 && length > 2) {
                item[2] &= static_cast<uint8_t>(~0x1C);
            }
            // The old readers take byte 4 with bit 4 set in a form of their own: bits 3 and 4 cleared,
            // then 16 taken off.
            if (upTo3 && length > 4 && (item[4] & 0x10) != 0) {
                item[4] = static_cast<uint8_t>(((item[4] & 0xE7) - 16) & 0xFF);
            }
            break;
        case kItemRest:
            if (length > 1) {
                if (upTo3 && (item[1] & 0x80) != 0) {
                    item[1] &= static_cast<uint8_t>(~0x40);
                }
                if (upTo4 && (item[0] & 0x08) == 0) {
                    item[1] &= static_cast<uint8_t>(~0x3C);
                }
            }
            break;
        case kItemSpan:
            if (upTo3 && length > 2 && (item[2] & 0x80) != 0) {
                item[2] &= static_cast<uint8_t>(~0x40);
            }
            if (upTo4) {
                const int subType = Kind6Item_SubType(item);
                if (subType == kSpanPedal || subType == kSpanOrnament) {
                    item[0] = kUnknownSpanByte;
                }
            }
            break;
        case kItemText:
            if (upTo4) {
                const int subKind = Kind7Item_SubKind(item);
                if (subKind == kTextCoda || subKind == kTextSegno) {
                    item[0] = kPlainTextByte;
                } else if (subKind == kTextEnding) {
                    item[0] = kPlainTextByte;
                    // The bar count after the two position bytes goes; the label moves up and a 0 byte
                    // keeps the length.
                    const int32_t barCount = headSize + 2;
                    if (length > barCount) {
                        std::memmove(item + barCount, item + barCount + 1, length - barCount - 1);
                        item[length - 1] = 0;
                    }
                }
            }
            break;
        default:
            break;
    }
}

void ScoreDocItems_RepairOldItem(uint8_t* item, int32_t length) {
    switch (ScoreItem_Kind(item)) {
        case kItemSpan:
            if (length > 2 && (item[2] & 0x80) != 0) {
                item[2] &= static_cast<uint8_t>(~0xC0);
            }
            break;
        case kItemRest:
            if (length > 1 && (item[1] & 0x80) != 0) {
                item[1] &= static_cast<uint8_t>(~0xC0);
            }
            break;
        case kItemChord:
            if (length > 4 && (item[4] & 0x10) != 0) {
                item[4] &= static_cast<uint8_t>(~0x18);
            }
            break;
        default:
            break;
    }
}

bool ScoreDocItems_ConvertStream(std::vector<uint8_t>* stream, const ScoreDocPassOptions& options) {
    uint8_t* data = stream->data();
    const auto used = static_cast<int32_t>(stream->size());
    int32_t pos = 0;
    while (pos < used) {
        const int32_t length = ScoreStream_ItemLength(data, used, pos);
        if (length == 0) {
            return false;
        }
        uint8_t* item = data + pos;
        if (item[0] == kEndOfStream) {
            break;
        }
        if (options.pass == ScoreDocPass::kWrite) {
            ScoreDocItems_ConvertForVersion(item, length, options.version, options.headSize);
            ScoreDocItems_HalvePositions(item, length, options.headSize);
        } else {
            if (options.repairOld) {
                ScoreDocItems_RepairOldItem(item, length);
            }
            ScoreDocItems_DoublePositions(item, length, options.headSize);
        }
        pos += length;
    }
    return true;
}

int32_t ScoreDocItems_PagesOfStream(const std::vector<uint8_t>& stream) {
    const uint8_t* data = stream.data();
    const auto used = static_cast<int32_t>(stream.size());
    int32_t pages = 1;
    int32_t pos = 0;
    while (pos < used) {
        const int32_t length = ScoreStream_ItemLength(data, used, pos);
        if (length == 0 || data[pos] == kEndOfStream) {
            break;
        }
        const int32_t next = pos + length;
        if (data[pos] == kPageBreak && next < used && data[next] != kEndOfStream) {
            ++pages;
        }
        pos = next;
    }
    return pages;
}
