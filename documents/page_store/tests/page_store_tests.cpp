// The page table and its index file: the bytes of "!Index", the older versions it reads, adding and
// deleting pages, new numbers and identifiers, and damaged or unwritable index files.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "documents/page_store/page_file_name.h"
#include "documents/page_store/page_image_files.h"
#include "documents/page_store/page_store.h"
#include "documents/tests/page_store_test_support.h"
#include "foundation/files/file_stream.h"
#include "foundation/messages/messages.h"
#include "foundation/text/wide_adapters.h"

namespace {

using namespace page_store_test;
namespace fs = std::filesystem;

// Works on the "!Index" file of the test's store. The tests either fill PageTable and call
// WritePagesIndex to check the bytes, or lay down bytes of a chosen version and call
// ReadPagesIndex to check the table. Reading is more than a copy: it clears some flag bits, may
// raise a page's state, drops pages deleted long ago, and writes an empty index when there is
// none.
class PageIndexTest : public PageStoreTest {
protected:
    std::string IndexBytes() { return ReadBytes(Store() + "!Index"); }
    void WriteIndex(const std::string& bytes) { WriteBytes(Store() + "!Index", bytes); }
};

// The empty index is a 4-byte marker, the version byte 6, a count of 0 and a current value of -1:
// 4 + 1 + 4 + 4 = 13 bytes. A record adds 1583 bytes whatever its name or path, which gives the
// 1596 checked below.
TEST_F(PageIndexTest, EmptyAndOneRecordIndexHaveTheirFixedBytes) {
    ASSERT_NE(WritePagesIndex(), 0);
    EXPECT_EQ(IndexBytes(), std::string("\xFE\xFF\xFF\x0F\x06\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 13));

    PageRecord& record = AddRecord(3, u"Sonata", 0x12345678);
    record.flags = 0x21;
    record.state = kPageRead;
    record.deletedTime = 0x0102030405060708;
    record.position = -2;
    std::u16string path(1024, u'p');  // a full-length path keeps only its first 512 units
    // copy() adds no terminator; taking 1023 of the 1024 units leaves the last unit of the field
    // as the zero that ends the path.
    path.copy(record.documentPath, 1023);
    ASSERT_NE(WritePagesIndex(), 0);
    const std::string bytes = IndexBytes();
    ASSERT_EQ(bytes.size(), 1596u);
    EXPECT_EQ(bytes.substr(0, 5), std::string("\xFE\xFF\xFF\x0F\x06", 5));
    EXPECT_EQ(Get32(bytes, 5), 1u);
    // The first record starts at 13 with its number, so its name starts at 17; the offsets below
    // count from there.
    EXPECT_EQ(Get32(bytes, 13), 3u);                              // number
    EXPECT_EQ(bytes.substr(17, 4), std::string("S\0o\0", 4));     // name, little-endian units
    EXPECT_EQ(Get32(bytes, 17 + 512), 300u);                      // resolution
    EXPECT_EQ(static_cast<uint8_t>(bytes[17 + 516]), kPageRead);  // state
    EXPECT_EQ(Get32(bytes, 17 + 517), 0x21u);                     // flags
    EXPECT_EQ(Get32(bytes, 17 + 521), 0x12345678u);               // id
    // The 16 bytes between the id at 521 and this field are the two reserved blocks of 8 bytes
    // each.
    EXPECT_EQ(Get32(bytes, 17 + 541), 0x05060708u);               // deletedTime, low word
    // The length counts bytes, not units: 512 units of 2 bytes are 1024.
    EXPECT_EQ(Get32(bytes, 17 + 549), 1024u);                     // path length
    // The path starts at 17 + 553 = 570 and takes 1024 bytes, so the 16-bit position is at 1594
    // and ends the file.
    EXPECT_EQ(bytes.substr(1594), std::string("\xFE\xFF", 2));    // position -2
    EXPECT_EQ(bytes.substr(1592, 2), std::string("p\0", 2));      // unit 511 of the path

    // Read back: the path comes back with its first 512 units.
    PageTable.count = 0;
    ReadPagesIndex();
    ASSERT_EQ(PageTable.count, 1);
    EXPECT_EQ(std::u16string(PageTable.records[0].name), u"Sonata");
    EXPECT_EQ(u16len(PageTable.records[0].documentPath), 512u);
    EXPECT_EQ(PageTable.records[0].deletedTime, 0x0102030405060708);
    EXPECT_EQ(PageTable.records[0].position, -2);
    EXPECT_EQ(PageTable.records[0].flags, 0x20u);  // bit 0 is cleared on reading
}

// Version 1 has no marker: the file starts with the count itself. Its records end after the id, so
// the position and the document path must come out as zero.
TEST_F(PageIndexTest, ReadsVersionOneNamesFromEightBitFields) {
    std::string bytes;
    Put32(&bytes, 2);                            // count
    Put32(&bytes, 0xFFFFFFFF);                   // current
    const char* names[] = {"Fugue", "Caf\x8E"};  // 0x8E is e-acute in the system encoding
    for (int i = 0; i < 2; ++i) {
        Put32(&bytes, 5 + i);
        std::string name(names[i]);
        // The name field is always 40 bytes, padded with zeros; a shorter one would shift the
        // fields behind it.
        name.resize(40, '\0');
        bytes += name;
        Put32(&bytes, 200);
        bytes.push_back(2);
        Put32(&bytes, 0xFFFF);  // flags: only bits 1 and 3 to 7 survive
        Put32(&bytes, 77 + i);
    }
    WriteIndex(bytes);
    ReadPagesIndex();
    ASSERT_EQ(PageTable.count, 2);
    EXPECT_EQ(std::u16string(PageTable.records[0].name), u"Fugue");
    EXPECT_EQ(std::u16string(PageTable.records[1].name), u"Caf\u00E9");
    EXPECT_EQ(PageTable.records[1].number, 6);
    EXPECT_EQ(PageTable.records[1].resolution, 200);
    // Bits 1 and 3 to 7 add up to 2 + 8 + 16 + 32 + 64 + 128 = 250, which is 0xFA.
    EXPECT_EQ(PageTable.records[0].flags, 0xFAu);
    EXPECT_EQ(PageTable.records[1].id, 78);
    EXPECT_EQ(PageTable.records[0].position, 0);
    EXPECT_EQ(PageTable.records[0].documentPath[0], 0);
}

// A record of version 2 or 6 whose name holds the bytes 00 41 00 42.
std::string NameOrderIndex(bool version6) {
    std::string bytes;
    // Version 6 has its own marker followed by a version byte, while version 2 is known by its
    // marker alone.
    if (version6) {
        Put32(&bytes, 0x0FFFFFFE);
        bytes.push_back(6);
    } else {
        Put32(&bytes, 0x0FFFFFFF);
    }
    Put32(&bytes, 1);
    Put32(&bytes, 0);
    Put32(&bytes, 1);
    // The length is passed because the first byte is zero; without it the string would end before
    // it began.
    std::string name("\x00\x41\x00\x42", 4);
    // Version 6 holds 256 name units in 512 bytes, version 2 only 40 units in 80 bytes.
    name.resize(version6 ? 512 : 80, '\0');
    bytes += name;
    Put32(&bytes, 300);
    bytes.push_back(0);
    Put32(&bytes, 0x8000);  // a handwriting document
    Put32(&bytes, 9);
    if (version6) {
        // Two reserved blocks of 8 bytes and the 8-byte deletion time, followed by the path
        // length, the path and the position.
        bytes += std::string(24, '\0');
        Put32(&bytes, 1024);
        bytes += std::string(1024, '\0');
        Put16(&bytes, 0);
    }
    return bytes;
}

// The same four name bytes read as "AB" with the high byte first and as U+4100 U+4200 with the low
// byte first, so a wrong byte order cannot pass. The handwriting bit 0x8000 also tells the
// versions apart: the mask for version 2 removes it, version 6 keeps it and raises the state to
// read.
TEST_F(PageIndexTest, NameUnitsAreBigEndianBeforeVersionSix) {
    WriteIndex(NameOrderIndex(false));
    ReadPagesIndex();
    ASSERT_EQ(PageTable.count, 1);
    EXPECT_EQ(std::u16string(PageTable.records[0].name), u"AB");
    EXPECT_EQ(PageTable.records[0].state, kPageUnread);  // bit 15 does not survive the old flag mask

    WriteIndex(NameOrderIndex(true));
    ReadPagesIndex();
    ASSERT_EQ(PageTable.count, 1);
    EXPECT_EQ(std::u16string(PageTable.records[0].name), u"\u4100\u4200");
    EXPECT_EQ(PageTable.records[0].state, kPageRead);  // handwriting documents count as read
}

// Reading creates the file when there is none, so later readers find a valid index of 13 bytes.
// This is unlike a damaged index, which reading leaves as it is.
TEST_F(PageIndexTest, AMissingIndexIsWrittenEmpty) {
    fs::remove(Store() + "!Index");
    ReadPagesIndex();
    EXPECT_EQ(PageTable.count, 0);
    EXPECT_EQ(IndexBytes().size(), 13u);
}

TEST_F(PageIndexTest, AnOverlongDocumentPathIsDroppedWithOneWarningARun) {
    std::string bytes = NameOrderIndex(true);
    // Version 6 record with a path length of 4,096 bytes: 2,048 units without a terminator.
    bytes.resize(bytes.size() - 1024 - 4 - 2);
    Put32(&bytes, 4096);
    bytes += std::string(4096, 'x');
    // The position comes after the path. Reading it back as 5 shows that all 4096 path bytes were
    // stepped over even though the path was dropped.
    Put16(&bytes, 5);
    WriteIndex(bytes);
    ReadPagesIndex();
    ASSERT_EQ(PageTable.count, 1);
    EXPECT_EQ(PageTable.records[0].documentPath[0], 0);
    EXPECT_EQ(PageTable.records[0].position, 5);
    ASSERT_EQ(AlertCount(), 1u);
    const HeadlessLogEntry& warning = Headless().Log()[0];
    EXPECT_EQ(warning.message, u"Tessarelle file path too long in MusicPages_v5.");
    EXPECT_EQ(warning.informative, u"You may not be able open some Tessarelle files from the Scores Pane.");
    // Once a run: reading the index again shows nothing more.
    ReadPagesIndex();
    EXPECT_EQ(PageTable.records[0].documentPath[0], 0);
    EXPECT_EQ(AlertCount(), 1u);
}

// The fixtures of versions 3 to 5 hold the same two records; see tests/data/index/README.md.
TEST_F(PageIndexTest, ReadsVersionsThreeToFiveAndWritesThemAsSix) {
    for (int version : {3, 4, 5}) {
        SCOPED_TRACE(version);
        const std::string fixture = std::string(TESSARELLE_SOURCE_DIR) +
                                    "/documents/tests/data/index/index_v" + std::to_string(version) + ".bin";
        WriteIndex(ReadBytes(fixture));
        // Both passes make the same checks. The write at the end of the first pass replaces the
        // fixture with version 6, so the second pass shows that nothing is lost or changed by the
        // conversion.
        for (int pass = 0; pass < 2; ++pass) {  // as read, then after writing it in version 6
            SCOPED_TRACE(pass);
            ReadPagesIndex();
            EXPECT_EQ(AlertCount(), 0u);
            EXPECT_EQ(PageTable.current, 0x11223344);
            ASSERT_EQ(PageTable.count, 2);
            const PageRecord& first = PageTable.records[0];
            EXPECT_EQ(first.number, 3);
            EXPECT_EQ(std::u16string(first.name), u"Sonata");
            EXPECT_EQ(first.resolution, 300);
            // Bits 0, 2, 13 and 14 are cleared on reading; bit 15 raises the state to read.
            EXPECT_EQ(first.flags, 0xFFFF9FFAu);
            EXPECT_EQ(first.state, kPageRead);
            EXPECT_EQ(first.id, 0x01020304);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.reserved1), 8), "R1abcdef");
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.reserved2), 8), "R2ghijkl");
            // This time is long past, yet the record stays. Its position is 4, unlike the -1 of
            // the record that OldDeletedPagesArePurgedOnReading expects to be dropped.
            EXPECT_EQ(first.deletedTime, 0x65A1B2C3);
            EXPECT_EQ(std::u16string(first.documentPath), u"/scores/Sonata.opt");
            EXPECT_EQ(first.position, 4);
            const PageRecord& second = PageTable.records[1];
            EXPECT_EQ(second.number, 40);
            EXPECT_EQ(std::u16string(second.name), u"Caf\u00E9 page 2");
            EXPECT_EQ(second.state, kPageRead);  // a handwriting document counts as read
            EXPECT_EQ(second.flags, kPageHandwriting);
            EXPECT_EQ(second.id, -5);
            EXPECT_EQ(second.deletedTime, 0x0102030405060708);
            EXPECT_EQ(second.documentPath[0], 0);
            EXPECT_EQ(second.position, -3);
            ASSERT_NE(WritePagesIndex(), 0);
            // The version byte follows the 4-byte marker, at offset 4.
            EXPECT_EQ(static_cast<uint8_t>(IndexBytes()[4]), 6);
        }
    }
}

