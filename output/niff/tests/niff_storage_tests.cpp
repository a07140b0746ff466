// The storage library byte for byte: chunks, pads, lists, ids, the default chunk length table, tags, the
// string chunk, the chunk and tag writers, and the reading side on the files they make.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/niff/niff_storage.h"
#include "output/niff/niff_writers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Collects what the library reports instead of printing it.
struct Reports {
    // The handler is a plain function with no user pointer, so the lines live in one static list
    // shared by all tests. Each test that looks at them has to clear it first.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    static void Handler(const char* function, const char* format, va_list args) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        // Lines have the form "function:message", which the tests compare whole. The message part
        // is cut at 255 characters.
        Lines().push_back(std::string(function) + ":" + text);
    }
};

// Owns the temporary file and, once MakeStorage is called, the storage writing to it. The error
// handler is process-wide, so the one found at the start is put back at the end.
class NiffStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        stream_ = std::tmpfile();
        ASSERT_NE(stream_, nullptr);
        previous_ = RIFFIOInstallErrorHandler(Reports::Handler);
        Reports::Lines().clear();
    }
    void TearDown() override {
        // Null when a test never made a storage or has already deleted it. The storage goes before
        // the stream it uses is closed.
        if (storage_ != nullptr) {
            NIFFIOStorageDelete(storage_);
        }
        RIFFIOInstallErrorHandler(previous_);
        std::fclose(stream_);
    }
    // The writer functions take no storage argument but act on a current one; the storage made
    // here becomes that without a further call.
    void MakeStorage() {
        storage_ = NIFFIOStorageNewSTDC(stream_);
        ASSERT_NE(storage_, nullptr);
    }
    NIFFIOFile* File() { return storage_->file; }
    // Reads the whole stream back through the same FILE. The position is saved and restored, so a
    // test could go on writing afterwards.
    Bytes Contents() {
        std::fflush(stream_);
        const long at = std::ftell(stream_);
        std::fseek(stream_, 0, SEEK_END);
        const long size = std::ftell(stream_);
        Bytes bytes(static_cast<size_t>(size));
        std::fseek(stream_, 0, SEEK_SET);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), stream_), bytes.size());
        // Besides restoring the position, a seek is what C requires between reading and writing on
        // one update stream.
        std::fseek(stream_, at, SEEK_SET);
        return bytes;
    }
    // Does no range check: from + count must not exceed the size of b.
    static Bytes Slice(const Bytes& b, size_t from, size_t count) {
        return Bytes(b.begin() + long(from), b.begin() + long(from + count));
    }
    static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

    FILE* stream_ = nullptr;
    NIFFIOStorage* storage_ = nullptr;
    RIFFIOErrorHandler previous_ = nullptr;
};

TEST_F(NiffStorageTest, ChunksArePaddedToEvenLengthsAndListsCountTheirType) {
    MakeStorage();
    ASSERT_TRUE(NIFFIOStartNiff());
    RIFFIOChunk three;
    three.id = RIFFIOFOURCCOf("abcd");
    ASSERT_TRUE(NIFFIOStorageChunkStart(&three));
    const uint8_t data[3] = {1, 2, 3};
    ASSERT_EQ(RIFFIOWrite(File(), data, 3), 3);
    RIFFIOChunk empty;
    empty.id = RIFFIOFOURCCOf("efgh");
    // Starting a chunk finishes the one before it, so the pad and final size of "abcd" are written
    // here, without an explicit end call.
    ASSERT_TRUE(NIFFIOStorageChunkStart(&empty));
    ASSERT_TRUE(NIFFIOStartStaff());
    ASSERT_TRUE(NIFFIOEndStaff());
    ASSERT_TRUE(NIFFIOEndNiff());
    const Bytes b = Contents();
    // Form 12, chunk 8 + 3 + pad, empty chunk 8, empty list 12.
    ASSERT_EQ(b.size(), 12u + 12u + 8u + 12u);
    // The form's size is 0x24 = 36: type 4, then 12, 8 and 12 for its contents. The explicit
    // length 12 is needed because the literal holds zero bytes, at which std::string would
    // otherwise stop.
    EXPECT_EQ(Slice(b, 0, 12), Text(std::string("RIFX\0\0\0\x24NIFF", 12)));
    // The size says 3 although 4 bytes follow: a chunk's own pad is not part of its size, but it
    // does count in the enclosing form.
    EXPECT_EQ(Slice(b, 12, 12), (Bytes{'a', 'b', 'c', 'd', 0, 0, 0, 3, 1, 2, 3, 0}));
    EXPECT_EQ(Slice(b, 24, 8), Text(std::string("efgh\0\0\0\0", 8)));
    EXPECT_EQ(Slice(b, 32, 12), Text(std::string("LIST\0\0\0\x04staf", 12)));
    EXPECT_TRUE(Reports::Lines().empty());
}

