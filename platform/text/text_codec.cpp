// ICU converters behind the system's byte encodings. Each task keeps its own open converters (ICU
// converters carry state and must not be shared); the single-byte encodings also get a unit-to-byte
// table, built once, for the per-character tests of the character classes.
#include "platform/text/text_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>
#include <mutex>

namespace {

// Must equal the number of TextEncoding values, because TaskConverter uses the value itself as an
// index.
constexpr int kEncodingCount = 4;
constexpr size_t kChunkBytes = 1024;
constexpr UChar kQuestionMark = u'?';

const char* ConverterName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::kMacRoman:
            return "macintosh";
        case TextEncoding::kWindowsLatin1:
            return "windows-1252";
        case TextEncoding::kWindows31J:
            return "windows-31j";
        case TextEncoding::kMacJapanese:
            // The Mac Japanese script encoding is served by its Shift_JIS core.
            return "Shift_JIS";
    }
    return "macintosh";
}

// Damaged or unassigned input becomes "?", like an unmappable character on the way out.
void WriteQuestionMark(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                       UConverterCallbackReason reason, UErrorCode* error) {
    // ICU also calls this when a converter is reset, closed or cloned; writing a character then
    // would put a stray "?" in the text.
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) {
        return;
    }
    *error = U_ZERO_ERROR;
    // The error was cleared first because ICU enters the callback with the failure set, and its
    // functions do nothing while a failure is pending.
    ucnv_cbToUWriteUChars(args, &kQuestionMark, 1, 0, error);
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

UConverter* OpenConverter(TextEncoding encoding) {
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(ConverterName(encoding), &error);
    if (U_FAILURE(error) || converter == nullptr) {
        return nullptr;
    }
    // ICU calls return at once when the error already holds a failure, so the one check after
    // these calls covers them all.
    ucnv_setSubstChars(converter, "?", 1, &error);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &error);
    ucnv_setToUCallBack(converter, WriteQuestionMark, nullptr, nullptr, nullptr, &error);
    // Lets ICU use its one-way mappings too, where a character goes to a byte that decodes to
    // another one. Encoding and decoding again may therefore give a different character.
    ucnv_setFallback(converter, true);
    if (U_FAILURE(error)) {
        ucnv_close(converter);
        return nullptr;
    }
    return converter;
}

// The calling task's converter for an encoding, reset to its initial state.
UConverter* TaskConverter(TextEncoding encoding) {
    // The slots own the converters and close them when the thread ends. Callers only borrow the
    // pointer, and must finish with it before they ask for the same encoding again on that thread.
    thread_local std::array<ConverterPtr, kEncodingCount> converters;
    ConverterPtr& slot = converters[static_cast<int>(encoding)];
    // A converter that could not be opened leaves the slot empty, so the next call tries again.
    if (!slot) {
        slot.reset(OpenConverter(encoding));
    }
    if (slot) {
        ucnv_reset(slot.get());
    }
    return slot.get();
}

bool IsSingleByte(TextEncoding encoding) {
    return encoding == TextEncoding::kMacRoman || encoding == TextEncoding::kWindowsLatin1;
}

// Unit-to-byte and byte-to-unit tables of one single-byte encoding.
struct SingleByteTables {
    // Sixteen bits are needed to hold both -1 for "no byte" and the values 0 to 255. The table
    // takes 128 KB for each encoding, which is why it lives in static storage.
    std::array<int16_t, 0x10000> byteOfUnit;
    std::array<char16_t, 256> unitOfByte;
};