// The index is replaced through a temporary file. When that cannot be made, WritePagesIndex
// returns 0 and the old index stays on disc, although PageTable already holds the second record.
TEST_F(PageIndexTest, AFailedWriteIsReportedAndKeepsTheOldIndex) {
    AddRecord(1, u"kept", 5);
    ASSERT_NE(WritePagesIndex(), 0);
    const std::string before = IndexBytes();
    // The temporary file's name is taken by a folder: the new index cannot be written.
    fs::create_directory(Store() + "!Index.tmp");
    AddRecord(2, u"lost", 6);
    EXPECT_EQ(WritePagesIndex(), 0);
    EXPECT_TRUE(Reported("ER_indexnotsaved"));
    EXPECT_EQ(IndexBytes(), before);
}

// A damaged index must neither bring in bad records nor be lost: the table stays within what the
// good file held, and the bytes that were refused are copied to "!Index.damaged".
TEST_F(PageIndexTest, DamagedIndexFilesAreReportedAndKeptAside) {
    for (int i = 0; i < 3; ++i) {
        PageRecord& record = AddRecord(static_cast<int16_t>(i), u"page", 100 + i);
        // copy() stops at the end of the string, so the limit of 100 is never reached.
        std::u16string(u"/scores/one.opt").copy(record.documentPath, 100);
    }
    ASSERT_NE(WritePagesIndex(), 0);
    const std::string good = IndexBytes();
    int damaged = 0;
    for (const std::string& copy : MutatedCopies(good, 11, 300)) {
        WriteIndex(copy);
        // Cleared for each copy, so that a report found below belongs to the file just read.
        Headless().ClearLog();
        ReadPagesIndex();
        ASSERT_GE(PageTable.count, 0);
        ASSERT_LE(PageTable.count, 3);
        for (int32_t r = 0; r < PageTable.count; ++r) {
            // A zero in the last unit means the name ends inside its field, whatever bytes the
            // file held.
            ASSERT_EQ(PageTable.records[r].name[kPageNameUnits - 1], 0);
            ASSERT_GE(PageTable.records[r].number, 0);
        }
        // Some changes, such as another letter in a name, still leave a readable index, so a
        // report is not required for each copy.
        if (Reported("ER_badindex")) {
            ++damaged;
            EXPECT_EQ(ReadBytes(Store() + "!Index.damaged"), copy);
        }
        // The damaged file itself is never written over by reading it.
        EXPECT_EQ(IndexBytes(), copy);
    }
    // Makes sure that the damage was noticed often enough for the checks inside the condition to
    // mean something.
    EXPECT_GT(damaged, 50);
}