TEST_F(NiffStorageTest, NumbersFollowTheFormsByteOrder) {
    // Works on a bare RIFFIOFile over the fixture's stream, with no storage, so the chunks are
    // created and finalized by hand.
    RIFFIOFile* file = RIFFIOFileNew();
    ASSERT_TRUE(RIFFIOFileInit(file, stream_, STDCRead, STDCWrite, STDCSeek, STDCTell));
    // Before any form: big-endian.
    ASSERT_TRUE(RIFFIOWrite16(file, 0x0102));
    ASSERT_TRUE(RIFFIOWrite32(file, 0x03040506));
    RIFFIOChunk form;
    form.id = kFourccRIFF;
    form.type = RIFFIOFOURCCOf("TEST");
    // The id RIFF switches the file to little-endian from here on; a RIFX form keeps numbers
    // big-endian, as the other tests show.
    ASSERT_TRUE(RIFFIOChunkCreate(file, &form));
    EXPECT_EQ(RIFFIOFileGetByteOrder(file), kRiffOrderLittle);
    ASSERT_TRUE(RIFFIOWrite16(file, 0x0102));
    ASSERT_TRUE(RIFFIOChunkFinalize(file, &form));
    const Bytes b = Contents();
    EXPECT_EQ(Slice(b, 0, 6), (Bytes{1, 2, 3, 4, 5, 6}));
    // The form's own size is already little-endian: type and 2 bytes.
    EXPECT_EQ(Slice(b, 6, 8), Text(std::string("RIFF\x06\0\0\0", 8)));
    // The 6 loose bytes and the 12-byte form header put the number at offset 18, where 0x0102 now
    // has its low byte first.
    EXPECT_EQ(Slice(b, 18, 2), (Bytes{2, 1}));
    RIFFIOFileDelete(file);
}

TEST_F(NiffStorageTest, FinalizeLeavesAMatchingSizeAlone) {
    // A stream whose writes are counted: a size that already matches is not written again.
    struct Counted {
        FILE* stream;
        int writes = 0;
    };
    Counted counted{stream_};
    RIFFIOFile file;
    // The callbacks are lambdas without captures, as they must convert to function pointers; the
    // counter and the real stream reach them through the user pointer.
    RIFFIOFileInit(
        &file, &counted,
        [](void* u, void* b, int32_t n) { return STDCRead(static_cast<Counted*>(u)->stream, b, n); },
        [](void* u, const void* b, int32_t n) {
            ++static_cast<Counted*>(u)->writes;
            return STDCWrite(static_cast<Counted*>(u)->stream, b, n);
        },
        [](void* u, int32_t o, int w) { return STDCSeek(static_cast<Counted*>(u)->stream, o, w); },
        [](void* u) { return STDCTell(static_cast<Counted*>(u)->stream); });
    RIFFIOChunk chunk;
    chunk.id = RIFFIOFOURCCOf("none");
    ASSERT_TRUE(RIFFIOChunkCreate(&file, &chunk));
    // Taken after the create, whose header writes are not in question. With no data written the
    // size in the header is already right, so finalizing must add no write.
    const int before = counted.writes;
    ASSERT_TRUE(RIFFIOChunkFinalize(&file, &chunk));
    EXPECT_EQ(counted.writes, before);
    EXPECT_EQ(chunk.size, 0u);
}

