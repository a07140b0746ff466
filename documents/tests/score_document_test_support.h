// Helpers for the score document, page command and backup tests: a page store fixture with the open
// score's state reset, a small two-stave score of two pages made on purpose (every position field kind,
// one page with a data file and one without), and readers of the streams and files it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "documents/page_store/page_data_files.h"
#include "documents/score_document/open_score_pages.h"
#include "documents/score_document/recent_documents.h"
#include "documents/score_document/score_document.h"
#include "documents/score_document/score_document_services.h"
#include "documents/score_document/score_pages.h"
#include "documents/score_document/score_settings.h"
#include "documents/tests/page_store_test_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/text/wide_adapters.h"
#include "platform/clock/process_clock.h"
#include "score/editing/caret.h"
#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"
#include "score/items/span_anchoring.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"

namespace score_document_test {

using Bytes = std::vector<uint8_t>;
using page_store_test::ReadBytes;
using page_store_test::U16;
using page_store_test::WriteBytes;

// Replaces everything in one slot, leaving other slots alone. ASSERT_TRUE returns from this
// function only, so after a failed reservation the caller carries on unless it checks for a fatal
// failure itself.
inline void SetStream(int slot, const Bytes& bytes) {
    // Zeroed first, so that leaving through the assertion below does not keep the old length
    // standing.
    ScoreStreamTable.used[slot] = 0;
    ASSERT_TRUE(ScoreStream_Reserve(slot, static_cast<int32_t>(bytes.size()) + 8));
    // The data pointer of an empty vector may be null, and memcpy must not be given null even for
    // zero bytes.
    if (!bytes.empty()) {
        std::memcpy(ScoreStreamTable.base[slot], bytes.data(), bytes.size());
    }
    ScoreStreamTable.used[slot] = static_cast<int32_t>(bytes.size());
}

// Returns a copy, so the result keeps its bytes when the slot is later refilled or freed. A slot
// without memory and a slot with nothing used both give an empty vector.
inline Bytes StreamOf(int slot) {
    const uint8_t* base = ScoreStreamTable.base[slot];
    const int32_t used = ScoreStreamTable.used[slot];
    return base == nullptr || used <= 0 ? Bytes{} : Bytes(base, base + used);
}

// What the open score's document holds, for comparing one state with another.
struct ScoreSnapshot {
    std::vector<Bytes> streams;
    int32_t pageCount = 0;
    int32_t streamCount = 0;
    int32_t pageWidth = 0;
    std::vector<int32_t> pageIds;
    std::vector<int32_t> numbers;
    std::u16string firstName;
    // Every field takes part. A field added to the snapshot has to be added here and filled in
    // Snapshot, or tests will not notice a difference in it.
    bool operator==(const ScoreSnapshot& other) const {
        return streams == other.streams && pageCount == other.pageCount && streamCount == other.streamCount &&
               pageWidth == other.pageWidth && pageIds == other.pageIds && numbers == other.numbers &&
               firstName == other.firstName;
    }
};

// GoogleTest finds this function through the namespace of its argument and uses it when a
// comparison fails, so it has to stay in the same namespace as ScoreSnapshot. Of the name only the
// length is printed: two different names of equal length look alike in the message.
inline void PrintTo(const ScoreSnapshot& shot, std::ostream* out) {
    *out << "pages " << shot.pageCount << ", slots " << shot.streamCount << ", width " << shot.pageWidth
         << ", first name " << shot.firstName.size() << " units, ids";
    for (int32_t id : shot.pageIds) {
        *out << " " << id;
    }
    *out << ", numbers";
    for (int32_t number : shot.numbers) {
        *out << " " << number;
    }
    for (size_t slot = 0; slot < shot.streams.size(); ++slot) {
        if (!shot.streams[slot].empty()) {
            *out << "\n  slot " << slot << ":";
            // Without the cast a uint8_t would print as a character. Each byte switches back to
            // decimal, because the slot numbers go to the same stream.
            for (uint8_t byte : shot.streams[slot]) {
                *out << " " << std::hex << static_cast<int>(byte) << std::dec;
            }
        }
    }
}

inline ScoreSnapshot Snapshot() {
    ScoreSnapshot shot;
    // The slots in use; the others carry only the markers of stave 1 once a document is read.
    for (int slot = 0; slot < MainPageBuffer.streamCount && slot < kStreamSlots; ++slot) {
        shot.streams.push_back(StreamOf(slot));
    }
    shot.pageCount = PageStartTable.pageCount;
    shot.streamCount = MainPageBuffer.streamCount;
    shot.pageWidth = ScorePages.pageWidth;
    // The loop stops at the table size even if the count is larger, while the count itself is
    // recorded unchanged above.
    for (int32_t p = 0; p < PageStartTable.pageCount && p < kMaxScorePages; ++p) {
        shot.pageIds.push_back(ScorePages.pageIds[p]);
        // Numbers are kept as unsigned 16-bit values: 5 stays 5, and the -1 of a page without a
        // data file is recorded as 65535.
        shot.numbers.push_back(static_cast<uint16_t>(ScorePages.table[p].number));
    }
    // Only the name of stave 1 is recorded, so a change to another stave's name does not make two
    // snapshots differ.
    shot.firstName = MainPageBuffer.staveNames[1];
    return shot;
}

// Item makers. Text items use the long layout (3-byte head) unless said.
inline Bytes TextItem(int subKind, const Bytes& body, int headSize = 3) {
    // The first byte holds the sub kind above the low three bits, which are 7; the body length
    // follows, low byte first. Sub kind 2 with a body of 300 bytes starts 0x17, 0x2C, 0x01. With
    // the short head only the low length byte is written, so such a body may have at most 255
    // bytes.
    Bytes item = {static_cast<uint8_t>((subKind << 3) | 7), static_cast<uint8_t>(body.size() & 0xFF)};
    if (headSize == 3) {
        item.push_back(static_cast<uint8_t>(body.size() >> 8));
    }
    item.insert(item.end(), body.begin(), body.end());
    return item;
}

// Low byte first: 1001 becomes 0xE9, 0x03. Bits above the sixteenth are dropped.
inline Bytes Le16(uint32_t value) {
    return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>(value >> 8)};
}

