// Item lengths, bar codes and the item decoders of the score streams. Everything is read in place from
// the item bytes; multi-byte fields are little-endian. The text-item readers bound every read by the
// bytes the caller says are available, so a damaged length never takes them past a stream's end.
#include "score/streams/score_items.h"

#include <atomic>
#include <string>

#include "foundation/messages/check_or_throw.h"
#include "foundation/text/text_conversion.h"

namespace {

// The version selects one of two layouts for kind-7 items, so it must match the bytes being
// walked: it changes the header size, the width of the length field and the character encoding.
struct StreamVersionState {
    // Written by the recognition task before it writes a first page and read by every walker.
    std::atomic<uint8_t> version{kStreamVersionCurrent};
};
StreamVersionState g_streamVersion;

// Denominators of the note values 0 (1/128) to 8 (breve); the breve alone has numerator 2.
constexpr int kNoteValueDenominators[9] = {128, 64, 32, 16, 8, 4, 2, 1, 1};
// Must stay equal to the length of the table above, because NoteValue_Length checks against it
// before indexing.
constexpr int kNoteValueCount = 9;

constexpr int kClefShapes[kClefCodeMax + 1] = {1, 1, 3, 3, 3, 3, 2, 2, 6, 6, 4};
// One entry shorter than the shapes: the percussion clef has no fixed step, and ClefItem_Decode
// works it out from the number of stave lines.
constexpr int kClefReferenceSteps[kClefCodeMax] = {0, 2, 0, 2, 4, 6, 4, 6, 6, 8};
// NIFF octave numbers by octave variant; 5 to 7 have no meaning and are damage.
constexpr int kClefVariantMax = 4;
constexpr int kClefOctaves[kClefVariantMax + 1] = {0, 2, 1, 4, 3};
constexpr int kMinStaveLines = 1;
constexpr int kMaxStaveLines = 6;

// MusicXML ornament codes by span byte 3 (5: no ornament); a larger byte has no meaning and is damage.
constexpr int kOrnamentByteMax = 5;
constexpr int kOrnamentKinds[kOrnamentByteMax + 1] = {7, 2, 1, 5, 6, 0};

// The decoders index their tables right after this check, so they depend on a false condition
// leaving through CheckOrThrow and not coming back.
void ExportCheck(bool ok, uint8_t code, uint8_t detail) {
    CheckFailure failure;
    CheckFailure_Make(&failure, code, detail);
    CheckOrThrow(ok, failure);
}

// Says how many bytes itemLength reads. Kinds other than text give their length from the first
// byte, while a text item keeps its body length in the header bytes that follow.
int HeaderBytesNeeded(const ScoreItem* item) {
    return (item[0] & 7) == kItemText ? TextItemHeaderSize() : 1;
}

// A kind-7 item whose header and whole body lie within the available bytes: its header size and body
// length.
bool TextItemBounds(const ScoreItem* item, int32_t available, int* header, int32_t* body) {
    if (item == nullptr || available < 1) {
        return false;
    }
    *header = TextItemHeaderSize();
    // This test has to come before Kind7Item_BodyLength, which reads the length bytes without any
    // bound of its own. On a false answer *header may already be set while *body is untouched.
    if (available < *header) {
        return false;
    }
    *body = Kind7Item_BodyLength(item);
    return *header + *body <= available;
}

// Built byte by byte, so the field may lie at any address: 0x34 0x12 gives 0x1234.
uint16_t Read16(const ScoreItem* bytes) {
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Characters of a text item from body offset `from` to the end of the body: bytes in the system
// encoding below stream version 3, UTF-16 little-endian from 3. Cut to the capacity, 0-terminated.
void ReadItemText(const ScoreItem* body, int32_t from, int32_t bodyLength, char16_t* text, int capacity) {
    if (text == nullptr || capacity < 1) {
        return;
    }
    // Terminated before the length test, so an item with no characters after the offset still
    // yields an empty text.
    text[0] = 0;
    if (from >= bodyLength) {
        return;
    }
    const int32_t bytes = bodyLength - from;
    int written = 0;
    if (StreamHasLongTexts()) {
        // An odd last byte is half a unit and is dropped: 7 bytes give 3 units. A 0 unit does not
        // stop the copy, unlike in the narrow branch.
        const int32_t units = bytes / 2;
        for (int32_t i = 0; i < units && written < capacity - 1; ++i) {
            text[written++] = static_cast<char16_t>(Read16(body + from + 2 * i));
        }
        text[written] = 0;
        return;
    }
    // A 0 byte ends the text for the conversion; the characters before it still count.
    std::string narrow(reinterpret_cast<const char*>(body + from), static_cast<size_t>(bytes));
    // Characters in the stream have no terminator after them, so the conversion works on the
    // string copy. A null result leaves the text empty.
    const char16_t* wide = Str_FromSystemText(narrow.c_str(), false, 1);
    for (; wide != nullptr && wide[written] != 0 && written < capacity - 1; ++written) {
        text[written] = wide[written];
    }
    text[written] = 0;
}

// Hairpin geometry: x grows to the right unless bit 7 of its high byte is set; y is stored with the
// opposite sense, bit 7 set meaning upwards.
int HairpinX(uint8_t low, uint8_t high) {
    // Sign and magnitude, in steps of 5: low 10 with high 0x81 is (10 + 256) * 5 = 1330 and comes
    // out as -1330.
    const int magnitude = (low + 256 * (high & 0x7F)) * 5;
    return (high & 0x80) ? -magnitude : magnitude;
}

int HairpinY(uint8_t byte) {
    // The set bit gives the positive value here, the reverse of HairpinX: 0x83 is 15 and 0x03 is
    // -15.
    const int magnitude = (byte & 0x7F) * 5;
    return (byte & 0x80) ? magnitude : -magnitude;
}

}  // namespace

// ---- Stream version ----------------------------------------------------------------------------------

uint8_t StreamVersion() {
    return g_streamVersion.version.load(std::memory_order_relaxed);
}

void SetStreamVersion(uint8_t version) {
    // Relaxed order makes just this byte atomic. It publishes no other data, so stream contents
    // handed between threads need their own synchronisation.
    g_streamVersion.version.store(version, std::memory_order_relaxed);
}

bool StreamHasLongTexts() {
    return StreamVersion() >= kStreamVersionLongTexts;
}

int TextItemHeaderSize() {
    // One kind byte plus a length of one or two bytes. The same bytes with 5, 0 after the kind
    // byte measure 2 + 5 = 7 in the short layout and 3 + 5 = 8 in the long one, so a version
    // change during a walk would misplace the items that follow.
    return StreamHasLongTexts() ? 3 : 2;
}

// ---- Items -------------------------------------------------------------------------------------------

int ScoreItem_Kind(const ScoreItem* item) {
    return item[0] & 7;
}

// Works without bounds: the caller must know that the header bytes are readable.
// ScoreStream_ItemLength is the checked form.
int32_t itemLength(const ScoreItem* item) {
    switch (item[0] & 7) {
        case kItemBar:
        case kItemKey:
            return 1;
        case kItemClef:
        case kItemTimeSig:
        case kItemRest:
            return 2;
        case kItemChord:
            // The upper five bits of the first byte count the bytes after the chord's head, 0 to
            // 31.
            return kChordHeadSize + (item[0] >> 3);
        case kItemSpan:
            return kSpanItemLength;
        default:
            return TextItemHeaderSize() + Kind7Item_BodyLength(item);
    }
}

// Answers 0 for a position outside the stream or an item that does not fit. Walkers must stop on
// 0, since adding it to the position would keep them in place for ever.
int32_t ScoreStream_ItemLength(const ScoreItem* stream, int32_t used, int32_t pos) {
    if (stream == nullptr || pos < 0 || pos >= used) {
        return 0;
    }
    const ScoreItem* item = stream + pos;
    const int32_t room = used - pos;
    // The header is tested before the length is computed, because computing it reads the header.
    // With 8 bytes left, a text item of header 2 and body 10 passes this test and fails the one
    // below, as it needs 12.
    if (HeaderBytesNeeded(item) > room) {
        return 0;
    }
    const int32_t length = itemLength(item);
    return length <= room ? length : 0;
}

// Answers null for a sound stream and sets *badPos to -1, otherwise to the start of the first item
// that does not fit. Reaching the used length without an end mark also counts as sound.
const char* ScoreStream_Check(const ScoreItem* stream, int32_t used, int32_t* badPos) {
    int32_t pos = 0;
    while (pos < used) {
        const int32_t length = ScoreStream_ItemLength(stream, used, pos);
        if (length == 0) {
            if (badPos != nullptr) {
                *badPos = pos;
            }
            return kErrStreamTruncated;
        }
        // Bytes behind the end mark are not examined.
        if (stream[pos] == kEndOfStream) {
            break;
        }
        pos += length;
    }
    if (badPos != nullptr) {
        *badPos = -1;
    }
    return nullptr;
}

// ---- Kind 0 ------------------------------------------------------------------------------------------

int BarItem_Code(const ScoreItem* item) {
    const uint8_t byte = item[0];
    // The three marks are compared as whole bytes first, so they cannot be taken for a bar code in
    // the shifted form below.
    switch (byte) {
        case kEndOfSystem:
            return kBarCodeEndOfSystem;
        case kPageBreak:
            return kBarCodePageBreak;
        case kEndOfStream:
            return kBarCodeEndOfStream;
        default:
            break;
    }
    // The code sits above the three kind bits, so 0x18 gives 3. Bytes beyond the last line code
    // count as a normal bar.
    if ((byte & 7) == 0 && byte <= (kBarCodeLine9 << 3)) {
        return byte >> 3;
    }
    return kBarCodeNormal;
}

// Code 13 is not a bar line here, although BarLine_RepeatDirection gives it a direction, so
// neither answer can be derived from the other.
bool BarItem_IsBarLine(int code) {
    return code >= 0 && code <= 8;
}

// The names are MusicXML bar-style values. Several codes share one, such as 3, 5 and 7, so a code
// cannot be recovered from its name.
const char* BarLine_StyleName(int code) {
    switch (code) {
        case 1:
        case 6:
        case 8:
            return "light-light";
        case 2:
            return "heavy-light";
        case 3:
        case 5:
        case 7:
            return "light-heavy";
        case 4:
            return "heavy-heavy";
        default:
            return "";
    }
}

// Codes 5 and 7 look like code 3 but carry no repeat, so the direction must come from the code and
// not from the style.
const char* BarLine_RepeatDirection(int code) {
    switch (code) {
        case 2:
        case 13:
            return "forward";
        case 3:
        case 4:
            return "backward";
        default:
            return "";
    }
}

// ---- Kind 1 ------------------------------------------------------------------------------------------

int ClefItem_Code(const ScoreItem* item) {
    return (item[0] >> 3) & 0x0F;
}

int ClefItem_Variant(const ScoreItem* item) {
    return item[1] & 7;
}

void ClefItem_Decode(const ScoreItem* item, int* shape, int* referenceStep, int* octave, int staveLines) {
    const int code = ClefItem_Code(item);
    // Four bits can hold codes up to 15, more than the tables have entries, so this must precede
    // the lookups.
    ExportCheck(code <= kClefCodeMax, 0, 0);
    // The percussion clef's step is the line count less one, which this range keeps between 0 and
    // 5: five lines give step 4, one line gives 0.
    ExportCheck(staveLines >= kMinStaveLines && staveLines <= kMaxStaveLines, 0, 0);
    *shape = kClefShapes[code];
    *referenceStep = code == kClefCodePercussion ? staveLines - 1 : kClefReferenceSteps[code];
    const int variant = ClefItem_Variant(item);
    // Shape and reference step are already written when this check fails, so a caller that catches
    // the failure must not use them.
    ExportCheck(variant <= kClefVariantMax, kDamagedItemCheckCode, 0);
    *octave = kClefOctaves[variant];
}

bool ClefShape_IsPitched(int shape) {
    return shape == 1 || shape == 2 || shape == 3 || shape == 5 || shape == 6;
}

// ---- Kind 2 ------------------------------------------------------------------------------------------

void KeyItem_Decode(const ScoreItem* item, int* keyIndex) {
    const uint8_t byte = item[0];
    // Three bits of count, with bit 3 choosing between two ranges: 1 to 7 when set, 8 to 14 when
    // clear, and 0 for no count. So 0x38 gives 3, 0x30 gives 10, and 0xB0 adds 64 for bit 7 to
    // give 74.
    const int count = (byte >> 4) & 7;
    int index = 0;
    if (count != 0) {
        index = (byte & 0x08) ? count : count + 7;
    }
    if (byte & 0x80) {
        index += 64;
    }
    *keyIndex = index;
}

// ---- Kind 3 ------------------------------------------------------------------------------------------

void TimeSigItem_Decode(const ScoreItem* item, bool* notReported, FileExporting::CTimeSig* signature,
                        bool* pickup) {
    const int numerator = item[0] >> 3;
    // The shift is at most 7, so the denominator runs from 128 down to 1 and cannot become 0. A
    // field of 5 gives 4.
    const int denominator = 128 >> (item[1] & 7);
    signature->Set(numerator, denominator, (item[1] & 0x20) != 0);
    *notReported = (item[1] & 0x80) != 0;
    *pickup = (item[1] & 0x08) != 0;
}

// ---- Kind 5 ------------------------------------------------------------------------------------------

CBeatCounter NoteValue_Length(int value, int dots) {
    if (value < 0 || value >= kNoteValueCount) {
        return CBeatCounter();
    }
    CBeatCounter length(value == 8 ? 2 : 1, kNoteValueDenominators[value]);
    CBeatCounter addition = length;
    // Dot fields are two bits wide; anything more is not a note value.
    for (int d = 0; d < dots && d < 3; ++d) {
        // The addition is halved in place, so each dot adds half of the one before: value 5 with
        // two dots is 1/4 + 1/8 + 1/16 = 7/16.
        addition.DivideByInt(2);
        length.AddFraction(addition);
    }
    return length;
}

int NoteValue_RestShape(int value) {
    // The shapes run against the values: 8 gives 1, 7 gives 2 and 0 gives 9. Shape 0 marks a value
    // outside the table.
    return value >= 0 && value < kNoteValueCount ? 9 - value : 0;
}

void RestItem_Decode(const ScoreItem* item, int* voice, CBeatCounter* length, int* shape, int* dots,
                     bool* aligned, const FileExporting::CTimeSig& barLength, int* barCount) {
    *voice = item[1] >> 6;
    // Bit 3 switches the item to a second layout in which the remaining bits form a ten-bit bar
    // count. A high nibble of 5 with a low field of 1 in the second byte gives 16 + 5 = 21 bars.
    if (item[0] & 0x08) {
        *barCount = ((item[1] & 0x3F) << 4) | (item[0] >> 4);
        *shape = kRestShapeMultiBar;
        // This is the length of one bar whatever the count, so the whole rest lasts this length
        // times *barCount.
        length->Assign(barLength);
        *dots = 0;
        *aligned = false;
        return;
    }
    // Three bits reach values 0 to 7, so a breve cannot occur in this layout.
    const int value = (item[0] >> 4) & 7;
    *dots = item[1] & 3;
    *aligned = (item[0] & 0x80) != 0;
    *barCount = 0;
    *shape = NoteValue_RestShape(value);
    // A whole-bar rest in 3/4 is written as a whole rest but lasts the bar.
    if (value == 7 && *dots == 0 && barLength.Numerator() == 3 && barLength.Denominator() == 4) {
        *shape = 2;
        length->Set(3, 4);
        return;
    }
    length->Assign(NoteValue_Length(value, *dots));
}

// ---- Kind 6 ------------------------------------------------------------------------------------------

int Kind6Item_SubType(const ScoreItem* item) {
    return (item[0] >> 3) & 0x0F;
}

int SpanItem_Voice(const ScoreItem* item) {
    return item[2] >> 6;
}

int SpanItem_Length128(const ScoreItem* item) {
    // The top two bits of the third byte are the voice and must be masked off. Bytes 32 and 0x41
    // give voice 1 and a length of 32 + 256 = 288 units of 1/128.
    return item[1] + 256 * (item[2] & 0x3F);
}

void Kind6Item_DecodeSpan(const ScoreItem* item, int stave, ScoreReadAhead* reader,
                          FileExporting::CTimeSig* ratio, CBeatCounter* span, int* bracketShape, int* voice,
                          int* noteCount) {
    const int notes = item[3] & 0x7F;
    // A note unit of 128 or more works out as denominator 0: such a tuplet cannot be timed.
    const int unitDenominator = 128 / (item[4] + 1);
    const int spanLength = SpanItem_Length128(item);
    // Zeros are refused before they reach the fractions below. A count of 3, a unit byte of 31
    // (128 / 32 = 4) and a length of 64 pass, giving the ratio 3/4 over a span of 64/128.
    ExportCheck(notes != 0 && unitDenominator != 0 && spanLength != 0, kTupletCheckCode, kTupletCheckDetail);
    ratio->Set(notes, unitDenominator, false);
    span->Set(spanLength, 128);
    *bracketShape = (item[3] & 0x80) ? 7 : 1;
    *voice = SpanItem_Voice(item);
    // The reader is consulted just when the caller wants the count; without a reader the count is
    // 0.
    if (noteCount != nullptr) {
        *noteCount = reader != nullptr ? reader->ReadTuplet(item, stave) : 0;
    }
}

void SlurItem_Decode(const ScoreItem* item, int stave, ScoreReadAhead* reader, CBeatCounter* length,
                     int* voice, bool extend, bool shorten) {
    *voice = SpanItem_Voice(item);
    length->Set(SpanItem_Length128(item), 128);
    // Without a reader the length stored in the item stands, and both flags have no effect.
    if (reader == nullptr) {
        return;
    }
    if (extend) {
        length->AddFraction(reader->NextNoteLength(item, stave));
    }
    // Assign replaces the length, so when both flags are set the result of extending is discarded.
    if (shorten) {
        length->Assign(reader->ReadSlur(item, stave));
    }
}

int PedalItem_Kind(const ScoreItem* item) {
    return item[3] == 1 ? 2 : 1;
}

int OrnamentItem_Kind(const ScoreItem* item) {
    // The byte indexes the table directly, so a value above 5 has to be refused first.
    ExportCheck(item[3] <= kOrnamentByteMax, kDamagedItemCheckCode, 0);
    return kOrnamentKinds[item[3]];
}

// ---- Kind 7 ------------------------------------------------------------------------------------------

int Kind7Item_SubKind(const ScoreItem* item) {
    return item[0] >> 3;
}

// Tells how the first bytes of the body are laid out. The body readers below do not test the
// sub-kind themselves, so the caller has to pick the one that fits. Sub-kinds 11, 15 and those
// from 26 up have no position.
TextPositionForm Kind7Item_PositionForm(int subKind) {
    switch (subKind) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 9:
        case 10:
        case 12:
        case 14:
        case 21:
        case 22:
        case 23:
        case 24:
            return kTextPosOffsets;
        case 5:
        case 6:
        case 7:
        case 8:
        case 13:
        case 16:
        case 17:
        case 20:
        case 25:
            return kTextPosXY;
        case 18:
        case 19:
            return kTextPosHairpin;
        default:
            return kTextPosNone;
    }
}

