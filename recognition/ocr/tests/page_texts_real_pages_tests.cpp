// The page texts of real engraved pages (the committed pages of the text pass's tests): the words the OCR
// pass stores, offered to the stave-name reader and to each stave group's text pass as a page is read,
// give the title, the composer at the right margin and the stave name that the piece prints.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "assembly/pagetexts/group_texts.h"
#include "assembly/pagetexts/stave_name_slots.h"
#include "assembly/texts/text_records.h"
#include "documents/page_store/page_buffer.h"
#include "foundation/text/text_conversion.h"
#include "recognition/ocr/ocr_text_pass.h"
#include "recognition/ocr/tests/ocr_test_support.h"
#include "score/streams/page_start_table.h"
#include "tools/benchmark_support/one_bit_page.h"

namespace {

using namespace ocr_test;

// Holds what one call of Read leaves behind. The item and line vectors are allocated at full
// capacity because the passes get bare pointers with no size, so only the entries below itemCount
// and lineCount are meaningful. The staves have no such counter: their vector is cut to the number
// in use.
struct ReadPage {
    std::vector<StaveRecord> staves;
    std::vector<TextItem> items = std::vector<TextItem>(kTextItemsAllocated);
    std::vector<TextLine> lines = std::vector<TextLine>(kTextLinesAllocated);
    int32_t itemCount = 0;
    int32_t lineCount = 0;

    // The texts of one kind, long ones first. With squeezed, without their spaces: the OCR pass stores an
    // opening quote that the engraving sets apart as a word of its own, and joining the words of a page
    // text puts a space after it ("\" Quotes\"").
    std::vector<std::u16string> OfKind(uint8_t kind, bool squeezed = false) const {
        std::vector<std::u16string> out;
        // Takes a bare pointer so that one helper serves both record types; the copy ends at the
        // terminating null, not at the end of the record's array.
        auto add = [&](const char16_t* text) {
            std::u16string t = text;
            if (squeezed)
                t.erase(std::remove(t.begin(), t.end(), u' '), t.end());
            out.push_back(t);
        };
        // Within each array the texts keep their storage order and are not sorted by place on the
        // page. Callers that index the result rely on this, and on the lines standing before the
        // items.
        for (int32_t i = 0; i < lineCount; ++i) {
            if (lines[size_t(i)].kind == kind)
                add(lines[size_t(i)].text);
        }
        for (int32_t i = 0; i < itemCount; ++i) {
            if (items[size_t(i)].kind == kind)
                add(items[size_t(i)].text);
        }
        return out;
    }
    std::string Dump() const {
        std::string out;
        // A generic lambda, since TextLine and TextItem are separate types that share only the
        // kind and text used here.
        auto add = [&](const auto& t) {
            if (t.kind != kTextKindConsumed)
                out += "  [" + std::to_string(t.kind) + "] " + Str_ToUTF8Static(t.text) + "\n";
        };
        for (int32_t i = 0; i < lineCount; ++i)
            add(lines[size_t(i)]);
        for (int32_t i = 0; i < itemCount; ++i)
            add(items[size_t(i)]);
        return out;
    }
};

class PageTextsRealPagesTest : public OcrTest {
protected:
    // The passes work on page-wide globals, so the parts of them that matter here are saved before
    // a test and put back after it. The saving follows the base set-up and the restoring precedes
    // the base tear-down, so the two nest.
    void SetUp() override {
        OcrTest::SetUp();
        std::memcpy(&savedPages_, &PageStartTable, sizeof savedPages_);
        savedCount_ = MainPageBuffer.streamCount;
        std::memcpy(savedNames_, MainPageBuffer.staveNames, sizeof savedNames_);
        std::memcpy(savedLines_, MainPageBuffer.staveLineCounts, sizeof savedLines_);
        std::memcpy(savedTabs_, MainPageBuffer.tablatureFlags, sizeof savedTabs_);
        savedResolution_ = MainPageBuffer.resolution;
        savedPicture_ = MainPageBuffer.pictureInfo;
        // Each test begins with no pages and no streams, whatever an earlier test in the same
        // process left in the tables.
        PageStartTable.pageCount = 0;
        PageStartTable.currentPage = 0;
        MainPageBuffer.streamCount = 0;
    }
    // GoogleTest runs this even when a fatal assertion ends the test body early, so the globals
    // are restored then too.
    void TearDown() override {
        std::memcpy(&PageStartTable, &savedPages_, sizeof savedPages_);
        MainPageBuffer.streamCount = savedCount_;
        std::memcpy(MainPageBuffer.staveNames, savedNames_, sizeof savedNames_);
        std::memcpy(MainPageBuffer.staveLineCounts, savedLines_, sizeof savedLines_);
        std::memcpy(MainPageBuffer.tablatureFlags, savedTabs_, sizeof savedTabs_);
        MainPageBuffer.resolution = savedResolution_;
        MainPageBuffer.pictureInfo = savedPicture_;
        OcrTest::TearDown();
    }