TEST(RiffIdsTest, ValidIdsAreLettersAndDigitsWithTrailingSpaces) {
    struct Case {
        const char id[5];
        bool valid;
    };
    // Spaces may only trail: "ab  " and even four spaces pass, while a space before a letter
    // fails, as do punctuation and control characters.
    const Case cases[] = {{"a1B2", true},  {"ab  ", true},  {"    ", true},  {"clt ", true},
                          {" abc", false}, {"ab c", false}, {"ab-c", false}, {"a\x01 ", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(RIFFIOFOURCCIsValid(RIFFIOFOURCCOf(c.id)), c.valid) << c.id;
    }
    // Ids compare by character code, not alphabetically: space (0x20) comes before '0' (0x30), and
    // 'Z' (0x5A) before 'a' (0x61).
    EXPECT_LT(RIFFIOFOURCCCompare(RIFFIOFOURCCOf("clt "), RIFFIOFOURCCOf("clt0")), 0);
    EXPECT_LT(RIFFIOFOURCCCompare(RIFFIOFOURCCOf("ZZZZ"), RIFFIOFOURCCOf("aaaa")), 0);
    // Four characters and the terminating zero.
    char text[5];
    RIFFIOFOURCCToString(RIFFIOFOURCCOf("note"), text);
    EXPECT_STREQ(text, "note");
}

TEST_F(NiffStorageTest, DefaultChunkLengthTableIs84SortedEntries) {
    MakeStorage();
    ASSERT_TRUE(NIFFIOStartNiff());
    ASSERT_TRUE(NIFFIOStoreDefaultCLT());
    ASSERT_TRUE(NIFFIOEndNiff());
    const Bytes b = Contents();
    // Form header 12, chunk header 8 and 84 entries of 8 bytes each, an id and a 32-bit length: 84
    // * 8 = 672, the 0x02A0 in the chunk's size.
    ASSERT_EQ(b.size(), 12u + 8u + 672u);
    EXPECT_EQ(Slice(b, 12, 8), Text(std::string("clt \0\0\x02\xA0", 8)));
    // The length here is -1. For such an entry NIFFIOSeekChunkTags refuses to look for tags.
    EXPECT_EQ(Slice(b, 20, 8), (Bytes{'I', 'A', 'R', 'L', 0xFF, 0xFF, 0xFF, 0xFF}));
    // The last entry starts 83 * 8 = 664 bytes into the table. Its length 0 differs from -1: the
    // fixed part is empty.
    EXPECT_EQ(Slice(b, 20 + 664, 8), (Bytes{'t', 'u', 'p', 'l', 0, 0, 0, 0}));
    // Storing the table also attaches it to the file being written, so it can be looked up there.
    ASSERT_NE(NIFFIOFileGetCLT(File()), nullptr);
    EXPECT_EQ(NIFFIOCLTCount(NIFFIOFileGetCLT(File())), 84);
    // Compares each entry's id with the next one's; the bound leaves room for both entries, 16
    // bytes. The strict comparison also rules out duplicate ids.
    for (size_t at = 20; at + 16 <= b.size(); at += 8) {
        EXPECT_LT(std::string(b.begin() + long(at), b.begin() + long(at) + 4),
                  std::string(b.begin() + long(at) + 8, b.begin() + long(at) + 12));
    }
}

TEST(NiffChunkLengthTableTest, InvalidIdsAreRefusedAndRepeatsReplace) {
    std::vector<std::string>& lines = Reports::Lines();
    lines.clear();
    // There is no fixture here, so the test clears the lines, installs the handler and restores
    // the previous one itself.
    const RIFFIOErrorHandler previous = RIFFIOInstallErrorHandler(Reports::Handler);
    NIFFIOChunkLengthTable* table = NIFFIOCLTNew();
    // The leading space makes the id invalid. The refused entry is reported and not stored, which
    // is why the count below is 1.
    EXPECT_FALSE(NIFFIOCLTMakeEntry(table, RIFFIOFOURCCOf(" ab "), 3));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "NIFFIOCLTMakeEntry:Entry has an invalid chunkName < ab >");
    EXPECT_TRUE(NIFFIOCLTMakeEntry(table, RIFFIOFOURCCOf("note"), 6));
    // The second entry for the same id succeeds and overwrites the length 6 with 9 instead of
    // adding a second one.
    EXPECT_TRUE(NIFFIOCLTMakeEntry(table, RIFFIOFOURCCOf("note"), 9));
    int32_t length = 0;
    EXPECT_TRUE(NIFFIOCLTLookup(table, RIFFIOFOURCCOf("note"), &length));
    EXPECT_EQ(length, 9);
    EXPECT_EQ(NIFFIOCLTCount(table), 1);
    NIFFIOCLTDelete(table);
    RIFFIOInstallErrorHandler(previous);
}