bool Kind7Item_IsPageText(int subKind) {
    switch (subKind) {
        case kTextTitle:
        case kTextComposer:
        case kTextLyricist:
        case kTextCopyright:
        case kTextPageText:
        case kTextPageNumber:
        case kTextSubtitle:
            return true;
        default:
            return false;
    }
}

int32_t Kind7Item_BodyLength(const ScoreItem* item) {
    // Counts the body alone, without the header, up to 65535 bytes in the long layout and 255 in
    // the short one.
    return StreamHasLongTexts() ? Read16(item + 1) : item[1];
}

int TextItem_SignedOffset(uint8_t byte) {
    // Sign and magnitude, not two's complement: 0x85 is -5, and 0x80 is 0 just as 0x00 is.
    return (byte & 0x80) ? -(byte & 0x7F) : (byte & 0x7F);
}

bool TextItem_Decode(const ScoreItem* item, int32_t available, int* style, char16_t* text, int capacity) {
    // Emptied before the first check, so a failed call leaves a valid empty text.
    if (text != nullptr && capacity > 0) {
        text[0] = 0;
    }
    int header = 0;
    int32_t body = 0;
    if (!TextItemBounds(item, available, &header, &body)) {
        *style = 2;
        return false;
    }
    *style = Kind7Item_SubKind(item) == kTextSegno ? 1 : 2;
    // The body's first two bytes are not characters. A body of exactly 2 still succeeds, with an
    // empty text.
    if (body < 2 || text == nullptr || capacity < 1) {
        return false;
    }
    ReadItemText(item + header, 2, body, text, capacity);
    return true;
}