// Here no report is asked for, only that the table stays in bounds after each read: at most the
// two records of the fixture, names and paths that end inside their fields, and no negative page
// number.
TEST_F(PageIndexTest, DamagedIndexFilesOfOlderVersionsAreNeverTrusted) {
    for (int version : {3, 4, 5}) {
        SCOPED_TRACE(version);
        const std::string good =
            ReadBytes(std::string(TESSARELLE_SOURCE_DIR) + "/documents/tests/data/index/index_v" +
                      std::to_string(version) + ".bin");
        // The second argument changes with the version, so the three fixtures do not share it.
        for (const std::string& copy : MutatedCopies(good, 5 + version, 100)) {
            WriteIndex(copy);
            ReadPagesIndex();
            ASSERT_GE(PageTable.count, 0);
            ASSERT_LE(PageTable.count, 2);
            for (int32_t r = 0; r < PageTable.count; ++r) {
                ASSERT_EQ(PageTable.records[r].name[kPageNameUnits - 1], 0);
                ASSERT_EQ(PageTable.records[r].documentPath[kDocumentPathUnits - 1], 0);
                ASSERT_GE(PageTable.records[r].number, 0);
            }
        }
    }
}

// Gives AddScannedPage what it files: a page picture of 200 by 100 and a source path to name the
// page after. One call adds a record to PageTable, makes it the shown page, and writes both its
// picture and the index, so the tests can look at the table and at the store folder.
class AddPageTest : public PageStoreTest {
protected:
    void SetUp() override {
        PageStoreTest::SetUp();
        MakePagePicture(200, 100, [](int32_t x, int32_t y) { return y == 50 || (x == 20 && y > 10); });
        u16copy_bounded(PageFileName, kPathCapacity, u"/pictures/Scan.pdf");
    }
};

