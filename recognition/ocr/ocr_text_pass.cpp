// The OCR pass: the found lines are cut out one by one and read by the kit, and its result is walked into
// word and line records. Any kit failure ends the page's OCR with no text; the rest of the page is read.
#include "recognition/ocr/ocr_text_pass.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "recognition/ocr/ocr_languages.h"
#include "recognition/ocr/text_char_finding.h"
#include "recognition/page_image_holder.h"
#include "shell/reading_settings.h"

namespace {

// Takes a page from traced ink boxes to stored texts. ReadPageTexts copies the shared CharBoxList,
// has the boxes filtered and grouped into lines, and hands them to OcrReadLines. There
// OcrCutOutLine makes a small image of each line, the kit reads it, and OcrWalkResult appends the
// words in page coordinates to one OcrWalkState. Heights, lyric rows and styles are worked out
// after the last line, when the kit is already unloaded. The kit objects must be gone before that
// unloading.
constexpr int32_t kMinCutRows = 10;
constexpr int32_t kRowAlign = 32;
constexpr int32_t kEraseDepth = 33;
constexpr int32_t kLeastKitResolution = 72;
constexpr int32_t kImageOneBit = 1;
constexpr int32_t kImageGrey = 2;
constexpr char16_t kKitUnknown = 31;

// Gives 16 for plain, 17 for bold, 18 for italic and 19 for both; 16 is also the default textType
// of a word record.
int32_t TextStyleCode(bool bold, bool italic, bool) {
    return 16 + (bold ? 1 : 0) + (italic ? 2 : 0);
}

// The page keeps its leftmost pixel in the lowest bit, the cut-out in the highest, so each byte is
// mirrored: 0x01 becomes 0x80 and 0x06 becomes 0x60. It swaps nibbles, then pairs, then single
// bits.
uint8_t Reverse(uint8_t b) {
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Lets the erasing code treat both image kinds alike. For grey it takes values under 128 as ink
// and writes 255 as paper, so it fits only rows that are not yet complemented.
struct CutAccess {
    OcrCutOut* cut;
    bool grey;

    bool Dark(int32_t x, int32_t y) const {
        const uint8_t* row = cut->rows + int64_t(y) * cut->stride;
        return grey ? row[x] < 128 : ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
    }
    void Erase(int32_t x, int32_t y) const {
        uint8_t* row = cut->rows + int64_t(y) * cut->stride;
        if (grey) {
            row[x] = 255;
        } else {
            row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
        }
    }
};

// Clears the dark pixel and everything connected to it through its eight neighbours. The pixel is
// erased before the calls go on, so it isn't entered twice. The depth limit bounds the stack, and
// it also keeps a long shape from being followed more than 33 pixels along a path.
void EraseBorderComponent(const CutAccess& a, int32_t x, int32_t y, int32_t depth) {
    if (x < 0 || y < 0 || x >= a.cut->width || y >= a.cut->height || depth >= kEraseDepth || !a.Dark(x, y)) {
        return;
    }
    a.Erase(x, y);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx != 0 || dy != 0) {
                EraseBorderComponent(a, x + dx, y + dy, depth + 1);
            }
        }
    }
}

}  // namespace

