// Score documents: the layout written, the round trip through a save and an open, the older versions,
// the stave and page limits, the safe replacement of the file, the deletion of working copies, and the
// questions and refusals of an open.
#include <signal.h>
#include <sys/resource.h>

#include "documents/score_document/score_document_items.h"
#include "documents/tests/score_document_test_support.h"
#include "foundation/files/paths.h"
#include "foundation/text/wide_adapters.h"

namespace score_document_test {
namespace {

using page_store_test::Get32;

// Offsets of a "Manscrpt" document's fixed fields.
constexpr size_t kVersionAt = 30;
// The 9 header bytes and the 21 bytes of the maker's name, each with its closing zero, put the
// version at 30 and the width right after it.
constexpr size_t kWidthAt = 31;
// Width and height take bytes 31 to 34 and the stave size byte 35. The slot records start directly
// after this count.
constexpr size_t kSlotCountAt = 38;

// The order of the names is whatever the directory gives, so callers compare only how many there
// are.
std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST_F(ScoreDocumentTest, SavedDocumentBeginsWithItsHeaderMakerVersionAndHalvedSizes) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    const std::string bytes = ReadBytes(DocPath("score.opt"));
    // Guards the direct indexing below, which would otherwise read past the end of a document cut
    // short.
    ASSERT_GT(bytes.size(), kSlotCountAt);
    EXPECT_EQ(bytes.substr(0, 9), std::string("Manscrpt\0", 9));
    EXPECT_EQ(bytes.substr(9, 21), std::string("Quorvalen Tessarelle\0", 21));
    EXPECT_EQ(bytes[kVersionAt], 5);
    // 1,001 is halved upwards to 501, stored low byte first as 0xF5, 0x01. The casts are needed
    // because 0xF5 in a signed char would spread its sign over the upper bits.
    EXPECT_EQ(static_cast<uint8_t>(bytes[kWidthAt]) | (static_cast<uint8_t>(bytes[kWidthAt + 1]) << 8), 501);
    EXPECT_EQ(static_cast<uint8_t>(bytes[kWidthAt + 2]) | (static_cast<uint8_t>(bytes[kWidthAt + 3]) << 8),
              707);
    EXPECT_EQ(bytes[kWidthAt + 4], 2);  // stave size 4
    // Slot 0 with the page texts and two staves.
    EXPECT_EQ(bytes[kSlotCountAt], 3);
    // The recent documents and the document's name follow a plain save.
    EXPECT_EQ(RecentDocuments.count, 1);
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentName), u"score");
    // No temporary file is left beside it.
    EXPECT_EQ(FolderEntries(Home()).size(), 2u);  // "Quorvalen" and the document
}

TEST_F(ScoreDocumentTest, SaveOpenSaveGivesIdenticalBytes) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("first.opt"));
    ResetScoreState();
    ASSERT_EQ(Open("first.opt"), 1);
    ASSERT_TRUE(Save("second.opt"));
    // The first save already rounds, so the second has nothing left to lose: 1,001 is written as
    // 501, read as 1,002 and written as 501 again.
    EXPECT_EQ(ReadBytes(DocPath("first.opt")), ReadBytes(DocPath("second.opt")));
}

TEST_F(ScoreDocumentTest, OpenRebuildsStreamsPagesAndDataFiles) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    // Kept before the reset, which empties the streams. Stave 2 comes back byte for byte.
    const Bytes stave2 = StreamOf(2);
    // Without the reset, the checks below could pass on values left over from building the score.
    ResetScoreState();
    ASSERT_EQ(Open("score.opt"), 1);

    EXPECT_EQ(MainPageBuffer.streamCount, 3);
    EXPECT_EQ(PageStartTable.pageCount, 2);
    EXPECT_EQ(PageStartTable.currentPage, 1);
    EXPECT_EQ(ScorePages.pageWidth, 1002);  // 1,001 stored as 501
    EXPECT_EQ(ScoreSettings.staveSize, 4);
    EXPECT_EQ(std::u16string(MainPageBuffer.staveNames[1]), u"Piano");
    EXPECT_EQ(MainPageBuffer.staveLineCounts[2], 5);
    EXPECT_EQ(StreamOf(2), stave2);
    EXPECT_EQ(ScorePages.pageIds[0], 1234);
    EXPECT_EQ(ScorePages.dataIds[0], 77);
    EXPECT_EQ(ScorePages.table[0].number, 5);
    EXPECT_EQ(ScorePages.table[0].value, 300);
    EXPECT_EQ(ScorePages.table[1].id, 1235);
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentPath), DocPath16("score.opt"));
    EXPECT_EQ(ScoreDocumentServices.documentSaved, 1);
    EXPECT_EQ(StreamVersion(), kStreamVersionCurrent);
    // The embedded data file is back in the working folder.
    char16_t data[kPathCapacity];
    PageDataPath(data, 5, true);
    // 77 is the data id of page 1, and 5 is the number that names its file.
    EXPECT_EQ(ReadBytes(Str_ToUTF8Static(data)), PageDataFile(77));
}