// The new number is one past the highest in use by the score or the store: 3, 7, 8 and 9 give 10.
// That is 000a in hex, and 10 / 32 puts the file in folder 0.
TEST_F(AddPageTest, NewPageNumberSkipsScoreAndRecordNumbersAndEntriesWithout) {
    PageStartTable.pageCount = 3;
    ScorePages.table[0].number = 3;
    ScorePages.table[1].number = 7;
    ScorePages.table[2].number = static_cast<int16_t>(0xFFFF);  // no number: must not count
    AddRecord(8, u"a", 1);
    AddRecord(9, u"b", 2);
    AddScannedPage(true);
    ASSERT_EQ(PageTable.count, 3);
    EXPECT_EQ(PageTable.records[2].number, 10);
    EXPECT_EQ(PageTable.shown, 2);
    EXPECT_TRUE(fs::exists(Store() + "Dir0000/Scan000a"));
}

TEST_F(AddPageTest, NamesComeFromTheSourcePathAndItsPageNumbers) {
    // The word for "page" is loaded from the same string table, so the expected name does not
    // depend on the language.
    char16_t pageText[32];
    LoadStringByKey(nullptr, "MGS_pg", pageText, 32);
    struct Case {
        uint8_t ready;
        int32_t index;
        int32_t count;
        std::u16string name;
    };
    // With scanImageReady set, the whole path becomes the name; otherwise only the file name does.
    // A source of several pages also gets the page text and the number before the extension,
    // counted from 1: index 1 of 3 gives 2.
    const Case cases[] = {
        {1, 0, 1, u"/pictures/Scan.pdf"},
        {0, 0, 1, u"Scan.pdf"},
        {0, 1, 3, u"Scan" + std::u16string(pageText) + u"2.pdf"},
    };
    for (const Case& c : cases) {
        ScanIntake.scanImageReady = c.ready;
        ScanIntake.sourcePageIndex = c.index;
        ScanIntake.sourcePageCount = c.count;
        AddScannedPage(true);
        EXPECT_EQ(std::u16string(PageTable.records[PageTable.count - 1].name), c.name);
    }
    // The save commands are offered the name without its extension.
    EXPECT_EQ(std::u16string(PageStoreServices.quickSavePath), u"Scan" + std::u16string(pageText) + u"2");
}