// Every writer's fixed part is as long as the default table says; tag data stays small.
TEST(NiffLayoutTest, WritersAgreeWithTheDefaultTable) {
    NIFFIOChunkLengthTable* table = NIFFIOCLTNew();
    ASSERT_TRUE(NIFFIOCLTMakeDefaultEntries(table));
    int withLayout = 0;
    for (const auto& entry : table->Entries()) {
        const char* layout = NiffChunkLayout(entry.id);
        char text[5];
        RIFFIOFOURCCToString(entry.id, text);
        // A negative length gives no byte count to compare a layout with, so those entries are
        // left out.
        if (entry.length >= 0) {
            EXPECT_EQ(NiffLayoutBytes(layout), entry.length) << text;
        }
        // Not each entry has a layout: of the 84 in the default table, 45 do. A layout added or
        // dropped in NiffChunkLayout changes the total checked below.
        withLayout += layout != nullptr ? 1 : 0;
    }
    EXPECT_EQ(withLayout, 45);
    // The loop variable is an int so that a failure prints the id as a number; a uint8_t would be
    // printed as a character.
    for (int id = 1; id <= 48; ++id) {
        ASSERT_NE(NiffTagLayout(static_cast<uint8_t>(id)), nullptr) << id;
        EXPECT_LE(NiffLayoutBytes(NiffTagLayout(static_cast<uint8_t>(id))), 12) << id;
    }
    // Two rationals of 2 + 2 bytes each and one byte make 9.
    EXPECT_EQ(NiffLayoutBytes(NiffTagLayout(45)), 9);
    NIFFIOCLTDelete(table);
}

TEST_F(NiffStorageTest, ChunkAndTagWritersPutTheirFieldsInOrder) {
    MakeStorage();
    ASSERT_TRUE(NIFFIOStartNiff());
    ASSERT_TRUE(NIFFIOchunkTimeSlice(1, NiffRational(3, 4)));
    ASSERT_TRUE(NIFFIOchunkNiffInfo("6b", 2, 1, 100, -1));
    ASSERT_TRUE(NIFFIOchunkStem());
    ASSERT_TRUE(NIFFIOtag3(RIFFIOFOURCCOf("note")));
    ASSERT_TRUE(NIFFIOtag45(NiffRational(3, 8), NiffRational(1, 4), 1));
    ASSERT_TRUE(NIFFIOtag29(5));
    ASSERT_TRUE(NIFFIOEndNiff());
    const Bytes b = Contents();
    size_t at = 12;
    // One byte and a rational, stored as two 16-bit numbers, make the size 5. The last 0 is the
    // pad, so the next chunk begins 14 bytes on.
    EXPECT_EQ(Slice(b, at, 14), (Bytes{'t', 'm', 's', 'l', 0, 0, 0, 5, 0x01, 0x00, 0x03, 0x00, 0x04, 0}));
    at += 14;
    EXPECT_EQ(Slice(b, at, 22),
              (Bytes{'n', 'n', 'f', 'o', 0, 0, 0, 14, '6', 'b', 0, 0, 0, 0, 0, 0, 2, 1, 0, 100, 0xFF, 0xFF}));
    at += 22;
    // The stem's size covers all three tags with their pads: 6 + 12 + 4.
    EXPECT_EQ(Slice(b, at, 8), (Bytes{'s', 't', 'e', 'm', 0, 0, 0, 22}));
    EXPECT_EQ(Slice(b, at + 8, 6), (Bytes{0x03, 0x04, 'n', 'o', 't', 'e'}));
    // Tag 45 is 0x2D. Its length byte says 9 without the pad, yet the pad takes part in the stem's
    // size.
    EXPECT_EQ(Slice(b, at + 14, 12), (Bytes{0x2D, 9, 0, 3, 0, 8, 0, 1, 0, 4, 1, 0}));
    EXPECT_EQ(Slice(b, at + 26, 4), (Bytes{0x1D, 1, 5, 0}));
    // The stem ends after its 8-byte header and 22 bytes of tags; an even size needs no pad of its
    // own.
    EXPECT_EQ(b.size(), at + 30);
}