TEST_F(ScoreDocumentTest, PositionsComeBackDoubledAndSaturated) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    ResetScoreState();
    ASSERT_EQ(Open("score.opt"), 1);

    const Bytes texts = StreamOf(0);
    // Title x 1,001 -> 501 -> 1,002; y 65,535 -> 32,768 -> 65,535, not wrapped to 0.
    EXPECT_EQ(texts[3] | (texts[4] << 8), 1002);
    // Twice 32,768 is 65,536, one more than 16 bits hold, so the doubling stops at 65,535.
    EXPECT_EQ(texts[5] | (texts[6] << 8), 65535);

    const Bytes stave = StreamOf(1);
    // The lyric after clef, time, chord and rest: flagged 127 and plain 127 keep their flag bit as it was.
    const size_t lyric = 2 + 2 + 6 + 2;
    // The low three bits, 7, mark a text item and the upper five hold its kind. The assertion
    // keeps the offsets below from being checked against some other item.
    ASSERT_EQ(stave[lyric], (kTextLyric << 3) | 7);
    // The 127 in the low seven bits goes 127, 64, 127, since 128 does not fit, and the flag in bit
    // 7 is carried along unchanged.
    EXPECT_EQ(stave[lyric + 3], 0xFF);
    EXPECT_EQ(stave[lyric + 4], 0x7F);
    // The hairpin on page 2: x1 -101 -> 51 with its sign -> -102; y1 5 with flag -> 3 -> 6.
    const size_t hairpin = static_cast<size_t>(PageStartTable.rows[1][1]);
    ASSERT_EQ(stave[hairpin], (kTextCrescendo << 3) | 7);
    EXPECT_EQ(stave[hairpin + 3], 102);
    // The sign is the top bit of the 16-bit field and not a two's complement, so -102 is 102 in
    // the low byte and 0x80 in the high byte.
    EXPECT_EQ(stave[hairpin + 4], 0x80);
    EXPECT_EQ(stave[hairpin + 5], 0x86);
    EXPECT_EQ(stave[hairpin + 9], 10);  // size 9 -> 5 -> 10
}

TEST(ScoreDocumentItemsTest, OlderVersionsLoseWhatTheyCannotHold) {
    struct Case {
        const char* what;
        Bytes item;
        int version;
        Bytes expected;
    };
    // Each conversion keeps the item's length. Hiding bit 7 is dropped from the key (0xBA to
    // 0x3A), a chord's byte 2 loses bits 2 to 4 (0xFF to 0xE3), and a single rest keeps only its
    // low bits (0x3F to 0x03), while a multibar rest needs them for its count. The ending becomes
    // text kind 0: its extra byte 0x03 is cut, the letters move forward by one and a zero fills
    // the end. Its length field stays 5, as 3 + 5 = 8 bytes.
    const std::vector<Case> cases = {
        {"bar line 9 before version 5", {0x48}, 4, {0x00}},
        {"bar line 9 in version 5", {0x48}, 5, {0x48}},
        {"percussion clef before version 4", {0x51, 0x02}, 3, {0x09, 0x02}},
        {"percussion clef in version 4", {0x51, 0x02}, 4, {0x51, 0x02}},
        {"hidden key", {0xBA}, 4, {0x3A}},
        {"chord", {0x04, 0x00, 0xFF, 0x00, 0x00}, 4, {0x04, 0x00, 0xE3, 0x00, 0x00}},
        {"chord byte 4 bit 4 before version 4",
         {0x04, 0x00, 0x00, 0x00, 0x10},
         3,
         {0x04, 0x00, 0x00, 0x00, 0xF0}},
        {"rest voice bit", {0x55, 0xC0}, 3, {0x55, 0x80}},
        {"single rest", {0x55, 0x3F}, 4, {0x55, 0x03}},
        {"multibar rest keeps its count", {0x5D, 0x3F}, 4, {0x5D, 0x3F}},
        {"span voice bit", {0x0E, 0x00, 0xC0, 0x00, 0x00}, 3, {0x0E, 0x00, 0x80, 0x00, 0x00}},
        {"pedal", {0x56, 0x00, 0x00, 0x01, 0x00}, 4, {0xFE, 0x00, 0x00, 0x01, 0x00}},
        {"coda", {0x4F, 0x02, 0x00, 0x01, 0x02}, 4, {0x07, 0x02, 0x00, 0x01, 0x02}},
        {"ending",
         {0x67, 0x05, 0x00, 0x01, 0x02, 0x03, 'A', 'B'},
         4,
         {0x07, 0x05, 0x00, 0x01, 0x02, 'A', 'B', 0}},
    };
    for (const Case& c : cases) {
        // The conversion works in place, so it gets a copy and the table stays as written.
        Bytes item = c.item;
        ScoreDocItems_ConvertForVersion(item.data(), static_cast<int32_t>(item.size()), c.version, 3);
        EXPECT_EQ(item, c.expected) << c.what;
    }
}