TEST_F(AddPageTest, NewRecordsTakeResolutionIdAndTheAutoReadFlags) {
    MainPageBuffer.resolution = 400;
    PageStoreServices.autoReadAlways = true;
    // Identifiers must differ from those of the score as well as those of the store: 1000 is
    // taken, so the new record gets 1001.
    ScorePages.pageIds[0] = 1000;  // the first clock value is taken by the score
    PageStartTable.pageCount = 1;
    ScorePages.table[0].number = static_cast<int16_t>(0xFFFF);
    AddScannedPage(true);
    const PageRecord& record = PageTable.records[0];
    EXPECT_EQ(record.resolution, 400);
    // 0x2001 is bit 13 and bit 0, set because of autoReadAlways. ReadPagesIndex clears both bits,
    // so these flags do not outlast a reading of the index.
    EXPECT_EQ(record.flags, 0x2001u);
    EXPECT_EQ(record.id, 1001);
    EXPECT_EQ(record.state, kPageUnread);
}

// The records are put into the table directly, all but one, so that only the last free place and
// the refusal go through AddScannedPage. The refused page must leave the index file unchanged as
// well as the table.
TEST_F(AddPageTest, TheStoreTakes4096PagesAndRefusesTheNext) {
    for (int i = 0; i < kMaxPages - 1; ++i) {
        AddRecord(static_cast<int16_t>(i + 1), u"p", 100000 + i);
    }
    AddScannedPage(true);
    EXPECT_EQ(PageTable.count, kMaxPages);
    EXPECT_FALSE(Reported("ER_maxpges"));
    const std::string index = ReadBytes(Store() + "!Index");
    AddScannedPage(true);
    EXPECT_EQ(PageTable.count, kMaxPages);
    EXPECT_TRUE(Reported("ER_maxpges"));
    EXPECT_EQ(ReadBytes(Store() + "!Index"), index);
}