bool EndingItem_Decode(const ScoreItem* item, int32_t available, int* number, int* barCount) {
    *number = 1;
    *barCount = 0;
    int header = 0;
    int32_t body = 0;
    // The body length is meaningful just after the bounds call succeeds, so the order of the two
    // tests matters. On failure the defaults 1 and 0 remain.
    if (!TextItemBounds(item, available, &header, &body) || body < 3) {
        return false;
    }
    const ScoreItem* bytes = item + header;
    *barCount = bytes[2];
    const bool wide = StreamHasLongTexts();
    const int32_t units = wide ? (body - 3) / 2 : body - 3;
    // The last digit from 1 to 9 wins and other characters are passed over, so "1, 3" gives 3 and
    // a text without such a digit leaves 1.
    for (int32_t i = 0; i < units; ++i) {
        const unsigned unit = wide ? Read16(bytes + 3 + 2 * i) : bytes[3 + i];
        if (unit >= '1' && unit <= '9') {
            *number = static_cast<int>(unit - '0');
        }
    }
    return true;
}

bool Kind7Item_Offsets(const ScoreItem* item, int32_t available, int* first, int* second) {
    *first = 0;
    *second = 0;
    int header = 0;
    int32_t body = 0;
    // Two 16-bit fields need four body bytes. Both are read as unsigned, so the results lie
    // between 0 and 65535.
    if (!TextItemBounds(item, available, &header, &body) || body < 4) {
        return false;
    }
    *first = Read16(item + header);
    *second = Read16(item + header + 2);
    return true;
}

bool Kind7Item_DecodeLine(const ScoreItem* item, int32_t available, CBeatCounter* length, int* startX,
                          int* startY, int* endX, int* endY, int* opening) {
    // The length is a fixed 1/1 and does not come from the item, so it holds on failure as well.
    length->Set(1, 1);
    *startX = *startY = *endX = *endY = *opening = 0;
    int header = 0;
    int32_t body = 0;
    if (!TextItemBounds(item, available, &header, &body) || body < kHairpinGeometrySize) {
        return false;
    }
    // The geometry is two points of three bytes, x in two and y in one, then the opening in tens:
    // a last byte of 12 gives 120.
    const ScoreItem* b = item + header;
    *startX = HairpinX(b[0], b[1]);
    *startY = HairpinY(b[2]);
    *endX = HairpinX(b[3], b[4]);
    *endY = HairpinY(b[5]);
    *opening = b[6] * 10;
    return true;
}

// A result of 0 means the sub-kind is no hairpin.
int Kind7Item_HairpinType(int subKind) {
    switch (subKind) {
        case kTextCrescendo:
            return 2;
        case kTextDiminuendo:
            return 1;
        default:
            return 0;
    }
}
