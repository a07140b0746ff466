// Storing the recognised lines as the page's texts. Under a stave a line is split into its syllables (at
// spaces and hyphens), since each belongs to a note; elsewhere a line stays one text. Short texts become
// TextItems, long ones TextLines.
#include <algorithm>
#include <cstring>
#include <vector>

#include "recognition/ocr/ocr_text_pass.h"
#include "recognition/ocr/text_char_finding.h"
#include "recognition/page_image_holder.h"

namespace {

// StoreRecognisedTexts walks the lines in order and gathers their characters, mixed with style
// codes, in a TextBeingBuilt; a split or the end of the line closes it and StoreText hands it to
// Fill. LineTexts carries the line's heights and the caller's arrays and counters, so new texts go
// behind those already stored. The heights are set before the words are walked because StaveUnder
// decides the splits from them. A text that finds no place is dropped without an error, and only a
// cancel makes the result false.
constexpr int32_t kItemTextLimit = 12;  // longer texts, or texts of longer lines, go to TextLines
constexpr int32_t kTextUnitsBeforeFull = 157;
constexpr int32_t kLyricsClass = 13;
constexpr char16_t kPilcrow = 0x00B6;
constexpr char16_t kPilcrowCode = 4;
// Above the starting right of 0, so a text that no word has widened keeps left > right, which Fill
// takes as having no box.
constexpr int32_t kEmptyLeft = 0x7FFF;
// The style codes that switch bold, italic and underline on; the next unit switches them off.
constexpr char16_t kStyleCodeOn[3] = {13, 15, 17};
constexpr uint16_t kStyleBits[3] = {kWordBold, kWordItalic, kWordUnderline};

// 160, the no-break space, passes. The units dropped here cannot be mistaken for the codes the
// store writes itself, 4 and 13 to 18.
bool ControlUnit(char16_t c) {
    return c < 32 || (c >= 127 && c <= 159);
}

struct TextBeingBuilt {
    char16_t units[kTextLineUnits] = {};
    int32_t length = 0;
    int32_t left = kEmptyLeft;
    int32_t right = 0;

    // Append does not check the length, so Room is asked first. At 157 it still says yes, so a
    // text ends at 158 units at most.
    bool Room() const { return length <= kTextUnitsBeforeFull; }
    void Append(char16_t c) { units[length++] = c; }
    // The box grows by whole words, so the syllables cut from glo-ri-a get that word's left and
    // right.
    void Widen(const OcrWordRecord& w) {
        left = std::min<int32_t>(left, w.left);
        right = std::max<int32_t>(right, w.right);
    }
};

struct LineTexts {
    const StaveRecord* staves;
    int32_t staveCount;
    int32_t dpi;
    int32_t textTop, textBottom, base;
    int32_t lineLength;
    bool underStave;
    TextItem* items;
    int32_t* itemCount;
    TextLine* textLines;
    int32_t* textLineCount;
};

template <typename Record>
void Fill(Record* r, const TextBeingBuilt& t, int32_t unitsMax, const LineTexts& line, int32_t style) {
    *r = Record();
    const int32_t n = std::min(t.length, unitsMax);
    std::copy(t.units, t.units + n, r->text);
    r->text[n] = 0;
    r->classByte = uint8_t(line.underStave ? kLyricsClass : 0);
    r->kind = 0;
    // A text of style codes alone has no box of its own.
    const bool empty = t.left > t.right;
    r->left = int16_t(empty || t.left < 0 ? 0 : t.left);
    r->right = int16_t(empty || t.right < 0 ? 0 : t.right);
    r->top = int16_t(std::max(line.textTop, 0));
    r->bottom = int16_t(std::max(line.textBottom, 0));
    r->baseline = int16_t(line.base);
    r->style = int16_t(style);
    r->flags = uint8_t(r->flags & ~1);
}

// The line's length counts as well as the text's, so a two-letter syllable of a 13-unit line
// becomes a TextLine too. Short texts also go there once the items are full.
void StoreText(const TextBeingBuilt& t, const LineTexts& line, int32_t style) {
    if (t.length < 1) {
        return;
    }
    if (line.lineLength > kItemTextLimit || t.length > kItemTextLimit || *line.itemCount >= kMaxTextItems) {
        if (*line.textLineCount < kMaxTextLines) {
            Fill(&line.textLines[(*line.textLineCount)++], t, kTextLineUnits - 1, line, style);
        }
        return;
    }
    Fill(&line.items[(*line.itemCount)++], t, kTextItemUnits - 1, line, style);
}

// The line must end within 60/100 inch below the stave: with bottomY 480 at 300 dpi, textTop is at
// least 480 and textBottom below 660. It is asked for a word, not a line, so words beyond the
// stave's ends stay unsplit.
int32_t StaveUnder(const LineTexts& line, const OcrWordRecord& w) {
    for (int32_t i = 0; i < line.staveCount; ++i) {
        const StaveRecord& s = line.staves[i];
        if (s.bottomY <= line.textTop && line.textBottom < s.bottomY + line.dpi * 60 / 100 &&
            s.leftX < w.left && w.right < s.rightX) {
            return i;
        }
    }
    return -1;
}

}  // namespace