// The picture and the index have to agree. When the index cannot be written, both the new record
// and its picture file Scan0001 are taken back, and storeFailed tells the scanning side.
TEST_F(AddPageTest, APageWhoseIndexCannotBeWrittenIsNotAdded) {
    AddScannedPage(true);
    ASSERT_EQ(PageTable.count, 1);
    const std::string index = ReadBytes(Store() + "!Index");
    // The index cannot be replaced: its temporary file's name is taken by a folder.
    fs::create_directory(Store() + "!Index.tmp");
    AddScannedPage(true);
    EXPECT_TRUE(Reported("ER_indexnotsaved"));
    // The table stays as the index on disc holds it, and the new page's picture is not left behind.
    EXPECT_EQ(PageTable.count, 1);
    EXPECT_EQ(ReadBytes(Store() + "!Index"), index);
    EXPECT_TRUE(fs::exists(Store() + "Dir0000/Scan0000"));
    EXPECT_FALSE(fs::exists(Store() + "Dir0000/Scan0001"));
    EXPECT_EQ(ScanIntake.storeFailed, 1);
}

// Records behind the deleted one move down by one, so each index kept elsewhere has to follow: the
// entries of ReadQueue and PageTable.shown.
TEST_F(AddPageTest, DeletingARecordRemovesItsFilesAndRenumbersTheReadQueue) {
    for (int i = 0; i < 5; ++i) {
        AddScannedPage(true);
    }
    ASSERT_EQ(PageTable.count, 5);
    // Noted before the deletion, because afterwards index 2 belongs to another page.
    const int16_t number = PageTable.records[2].number;
    ReadQueue.count = 3;
    ReadQueue.indices[0] = 4;
    ReadQueue.indices[1] = 2;
    ReadQueue.indices[2] = 1;
    const int32_t ids[] = {PageTable.records[0].id, PageTable.records[1].id, PageTable.records[3].id,
                           PageTable.records[4].id};
    PageStore_SetShownPage(4);
    DeleteStoredPage(2, false);
    ASSERT_EQ(PageTable.count, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(PageTable.records[i].id, ids[i]);
    }
    // From 4, 2, 1 the deleted 2 is dropped, 4 becomes 3, and 1 stays because it lies before the
    // gap; the order of the queue is kept.
    EXPECT_EQ(ReadQueue.count, 2);
    EXPECT_EQ(ReadQueue.indices[0], 3);
    EXPECT_EQ(ReadQueue.indices[1], 1);
    // The shown page is the same as before; only its index went from 4 to 3.
    EXPECT_EQ(PageTable.shown, 3);
    char16_t path[kPathCapacity];
    PageImagePath(path, number);
    EXPECT_FALSE(FileExists(path));

    // Deleting the shown page frees its picture; asking first, a "no" keeps it.
    PageStore_SetShownPage(1);
    // The second argument makes the call ask first. With No, the count stays at 4.
    DeleteStoredPage(1, true);  // the headless alert answers No
    EXPECT_EQ(PageTable.count, 4);
    Headless().QueueAnswer(1);  // Yes
    DeleteStoredPage(1, true);
    EXPECT_EQ(PageTable.count, 3);
    EXPECT_EQ(PageTable.shown, -1);
    EXPECT_EQ(PageSpriteArea, nullptr);
}