TEST_F(NiffStorageTest, ANewChunkFinishesThePendingTagThenThePendingChunk) {
    MakeStorage();
    ASSERT_TRUE(NIFFIOStartNiff());
    ASSERT_TRUE(NIFFIOchunkStem());
    ASSERT_TRUE(NIFFIOtag22(7, 8, 9));
    // Two items are still open at this point. The tag has to be finished first, so that its pad
    // falls inside the stem before the stem's size is fixed.
    ASSERT_TRUE(NIFFIOStoreINFO(RIFFIOFOURCCOf("INAM"), "Song"));
    ASSERT_TRUE(NIFFIOEndNiff());
    const Bytes b = Contents();
    // The tag's 3 bytes of data and its pad, inside the stem's size; then the text chunk with its 0 byte.
    EXPECT_EQ(Slice(b, 12, 14), (Bytes{'s', 't', 'e', 'm', 0, 0, 0, 6, 0x16, 3, 7, 8, 9, 0}));
    // The size 5 counts "Song" and its terminating zero; the zero after that is the pad.
    EXPECT_EQ(Slice(b, 26, 14), (Bytes{'I', 'N', 'A', 'M', 0, 0, 0, 5, 'S', 'o', 'n', 'g', 0, 0}));
    EXPECT_EQ(b.size(), 40u);
}

TEST_F(NiffStorageTest, EndingAListClosesTheInnermostWhateverItsType) {
    MakeStorage();
    ASSERT_TRUE(NIFFIOStartNiff());
    ASSERT_TRUE(NIFFIOStartSystem());
    // The form is itself on the stack of open lists, below the system.
    EXPECT_EQ(storage_->lists.size(), 2u);
    // A staff end is called while a system is open: the call pops the top list without comparing
    // types, so callers must keep their starts and ends nested properly.
    ASSERT_TRUE(NIFFIOEndStaff());
    EXPECT_EQ(storage_->lists.size(), 1u);
    EXPECT_EQ(storage_->lists.back().id, kFourccRIFX);
    ASSERT_TRUE(NIFFIOEndNiff());
    // With no list open it only finishes pending items.
    EXPECT_TRUE(NIFFIOStorageListEnd());
}

TEST_F(NiffStorageTest, StringTableWritesTextsAndTheirOffsets) {
    MakeStorage();
    ASSERT_TRUE(NIFFIOStartNiff());
    ASSERT_TRUE(NIFFIOchunkStringTable());
    NIFFIOStblEntry entries[2];
    entries[0].text = "ab";
    entries[1].text = "c";
    // Returns how many texts were stored and fills in each entry's offset, counted from the start
    // of the chunk's data. "ab" takes 3 bytes with its zero, so "c" starts at 3.
    EXPECT_EQ(NIFFIOStblStore(entries, 2), 2);
    EXPECT_EQ(entries[0].offset, 0);
    EXPECT_EQ(entries[1].offset, 3);
    ASSERT_TRUE(NIFFIOEndNiff());
    const Bytes b = Contents();
    // The data is 3 + 2 = 5 bytes, and a pad follows.
    EXPECT_EQ(Slice(b, 12, 14), (Bytes{'s', 't', 'b', 'l', 0, 0, 0, 5, 'a', 'b', 0, 'c', 0, 0}));
}

TEST_F(NiffStorageTest, WithoutACurrentStorageNothingIsWritten) {
    // The current storage is global state, so it is cleared explicitly and does not depend on
    // which tests ran before.
    NIFFIOStorageSetCurrent(nullptr);
    EXPECT_FALSE(NIFFIOchunkStem());
    EXPECT_FALSE(NIFFIOtag16());
    EXPECT_FALSE(NIFFIOStartNiff());
    // The entries are null although the count is 1, so the absent storage has to be noticed before
    // they are read.
    EXPECT_EQ(NIFFIOStblStore(nullptr, 1), 0);
    EXPECT_TRUE(Contents().empty());
}

// ---- The reading side ---------------------------------------------------------------------------------

class NiffReadingTest : public NiffStorageTest {
protected:
    // Puts the bytes at the start of the stream and opens a reader on them. It does not truncate
    // the stream, so longer old contents would remain behind the new ones. The reader belongs to
    // the fixture; delete the previous one before calling this again.
    NIFFIOFile* Reader(const Bytes& bytes) {
        std::fseek(stream_, 0, SEEK_SET);
        std::fwrite(bytes.data(), 1, bytes.size(), stream_);
        std::fflush(stream_);
        // Reading starts at the first byte; C also requires a flush or seek between writing and
        // reading.
        std::fseek(stream_, 0, SEEK_SET);
        reader_ = NIFFIOFileNewSTDC(stream_);
        return reader_;
    }
    void TearDown() override {
        // The reader uses the stream that the base class closes, so it goes first.
        NIFFIOFileDelete(reader_);
        NiffStorageTest::TearDown();
    }
    NIFFIOFile* reader_ = nullptr;
};