    // Reads the page's texts and runs the stave names and every group's text pass over them, as the
    // recognition task does (a page without notes).
    void Read(const std::string& name, ReadPage* r, const char* pages = "recognition/ocr/tests/pages") {
        const fs::path folder = fs::path(TESSARELLE_SOURCE_DIR) / pages;
        OneBitPage page = ReadOneBitTiff((folder / (name + ".tif")).string());
        // A fatal assertion leaves only this function, which must return void for it; that is why
        // the results go out through r.
        ASSERT_GT(page.width, 0);
        std::ifstream in(folder / (name + ".staves"), std::ios::binary);
        uint8_t bytes[kStaveRecordSize];
        // The file is a plain run of fixed-size records. A shorter remainder at the end makes the
        // read fail and is dropped, and a file that cannot be opened gives no staves, which the
        // check after the loop catches.
        while (in.read(reinterpret_cast<char*>(bytes), sizeof bytes)) {
            r->staves.push_back(StaveRecord_Decode(bytes));
        }
        ASSERT_FALSE(r->staves.empty());
        SetPage(page.width, page.height, 300);
        MainPageBuffer.resolution = 300;
        MainPageBuffer.pictureInfo = PagePictureInfo{page.width, page.height, 0};
        // Works in place on the rows that the next two passes read, so it has to come before them.
        EraseStaveLines(page.rows.data(), page.rowBytes, page.width, page.height, r->staves.data(),
                        int32_t(r->staves.size()));
        int32_t staveCount = int32_t(r->staves.size());
        // Sizes are passed as last indices: a row of 320 bytes has 80 words of 32 bits, so 79 is
        // passed, and the height likewise less one.
        ASSERT_TRUE(Findchars(page.rows.data(), page.rowBytes / 4 - 1, page.height - 1, r->staves.data(),
                              &staveCount));
        ASSERT_TRUE(ReadPageTexts(page.rows.data(), nullptr, page.rowBytes / 4 - 1, 0, r->staves.data(),
                                  &staveCount, r->items.data(), &r->itemCount, r->lines.data(),
                                  &r->lineCount));
        // Both passes above get the count by pointer and may change it, so the vector is brought
        // into step before the staves are used again.
        r->staves.resize(size_t(staveCount));
        ASSERT_TRUE(InterpretPageTexts(r->items.data(), &r->itemCount, r->lines.data(), &r->lineCount,
                                       r->staves.data(), &staveCount));
        // One blank record each gives the pass a valid pointer, which data() of an empty vector
        // need not be; the counts stay zero.
        std::vector<NoteRecord> notes(1);
        std::vector<SymbolRecord> symbols(1);
        int32_t noteCount = 0, symbolCount = 0, arcCount = 0, lineRecordCount = 0;
        // Calls the pass once per system, with the index of its first stave. Staves of systems 0,
        // 0, 1, 1, 1 give calls at 0 and 2. The inner loop moves on by at least one stave, so the
        // outer one ends, but a system's staves must be adjacent.
        for (int32_t first = 0; first < staveCount;) {
            ASSERT_TRUE(InterpretGroupTexts(r->items.data(), &r->itemCount, r->lines.data(), &r->lineCount,
                                            r->staves.data(), staveCount, notes.data(), &noteCount, first,
                                            symbols.data(), &symbolCount, nullptr, &arcCount, nullptr,
                                            &lineRecordCount));
            const int16_t system = r->staves[size_t(first)].system;
            while (first < staveCount && r->staves[size_t(first)].system == system)
                ++first;
        }
    }

private:
    PageStartTableRecord savedPages_{};
    int32_t savedCount_ = 0;
    // The byte counts of the copies come from these arrays, so their element types and dimensions
    // must equal those in the page buffer.
    char16_t savedNames_[kStreamTableEntries][kStaveNameUnits] = {};
    int32_t savedLines_[kStreamTableEntries] = {};
    int16_t savedTabs_[kStreamTableEntries] = {};
    int32_t savedResolution_ = 0;
    PagePictureInfo savedPicture_{};
};

TEST_F(PageTextsRealPagesTest, TitleOfALayoutPage) {
    ScanOcrLanguages();
    ReadPage r;
    Read("52a", &r);
    // Comparing whole vectors also checks the number: a second text taken for a title would fail
    // here.
    EXPECT_EQ(r.OfKind(kTextKindTitle), std::vector<std::u16string>{u"Layout options"}) << r.Dump();
}

TEST_F(PageTextsRealPagesTest, QuotesInTitleComposerAndStaveName) {
    ScanOcrLanguages();
    ReadPage r;
    Read("51b", &r);
    std::printf("51b:\n%s", r.Dump().c_str());
    EXPECT_EQ(r.OfKind(kTextKindTitle, true), std::vector<std::u16string>{u"\"Quotes\"inheaderfields"});
    EXPECT_EQ(r.OfKind(kTextKindComposer, true), std::vector<std::u16string>{u"Some\"Tester\"Name"});
    // The name is looked up in the page buffer, not in r, and with its spaces kept, so a gap after
    // the opening quote would fail.
    EXPECT_EQ(std::u16string(MainPageBuffer.staveNames[1]), u"Staff \"test\"") << r.Dump();
}

// 51c keeps the engraver's tagline under its two lines of rights (tools/page_text_pages/).
TEST_F(PageTextsRealPagesTest, CopyrightTakesTheLinesUnderItAndTheComposerStandsAtTheRightMargin) {
    ScanOcrLanguages();
    ReadPage r;
    Read("51c", &r, "assembly/pagetexts/tests/pages");
    std::printf("51c:\n%s", r.Dump().c_str());
    EXPECT_EQ(r.OfKind(kTextKindComposer), std::vector<std::u16string>{u"Joe User"});
    const std::vector<std::u16string> rights = r.OfKind(kTextKindCopyright);
    // Fatal, because the checks below index three entries.
    ASSERT_EQ(rights.size(), 3u);
    EXPECT_EQ(rights[0], u"Copyright \u00A9 XXXX by Y. ZZZZ.");
    EXPECT_EQ(rights[1], u"Released to the public domain.");
    // Only a part of the tagline is looked for, so the rest of its wording may differ.
    EXPECT_NE(rights[2].find(u"Music engraving"), std::u16string::npos);
    EXPECT_TRUE(r.OfKind(kTextKindTitle).empty());
}

}  // namespace