void BuildTables(TextEncoding encoding, SingleByteTables* tables) {
    // These defaults stand if the converter cannot be opened: no unit has a byte and every byte
    // reads as "?". BuildTables runs once per encoding, so they then stay for the whole run.
    tables->byteOfUnit.fill(-1);
    tables->unitOfByte.fill(kQuestionMark);
    // Opens a converter of its own, because the callback is changed below and the task's shared
    // slot must keep the "?" behaviour.
    UConverter* converter = OpenConverter(encoding);
    if (converter == nullptr) {
        return;
    }
    for (int byte = 0; byte < 256; ++byte) {
        const char in = static_cast<char>(byte);
        UChar out[4];
        UErrorCode error = U_ZERO_ERROR;
        ucnv_reset(converter);
        // Only a byte that gives exactly one unit on its own is entered; the others keep the "?"
        // filled in above.
        if (ucnv_toUChars(converter, out, 4, &in, 1, &error) == 1 && U_SUCCESS(error)) {
            tables->unitOfByte[byte] = out[0];
        }
    }
    // Every unit at once; with the skip callback a unit the encoding cannot hold writes no byte, and the
    // offsets say which unit each byte came from.
    UErrorCode error = U_ZERO_ERROR;
    ucnv_reset(converter);
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &error);
    std::vector<UChar> units;
    units.reserve(0x10000);
    for (int unit = 0; unit < 0x10000; ++unit) {
        // Surrogates are left out: they are no characters alone, and 0xDBFF followed by 0xDC00
        // would be read as a pair. Positions above 0xD7FF then differ from unit values (position
        // 0xD800 holds 0xE000), so the offsets must be looked up in units.
        if (unit < 0xD800 || unit > 0xDFFF) {
            units.push_back(static_cast<UChar>(unit));
        }
    }
    // One byte per unit is enough, as only single-byte encodings come here.
    std::vector<char> bytes(units.size());
    std::vector<int32_t> offsets(units.size());
    char* target = bytes.data();
    const UChar* source = units.data();
    ucnv_fromUnicode(converter, &target, bytes.data() + bytes.size(), &source, units.data() + units.size(),
                     offsets.data(), true, &error);
    if (U_SUCCESS(error)) {
        for (ptrdiff_t i = 0; i < target - bytes.data(); ++i) {
            if (offsets[i] >= 0) {
                // The cast keeps the upper half positive: where char is signed, byte 0x8E would
                // otherwise be stored as -114 and read as "no byte".
                tables->byteOfUnit[units[offsets[i]]] = static_cast<unsigned char>(bytes[i]);
            }
        }
    }
    ucnv_close(converter);
}

const SingleByteTables& Tables(TextEncoding encoding) {
    static std::once_flag once[2];
    static SingleByteTables tables[2];
    // Anything but Mac Roman lands in the second slot, so callers test IsSingleByte first.
    const int index = encoding == TextEncoding::kMacRoman ? 0 : 1;
    std::call_once(once[index], BuildTables, encoding, &tables[index]);
    return tables[index];
}

// The single-byte encodings hold the 128 ASCII characters at their own codes, so a text wholly within them
// is copied across without a converter (opening one reads the encoding's tables, which costs a run's start
// more than its texts' conversions).
bool IsAsciiOnly(const char16_t* units, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (units[i] >= 0x80) {
            return false;
        }
    }
    return true;
}

bool IsAsciiOnly(const char* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool TextCodec_Encode(TextEncoding encoding, const char16_t* units, size_t count, std::string* bytes,
                      std::vector<int32_t>* offsets) {
    bytes->clear();
    if (offsets != nullptr) {
        offsets->clear();
    }
    if (units == nullptr) {
        count = 0;
    }
    // With a null text count is 0 by now, so the scan reads nothing and the result is an empty
    // success.
    if (IsSingleByte(encoding) && IsAsciiOnly(units, count)) {
        // Narrows each unit to a char without loss, since all are below 0x80. Byte i comes from
        // unit i, which is what the offsets then say.
        bytes->assign(units, units + count);
        if (offsets != nullptr) {
            for (size_t i = 0; i < count; ++i) {
                offsets->push_back(static_cast<int32_t>(i));
            }
        }
        return true;
    }
    UConverter* converter = TaskConverter(encoding);
    if (converter == nullptr) {
        return false;
    }
    const UChar* source = units;
    const UChar* sourceEnd = units + count;
    char chunk[kChunkBytes];
    int32_t chunkOffsets[kChunkBytes];
    for (;;) {
        // ICU counts offsets from where the source stood at the start of each call. With 700 units
        // already consumed, an offset of 3 means unit 703 of the whole text.
        const ptrdiff_t base = source - units;
        char* target = chunk;
        // Must be cleared on each round: left at the overflow error, ICU would refuse to go on and
        // the loop would never end.
        UErrorCode error = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, chunk + kChunkBytes, &source, sourceEnd, chunkOffsets, true,
                         &error);
        const ptrdiff_t written = target - chunk;
        bytes->append(chunk, static_cast<size_t>(written));
        if (offsets != nullptr) {
            for (ptrdiff_t i = 0; i < written; ++i) {
                // Bytes written while flushing carry no offset: they belong to the last unit.
                const int32_t offset = chunkOffsets[i] >= 0 ? static_cast<int32_t>(base) + chunkOffsets[i]
                                                            : static_cast<int32_t>(count > 0 ? count - 1 : 0);
                offsets->push_back(offset);
            }
        }
        // A full chunk is no failure. Its bytes are already appended and source has moved on, so
        // the next round continues from there.
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            continue;
        }
        return U_SUCCESS(error);
    }
}