TEST(ScoreDocumentItemsTest, OldDocumentsGetTheirBitsRepaired) {
    struct Case {
        Bytes item;
        Bytes expected;
    };
    // The repairs depend on a marking bit. A span loses its top two bits when both are set (0xC5
    // to 0x05) but keeps bit 6 when it stands alone (0x45). A chord whose byte 4 has bit 4 set
    // loses bits 3 and 4 (0x1F to 0x07), while 0x0F without that bit stays.
    const std::vector<Case> cases = {
        {{0x0E, 0x00, 0xC5, 0x00, 0x00}, {0x0E, 0x00, 0x05, 0x00, 0x00}},
        {{0x0E, 0x00, 0x45, 0x00, 0x00}, {0x0E, 0x00, 0x45, 0x00, 0x00}},
        {{0x55, 0xC1}, {0x55, 0x01}},
        {{0x04, 0x00, 0x00, 0x00, 0x1F}, {0x04, 0x00, 0x00, 0x00, 0x07}},
        {{0x04, 0x00, 0x00, 0x00, 0x0F}, {0x04, 0x00, 0x00, 0x00, 0x0F}},
    };
    for (const Case& c : cases) {
        Bytes item = c.item;
        ScoreDocItems_RepairOldItem(item.data(), static_cast<int32_t>(item.size()));
        EXPECT_EQ(item, c.expected);
    }
}

TEST_F(ScoreDocumentTest, DocumentSavedForVersion3ConvertsItemsAndKeeps16BitNames) {
    MakeTwoPageScore();
    // The sixth argument is the version to write; the other saves of this file that spell out
    // their arguments pass 0 there.
    ASSERT_TRUE(SaveScoreDocument(DocPath16("v3.opt").c_str(), false, 0, false, false, 3, false));
    const std::string bytes = ReadBytes(DocPath("v3.opt"));
    EXPECT_EQ(bytes[kVersionAt], 3);
    // Slot 1's name follows slot 0's record: find "Piano" as 16-bit units.
    const std::string piano("P\0i\0a\0n\0o\0\0\0", 12);
    EXPECT_NE(bytes.find(piano), std::string::npos);
    ResetScoreState();
    ASSERT_EQ(Open("v3.opt"), 1);
    const Bytes stave = StreamOf(1);
    // The chord follows the 2-byte clef and the 2-byte time signature.
    EXPECT_EQ(stave[4 + 2], 0x00);              // chord byte 2: bits 2-4 cleared
    // The lyric starts at byte 12 and is 7 bytes long, 3 of head and 4 of contents, so the bar
    // line stands at byte 19.
    EXPECT_EQ(stave[2 + 2 + 6 + 2 + 7], 0x00);  // bar line 9 written as a normal bar line
}

TEST_F(ScoreDocumentTest, DocumentOfVersion2KeepsItsVersionAnd8BitNames) {
    // Must come before the stream is built and indexed: text items of version 2 have a 2-byte
    // head, and walking them with 3 bytes would miss the item ends.
    SetStreamVersion(2);
    // The last argument gives the lyric its 2-byte head. Its positions 4 and 6 are even, so they
    // survive halving and doubling, and the streams can be compared whole.
    SetStream(1, Join({{0x09, 0x00}, TextItem(kTextLyric, {4, 6, 'a'}, 2), {kEndOfSystem}, {kEndOfStream}}));
    MainPageBuffer.streamCount = 2;
    u16copy_bounded(MainPageBuffer.staveNames[1], kStaveNameUnits, u"Fl\u00FBte");
    ASSERT_TRUE(ScorePages_Index());
    ASSERT_TRUE(Save("v2.opt"));
    const std::string bytes = ReadBytes(DocPath("v2.opt"));
    EXPECT_EQ(bytes[kVersionAt], 2);
    // The hex escape ends at the t, which is no hex digit; a letter from a to f there would have
    // been taken into it. The six bytes include the closing zero.
    EXPECT_NE(bytes.find(std::string("Fl\x9Ete\0", 6)), std::string::npos);  // Mac OS Roman u-circumflex
    ResetScoreState();
    ASSERT_EQ(Open("v2.opt"), 1);
    EXPECT_EQ(StreamVersion(), 2);
    EXPECT_EQ(std::u16string(MainPageBuffer.staveNames[1]), u"Fl\u00FBte");
    EXPECT_EQ(StreamOf(1),
              Join({{0x09, 0x00}, TextItem(kTextLyric, {4, 6, 'a'}, 2), {kEndOfSystem}, {kEndOfStream}}));
}

