// Text item fields under the open score's stream version, and the formatting-run filter. Item bytes are
// read in place; 16-bit characters are little-endian whatever the machine.
#include "output/musicxml/text_item_fields.h"

#include <string>
#include <type_traits>

#include "foundation/text/text_conversion.h"

namespace {

// Finds the length, offsets and characters of text items, whose layout depends on
// StreamHasLongTexts: two length bytes and 16-bit units, or one length byte and 8-bit units. The
// lengths count the 2 or 4 position bytes ahead of the text, so these are taken off before
// dividing by the unit size. CopyItemText brings both layouts to UTF-16 and uses the filter, in
// which either closing unit ends a run opened by either opening one.
bool OpensRun(unsigned u) {
    return u == 0x13 || u == 0x15;
}
bool ClosesRun(unsigned u) {
    return u == 0x14 || u == 0x16;
}
bool IsControl(unsigned u) {
    return u < 32 || (u >= 127 && u <= 159);
}

// The text without its control units and without the runs they open and close; units past 255 (16-bit
// texts) are always text.
template <typename String, typename Unit>
String FilterText(const Unit* text, int32_t count) {
    String out;
    bool inRun = false;
    for (int32_t i = 0; i < count && text[i] != 0; ++i) {
        // Where char is signed, a byte such as 0x85 would otherwise turn into a huge value and
        // pass as text.
        const unsigned u = static_cast<std::make_unsigned_t<Unit>>(text[i]);
        if (u < 256) {
            // Openers and closers are control units too, so they must be tested before IsControl.
            // Runs do not nest, and an unclosed one drops the rest.
            if (OpensRun(u)) {
                inRun = true;
                continue;
            }
            if (ClosesRun(u)) {
                inRun = false;
                continue;
            }
            if (IsControl(u)) {
                continue;
            }
        }
        if (!inRun) {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

int32_t TextItemLength(const ScoreItem* item) {
    return StreamHasLongTexts() ? item[1] + 256 * item[2] : item[1];
}

int TextUnitSize() {
    return StreamHasLongTexts() ? 2 : 1;
}

int32_t RelativeTextUnits(const ScoreItem* item) {
    // Bytes to units: a length of 12 with 16-bit units gives (12 - 2) / 2 = 5. Lengths too short
    // for the offset give 0.
    const int32_t units = (TextItemLength(item) - 2) / TextUnitSize();
    return units > 0 ? units : 0;
}

int32_t AbsoluteTextUnits(const ScoreItem* item) {
    const int32_t units = (TextItemLength(item) - 4) / TextUnitSize();
    return units > 0 ? units : 0;
}

int32_t RelativeTextStart(int32_t position) {
    return position + TextItemHeaderSize() + 2;
}

int32_t AbsoluteTextStart(int32_t position) {
    return position + TextItemHeaderSize() + 4;
}

void ReadRelativeOffset(const ScoreItem* item, int32_t* x, int32_t* y) {
    const int h = TextItemHeaderSize();
    *x = (item[h] & 0x7F) * 5;
    // The top bit is a sign, not two's complement: 0x84 is -(4 * 5) = -20.
    if (item[h] & 0x80) {
        *x = -*x;
    }
    *y = (item[h + 1] & 0x7F) * 5;
    if (item[h + 1] & 0x80) {
        *y = -*y;
    }
}

void ReadAbsolutePosition(const ScoreItem* item, int32_t* x, int32_t* y) {
    const int h = TextItemHeaderSize();
    *x = (item[h] | (item[h + 1] << 8)) * 2;
    *y = (item[h + 2] | (item[h + 3] << 8)) * 2;
}

std::u16string FilterText16(const char16_t* text, int32_t count) {
    return FilterText<std::u16string>(text, count);
}

std::string FilterText8(const char* text, int32_t count) {
    return FilterText<std::string>(text, count);
}

std::u16string CopyItemText(const ScoreItem* text, int32_t count, bool filter) {
    if (count <= 0) {
        return std::u16string();
    }
    if (StreamHasLongTexts()) {
        std::u16string units;
        units.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            units += static_cast<char16_t>(text[2 * i] | (text[2 * i + 1] << 8));
        }
        if (filter) {
            return FilterText16(units.c_str(), count);
        }
        // The unfiltered copy must end at the first zero itself; the filter already stops there.
        const size_t end = units.find(u'\0');
        return end == std::u16string::npos ? units : units.substr(0, end);
    }
    // Texts of 8-bit units are filtered whatever the flag says, before conversion.
    const std::string narrow = FilterText8(reinterpret_cast<const char*>(text), count);
    const char16_t* wide = Str_FromSystemText(narrow.c_str(), false, 0);
    return wide != nullptr ? std::u16string(wide) : std::u16string();
}

// False means null input and leaves out untouched; a failed conversion returns true with an empty
// string.
bool ToSystemTextCopy(const char16_t* text, std::string* out) {
    if (text == nullptr) {
        return false;
    }
    const char* narrow = Str_ToSystemText(text, 0);
    *out = narrow != nullptr ? narrow : "";
    return true;
}