// Two pages with position -1 differ only in age: the one deleted 2 days ago stays and the one
// deleted 9 days ago goes. The third has no deletion time set and stays as well.
TEST_F(AddPageTest, OldDeletedPagesArePurgedOnReading) {
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    AddRecord(1, u"recent", 1).position = -1;
    PageTable.records[0].deletedTime = now - 2 * 86400;
    AddRecord(2, u"old", 2).position = -1;
    PageTable.records[1].deletedTime = now - 9 * 86400;
    AddRecord(3, u"kept", 3);
    // The old record is written like the others; it is the reading that drops it.
    ASSERT_NE(WritePagesIndex(), 0);
    ReadPagesIndex();
    ASSERT_EQ(PageTable.count, 2);
    EXPECT_EQ(std::u16string(PageTable.records[0].name), u"recent");
    EXPECT_EQ(std::u16string(PageTable.records[1].name), u"kept");
}

// A new identifier has to be free in three places: the store's records, the entries of the score's
// page table and ScorePages.pageIds. With 1000, 1001 and 1002 taken, one in each, the result is
// 1003.
TEST_F(AddPageTest, NewIdentifiersAvoidRecordsAndTheScore) {
    AddRecord(1, u"a", 1000);
    PageStartTable.pageCount = 1;
    ScorePages.table[0].id = 1001;
    ScorePages.pageIds[0] = 1002;
    EXPECT_EQ(NewPageId(), 1003);
    // A clock that keeps answering a taken value still gives a free identifier.
    PageStoreServices.timeStampNow = [] { return uint32_t(1000); };
    const int32_t id = NewPageId();
    EXPECT_NE(id, 1000);
    EXPECT_NE(id, 1001);
    EXPECT_NE(id, 1002);
}

TEST_F(AddPageTest, HandwritingPagesAreKnownByTheirFlag) {
    AddRecord(1, u"ink", 1).flags = kPageHandwriting;
    AddRecord(2, u"scan", 2);
    EXPECT_TRUE(IsHandwritingPage(0));
    EXPECT_FALSE(IsHandwritingPage(1));
    // An index of -1, the value PageTable.shown has when no page is shown, is accepted and simply
    // gives false.
    EXPECT_FALSE(IsHandwritingPage(-1));
    PageStore_SetShownPage(0);
    EXPECT_TRUE(IsShownPageHandwriting());
}

// The working folder and the scan data go entirely, but the Transfers folder is only emptied and
// must still be there afterwards. The picture filed by AddScannedPage under Dir0000 is not
// temporary and has to stay.
TEST_F(AddPageTest, ClearingTheTemporaryFoldersLeavesTheKeptPages) {
    AddScannedPage(true);
    fs::create_directories(Store() + "TDir0000");
    WriteBytes(Store() + "TDir0000/Data0000", "x");
    WriteBytes(Store() + "ScanData", "x");
    WriteBytes(Store() + "Transfers/Scan.qtss", "x");
    ClearTempFolders();
    EXPECT_FALSE(fs::exists(Store() + "TDir0000"));
    EXPECT_FALSE(fs::exists(Store() + "ScanData"));
    EXPECT_FALSE(fs::exists(Store() + "Transfers/Scan.qtss"));
    EXPECT_TRUE(fs::exists(Store() + "Transfers"));
    EXPECT_TRUE(fs::exists(Store() + "Dir0000/Scan0000"));
}

// Short values are padded with zeros, so 0x2b gives "002b". Larger ones are capped and not cut:
// 0x12345 gives "ffff", where keeping the last four digits would give "2345", the name of another
// page.
TEST(HexNameTest, FourLowerCaseDigitsCappedAt0xFFFF) {
    char16_t out[8];
    HexName(out, 0x2b);
    EXPECT_EQ(std::u16string(out), u"002b");
    HexName(out, 0x12345);
    EXPECT_EQ(std::u16string(out), u"ffff");
}

}  // namespace