TEST_F(ScoreDocumentTest, VersionOneDocumentsSkipTheirPageSection) {
    SetStreamVersion(1);
    SetStream(1, {0x00, kEndOfSystem, kEndOfStream});
    MainPageBuffer.streamCount = 2;
    ASSERT_TRUE(ScorePages_Index());
    // Set to values other than -1, so that finding -1 after the open shows that the ids were not
    // taken from the document.
    ScorePages.pageIds[0] = 99;
    ScorePages.dataIds[0] = 98;
    ASSERT_TRUE(Save("v1.opt"));
    ResetScoreState();
    ASSERT_EQ(Open("v1.opt"), 1);
    EXPECT_EQ(ScorePages.pageIds[0], -1);
    EXPECT_EQ(ScorePages.dataIds[0], -1);
}

TEST_F(ScoreDocumentTest, OneStaveScoreLendsItsMarkersToEveryUnusedSlot) {
    SetStream(1, {0x09, 0x00, 0x00, kEndOfSystem, kPageBreak, 0x00, kEndOfSystem, kEndOfStream});
    MainPageBuffer.streamCount = 2;
    ASSERT_TRUE(ScorePages_Index());
    ASSERT_TRUE(Save("one.opt"));
    // Only slot 0 and the one stave are written; the slots checked below get their contents on the
    // open.
    EXPECT_EQ(ReadBytes(DocPath("one.opt"))[kSlotCountAt], 2);
    ResetScoreState();
    ASSERT_EQ(Open("one.opt"), 1);
    // Stave 1 with its clef and bar lines taken out. Only the ends of systems and pages remain, so
    // every slot has the same page structure.
    const Bytes markers = {kEndOfSystem, kPageBreak, kEndOfSystem, kEndOfStream};
    EXPECT_EQ(StreamOf(2), markers);
    // Slot 64 is the last of the 65.
    EXPECT_EQ(StreamOf(64), markers);
    EXPECT_EQ(PageStartTable.pageCount, 2);
}

// A two-stave score whose positions are all even comes back as it was, through a plain open and through
// a snapshot reopened over it: the same three slots, no further stave; the slots after them carry only the
// markers of stave 1, with nothing of their own.
TEST_F(ScoreDocumentTest, TwoStaveScoreComesBackWithTheSameStreamsAndNoFurtherStave) {
    struct Case {
        const char* what;
        bool backup;
    };
    const Case kCases[] = {{"plain document", false}, {"undo snapshot", true}};
    for (const Case& c : kCases) {
        ResetScoreState();
        MakeTwoPageScore();
        // The fixture's odd positions made even: title x 1,002; hairpin x1 -102, y1 6 flagged, y2 4, size 10.
        Bytes texts = StreamOf(0);
        // The title's x goes from 0x3E9 to 0x3EA, 1,001 to 1,002. Its y of 65,535 may stay odd,
        // since it saturates back to the same value; so do the lyric's 127s.
        texts[3] = 0xEA;
        SetStream(0, texts);
        Bytes stave1 = StreamOf(1);
        // The hairpin is the first item of page 2 in stave 1.
        const size_t hairpin = static_cast<size_t>(PageStartTable.rows[1][1]);
        ASSERT_EQ(stave1[hairpin], (kTextCrescendo << 3) | 7);
        stave1[hairpin + 3] = 102;
        stave1[hairpin + 5] = 0x86;
        stave1[hairpin + 8] = 4;
        stave1[hairpin + 9] = 10;
        SetStream(1, stave1);
        std::vector<Bytes> before;
        for (int slot = 0; slot < kStreamSlots; ++slot) {
            before.push_back(StreamOf(slot));
        }
        // Slot 3 starts empty, so the markers found there later can come only from the open.
        ASSERT_TRUE(before[3].empty());

        const std::u16string path = DocPath16("two.opt");
        ASSERT_TRUE(SaveScoreDocument(path.c_str(), c.backup, 0, c.backup, c.backup, 0, c.backup));
        const std::string bytes = ReadBytes(DocPath("two.opt"));
        // The header "Backup" with its zero is 7 bytes instead of 9, which moves the count forward
        // by 2, and the filler bytes of a backup move it back.
        EXPECT_EQ(bytes[c.backup ? kSlotCountAt - 2 + kBackupFillerBytes : kSlotCountAt], 3) << c.what;
        // A snapshot is reopened over the score it was taken from, as undo does it, so only the
        // plain document starts from an empty state.
        if (!c.backup) {
            ResetScoreState();
        }
        ASSERT_EQ(OpenScoreDocument(path.c_str(), c.backup, c.backup), 1) << c.what;

        EXPECT_EQ(MainPageBuffer.streamCount, 3) << c.what;
        EXPECT_EQ(PageStartTable.pageCount, 2) << c.what;
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(StreamOf(slot), before[slot]) << c.what << ", slot " << slot;
        }
        EXPECT_EQ(std::u16string(MainPageBuffer.staveNames[2]), u"Violin") << c.what;
        // No stave name may appear in a slot that only borrowed its markers.
        EXPECT_EQ(MainPageBuffer.staveNames[3][0], 0) << c.what;
        const Bytes markers = {kEndOfSystem, kPageBreak, kEndOfSystem, kEndOfStream};
        for (int slot = 3; slot < kStreamSlots; ++slot) {
            EXPECT_EQ(StreamOf(slot), markers) << c.what << ", slot " << slot;
        }
    }
}