bool OcrCutOutLine(const uint8_t* pixels, const uint8_t* grey, int32_t rowWordsMinus1,
                   int32_t greyWordsMinus1, const CharBoxRecord* boxes, int32_t first, int32_t end,
                   OcrCutOut* cut) {
    if (end <= first) {
        return false;
    }
    int32_t left = boxes[first].left, right = boxes[first].right;
    int32_t top = boxes[first].top, bottom = boxes[first].bottom;
    for (int32_t i = first + 1; i < end; ++i) {
        left = std::min(left, boxes[i].left);
        right = std::max<int32_t>(right, boxes[i].right);
        top = std::min<int32_t>(top, boxes[i].top);
        bottom = std::max<int32_t>(bottom, boxes[i].bottom);
    }
    if (bottom - top < kMinCutRows) {
        return false;
    }
    // The row sizes come as 32-bit words less one: 77 means 78 words, or 312 bytes and 2496
    // one-bit pixels.
    const int32_t bitRowBytes = (rowWordsMinus1 + 1) * 4;
    const int32_t greyRowBytes = (greyWordsMinus1 + 1) * 4;
    // Limited to what one row really holds, so the copy below can't run past its end.
    const int32_t width = std::min(RecogPageImage.width, grey != nullptr ? greyRowBytes : bitRowBytes * 8);
    const int32_t height = RecogPageImage.height;
    const int32_t margin = grey != nullptr ? 4 : 3;
    // A side is widened only where the page has room for the margin. Unless all four are, a border
    // of the cut may run through the line's own letters, and the erasing below would eat them;
    // hence the count.
    int widened = 0;
    if (right < width - margin) {
        right += margin;
        ++widened;
    }
    if (left > margin) {
        left -= margin;
        ++widened;
    }
    if (top > margin) {
        top -= margin;
        ++widened;
    }
    if (bottom < height - margin) {
        bottom += margin;
        ++widened;
    }
    // Boxes are the page's own; a box beyond the page (a damaged record) is cut to it.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (right <= left || bottom <= top) {
        return false;
    }
    cut->allSidesWidened = widened == 4;
    cut->height = bottom - top;
    cut->row0 = top;
    int32_t rowBytes;
    if (grey == nullptr) {
        // One-bit cuts are made of whole bytes. Left 13 and right 30 take bytes 1 to 3, which
        // gives width 24 and column0 8, not 13; positions from the kit are relative to column0.
        const int32_t firstByte = left / 8, lastByte = (right - 1) / 8;
        rowBytes = lastByte - firstByte + 1;
        cut->width = rowBytes * 8;
        cut->column0 = firstByte * 8;
    } else {
        rowBytes = right - left;
        cut->width = rowBytes;
        cut->column0 = left;
    }
    cut->stride = (rowBytes + kRowAlign - 1) / kRowAlign * kRowAlign;
    // The spare 32 bytes leave room to move the start up to an aligned address. As rows points
    // into storage, a plain copy of the struct would still point into the old buffer.
    cut->storage.assign(size_t(cut->stride) * size_t(cut->height) + kRowAlign, 0);
    const uintptr_t start = reinterpret_cast<uintptr_t>(cut->storage.data());
    cut->rows = cut->storage.data() + ((kRowAlign - start % kRowAlign) % kRowAlign);
    for (int32_t y = 0; y < cut->height; ++y) {
        uint8_t* to = cut->rows + int64_t(y) * cut->stride;
        if (grey == nullptr) {
            const uint8_t* from = pixels + int64_t(top + y) * bitRowBytes + left / 8;
            for (int32_t b = 0; b < rowBytes; ++b) {
                to[b] = Reverse(from[b]);
            }
            // Blanks the neighbours' pixels that came along in the outer bytes. For left 13 the
            // mask 0x07 clears the first five columns; for right 30 the mask 0xFC clears the last
            // two.
            to[0] &= uint8_t(0xFF >> (left % 8));
            if (right % 8 != 0) {
                to[rowBytes - 1] &= uint8_t(0xFF << (8 - right % 8));
            }
        } else {
            std::memcpy(to, grey + int64_t(top + y) * greyRowBytes + left, size_t(rowBytes));
        }
    }
    if (cut->allSidesWidened) {
        // Ink that reaches into the margin belongs to a neighbour (a stave line, a slur), not to the line.
        // Grey is searched in the page's own polarity, before the complement, so that paper stays paper.
        const CutAccess access{cut, grey != nullptr};
        // The blanked columns of a one-bit cut hold no ink to start from, so its search begins at
        // the true edges: for left 13 and right 30, columns 5 to 21.
        const int32_t c0 = grey == nullptr ? left % 8 : 1;
        const int32_t c1 = grey == nullptr ? c0 + (right - left) : right - 1 - left;
        for (int32_t x = c0; x < c1; ++x) {
            EraseBorderComponent(access, x, 0, 0);
            EraseBorderComponent(access, x, cut->height - 1, 0);
        }
        if (cut->height >= 3) {
            // The top and bottom rows have been searched above, so the sides need just the rows
            // between.
            for (int32_t y = 1; y <= cut->height - 2; ++y) {
                EraseBorderComponent(access, c0, y, 0);
                EraseBorderComponent(access, c1 - 1, y, 0);
            }
        }
    }
    if (grey != nullptr) {
        for (int32_t y = 0; y < cut->height; ++y) {
            uint8_t* row = cut->rows + int64_t(y) * cut->stride;
            for (int32_t x = 0; x < rowBytes; ++x) {
                row[x] = uint8_t(255 - row[x]);
            }
        }
    }
    return true;
}

