// Storing texts in the page's records and the handwriting mode's text writers. Every writer clears the
// record it fills and keeps to the arrays' limits; a text too long for its record is cut so that the
// terminator always fits.
#include "assembly/texts/text_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "assembly/stave_group_lookups.h"
#include "handwriting/bar_results.h"
#include "handwriting/handwritten_objects.h"
#include "score/staves/stave_records.h"
#include "shell/reading_settings.h"

// The order matters: a word's index here is added to kTextClassPedalFirst to make its class byte,
// so TRILL at index 3 is stored as class 53.
const char16_t* const kOrnamentWords[kOrnamentWordCount] = {u"PEDALENGAGE", u"PEDALRELEASE", u"PEDALVARIABLE",
                                                            u"TRILL",       u"MORDENTUPPER", u"MORDENTLOWER",
                                                            u"TURN",        u"TURNINVERTED"};

namespace {

constexpr char16_t kCodaWord[] = u"CODA";
constexpr char16_t kSegnoWord[] = u"SEGNO";
constexpr char16_t kEndingWord[] = u"ENDING";
constexpr int32_t kTempoNumberMin = 20;
constexpr int32_t kTempoNumberMax = 999;
constexpr int32_t kTempoBufferUnits = 256;

// Saturates where a plain cast could wrap: 40000 becomes 32767.
int16_t Clamp16(int32_t value) {
    return static_cast<int16_t>(
        std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Gives the defaults the handwriting writers start from: the baseline on the bottom edge, plain
// style and no flags. The ending writer then replaces the style, and the coda and segno writer the
// baseline.
TextRecordFields FieldsOf(const LongRect& rect, uint8_t classByte) {
    TextRecordFields f;
    f.left = Clamp16(rect.left);
    f.top = Clamp16(rect.top);
    f.right = Clamp16(rect.right);
    f.bottom = Clamp16(rect.bottom);
    f.baseline = f.bottom;
    f.style = TextStyleCode(false, false);
    f.classByte = classByte;
    return f;
}

template <typename Record>
void Fill(Record* r, const char16_t* text, int32_t length, const TextRecordFields& f) {
    *r = Record();
    // One unit is held back for the terminator, and a negative length stores an empty text. The
    // source needs no terminator of its own, but it must have n readable units.
    const int32_t n = std::clamp<int32_t>(length, 0, static_cast<int32_t>(std::size(r->text)) - 1);
    std::copy(text, text + n, r->text);
    r->text[n] = 0;
    r->classByte = f.classByte;
    // The class byte says where the text came from; the kind starts undecided.
    r->kind = kTextKindNone;
    r->left = f.left;
    r->top = f.top;
    r->right = f.right;
    r->bottom = f.bottom;
    r->baseline = f.baseline;
    r->style = f.style;
    r->flags = f.flags;
}

// Stores the text; true also when both arrays were full, as the writers answer.
bool Store(const char16_t* text, int32_t length, const TextRecordFields& f, TextItem* items,
           int32_t* itemCount, TextLine* lines, int32_t* lineCount) {
    // The id or -1 is dropped here, so callers of the writers cannot tell a stored text from one
    // that found no room.
    TextRecords_Add(text, length, f, items, itemCount, lines, lineCount);
    return true;
}

int32_t ObjectTextLength(const HandwrittenTextObject& object) {
    return TextLength(object.text, kHandwrittenTextUnits);
}

// The object's word after its marker unit, as one of the words given; -1 when it is none of them.
int WordAfterMarker(const HandwrittenTextObject& object, const char16_t* const* words, int count) {
    const int32_t length = ObjectTextLength(object);
    if (length < 2) {
        return -1;
    }
    // The whole rest of the text must equal a word, so a marker followed by "CODA1" does not match
    // "CODA". The marker unit itself is skipped without being compared.
    const std::u16string_view word(object.text + 1, static_cast<size_t>(length - 1));
    for (int i = 0; i < count; ++i) {
        if (word == words[i]) {
            return i;
        }
    }
    return -1;
}

// Reads an optionally signed decimal number after leading spaces, as the C library does; the digits
// stop counting past any tempo so that a long run cannot overflow.
int32_t LeadingNumber(const char16_t* text) {
    // The text must be zero-terminated, since no length is passed. Text without digits gives 0,
    // which TempoNumber refuses.
    const char16_t* p = text;
    while (*p == u' ' || *p == u'\t') {
        ++p;
    }
    bool negative = false;
    if (*p == u'-' || *p == u'+') {
        negative = *p == u'-';
        ++p;
    }
    int32_t value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        // Capping at 1000000 keeps the next step at 10000009 or less, well inside 32 bits, and the
        // capped value is still far above kTempoNumberMax.
        value = std::min<int32_t>(value * 10 + (*p - u'0'), 1000000);
    }
    return negative ? -value : value;
}

bool AllDigits(const char16_t* text, int32_t length) {
    // An empty text does not count as a number.
    if (length < 1) {
        return false;
    }
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
    }
    return true;
}

// Both ends are included: 20 and 999 pass, 19 and 1000 do not.
bool TempoNumber(int32_t n) {
    return n >= kTempoNumberMin && n <= kTempoNumberMax;
}

// The handwriting mode's writers of words that drop a leading full stop (the pen's dot before a word).
bool AddDroppingStop(const HandwrittenTextObject& object, uint8_t classByte, TextItem* items,
                     int32_t* itemCount, TextLine* lines, int32_t* lineCount) {
    const char16_t* text = object.text;
    int32_t length = ObjectTextLength(object);
    // The length test keeps a lone full stop as a text of its own. ".dolce" with 6 units is stored
    // as "dolce" with 5; outside the handwriting pass the stop stays.
    if (RecogScale.HandwritingPass && length >= 2 && text[0] == u'.') {
        ++text;
        --length;
    }
    return Store(text, length, FieldsOf(object.rect, classByte), items, itemCount, lines, lineCount);
}

}  // namespace