// The open score takes the "Automatic page margins" setting into its own copy on an open, but a snapshot
// reopened by undo keeps the copy it had; either open arms the check of the first anchoring.
TEST_F(ScoreDocumentTest, OpenTakesTheMarginSettingAndArmsTheOpenCheck) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    // The same score in backup form, which only an open of that kind accepts.
    ASSERT_TRUE(SaveScoreDocument(DocPath16("snapshot").c_str(), true, 0, true, true, 0, true));
    struct Case {
        const char* file;
        bool snapshot;
        uint8_t setting;
        bool copyBefore;
        bool copyAfter;
    };
    // In every row but the third the setting or the old copy would give a different answer if the
    // wrong one were used; the third differs too, with setting 1 against an old copy of 0.
    const Case kCases[] = {
        {"score.opt", false, 1, false, true},
        {"score.opt", false, 0, true, false},
        {"snapshot", true, 1, false, false},
        {"snapshot", true, 0, true, true},
    };
    for (const Case& c : kCases) {
        ScoreDocumentServices.autoPageMarginsSetting = c.setting;
        // Preset to the value before the open, because the opens of earlier rows have already
        // changed it.
        autoPageMargins = c.copyBefore;
        // Cleared in each round, so that a true below comes from this open.
        scoreOpenCheck = false;
        ASSERT_EQ(Open(c.file, c.snapshot, c.snapshot), 1) << c.file;
        EXPECT_EQ(autoPageMargins, c.copyAfter) << c.file << " " << int{c.setting};
        EXPECT_TRUE(scoreOpenCheck) << c.file;
    }
    // A refused open changes neither.
    autoPageMargins = false;
    scoreOpenCheck = false;
    ScoreDocumentServices.autoPageMarginsSetting = 1;
    // Opened as a plain document, the snapshot fails on its header before the score's own copy is
    // touched.
    EXPECT_EQ(Open("snapshot"), 0);
    EXPECT_FALSE(autoPageMargins);
    EXPECT_FALSE(scoreOpenCheck);
}

TEST_F(ScoreDocumentTest, PageWithoutDataFileIsStoredAsTheEmptyPageData) {
    MakeTwoPageScore();
    ScorePages.table[0].number = 6;  // a number whose data file does not exist
    ASSERT_TRUE(Save("score.opt"));
    const std::string bytes = ReadBytes(DocPath("score.opt"));
    // The last page's entry ends the file: its 14 bytes of fields (8, number, value, id, data length),
    // then 12 bytes of data; the first page's entry comes just before it.
    const size_t entry = bytes.size() - 12 - 14;
    EXPECT_EQ(Get32(bytes, entry + 10), 12u);
    EXPECT_EQ(Get32(bytes, entry + 14), 256u);
    EXPECT_EQ(Get32(bytes, entry + 18), 0u);
    EXPECT_EQ(Get32(bytes, entry + 22), 0u);
    // Holds only because the second page has no data file either, so both entries are 26 bytes
    // long.
    const size_t first = entry - 12 - 14;
    EXPECT_EQ(bytes[first], 8);
    EXPECT_EQ(bytes[first + 2], 6);
    EXPECT_EQ(Get32(bytes, first + 10), 12u);
    EXPECT_EQ(Get32(bytes, first + 14), 256u);
}