bool TextCodec_Decode(TextEncoding encoding, const char* bytes, size_t count, std::u16string* units) {
    units->clear();
    if (bytes == nullptr) {
        count = 0;
    }
    if (IsSingleByte(encoding) && IsAsciiOnly(bytes, count)) {
        units->assign(bytes, bytes + count);
        return true;
    }
    UConverter* converter = TaskConverter(encoding);
    if (converter == nullptr) {
        return false;
    }
    const char* source = bytes;
    const char* sourceEnd = bytes + count;
    UChar chunk[kChunkBytes];
    for (;;) {
        UChar* target = chunk;
        UErrorCode error = U_ZERO_ERROR;
        // The flush flag says that the input ends here, so a character cut off at the end is
        // treated as damaged and not held back for a later call.
        ucnv_toUnicode(converter, &target, chunk + kChunkBytes, &source, sourceEnd, nullptr, true, &error);
        units->append(chunk, static_cast<size_t>(target - chunk));
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            continue;
        }
        return U_SUCCESS(error);
    }
}

int TextCodec_EncodeUnit(TextEncoding encoding, char16_t unit) {
    // The other encodings have no table, so they answer -1 for every unit, ASCII included.
    if (!IsSingleByte(encoding)) {
        return -1;
    }
    return Tables(encoding).byteOfUnit[unit];
}

char16_t TextCodec_DecodeByte(TextEncoding encoding, unsigned char byte) {
    if (!IsSingleByte(encoding)) {
        // Without a table only ASCII is certain from one byte: 0x41 gives "A", while 0x82, which
        // starts a two-byte character, gives "?".
        return byte < 0x80 ? byte : kQuestionMark;
    }
    return Tables(encoding).unitOfByte[byte];
}

bool TextCodec_ToUtf8(const char16_t* units, size_t count, std::string* utf8) {
    utf8->clear();
    if (units == nullptr || count == 0) {
        return true;
    }
    // A unit takes at most three bytes in UTF-8, so below this limit the length fits the 32-bit
    // count that ICU uses.
    if (count > static_cast<size_t>(INT32_MAX / 3)) {
        return false;
    }
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    // The first pass only measures. With no room given, ICU reports an overflow for any text that
    // has a length, so that error is expected here; an ill-formed text fails with another one.
    u_strToUTF8(nullptr, 0, &length, units, static_cast<int32_t>(count), &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) {
        return false;
    }
    utf8->resize(static_cast<size_t>(length));
    error = U_ZERO_ERROR;
    // The buffer has no room for a terminating zero. ICU reports that as a warning, which
    // U_FAILURE does not count.
    u_strToUTF8(utf8->data(), length, &length, units, static_cast<int32_t>(count), &error);
    if (U_FAILURE(error)) {
        utf8->clear();
        return false;
    }
    return true;
}

void TextCodec_FromUtf8(const char* utf8, size_t count, std::u16string* units) {
    units->clear();
    // Too long an input leaves the result empty, which a caller cannot tell from an empty input.
    if (utf8 == nullptr || count == 0 || count > static_cast<size_t>(INT32_MAX)) {
        return;
    }
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    // Measures first, as in TextCodec_ToUtf8. UTF-16 never needs more units than UTF-8 needs bytes
    // (four bytes make two units), so the length cannot overflow.
    u_strFromUTF8WithSub(nullptr, 0, &length, utf8, static_cast<int32_t>(count), kQuestionMark, nullptr,
                         &error);
    if (error != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(error)) {
        return;
    }
    units->resize(static_cast<size_t>(length));
    error = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units->data(), length, &length, utf8, static_cast<int32_t>(count), kQuestionMark,
                         nullptr, &error);
    if (U_FAILURE(error)) {
        units->clear();
    }
}