// Adds to what earlier cut-outs left in walk, so the counts must not be reset between lines of a
// page. A line is stored at each line end after the zone's first text and once more at the end of
// the zone.
bool OcrWalkResult(const IDRS::CPage& page, int32_t x0, int32_t y0, OcrWalkState* walk) {
    auto storeLine = [walk]() {
        // With the line table full, further lines are not stored. endIndex is the running word
        // count, which is what ties the words to their line.
        if (walk->lineCount < kMaxOcrLines) {
            OcrLineRecord& line = walk->lines[walk->lineCount++];
            line = OcrLineRecord();
            line.endIndex = int16_t(walk->wordCount);
            line.height = int16_t(walk->runningHeight);
            walk->runningHeight = 0;
        }
    };
    for (uint32_t z = 0; z < page.GetZoneCount(); ++z) {
        const IDRS::CZoneMeaning meaning = page.GetZoneAt(z).Meaning();
        if (meaning.IsNull()) {
            continue;
        }
        bool noTextYet = true, spacePending = false;
        for (uint32_t e = 0; e < meaning.GetCount(); ++e) {
            const IDRS::CMeaningElt element = meaning.GetAt(e);
            const int32_t type = element.GetMEType();
            if (type == IDRS::kMeaningText) {
                if (walk->wordCount >= kMaxOcrWords) {
                    return false;
                }
                const IDRS::CMeaningEltTxt text(element);
                OcrWordRecord& word = walk->words[walk->wordCount];
                word = OcrWordRecord();
                const IDRS::IDRS_RECT r = text.GetPosition();
                word.left = int16_t(r.left + x0);
                word.right = int16_t(r.right + x0);
                word.top = int16_t(r.top + y0);
                word.bottom = int16_t(r.bottom + y0);
                word.flags = kWordHoldsText | (spacePending ? kWordSpaceBefore : 0);
                const uint32_t attributes = text.GetAttributes();
                if (attributes & IDRS::kAttributeBold)
                    word.flags |= kWordBold;
                if (attributes & IDRS::kAttributeItalic)
                    word.flags |= kWordItalic;
                if (attributes & IDRS::kAttributeUnderline)
                    word.flags |= kWordUnderline;
                walk->runningHeight = std::max<int32_t>(walk->runningHeight, word.bottom - word.top);
                // Longer texts are cut to 15 units. A full word has no terminator in chars, so
                // readers must go by length.
                const uint32_t length = std::min<uint32_t>(text.GetLength(), kOcrWordUnits);
                const IDRS::IDRS_WCHAR* buffer = text.GetBuffer();
                spacePending = false;
                for (uint32_t i = 0; i < length; ++i) {
                    word.chars[i] = buffer[i];
                    if (buffer[i] == kKitUnknown) {
                        // Character 31 marks the word as not plain, which keeps it out of
                        // DominantStyleCode, and makes the next word count as having a space
                        // before it.
                        word.flags |= kWordHas31;
                        spacePending = true;
                    }
                }
                word.length = int16_t(length);
                word.textType = uint8_t(
                    TextStyleCode((word.flags & kWordBold) != 0, (word.flags & kWordItalic) != 0, false));
                ++walk->wordCount;
                noTextYet = false;
            } else if (type == IDRS::kMeaningFormatInfo) {
                const int32_t format = IDRS::CMeaningEltFmtNfo(element).GetFmtNfoType();
                // Spaces and line ends ahead of the zone's first text are ignored, so they give
                // neither an empty line nor a leading space.
                if (format == IDRS::kFormatLineEnd && !noTextYet) {
                    spacePending = false;
                    storeLine();
                } else if (format == IDRS::kFormatSpace && !noTextYet) {
                    spacePending = true;
                }
            }
        }
        // Closes the zone's last line. If the kit has just sent a line end, this adds a line
        // without words and with height 0, which is why later steps test for empty lines.
        storeLine();
    }
    return true;
}