// Every stave a score can hold: 64 staves and the page texts are 65 slots.
TEST_F(ScoreDocumentTest, ScoresOf63And64StavesOpenAgain) {
    for (int staves : {63, 64}) {
        ResetScoreState();
        // The loop includes the last stave: slot 0 is for the page texts, so 64 staves fill slots
        // 0 to 64.
        for (int slot = 0; slot <= staves; ++slot) {
            SetStream(slot, {0x00, kEndOfSystem, kEndOfStream});
        }
        MainPageBuffer.streamCount = staves + 1;
        ASSERT_TRUE(ScorePages_Index());
        const std::string name = "staves" + std::to_string(staves) + ".opt";
        ASSERT_TRUE(Save(name));
        ResetScoreState();
        EXPECT_EQ(Open(name), 1) << staves;
        EXPECT_EQ(MainPageBuffer.streamCount, staves + 1);
        EXPECT_FALSE(Reported(kErrTooManyStaves));
    }
}

TEST_F(ScoreDocumentTest, MoreSlotsThanTheScoreHoldsAreRefusedAndNothingChanges) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    std::string bytes = ReadBytes(DocPath("score.opt"));
    // One more than the 65 slots a score holds.
    bytes[kSlotCountAt] = 66;
    WriteBytes(DocPath("bad.opt"), bytes);
    // Taken just before the open, so the comparison shows that the count was refused before
    // anything of the open score was replaced.
    const ScoreSnapshot before = Snapshot();
    EXPECT_EQ(Open("bad.opt"), 0);
    EXPECT_TRUE(Reported(kErrTooManyStaves));
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(ScoreDocumentTest, CountsBeyondTheFileAreRefused) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    const std::string good = ReadBytes(DocPath("score.opt"));
    // Slot 0's record: word (3), "" name and short name in 16-bit units, then the stream length.
    const size_t length = kSlotCountAt + 1 + 3 + 2 + 2;
    // Confirms the offset, since damage to any other field would test something else.
    ASSERT_EQ(Get32(good, length), static_cast<uint32_t>(StreamOf(0).size()));
    const ScoreSnapshot before = Snapshot();
    // The largest signed value, a count that is -1 when taken as signed, and the size of the file
    // itself, which is too much because the stream starts well behind the beginning.
    for (uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, static_cast<uint32_t>(good.size())}) {
        std::string bytes = good;
        // Writes the count low byte first, as Get32 reads it.
        for (int b = 0; b < 4; ++b) {
            bytes[length + b] = static_cast<char>((count >> (8 * b)) & 0xFF);
        }
        WriteBytes(DocPath("bad.opt"), bytes);
        // Removes the report of the previous round, which would otherwise satisfy the check below.
        Headless().ClearLog();
        EXPECT_EQ(Open("bad.opt"), 0) << count;
        EXPECT_TRUE(Reported(kErrBadScoreDocument));
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(ScoreDocumentTest, HeaderMustMatchTheKindOfOpen) {
    MakeTwoPageScore();
    ASSERT_TRUE(SaveScoreDocument(DocPath16("backup").c_str(), true, 0, true, false, 0, true));
    ASSERT_TRUE(Save("score.opt"));
    EXPECT_EQ(ReadBytes(DocPath("backup")).substr(0, 7), std::string("Backup\0", 7));
    // A backup is refused by a plain open, and a plain document by a backup open; only the
    // matching pair succeeds.
    EXPECT_EQ(Open("backup"), 0);
    EXPECT_TRUE(Reported(kErrBadScoreDocument));
    Headless().ClearLog();
    EXPECT_EQ(Open("score.opt", false, true), 0);
    EXPECT_TRUE(Reported(kErrBadScoreDocument));
    Headless().ClearLog();
    EXPECT_EQ(Open("backup", false, true), 1);
    // A restored backup takes a fixed text as its path, so the path of the backup file never
    // becomes the document's own.
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentPath), u"Backup score");
}