TEST_F(NiffReadingTest, WrittenChunksAndTagsReadBack) {
    MakeStorage();
    ASSERT_TRUE(NIFFIOStartNiff());
    ASSERT_TRUE(NIFFIOStoreDefaultCLT());
    ASSERT_TRUE(NIFFIOchunkNotehead(1, -3, NiffRational(3, 8)));
    ASSERT_TRUE(NIFFIOtag47(2));
    ASSERT_TRUE(NIFFIOEndNiff());
    // Copied before the storage is deleted, to be written out again for the reader.
    const Bytes bytes = Contents();
    NIFFIOStorageDelete(storage_);
    // Keeps TearDown from deleting the storage a second time.
    storage_ = nullptr;
    NIFFIOFile* file = Reader(bytes);
    RIFFIOChunk form;
    // Descending into the form stops after its type, at the first chunk inside, so the next
    // descend finds the length table.
    ASSERT_TRUE(RIFFIOChunkDescend(file, &form));
    EXPECT_EQ(form.type, RIFFIOFOURCCOf("NIFF"));
    RIFFIOChunk clt;
    ASSERT_TRUE(RIFFIOChunkDescend(file, &clt));
    // Leaves the position at the chunk after the table; no ascend is needed before the note is
    // descended.
    ASSERT_TRUE(NIFFIOFileReadCLT(file, &clt));
    EXPECT_EQ(NIFFIOCLTCount(NIFFIOFileGetCLT(file)), 84);
    RIFFIOChunk note;
    ASSERT_TRUE(RIFFIOChunkDescend(file, &note));
    NIFFIOFields fields;
    ASSERT_TRUE(NIFFIOReadChunkFields(file, &note, &fields));
    // The rational 3/8 counts as two values, numerator and denominator, which makes four with the
    // two numbers before it. The -3 shows that the second field is read as signed.
    EXPECT_EQ(fields.count, 4);
    EXPECT_EQ(fields.value[1], -3);
    EXPECT_EQ(fields.value[2], 3);
    EXPECT_EQ(fields.value[3], 8);
    // Takes the length of the fixed part from the table read above, so the table must come before
    // any chunk whose tags are wanted.
    ASSERT_TRUE(NIFFIOSeekChunkTags(file, &note));
    NIFFIOTag tag;
    ASSERT_TRUE(NIFFIOTagDescend(file, &tag));
    ASSERT_TRUE(NIFFIOReadTagFields(file, &tag, &fields));
    EXPECT_EQ(tag.id, 47);
    EXPECT_EQ(fields.value[0], 2);
    // The tag is the last thing in the note, so once its fields are read the position is at the
    // end of the note's data.
    EXPECT_TRUE(RIFFIOChunkDataEnd(file, &note));
    EXPECT_TRUE(Reports::Lines().empty());
}

TEST_F(NiffReadingTest, DamagedHeadersFailWithTheirReports) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* report;
    };
    // A list's size must cover at least its 4-byte type, so 3 is refused even though four bytes
    // follow. The other cases end inside the id, the size and the type, each with its own report.
    const Case cases[] = {
        {"list of size 3",
         {'L', 'I', 'S', 'T', 0, 0, 0, 3, 'a', 'b', 'c', 'd'},
         "RIFFIOChunkDescend:Found list data size less than four bytes"},
        {"cut in the id", {'R', 'I'}, "RIFFIOChunkDescend:Failed to read chunk id"},
        {"cut in the size", {'n', 'o', 't', 'e', 0, 0}, "RIFFIOChunkDescend:Failed to read chunk size"},
        {"cut in the type",
         {'R', 'I', 'F', 'X', 0, 0, 0, 8, 'N'},
         "RIFFIOChunkDescend:Failed to read chunk type"},
    };
    for (const Case& c : cases) {
        Reports::Lines().clear();
        std::fclose(stream_);
        // Each case needs a fresh file: Reader does not truncate, and bytes left from the 12-byte
        // first case would complete the header cut after "RI".
        stream_ = std::tmpfile();
        // On the first pass there is no reader yet and the pointer is null.
        NIFFIOFileDelete(reader_);
        NIFFIOFile* file = Reader(c.bytes);
        RIFFIOChunk chunk;
        EXPECT_FALSE(RIFFIOChunkDescend(file, &chunk)) << c.name;
        // An assertion that stops the test, because back() on an empty list is undefined.
        ASSERT_FALSE(Reports::Lines().empty()) << c.name;
        EXPECT_EQ(Reports::Lines().back(), c.report) << c.name;
    }
}

