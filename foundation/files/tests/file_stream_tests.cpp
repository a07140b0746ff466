// The file layer's streams: byte orders with and without the byte cache (small caches put refills in the
// middle of values), open modes, the cache table's limit, error records and their texts, and writes
// that fail and must surface at File_Close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_stream.h"
#include "foundation/messages/messages.h"
#include "foundation/tests/file_test_support.h"
#include "platform/toolbox/headless_toolbox.h"

namespace {

using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::U16;
using file_test::WriteBytes;

// The count passed to the look-up is the size of the buffer, so the two numbers must change
// together.
std::u16string KeyText(const char* key) {
    char16_t text[252];
    LoadStringByKey(nullptr, key, text, 252);
    return text;
}

// The error record answered carries the looked-up text of key, and that text is a real message.
void ExpectError(FileError* error, const char* key) {
    // An ASSERT in a helper leaves only the helper. The calling test goes on, but the null record
    // is not read here.
    ASSERT_NE(error, nullptr) << key;
    // Errors share one record, so a result has to be checked before another file call can
    // overwrite it.
    EXPECT_EQ(error, &fl_error);
    EXPECT_EQ(file_lasterror, &fl_error);
    EXPECT_EQ(error->number, 0);
    EXPECT_EQ(std::u16string(error->message), KeyText(key));
    // The comparison above would also pass if the look-up merely handed back the key on both
    // sides; this one makes sure that a real text was found.
    EXPECT_NE(std::u16string(error->message), U16(key)) << "no English text for " << key;
}

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // The bytes are taken as unsigned because a plain char may be signed: 0xab would then be
    // negative, and the shift would give an index outside kDigits.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Copying the bytes is the defined way to see a double's bits. 2.25 gives 0x4002000000000000,
// which the expected bytes show in reverse.
uint64_t BitsOf(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Every typed value once, in the order of the expected bytes below.
void WriteAllKinds(FILE* f) {
    // Only the low 8 bits are written: 0x1AB leaves the byte ab.
    EXPECT_EQ(File_Write8(f, 0x1AB), 0);
    EXPECT_EQ(File_Write16(f, 0x0102), 0);
    EXPECT_EQ(File_Write16R(f, 0x0102), 0);
    EXPECT_EQ(File_Write24(f, 0x010203), 0);
    EXPECT_EQ(File_Write24R(f, 0x010203), 0);
    EXPECT_EQ(File_Write32(f, 0x01020304), 0);
    EXPECT_EQ(File_Write32R(f, 0x01020304), 0);
    EXPECT_EQ(File_Write64(f, 0x0102030405060708ull), 0);
    EXPECT_EQ(File_Write64R(f, 0x0102030405060708ull), 0);
    EXPECT_EQ(File_WriteFloat(f, 1.5f), 0);
    EXPECT_EQ(File_WriteFloatR(f, 1.5f), 0);
    // The doubles go out as raw 64-bit values and are read back by File_ReadDouble and
    // File_ReadDoubleR, which ties those readers to the byte order of the integer writers.
    EXPECT_EQ(File_Write64(f, BitsOf(2.25)), 0);
    EXPECT_EQ(File_Write64R(f, BitsOf(-2.25)), 0);
    EXPECT_EQ(File_WriteRect(f, FileRect{1, 2, 3, 4}), 0);
    EXPECT_EQ(File_WritePoint(f, FilePoint{-5, 7}), 0);
}

// One row for each call in WriteAllKinds, 83 bytes in all. The plain calls put the low byte first
// and the R calls the high byte first. The rectangle is stored as top, left, bottom, right, so {1,
// 2, 3, 4} appears as 2, 1, 4, 3; the point's -5 is fb ff ff ff in two's complement.
const char kAllKindsHex[] =
    "ab"
    "0201"
    "0102"
    "030201"
    "010203"
    "04030201"
    "01020304"
    "0807060504030201"
    "0102030405060708"
    "0000c03f"
    "3fc00000"
    "0000000000000240"
    "c002000000000000"
    "02000000010000000400000003000000"
    "fbffffff07000000";

// Must follow WriteAllKinds call for call: nothing in the file marks where a value starts, so one
// missing or misplaced read would shift all the later ones.
void ReadAllKinds(FILE* f) {
    EXPECT_EQ(File_Read8(f), 0xAB);
    EXPECT_EQ(File_Read16(f), 0x0102);
    EXPECT_EQ(File_Read16R(f), 0x0102);
    EXPECT_EQ(File_Read24(f), 0x010203);
    EXPECT_EQ(File_Read24R(f), 0x010203);
    EXPECT_EQ(File_Read32(f), 0x01020304u);
    EXPECT_EQ(File_Read32R(f), 0x01020304u);
    EXPECT_EQ(File_Read64(f), 0x0102030405060708ull);
    EXPECT_EQ(File_Read64R(f), 0x0102030405060708ull);
    EXPECT_EQ(File_ReadFloat(f), 1.5f);
    EXPECT_EQ(File_ReadFloatR(f), 1.5f);
    EXPECT_EQ(File_ReadDouble(f), 2.25);
    EXPECT_EQ(File_ReadDoubleR(f), -2.25);
    FileRect rect = File_ReadRect(f);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.top, 2);
    EXPECT_EQ(rect.right, 3);
    EXPECT_EQ(rect.bottom, 4);
    FilePoint point = File_ReadPoint(f);
    EXPECT_EQ(point.x, -5);
    EXPECT_EQ(point.y, 7);
}

TEST(FileStream, ByteOrdersWithAndWithoutCache) {
    TempFolder folder;
    const std::u16string path = folder.At16("values");
    // 0 is uncached; 1 and 3 put a flush or refill inside nearly every value.
    for (int writeCache : {0, 1, 3, 4096}) {
        // Each round opens the same file for writing and so empties it; bytes from the previous
        // cache size cannot make this round pass.
        FILE* out = File_Open(path.c_str(), kFileWrite, false, writeCache);
        ASSERT_NE(out, nullptr);
        WriteAllKinds(out);
        // The close has to come before the comparison, since bytes may still wait in the cache or
        // in the stream's buffer until then.
        EXPECT_EQ(File_Close(out), nullptr);
        EXPECT_EQ(Hex(ReadBytes(folder.At("values"))), kAllKindsHex) << "write cache " << writeCache;

        // Each written file is read with five cache sizes, giving twenty passes over the same 83
        // bytes. At 4096 the whole file fits in the cache at once.
        for (int readCache : {0, 1, 3, 5, 4096}) {
            FILE* in = File_Open(path.c_str(), kFileRead, false, readCache);
            ASSERT_NE(in, nullptr);
            SCOPED_TRACE("read cache " + std::to_string(readCache));
            ReadAllKinds(in);
            EXPECT_EQ(File_Read8(in), readCache == 0 ? -1 : 0);  // the end: -1 uncached, 0 cached
            // A cached read past the end gives 0, which is also a valid byte, so a caller has to
            // ask File_AtEnd to tell the two apart.
            EXPECT_TRUE(File_AtEnd(in));
            EXPECT_EQ(File_Close(in), nullptr);
        }
    }
}

// In these helpers the w calls carry four bytes and the d calls two; a trailing r puts the high
// byte first. The expected text is therefore 04030201, 01020304, 0201, 0102 joined together.
TEST(FileStream, PictureFileHelpersAreByteByByte) {
    TempFolder folder;
    FILE* out = File_Open(folder.At16("p").c_str(), kFileWrite, false, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(_fputw(0x01020304, out), 0);
    EXPECT_EQ(_fputwr(0x01020304, out), 0);
    EXPECT_EQ(_fputd(0x0102, out), 0);
    EXPECT_EQ(_fputdr(0x0102, out), 0);
    EXPECT_EQ(File_Close(out), nullptr);
    EXPECT_EQ(Hex(ReadBytes(folder.At("p"))), "040302010102030402010102");

    FILE* in = File_Open(folder.At16("p").c_str(), kFileRead, false, 0);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(_fgetw(in), 0x01020304u);
    EXPECT_EQ(_fgetwr(in), 0x01020304u);
    EXPECT_EQ(_fgetd(in), 0x0102);
    EXPECT_EQ(_fgetdr(in), 0x0102);
    EXPECT_EQ(_fgetd(in), -1);  // past the end
    File_Close(in);
}

TEST(FileStream, ValuesCutShortAtTheEnd) {
    TempFolder folder;
    WriteBytes(folder.At("short"), std::string("\x01\x02", 2));
    // A cached read leaves the missing bytes 0, in either byte order.
    FILE* in = File_Open(folder.At16("short").c_str(), kFileRead, false, 16);
    // The two bytes present fill the first places in reading order: low byte first gives 0x01 +
    // 0x02 * 256 = 0x0201. The R read below puts them at the top instead, giving 0x01020000.
    EXPECT_EQ(File_Read32(in), 0x0201u);
    File_Close(in);
    in = File_Open(folder.At16("short").c_str(), kFileRead, false, 16);
    EXPECT_EQ(File_Read32R(in), 0x01020000u);
    EXPECT_TRUE(File_AtEnd(in));
    File_Close(in);
    // Uncached, the caller sees the end through File_AtEnd.
    in = File_Open(folder.At16("short").c_str(), kFileRead, false, 0);
    // The value is left unchecked because an uncached read promises nothing about a number cut
    // short; the end is what counts.
    File_Read32(in);
    EXPECT_TRUE(File_AtEnd(in));
    File_Close(in);
}

TEST(FileStream, OpenModes) {
    TempFolder folder;
    const std::u16string path = folder.At16("f");
    WriteBytes(folder.At("f"), "abcdef");

    // The old content is longer than what is written, so a file that was not emptied would show up
    // as "xbcdef".
    FILE* f = File_Open(path.c_str(), kFileWrite, false, 0);  // truncates
    ASSERT_NE(f, nullptr);
    File_Write8(f, 'x');
    File_Close(f);
    EXPECT_EQ(ReadBytes(folder.At("f")), "x");

    f = File_Open(path.c_str(), kFileAppend, false, 0);
    ASSERT_NE(f, nullptr);
    File_Write8(f, 'y');
    File_Close(f);
    EXPECT_EQ(ReadBytes(folder.At("f")), "xy");

    f = File_Open(path.c_str(), kFileUpdate, false, 4096);  // in place, and never cached
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(File_Read8(f), 'x');
    // The position is already 1 after the read, yet the seek is needed: C requires a repositioning
    // between reading and writing on the same update stream.
    File_Seek(f, 1);
    File_Write8(f, 'z');
    EXPECT_EQ(File_Close(f), nullptr);
    EXPECT_EQ(ReadBytes(folder.At("f")), "xz");

    // Update mode works on an existing file and does not create one; neither does reading.
    EXPECT_EQ(File_Open(folder.At16("missing").c_str(), kFileUpdate, false, 0), nullptr);
    EXPECT_EQ(File_Open(folder.At16("missing").c_str(), kFileRead, false, 0), nullptr);
    EXPECT_EQ(File_Open(path.c_str(), 0x10, false, 0), nullptr);  // no such access code
    f = File_Open(path.c_str(), 0x100 | kFileRead, false, 0);     // only the low 8 bits count
    ASSERT_NE(f, nullptr);
    File_Close(f);

    EXPECT_TRUE(FileExists(path.c_str()));
    EXPECT_TRUE(FileExists(U16(folder.path()).c_str()));  // a folder opens for reading too
    EXPECT_FALSE(FileExists(folder.At16("missing").c_str()));
}

// The cache table serves eight files at a time. A ninth still opens and reads correctly, just
// without a cache.
TEST(FileStream, ANinthCachedFileWorksUncached) {
    TempFolder folder;
    std::vector<FILE*> files;
    for (int i = 0; i < 9; ++i) {
        std::string name = "f" + std::to_string(i);
        // One byte per file, different in each, so the first read shows that no two files share a
        // cache and the second is already past the end.
        WriteBytes(folder.At(name), std::string(1, static_cast<char>('a' + i)));
        files.push_back(File_Open(folder.At16(name).c_str(), kFileRead, false, 64));
        ASSERT_NE(files.back(), nullptr);
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(File_Read8(files[i]), 'a' + i);
        // Past the end a cached file answers 0, an uncached one -1: only the ninth has no cache.
        EXPECT_EQ(File_Read8(files[i]), i < 8 ? 0 : -1) << i;
    }
    for (FILE* f : files) {
        EXPECT_EQ(File_Close(f), nullptr);
    }
    // Closing freed the table: a new cached file gets a cache again.
    FILE* again = File_Open(folder.At16("f0").c_str(), kFileRead, false, 64);
    File_Read8(again);
    // The 0 past the end is the sign of a cache; without one the answer would be -1, as for the
    // ninth file above.
    EXPECT_EQ(File_Read8(again), 0);
    File_Close(again);
}

TEST(FileStream, ErrorsCarryTheTextOfTheirKey) {
    TempFolder folder;
    ExpectError(File_Delete(folder.At16("missing").c_str()), "ER_nodelete");
    WriteBytes(folder.At("f"), "abc");
    FILE* f = File_Open(folder.At16("f").c_str(), kFileRead, false, 0);
    // A position before the start of the file cannot be reached, which makes this seek fail
    // without needing a damaged file.
    ExpectError(File_Seek(f, -1), "ER_noseek");
    // Success clears the number and answers null; the record stays the layer's one record.
    EXPECT_EQ(File_Seek(f, 2), nullptr);
    EXPECT_EQ(File_ReturnPos(f), 2);
    EXPECT_EQ(File_Close(f), nullptr);
    EXPECT_EQ(File_Delete(folder.At16("f").c_str()), nullptr);
    EXPECT_FALSE(FileExists(folder.At16("f").c_str()));
    ExpectError(File_MakeError("ER_noload"), "ER_noload");
}

TEST(FileStream, FailedOpenIsReportedWithThePath) {
    auto owned = std::make_unique<HeadlessToolbox>();
    // The plain pointer is taken before ownership is handed to Toolbox_Install, because the log
    // has to be read afterwards.
    HeadlessToolbox* toolbox = owned.get();
    Toolbox_Install(std::move(owned));
    TempFolder folder;
    const std::u16string missing = folder.At16("missing");
    EXPECT_EQ(File_Open(missing.c_str(), kFileRead, false, 0), nullptr);
    // The third argument of File_Open decides whether a failure is reported: with false the log
    // stays empty, with true the same failure adds one entry.
    EXPECT_TRUE(toolbox->Log().empty());
    EXPECT_EQ(File_Open(missing.c_str(), kFileRead, true, 0), nullptr);
    ASSERT_EQ(toolbox->Log().size(), 1u);
    // The two texts are joined so that the test fixes what is shown, the message followed by the
    // path, but not how it is divided between them.
    const std::u16string shown = toolbox->Log()[0].message + toolbox->Log()[0].informative;
    EXPECT_EQ(shown, KeyText("ER_noopen_") + missing);
    Toolbox_Install(nullptr);
}

TEST(FileStream, FailedWritesSurfaceAtClose) {
    // /dev/full is a Linux device that opens normally and fails each write for lack of space.
    // Systems without it skip the test.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    struct Case {
        const char* what;
        int cache;
        int values;  // 32-bit values written without checking
        bool checkedBlock;
    };
    // Three values are 12 bytes, few enough to wait in a buffer until the close, so the first
    // failure happens there. 20000 values are 80000 bytes, which forces writes, and failures, long
    // before it.
    const Case kCases[] = {
        {"a few buffered bytes, uncached", 0, 3, false},
        {"more than the stream's buffer, uncached", 0, 20000, false},
        {"a few bytes held by the cache until the close", 4096, 3, false},
        {"cache flushes that fail while writing", 16, 20000, false},
        {"a checked block", 0, 0, true},
        {"a checked block through the cache", 64, 0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        FILE* f = File_Open(u"/dev/full", kFileWrite, false, c.cache);
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < c.values; ++i) {
            // The result is dropped on purpose: a caller that does not check its writes must still
            // learn of the failure from File_Close.
            File_Write32(f, static_cast<uint32_t>(i));
        }
        if (c.checkedBlock) {
            std::vector<char> block(100000, 'x');
            ExpectError(File_WriteBytes(f, block.data(), static_cast<int>(block.size())), "ER_nobytesstored");
        }
        FileError* error = File_Close(f);
        ASSERT_NE(error, nullptr);
        std::u16string message = error->message;
        // Which of the two texts appears depends on where the failure is noticed, while storing
        // bytes or while closing, so either is accepted.
        EXPECT_TRUE(message == KeyText("ER_nobytesstored") || message == KeyText("ER_noclose"));
    }
    // A typed write that fails answers so, once the stream's own buffer is full.
    FILE* f = File_Open(u"/dev/full", kFileWrite, false, 16);
    int failures = 0;
    for (int i = 0; i < 20000; ++i) {
        // Counts failed writes without expecting a number, as the early ones can succeed while
        // their bytes are merely buffered.
        failures += File_Write32(f, 1) != 0;
    }
    EXPECT_GT(failures, 0);
    ExpectError(File_Close(f), "ER_nobytesstored");
}

TEST(FileStream, SkipExtentAndPositions) {
    TempFolder folder;
    WriteBytes(folder.At("four"), "abcd");
    FILE* f = File_Open(folder.At16("four").c_str(), kFileRead, false, 0);
    // Asking for the extent must leave the position alone, which is why it is checked both at 0
    // and again after the skip to 2.
    EXPECT_EQ(File_ReadExtent(f), 4);
    EXPECT_EQ(File_ReturnPos(f), 0);
    EXPECT_EQ(File_Skip(f, 2), 0);
    EXPECT_EQ(File_ReadExtent(f), 4);
    EXPECT_EQ(File_ReturnPos(f), 2);
    File_Seek(f, 0);
    // The answer is the number of bytes that could not be skipped: 10 asked for from the start of
    // a 4-byte file leaves 6.
    EXPECT_EQ(File_Skip(f, 10), 6);
    File_Close(f);
}

TEST(FileStream, SeekingACachedFileReadsFromTheNewPlace) {
    TempFolder folder;
    WriteBytes(folder.At("f"), "0123456789");
    FILE* f = File_Open(folder.At16("f").c_str(), kFileRead, false, 4);
    EXPECT_EQ(File_Read8(f), '0');
    // Position 7 lies outside the first four bytes. A seek that kept using cached bytes would go
    // on with '1' instead of '7'.
    EXPECT_EQ(File_Seek(f, 7), nullptr);
    EXPECT_EQ(File_Read8(f), '7');
    File_Close(f);

    FILE* out = File_Open(folder.At16("g").c_str(), kFileWrite, false, 64);
    File_WriteBytes(out, "abcdef", 6);
    // The six bytes fit in the cache of 64 and may still be waiting there. They have to be placed
    // from position 0 before the move, so that X replaces the c and nothing else.
    EXPECT_EQ(File_Seek(out, 2), nullptr);
    File_Write8(out, 'X');
    EXPECT_EQ(File_Close(out), nullptr);
    EXPECT_EQ(ReadBytes(folder.At("g")), "abXdef");
}

TEST(FileStream, BytesAndStreamCopies) {
    TempFolder folder;
    WriteBytes(folder.At("src"), "0123456789");
    for (int cache : {0, 3}) {
        FILE* in = File_Open(folder.At16("src").c_str(), kFileRead, false, cache);
        char buffer[4] = {'-', '-', '-', '-'};
        EXPECT_EQ(File_ReadBytes(in, buffer, 2), 0);
        // The two untouched dashes show that no more than the requested bytes were stored in the
        // buffer.
        EXPECT_EQ(std::string(buffer, 4), "01--");
        FILE* out = File_Open(folder.At16("dst").c_str(), kFileWrite, false, cache);
        // The copy starts at the source's current position, 2 after the read above, so seven bytes
        // give "2345678". With a cache, bytes already fetched from the source must be included.
        EXPECT_TRUE(File_CopyStream(out, in, 7, 3));
        EXPECT_EQ(File_Close(out), nullptr);
        EXPECT_EQ(ReadBytes(folder.At("dst")), "2345678");
        File_Close(in);
    }
    FILE* in = File_Open(folder.At16("src").c_str(), kFileRead, false, 0);
    char buffer[16];
    EXPECT_EQ(File_ReadBytes(in, buffer, 16), 6);  // the bytes not read
    // The previous read ran into the end of the file, so the source is taken back to the start
    // before it is copied whole.
    File_Seek(in, 0);
    FILE* out = File_Open(folder.At16("dst").c_str(), kFileWrite, false, 0);
    EXPECT_TRUE(File_CopyStream(out, in, -1, 4));  // the whole source
    File_Seek(in, 5);
    EXPECT_FALSE(File_CopyStream(out, in, 6, 4));  // only 5 bytes are left
    File_Close(out);
    File_Close(in);
    // Only the first ten bytes are compared, because the refused copy may have added some of its
    // five available bytes after them.
    EXPECT_EQ(ReadBytes(folder.At("dst")).substr(0, 10), "0123456789");
}

}  // namespace