TEST_F(ScoreDocumentTest, DamagedDocumentsAreRefusedByKeyWithoutHarm) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    const std::string good = ReadBytes(DocPath("score.opt"));
    // A single snapshot serves all rounds: a refused open must leave the score as it was, and an
    // accepted one is followed by building the same score again.
    const ScoreSnapshot before = Snapshot();
    const char* keys[] = {kErrBadScoreDocument, kErrTooManyStaves, kErrTooManyPages};
    int refused = 0;
    // Counts the copies, so that odd ones are opened plainly and even ones as undo restores.
    int n = 0;
    for (const std::string& copy : page_store_test::MutatedCopies(good, 5, 400)) {
        WriteBytes(DocPath("mutant.opt"), copy);
        Headless().ClearLog();
        // Plain opens and undo restores by turns: a plain open also goes to page 1 and reads its data.
        if (Open("mutant.opt", ++n % 2 == 0) == 1) {
            // A change the format cannot see: put the fixture's score back for the next copy.
            ResetScoreState();
            // Rebuilt because an accepted copy has replaced the score, and the next refusal is
            // compared with the first snapshot.
            MakeTwoPageScore();
            continue;
        }
        ++refused;
        bool reported = false;
        // Damage can hit any field, so any of the three reports will do, but a silent refusal will
        // not.
        for (const char* key : keys) {
            reported = reported || Reported(key);
        }
        EXPECT_TRUE(reported);
        EXPECT_EQ(Snapshot(), before);
    }
    // Keeps the test from passing without testing anything, which it would do if nearly every copy
    // were accepted.
    EXPECT_GT(refused, 64);
}

TEST_F(ScoreDocumentTest, FailedWriteLeavesTheOldDocumentAndNoTemporaryFile) {
    MakeTwoPageScore();
    WriteBytes(DocPath("score.opt"), "old contents");
    // Writes beyond 100 bytes fail: the document is longer.
    signal(SIGXFSZ, SIG_IGN);
    // The signal for passing the file size limit ends the process by default. With it ignored, the
    // write fails with an error that the save has to handle. The old limit is kept to be put back.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered, because a process without special rights cannot raise its
    // hard limit again.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = Save("score.opt");
    // Restored before the first check, so that later writes of this process are not cut at 100
    // bytes too.
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(DocPath("score.opt")), "old contents");
    // The working folder and the old document; a temporary file left behind would make it 3.
    EXPECT_EQ(FolderEntries(Home()).size(), 2u);
    EXPECT_TRUE(Reported("ER_nobytesstored"));
    // A failed save must not enter the list of recent documents.
    EXPECT_EQ(RecentDocuments.count, 0);
}

TEST_F(ScoreDocumentTest, SaveIntoAMissingFolderFailsAndCreatesNothing) {
    MakeTwoPageScore();
    EXPECT_FALSE(Save("missing/score.opt"));
    // The save does not create the folder on the way either.
    EXPECT_FALSE(std::filesystem::exists(DocPath("missing")));
    EXPECT_GT(AlertCount(), 0u);
}

// A working document saved elsewhere takes its old working file with it; a picture of the user's that a
// page came from is never deleted.
TEST_F(ScoreDocumentTest, SaveDeletesOnlyAWorkingCopy) {
    const std::string working = Store() + "Working Documents/";
    struct Case {
        std::string source;
        bool deleted;
    };
    // The third path begins with the working folder but leaves it through "..", so comparing the
    // text alone would delete a file of the user's.
    const std::vector<Case> cases = {
        {working + "Untitled.opt", true},
        {Home() + "/picture.tif", false},
        {working + "../picture2.tif", false},
    };
    for (const Case& c : cases) {
        ResetScoreState();
        // Starts each round without the records of the round before, so the page found under id
        // 1234 is the one added below.
        PageTable.count = 0;
        MakeTwoPageScore();
        WriteBytes(c.source, "source");
        // The open document is a working copy in every case, so the outcome depends on the page's
        // source path alone.
        u16copy_bounded(ScoreDocumentServices.documentPath, kPathCapacity,
                        U16(working + "Untitled.opt").c_str());
        // 1234 is the id that page 1 of the fixture's score is linked to, which makes this the
        // record the save looks at.
        PageRecord& record = AddRecord(1, u"page", 1234);
        u16copy_bounded(record.documentPath, kDocumentPathUnits, U16(c.source).c_str());
        PageStartTable.currentPage = 1;
        ASSERT_TRUE(Save("kept.opt"));
        EXPECT_EQ(std::filesystem::exists(c.source), !c.deleted) << c.source;
    }
}

TEST_F(ScoreDocumentTest, SavingMarksThePagesOfTheDocumentSaved) {
    MakeTwoPageScore();
    PageRecord& inScore = AddRecord(1, u"page", 1234);
    // No page of the score has the id 555, so this record must keep its state although it has been
    // read as well.
    PageRecord& other = AddRecord(2, u"other", 555);
    inScore.state = kPageRead;
    other.state = kPageRead;
    ASSERT_TRUE(Save("score.opt"));
    EXPECT_EQ(PageTable.records[0].state, kPageOutputSaved);
    EXPECT_EQ(PageTable.records[1].state, kPageRead);
}