bool StoreRecognisedTexts(OcrWordRecord* words, const OcrLineRecord* lines, int32_t lineCount,
                          const StaveRecord* staves, const int32_t* staveCount, TextItem* items,
                          int32_t* itemCount, TextLine* textLines, int32_t* textLineCount) {
    for (int32_t l = 0; l < lineCount; ++l) {
        if (TextPass_Cancelled()) {
            return false;
        }
        const OcrLineRecord& record = lines[l];
        // endIndex is one past the line's last word, so a line begins at the endIndex of the line
        // before.
        const int32_t first = l == 0 ? 0 : lines[l - 1].endIndex, end = record.endIndex;
        const int32_t T = record.effectiveTop, B = record.effectiveBase, H = B - T;
        LineTexts line{staves,
                       *staveCount,
                       RecogPageImage.resolution,
                       0,
                       0,
                       0,
                       0,
                       record.underStave != 0,
                       items,
                       itemCount,
                       textLines,
                       textLineCount};
        // -1 stands for a height that was not found. With T 500 and B 540 the top then becomes
        // 484; the bottom becomes 556 for three words or more and stays 540 for fewer.
        line.textTop = (record.upperTopLine != -1 ? record.upperTopLine : T) - H * 10 / 24;
        line.textBottom =
            record.descenderLine != -1 ? record.descenderLine : (end - first >= 3 ? B + H * 10 / 24 : B);
        line.base = record.baseLine != -1 ? record.baseLine : B;
        for (int32_t w = first; w < end; ++w) {
            line.lineLength +=
                (words[w].PlainText() ? words[w].length : 0) + ((words[w].flags & kWordSpaceBefore) ? 1 : 0);
        }
        bool styleOn[3] = {};
        TextBeingBuilt text;
        for (int32_t w = first; w < end; ++w) {
            OcrWordRecord& word = words[w];
            if (word.length == 0) {
                continue;
            }
            const bool plain = word.PlainText();
            for (int32_t c = 0; c < word.length; ++c) {
                const char16_t ch = word.chars[c];
                if (c == 0) {
                    // A style bit works as a switch: the first word with the bold bit adds 13, the
                    // next such word 14. styleOn belongs to the line and outlives a split, so
                    // later syllables do not repeat the code.
                    for (int b = 0; b < 3; ++b) {
                        if ((word.flags & kStyleBits[b]) && text.Room()) {
                            text.Append(char16_t(kStyleCodeOn[b] + (styleOn[b] ? 1 : 0)));
                            styleOn[b] = !styleOn[b];
                        }
                    }
                    // Away from a stave this keeps a space from going in before the hyphen: glo
                    // and -ri give glo-ri.
                    if (ch == u'-' && plain) {
                        word.flags &= uint16_t(~kWordSpaceBefore);
                    }
                }
                const bool wordStart = c == 0 && (word.flags & kWordSpaceBefore) != 0;
                const bool hyphen = ch == u'-' && plain;
                if (wordStart || hyphen) {
                    if (StaveUnder(line, word) >= 0) {
                        if (hyphen && text.Room()) {
                            text.Append(u'-');
                            text.Widen(word);
                        }
                        StoreText(text, line, DominantStyleCode(words, first, w - first));
                        text = TextBeingBuilt();
                        if (hyphen) {
                            continue;
                        }
                        text.Widen(word);
                    } else if (wordStart && text.Room()) {
                        text.Append(u' ');
                    }
                }
                // Words that are not plain still switch styles and split or space the text above,
                // but add no characters.
                if (ControlUnit(ch) || !plain || !text.Room()) {
                    continue;
                }
                text.Append(ch == kPilcrow ? kPilcrowCode : ch);
                text.Widen(word);
            }
        }
        StoreText(text, line, DominantStyleCode(words, first, end - first));
    }
    return true;
}