bool ReadTextTypeOn(int n) {
    return n >= 0 && n < 32 && ReadingSettings.readTextType[n] != 0;
}

int16_t TextStyleCode(bool bold, bool italic, int) {
    // Bold adds 1 and italic 2, so bold italic gives 19.
    return static_cast<int16_t>(16 + (bold ? 1 : 0) + (italic ? 2 : 0));
}

int32_t TextLength(const char16_t* text, int32_t capacity) {
    int32_t n = 0;
    while (n < capacity && text[n] != 0) {
        ++n;
    }
    return n;
}

TextRef TextById(int32_t id, TextItem* items, int32_t itemCount, TextLine* lines, int32_t lineCount) {
    if (id < 0) {
        return {};
    }
    const int32_t index = id & kTextIdIndexMask;
    if (id < kTextLineIdBase) {
        return items != nullptr && index < itemCount ? TextOf(&items[index]) : TextRef{};
    }
    if (id < 2 * kTextLineIdBase) {
        return lines != nullptr && index < lineCount ? TextOf(&lines[index]) : TextRef{};
    }
    return {};
}

int32_t TextRecords_Add(const char16_t* text, int32_t length, const TextRecordFields& fields, TextItem* items,
                        int32_t* itemCount, TextLine* lines, int32_t* lineCount) {
    // Null text or a negative length is stored as an empty text and still takes up a record.
    if (text == nullptr || length < 0) {
        length = 0;
        text = u"";
    }
    // Only a text that fits whole with its terminator goes to the items. A short text moves on to
    // the lines once the items are full, or when no usable item array was given.
    if (length <= kTextItemUnits - 1 && items != nullptr && itemCount != nullptr && *itemCount >= 0 &&
        *itemCount < kMaxTextItems) {
        const int32_t index = (*itemCount)++;
        Fill(&items[index], text, length, fields);
        return index;
    }
    if (lines != nullptr && lineCount != nullptr && *lineCount >= 0 && *lineCount < kMaxTextLines) {
        const int32_t index = (*lineCount)++;
        Fill(&lines[index], text, length, fields);
        return kTextLineIdBase + index;
    }
    return -1;
}

bool AddHandwrittenTupletTexts(const StaveRecord* staves, int32_t staveCount, int32_t firstStave,
                               TextItem* items, int32_t* itemCount, TextLine*, int32_t*) {
    // An unusable stave index counts as nothing to do, not as a failure.
    if (staves == nullptr || firstStave < 0 || firstStave >= staveCount) {
        return true;
    }
    const int32_t size = StaveGroupSize(staves, staveCount, firstStave);
    for (int32_t k = 0; k < size; ++k) {
        ParserSymbolCounts counts;
        BarResults_CountSymbols(nullptr, k, &counts);
        for (int32_t n = 0; n < counts.tuplets; ++n) {
            ParserTuplet tuplet;
            // A failed lookup ends the whole pass with false; tuplet texts added before it stay in
            // the items.
            if (!BarResults_GetTuplet(nullptr, k, n, &tuplet)) {
                return false;
            }
            // Tuplets without a number above 1 or without a box of positive width get no text.
            if (tuplet.number <= 1 || tuplet.rect.left >= tuplet.rect.right) {
                continue;
            }
            // Fill is called directly below, so the limit is tested here. Tuplet texts never move
            // on to the line records, and a full item array ends the pass with true.
            if (*itemCount >= kMaxTextItems) {
                return true;
            }
            char digits[4];
            const int32_t length =
                std::snprintf(digits, sizeof digits, "%d", static_cast<int>(tuplet.number));
            char16_t text[4] = {};
            std::copy(digits, digits + length, text);
            TextRecordFields f = FieldsOf(tuplet.rect, kTextClassTuplet);
            Fill(&items[(*itemCount)++], text, length, f);
        }
    }
    return true;
}