void OcrReadLines(const uint8_t* pixels, const uint8_t* grey, int32_t rowWordsMinus1, int32_t greyWordsMinus1,
                  const StaveRecord* staves, int32_t* staveCount, TextItem* items, int32_t* itemCount,
                  TextLine* textLines, int32_t* textLineCount, const CharBoxRecord* boxes, int32_t boxCount,
                  const OcrLineRecord* found, int32_t foundCount) {
    IDRS::COCRContext context;
    auto learn = std::make_unique<CMyLearnCB>();
    int32_t chosen = 0;
    if (!OcrContext_Setup(&context, &chosen)) {
        return;
    }
    std::vector<OcrWordRecord> words(kMaxOcrWords);
    std::vector<OcrLineRecord> lines(kMaxOcrLines);
    OcrWalkState walk{words.data(), 0, lines.data(), 0, 0};
    const int32_t dpi = RecogPageImage.resolution;
    const int32_t imageType = grey != nullptr ? kImageGrey : kImageOneBit;
    bool failed = false;
    {
        // Reader and page are declared outside the try so that the same release below serves both
        // success and failure.
        IDRS::CReader reader;
        IDRS::CPage page;
        // Every kit call of the pass may fail: the page then gets no text and is otherwise read on.
        try {
            reader = IDRS::CReader::Create();
            reader.SetOCRParameters(context);
            page = IDRS::CPage::Create();
            int32_t start = 0;
            for (int32_t l = 0; l < foundCount && walk.wordCount < kMaxOcrWords; ++l) {
                const int32_t end = std::min<int32_t>(found[l].endIndex, boxCount);
                const int32_t first = start;
                // Moved on before the line can be skipped, so the next line still starts at its
                // own first box.
                start = end;
                OcrCutOut cut;
                if (first >= end ||
                    !OcrCutOutLine(pixels, grey, rowWordsMinus1, greyWordsMinus1, boxes, first, end, &cut)) {
                    continue;
                }
                // Holds only a pointer to the cut's rows, so it must not be used once the cut is
                // released below.
                CMyLineReader lineReader(cut.rows, uint32_t(cut.stride));
                // A page resolution under 72, even 0, is passed as 72.
                page.SetSourceImage(cut.width, cut.height, imageType, std::max(kLeastKitResolution, dpi),
                                    lineReader, 1);
                // The origin is saved first because the cut's pixels are released before the kit
                // starts to recognise, so that the two don't occupy memory together.
                const int32_t x0 = cut.column0, y0 = cut.row0;
                cut = OcrCutOut();
                reader.SetOrientationDetectionParameters(0, 0);
                reader.Analyze(page, 0);
                reader.Recognize(page, 0, 0);
                // A full word table ends the reading but is no failure: the words already read are
                // still stored.
                if (!OcrWalkResult(page, x0, y0, &walk)) {
                    break;
                }
            }
        } catch (const IDRS::IDRSException& e) {
            // The flag delays the return until the kit is released; the words read before the
            // failure are then dropped.
            OcrKit_Fail(e);
            failed = true;
        }
        // Every object made from the kit is let go before OcrKit_Unload, since its destructor
        // would otherwise run after the kit is gone.
        page = IDRS::CPage();
        reader = IDRS::CReader();
    }
    context = IDRS::COCRContext();
    learn.reset();
    OcrKit_Unload();
    if (failed) {
        return;
    }
    // The order matters: the lyric test needs the heights from GetLineData, and the style vote
    // must have reached the first word of each line before the texts are stored.
    GetLineData(words.data(), lines.data(), walk.lineCount);
    MarkRowsUnderStaves(words.data(), lines.data(), walk.lineCount, staves, *staveCount);
    VoteLineStyles(words.data(), lines.data(), walk.lineCount);
    StoreRecognisedTexts(words.data(), lines.data(), walk.lineCount, staves, staveCount, items, itemCount,
                         textLines, textLineCount);
}

// Returns true even when the kit fails, since OcrReadLines reports nothing back; the caller can't
// tell that case from a page without text.
bool ReadPageTexts(const uint8_t* pixels, const uint8_t* grey, int32_t rowWordsMinus1,
                   int32_t greyWordsMinus1, const StaveRecord* staves, int32_t* staveCount, TextItem* items,
                   int32_t* itemCount, TextLine* textLines, int32_t* textLineCount) {
    if (ReadingSettings.readText == 0) {
        return true;
    }
    std::vector<CharBoxRecord> boxes(kMaxCharBoxes);
    std::vector<OcrLineRecord> found(kMaxOcrLines);
    int32_t count = 0;
    if (CharBoxList.block != nullptr) {
        const auto* traced = static_cast<const InkObjectBox*>(CharBoxList.block);
        // The tracer's count is held within the 6000 boxes that the copy has room for.
        count = std::clamp(CharBoxList.count, 0, kMaxCharBoxes);
        for (int32_t i = 0; i < count; ++i) {
            boxes[size_t(i)].left = InkBox_Left(traced[i]);
            // The traced edges are inclusive and the records exclusive, hence the added 1: columns
            // 10 to 19 become left 10 and right 20, width 10.
            boxes[size_t(i)].right = int16_t(InkBox_Right(traced[i]) + 1);
            boxes[size_t(i)].top = int16_t(InkBox_Top(traced[i]));
            boxes[size_t(i)].bottom = int16_t(InkBox_Bottom(traced[i]) + 1);
        }
    }
    int32_t foundCount = 0;
    // These steps change the boxes and their count in place. The endIndex values in found refer to
    // the resulting array, so boxes must not be sorted or thinned out between FindTextLines and
    // OcrReadLines.
    FilterCharBoxes(pixels, rowWordsMinus1, boxes.data(), &count);
    RemoveDottedRows(boxes.data(), &count);
    FindTextLines(boxes.data(), &count, found.data(), &foundCount, staves, *staveCount);
    TextPass_PostProgress();
    OcrReadLines(pixels, grey, rowWordsMinus1, greyWordsMinus1, staves, staveCount, items, itemCount,
                 textLines, textLineCount, boxes.data(), count, found.data(), foundCount);
    TextPass_PostProgress();
    // The pass works on its own copy in boxes, so the shared list can go; traced must not be used
    // after this.
    CharBoxList_Free();
    // The service is optional. When set, it is called even if the OCR added no text.
    if (TextPassServices.interpretTextWords != nullptr) {
        TextPassServices.interpretTextWords(items, itemCount, textLines, textLineCount);
    }
    return true;
}