TEST_F(NiffReadingTest, ChunkLengthTableOfAnOddSizeStopsAtItsEnd) {
    // 12 bytes: one entry and half of another; the half must not be read from what follows.
    const Bytes bytes = {'c', 'l', 't', ' ', 0,   0,   0,   12,  'n', 'o', 't', 'e', 0,   0,   0,   6,
                         'r', 'e', 's', 't', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    NIFFIOFile* file = Reader(bytes);
    RIFFIOChunk clt;
    ASSERT_TRUE(RIFFIOChunkDescend(file, &clt));
    // "note" is a whole entry of 8 bytes; "rest" has only its id inside the 12. Reading on would
    // take "xxxx" from beyond the chunk as its length.
    EXPECT_FALSE(NIFFIOFileReadCLT(file, &clt));
    // A failed read attaches nothing, not even a table with the entry that was complete.
    EXPECT_EQ(NIFFIOFileGetCLT(file), nullptr);
    ASSERT_FALSE(Reports::Lines().empty());
    EXPECT_EQ(Reports::Lines().back(), "NIFFIOFileReadCLT:Failed to read chunk length table entry");
}

TEST_F(NiffReadingTest, TagsOfChunksThatHaveNoneAreRefused) {
    // The table has two entries, "stbl" with length -1 and "note" with 60; an empty "stbl" chunk
    // comes after it.
    const Bytes bytes = {'c', 'l', 't', ' ', 0, 0, 0, 16, 's', 't', 'b', 'l', 0xFF, 0xFF, 0xFF, 0xFF,
                         'n', 'o', 't', 'e', 0, 0, 0, 60, 's', 't', 'b', 'l', 0,    0,    0,    0};
    NIFFIOFile* file = Reader(bytes);
    RIFFIOChunk clt;
    ASSERT_TRUE(RIFFIOChunkDescend(file, &clt));
    ASSERT_TRUE(NIFFIOFileReadCLT(file, &clt));
    RIFFIOChunk stbl;
    ASSERT_TRUE(RIFFIOChunkDescend(file, &stbl));
    EXPECT_FALSE(NIFFIOSeekChunkTags(file, &stbl));
    EXPECT_EQ(Reports::Lines().back(), "NIFFIOSeekChunkTags:Chunk tags not permitted, id <stbl>");
    // A fixed part longer than its chunk.
    RIFFIOChunk small;
    // Filled in by hand, not read from the stream: the table claims 60 bytes of fixed part for
    // "note", but this chunk has only 2. Both the tag seek and the field read must refuse it.
    small.id = RIFFIOFOURCCOf("note");
    small.size = 2;
    small.dataOffset = 8;
    EXPECT_FALSE(NIFFIOSeekChunkTags(file, &small));
    NIFFIOFields fields;
    EXPECT_FALSE(NIFFIOReadChunkFields(file, &small, &fields));
    RIFFIOChunk unknown;
    // An id missing from the table gets a different report from one whose tags are not permitted.
    unknown.id = RIFFIOFOURCCOf("zzzz");
    EXPECT_FALSE(NIFFIOSeekChunkTags(file, &unknown));
    EXPECT_EQ(Reports::Lines().back(), "NIFFIOSeekChunkTags:CLT lookup failed, id <zzzz>");
}

// A size near 4 GB must not wrap a position round to an earlier place.
TEST_F(NiffReadingTest, HugeSizesDoNotWrapPositions) {
    // The data starts at 8, so its end is 0xFFFFFFF0 + 8 = 0xFFFFFFF8. Read as a signed 32-bit
    // number that is -8, which lies before the current position.
    const Bytes bytes = {'d', 'a', 't', 'a', 0xFF, 0xFF, 0xFF, 0xF0, 1, 2};
    NIFFIOFile* file = Reader(bytes);
    RIFFIOChunk chunk;
    // Descending succeeds because it does not hold the size against the length of the stream; the
    // excess shows only when the end is needed.
    ASSERT_TRUE(RIFFIOChunkDescend(file, &chunk));
    EXPECT_FALSE(RIFFIOChunkAscend(file, &chunk));
    // With a wrapped end the position would count as already past it, and a loop over the chunk's
    // data would stop too early.
    EXPECT_FALSE(RIFFIOChunkDataEnd(file, &chunk));
}

}  // namespace