bool AddHandwrittenText(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                        TextLine* lines, int32_t* lineCount) {
    return Store(object.text, ObjectTextLength(object), FieldsOf(object.rect, kTextClassLyric), items,
                 itemCount, lines, lineCount);
}

bool AddHandwrittenText6(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                         TextLine* lines, int32_t* lineCount) {
    return AddDroppingStop(object, kTextClassExpression, items, itemCount, lines, lineCount);
}

bool AddHandwrittenText7(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                         TextLine* lines, int32_t* lineCount) {
    return AddDroppingStop(object, kTextClassTechnique, items, itemCount, lines, lineCount);
}

bool AddHandwrittenText8(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                         TextLine* lines, int32_t* lineCount, int32_t numerator, int32_t denominator) {
    // The object is const, so the text is worked on in a copy. The zero filling and the cut at 255
    // units leave a terminator, which LeadingNumber relies on.
    char16_t buffer[kTempoBufferUnits] = {};
    int32_t length = std::min(ObjectTextLength(object), kTempoBufferUnits - 1);
    std::copy(object.text, object.text + length, buffer);
    const char16_t* text = buffer;
    if (RecogScale.HandwritingPass) {
        // "=120" is replaced by the tempo text formatted for 120. If the number is outside 20 to
        // 999, or there is none, only the "=" is dropped, so "=abc" becomes "abc". Digits need not
        // fill the rest, because LeadingNumber stops at the first other unit.
        if (length >= 3 && buffer[0] == u'=') {
            const int32_t number = LeadingNumber(buffer + 1);
            if (TempoNumber(number)) {
                FormatTempoMarkText(number, buffer, numerator, denominator);
                // The formatted text overwrites the buffer, so the old length no longer holds and
                // is counted again.
                length = TextLength(buffer, kTempoBufferUnits);
            } else {
                ++text;
                --length;
            }
        } else if (length >= 2 && buffer[0] == u'.') {
            ++text;
            // A bare number must consist of digits throughout: "96" is formatted as a tempo, while
            // "96a" and the out-of-range "12" are stored as written.
            --length;
        } else if (AllDigits(buffer, length) && TempoNumber(LeadingNumber(buffer))) {
            // The number is read out before the call, so the same buffer can serve as source and
            // destination.
            FormatTempoMarkText(LeadingNumber(buffer), buffer, numerator, denominator);
            length = TextLength(buffer, kTempoBufferUnits);
        }
    }
    return Store(text, length, FieldsOf(object.rect, kTextClassTempo), items, itemCount, lines, lineCount);
}

bool AddHandwrittenEnding(const char16_t* numberText, int32_t endingValue, const LongRect& box,
                          TextItem* items, int32_t* itemCount, TextLine* lines, int32_t* lineCount) {
    std::u16string text(1, kFlowWordMarker);
    text += kEndingWord;
    // Null is allowed and leaves the bare word. With "1" the text is the marker, "ENDING" and "1",
    // 8 units in all, short enough for an item.
    if (numberText != nullptr) {
        text.append(numberText, static_cast<size_t>(TextLength(numberText, kTextLineUnits)));
    }
    TextRecordFields f = FieldsOf(box, kTextClassEnding);
    // For endings the style field carries the ending value instead of a TextStyleCode value, so
    // readers must check the class byte before treating it as bold or italic.
    f.style = Clamp16(endingValue);
    return Store(text.c_str(), static_cast<int32_t>(text.size()), f, items, itemCount, lines, lineCount);
}

bool AddHandwrittenCodaSegno(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                             TextLine* lines, int32_t* lineCount) {
    static const char16_t* const kWords[2] = {kCodaWord, kSegnoWord};
    const int word = WordAfterMarker(object, kWords, 2);
    if (word < 0) {
        return false;
    }
    // The index follows the order of kWords, 0 for coda and 1 for segno.
    TextRecordFields f = FieldsOf(object.rect, word == 0 ? kTextClassCoda : kTextClassSegno);
    // These two signs have their baseline on the top edge of the box, not on the bottom as
    // FieldsOf sets it.
    f.baseline = f.top;
    // The text is stored with its marker unit still in front.
    return Store(object.text, ObjectTextLength(object), f, items, itemCount, lines, lineCount);
}

bool AddHandwrittenOrnamentWord(const HandwrittenTextObject& object, TextItem* items, int32_t* itemCount,
                                TextLine* lines, int32_t* lineCount) {
    const int word = WordAfterMarker(object, kOrnamentWords, kOrnamentWordCount);
    if (word < 0) {
        return false;
    }
    // The class follows the word's place in kOrnamentWords, from 50 for PEDALENGAGE to 57 for
    // TURNINVERTED. Even the longest word, PEDALVARIABLE, makes 14 units with its marker and so
    // fits an item.
    return Store(object.text, ObjectTextLength(object),
                 FieldsOf(object.rect, static_cast<uint8_t>(kTextClassPedalFirst + word)), items, itemCount,
                 lines, lineCount);
}