TEST_F(ScoreDocumentTest, OpenRenumbersAPageWhoseNumberIsTaken) {
    MakeTwoPageScore();
    ScorePages.table[1].number = 9;
    ASSERT_TRUE(Save("score.opt"));
    ResetScoreState();
    // Added after the reset, so the number 9 is already taken when the document opens. Page 2 then
    // gets 10, while 5 is free and page 1 keeps it.
    AddRecord(9, u"stored", 4444);  // another page of the store already has number 9
    ASSERT_EQ(Open("score.opt"), 1);
    EXPECT_EQ(ScorePages.table[0].number, 5);
    EXPECT_EQ(ScorePages.table[1].number, 10);
}

TEST_F(ScoreDocumentTest, OpenAsksAboutUnsavedChanges) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    ScoreDocumentServices.documentSaved = 0;
    const ScoreSnapshot before = Snapshot();
    // No scripted answer: Cancel.
    EXPECT_EQ(Open("score.opt"), 0);
    EXPECT_EQ(Snapshot(), before);
    // Yes, but the save does not happen: nothing is opened over the changes.
    Headless().QueueAnswer(1);
    // No save command is set, so answering Yes saves nothing. The open has to stop there, or the
    // unsaved changes would be lost.
    EXPECT_EQ(Open("score.opt"), 0);
    EXPECT_EQ(Snapshot(), before);
    // No: the changes are given up.
    Headless().QueueAnswer(2);
    // The answer No goes on to the open without a save.
    EXPECT_EQ(Open("score.opt"), 1);
}

TEST_F(ScoreDocumentTest, NoOpenWhileReading) {
    MakeTwoPageScore();
    ASSERT_TRUE(Save("score.opt"));
    // Set only after the save, so that the refusal concerns the open alone.
    StaveServices.recognitionActive = true;
    EXPECT_EQ(Open("score.opt"), 0);
    EXPECT_TRUE(Reported(kMsgNoOpenWhileReading));
}

TEST(ScoreDocumentNamesTest, NameWithoutExtension) {
    struct Case {
        const char16_t* path;
        const char16_t* name;
    };
    // Only a short ending counts as an extension: ".tiff" is taken off and ".longer" stays. A dot
    // in a folder name is ignored, and a name that is nothing but an extension becomes empty.
    const Case cases[] = {
        {u"/a/b/Score.opt", u"Score"},
        {u"/a/b/Score.tiff", u"Score"},
        {u"/a/b/Score.longer", u"Score.longer"},
        {u"/a/b.c/Score", u"Score"},
        {u"Score.x", u"Score"},
        {u"/a/b/.opt", u""},
    };
    for (const Case& c : cases) {
        char16_t out[kPathCapacity];
        CopyNameWithoutExtension(out, c.path);
        EXPECT_EQ(std::u16string(out), std::u16string(c.name));
    }
}

TEST(RecentDocumentsTest, MostRecentFirstWithoutRepeats) {
    // The list is global and this test has no fixture, so it is emptied here and again at the end.
    RecentDocuments.count = 0;
    for (const char16_t* path :
         {u"/d/1.opt", u"/d/2.opt", u"/d/3.opt", u"/d/4.opt", u"/d/5.opt", u"/d/6.opt"}) {
        AddRecentDocument(path);
    }
    // Six were added and five are kept, so the oldest, 1.opt, has dropped out.
    ASSERT_EQ(RecentDocuments.count, 5);
    EXPECT_EQ(std::u16string(RecentDocuments.paths[0]), u"/d/6.opt");
    EXPECT_EQ(std::u16string(RecentDocuments.paths[4]), u"/d/2.opt");
    // Matches "/d/4.opt" without regard to case. The entry moves to the front in its new spelling,
    // the count stays 5, and the order becomes 4, 6, 5, 3, 2.
    AddRecentDocument(u"/D/4.OPT");
    EXPECT_EQ(RecentDocuments.count, 5);
    EXPECT_EQ(std::u16string(RecentDocuments.paths[0]), u"/D/4.OPT");
    EXPECT_EQ(std::u16string(RecentDocuments.paths[1]), u"/d/6.opt");
    EXPECT_EQ(std::u16string(RecentDocuments.paths[4]), u"/d/2.opt");
    char16_t item[kPathCapacity];
    // The index counts from 0 and the label from 1, so entry 1 is shown as 2 with the file name
    // alone.
    FormatRecentFileItem(1, item);
    EXPECT_EQ(std::u16string(item), u"2 6.opt");
    // One past the last entry gives an empty text.
    FormatRecentFileItem(5, item);
    EXPECT_EQ(std::u16string(item), u"");
    RecentDocuments.count = 0;
}

}  // namespace
}  // namespace score_document_test