// A part written as one constant in braces is a single byte with that value, not a vector of that
// length.
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A valid page data file of code 6 with no staves: head, item count 0, data id, width, height, origin.
inline std::string PageDataFile(uint32_t dataId) {
    std::string bytes;
    // The head is 6 * 256 = 1536, which puts the code in the second byte and leaves the lowest
    // byte zero.
    for (uint32_t value : {6u * 256u, 0u, dataId, 0u, 0u, 0u, 0u}) {
        page_store_test::Put32(&bytes, value);
    }
    return bytes;
}

class ScoreDocumentTest : public page_store_test::PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        ResetScoreState();
    }
    // The score state is global and outlives the fixture object, so it is reset here as well as in
    // SetUp, along with any clock source a test installed. The base fixture is taken down last,
    // the reverse of SetUp.
    void TearDown() override {
        ResetScoreState();
        Clock_SetSource({});
        PageStoreTest::TearDown();
    }

    static void ResetScoreState() {
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            ScoreStream_Free(slot);
            ScoreStreamTable.used[slot] = 0;
            MainPageBuffer.staveNames[slot][0] = 0;
            MainPageBuffer.staveLineCounts[slot] = 0;
            MainPageBuffer.tablatureFlags[slot] = 0;
            ScoreViewServices.StaveHidden[slot] = 0;
        }
        MainPageBuffer.streamCount = 0;
        std::memset(&ScoreSettings, 0, sizeof ScoreSettings);
        // Has to follow the memset, which would wipe it.
        ScoreSettings.secondSize = kNewDocumentSecondSize;
        ScoreDocumentServices = ScoreDocumentServiceState{};
        RecentDocuments.count = 0;
        SetStreamVersion(kStreamVersionCurrent);
        std::memset(&PageStartTable, 0, sizeof PageStartTable);
        LayoutItemTable.count = 0;
        Editing.caret = -1;
        Editing.selectionCount = 0;
        autoPageMargins = false;
        scoreOpenCheck = false;
        // Entries are set to -1 because zero could pass for a real page id, data id or number.
        for (int32_t p = 0; p < kMaxScorePages; ++p) {
            ScorePages.pageIds[p] = -1;
            ScorePages.dataIds[p] = -1;
            ScorePages.table[p] = ScorePageEntry{-1, -1, -1};
        }
    }

    // Two staves over two pages. Slot 0 holds a title at x 1001, y 65535; stave 1 has offsets of 127
    // (one flagged), a hairpin from x -101, a chord, a rest and a bar line code 9; page 1 has its data
    // file (number 5), page 2 has none.
    void MakeTwoPageScore() {
        // Each of the three streams has one page break and one end mark, which is what makes the
        // score two pages long.
        SetStream(0, Join({TextItem(kTextTitle, Join({Le16(1001), Le16(65535), {'T', 0}})),
                           {kPageBreak},
                           TextItem(kTextPageNumber, Join({Le16(20), Le16(30), {'2', 0}})),
                           {kEndOfStream}}));
        // In the lyric, 0xFF and 0x7F both hold 127 in their low seven bits, and the first also
        // has the top bit set. The lone 0x48 is the bar line: 9 shifted left by three bits.
        const Bytes stave1Page1 = Join({{0x09, 0x00},                          // treble clef
                                        {0x23, 0x05},                          // 4/4
                                        {0x0C, 0x40, 0x1C, 0x00, 0x10, 0x10},  // chord, one head
                                        {0x55, 0x01},                          // dotted quarter rest
                                        TextItem(kTextLyric, {0xFF, 0x7F, 'l', 0}),
                                        {0x48},
                                        {kEndOfSystem},
                                        {kPageBreak}});
        const Bytes stave1Page2 = Join({TextItem(kTextCrescendo, {101, 0x80, 0x85, 40, 0, 3, 9}),
                                        {0x00},
                                        {kEndOfSystem},
                                        {kEndOfStream}});
        SetStream(1, Join({stave1Page1, stave1Page2}));
        SetStream(2, Join({{0x39, 0x00},
                           {0x23, 0x05},
                           {0x00},
                           {kEndOfSystem},
                           {kPageBreak},
                           {0x0C, 0x00, 0x00, 0x00, 0x00, 0x0E},
                           {kEndOfSystem},
                           {kEndOfStream}}));
        // Slot 0 counts too, so two staves make three streams.
        MainPageBuffer.streamCount = 3;
        u16copy_bounded(MainPageBuffer.staveNames[1], kStaveNameUnits, u"Piano");
        u16copy_bounded(MainPageBuffer.staveNames[2], kStaveNameUnits, u"Violin");
        MainPageBuffer.staveLineCounts[1] = 5;
        MainPageBuffer.staveLineCounts[2] = 5;
        ScorePages.pageWidth = 1001;
        ScorePages.pageHeight = 1414;
        ScoreSettings.staveSize = 4;
        // Needs the streams and their count in place. The page entries are filled in afterwards,
        // once the two pages are confirmed.
        ASSERT_TRUE(ScorePages_Index());
        ASSERT_EQ(PageStartTable.pageCount, 2);
        ScorePages.table[0] = ScorePageEntry{5, 300, 1234};
        ScorePages.table[1] = ScorePageEntry{-1, 300, 1235};
        ScorePages.pageIds[0] = 1234;
        ScorePages.pageIds[1] = 1235;
        // Must equal the id written into the data file below.
        ScorePages.dataIds[0] = 77;
        ScorePages.dataIds[1] = -1;
        char16_t folder[kPathCapacity];
        PageFolderPath(folder, 5, true);
        // The folder has to exist before the data file can be written into it.
        File_MakeFolder(folder);
        char16_t data[kPathCapacity];
        PageDataPath(data, 5, true);
        WriteBytes(Str_ToUTF8Static(data), PageDataFile(77));
    }

    std::string DocPath(const std::string& name) const { return Home() + "/" + name; }
    std::u16string DocPath16(const std::string& name) const { return U16(DocPath(name)); }

    // Saves with every option off or zero. The temporary path string lives until the call has
    // returned, so its pointer stays valid throughout.
    bool Save(const std::string& name) {
        return SaveScoreDocument(DocPath16(name).c_str(), false, 0, false, false, 0, false);
    }
    int Open(const std::string& name, bool noQuestions = false, bool asBackup = false) {
        return OpenScoreDocument(DocPath16(name).c_str(), noQuestions, asBackup);
    }
};

}  // namespace score_document_test
