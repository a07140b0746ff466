// Strings and lines in files, 8-bit and 16-bit, cached and uncached, and what the readers do with
// damaged files: never more than the capacity stored, always terminated, never a crash.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/files/file_stream.h"
#include "foundation/tests/file_test_support.h"

namespace {

using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::WriteBytes;

// Splits each unit by hand, low byte first, so the bytes are the same on any host: u"AB" becomes
// 41 00 42 00. Zeros inside the text are kept because the string's own length drives the loop.
std::string Units(const std::u16string& text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

enum class Reader { kString, kLine, kStringW, kLineW };

// One read into a string; the 16-bit readers' units come back as UTF-16.
std::u16string ReadOnce(FILE* f, Reader reader, int capacity) {
    // The 8-bit readers' bytes are widened one by one, without decoding: byte 0xE9 becomes unit
    // 0x00E9. The step through unsigned char matters where char is signed, since 0xE9 would
    // otherwise come out as 0xFFE9.
    if (reader == Reader::kString || reader == Reader::kLine) {
        // The buffer is exactly as long as the capacity passed on, and the loop below has no bound
        // of its own, so it relies on the reader to store a terminator. The capacity must
        // therefore be at least 1.
        std::vector<char> dest(static_cast<size_t>(capacity));
        (reader == Reader::kString ? File_ReadString : File_ReadLine)(f, dest.data(), capacity);
        std::u16string out;
        for (size_t i = 0; dest[i] != 0; ++i) {
            out.push_back(static_cast<unsigned char>(dest[i]));
        }
        return out;
    }
    std::vector<char16_t> dest(static_cast<size_t>(capacity));
    (reader == Reader::kStringW ? File_ReadStringW : File_ReadLineW)(f, dest.data(), capacity);
    return dest.data();
}

TEST(FileText, ReadsCachedAndUncached) {
    struct Case {
        const char* what;
        Reader reader;
        std::string bytes;
        int capacity;
        int cache;  // 0 uncached
        // Results of successive reads on one open stream, so each entry also checks where the read
        // before it stopped.
        std::vector<std::u16string> reads;
    };
    const std::string lines = "AB\r\nCD";
    const std::string longLine = "ABCDEFG\r\nH";
    // The explicit length 8 is needed: without it the string would end at the embedded zero and
    // lose the "G". The 16-bit text below is given its length of 5 for the same reason.
    const std::string strings = std::string("ABCDEF\0G", 8);
    const std::string units = Units(std::u16string(u"AB\0C\0", 5));
    const std::string unitLines = Units(u"AB\r\nCD");
    // Capacities count the terminator, so 5 leaves room for "ABCD". Uncached, the next read goes
    // on with "EFG"; cached, it starts at "H". The 16-bit string at capacity 2 differs likewise:
    // uncached, the zero after "B" is still unread and gives an empty string before "C". The odd
    // cache sizes 3 and 5 make two-byte units straddle a refill.
    const Case kCases[] = {
        {"lines, last without CR", Reader::kLine, lines, 16, 0, {u"AB", u"CD", u""}},
        {"lines, cached", Reader::kLine, lines, 16, 3, {u"AB", u"CD", u""}},
        {"over-long line, uncached: the rest stays", Reader::kLine, longLine, 5, 0, {u"ABCD", u"EFG", u"H"}},
        {"over-long line, cached: the rest is dropped", Reader::kLine, longLine, 5, 3, {u"ABCD", u"H"}},
        {"over-long string, uncached", Reader::kString, strings, 4, 0, {u"ABC", u"G"}},
        {"over-long string, cached", Reader::kString, strings, 4, 2, {u"ABC", u"G"}},
        {"16-bit string, uncached: the rest stays", Reader::kStringW, units, 2, 0, {u"A", u"B", u"", u"C"}},
        {"16-bit string, units across refills", Reader::kStringW, units, 2, 3, {u"A", u"C", u""}},
        {"16-bit lines, uncached", Reader::kLineW, unitLines, 8, 0, {u"AB", u"CD"}},
        {"16-bit lines, cached", Reader::kLineW, unitLines, 8, 5, {u"AB", u"CD"}},
        {"16-bit line with an odd byte at the end", Reader::kLineW, Units(u"AB") + "C", 8, 3, {u"AB", u""}},
    };
    TempFolder folder;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The same name serves every case, so the stream has to be closed at the end of each pass,
        // before the next case rewrites the file.
        WriteBytes(folder.At("t"), c.bytes);
        FILE* f = File_Open(folder.At16("t").c_str(), kFileRead, false, c.cache);
        ASSERT_NE(f, nullptr);
        for (const std::u16string& expected : c.reads) {
            EXPECT_EQ(ReadOnce(f, c.reader, c.capacity), expected);
        }
        File_Close(f);
    }
}

TEST(FileText, StringLeavesTheStreamAfterItsZero) {
    TempFolder folder;
    WriteBytes(folder.At("t"), std::string("ABCDEF\0G", 8));
    // With room for 4, "ABC" is stored and "DEF" and the zero are passed over, so the next byte is
    // "G" in both modes. The 64-byte cache holds the whole 8-byte file, which shows that
    // read-ahead does not move the position callers see.
    for (int cache : {0, 64}) {
        FILE* f = File_Open(folder.At16("t").c_str(), kFileRead, false, cache);
        char dest[4];
        File_ReadString(f, dest, 4);
        EXPECT_STREQ(dest, "ABC");
        EXPECT_EQ(File_Read8(f), 'G');
        File_Close(f);
    }
}

TEST(FileText, Writers) {
    TempFolder folder;
    // A cache of 3 is smaller than most of the pieces written, so the output has to come through
    // several fillings in the right order.
    for (int cache : {0, 3}) {
        FILE* f = File_Open(folder.At16("w").c_str(), kFileWrite, false, cache);
        EXPECT_EQ(File_WriteLine(f, "AB"), 0);
        EXPECT_EQ(File_WriteLineW(f, u"\u00e9\u4e2d"), 0);
        EXPECT_EQ(File_WriteStringW(f, u"xy"), 0);
        EXPECT_EQ(File_Close(f), nullptr);
        // Compared only after the close, when buffered bytes must have reached the file. The 18
        // bytes are 4 for the 8-bit line, 8 for the 16-bit line with its two-byte CR and LF, and 6
        // for "xy" with its two-byte zero.
        EXPECT_EQ(ReadBytes(folder.At("w")),
                  std::string("AB\r\n\xe9\x00\x2d\x4e\r\x00\n\x00x\x00y\x00\x00\x00", 18));

        f = File_Open(folder.At16("w").c_str(), kFileRead, false, cache);
        // Nothing in the file tells which parts are 8-bit and which 16-bit, so the readers must be
        // called in the order and widths of the writers.
        EXPECT_EQ(ReadOnce(f, Reader::kLine, 16), u"AB");
        EXPECT_EQ(ReadOnce(f, Reader::kLineW, 16), u"\u00e9\u4e2d");
        EXPECT_EQ(ReadOnce(f, Reader::kStringW, 16), u"xy");
        File_Close(f);
    }
}

// Damaged files: well-formed texts cut, with bytes changed, CRs and 0s put in odd places, odd lengths.
TEST(FileText, DamagedFilesNeverOverrunOrCrash) {
    const std::string seed =
        "First line\r\nSecond\r\n" + Units(u"wide\r\nline") + std::string("str\0ing\0", 8);
    // The fixed seed gives the same damaged files in each run, so a failing round can be repeated.
    std::mt19937 random(20240517);
    TempFolder folder;
    const std::string path = folder.At("damaged");
    constexpr int kGuard = 8;
    // Not zero, so a zero found within the capacity was put there by the reader. The value also
    // occurs nowhere in the texts or the odd bytes below, so file data written past the end cannot
    // pass for it.
    constexpr char kSentinel = 0x5A;
    for (int round = 0; round < 150; ++round) {
        std::string bytes = seed;
        // Any length from 0 to the full 48 bytes, so the file may be empty or end in the middle of
        // a 16-bit unit.
        bytes.resize(random() % (seed.size() + 1));
        // Changes 0 to 5 bytes, possibly the same one twice. The test for an empty text keeps the
        // modulo below from dividing by zero.
        for (int k = static_cast<int>(random() % 6); k > 0 && !bytes.empty(); --k) {
            static const char kOdd[] = {0, 13, 10, '\xff', 'A'};
            bytes[random() % bytes.size()] = kOdd[random() % sizeof kOdd];
        }
        WriteBytes(path, bytes);
        for (Reader reader : {Reader::kString, Reader::kLine, Reader::kStringW, Reader::kLineW}) {
            for (int cache : {0, 1, 3, 64}) {
                // 0 leaves no room even for a terminator, 1 leaves room for nothing else, and 100
                // is more than the whole text.
                for (int capacity : {0, 1, 2, 7, 100}) {
                    FILE* f = File_Open(folder.At16("damaged").c_str(), kFileRead, false, cache);
                    ASSERT_NE(f, nullptr);
                    bool wide = reader == Reader::kStringW || reader == Reader::kLineW;
                    size_t unitSize = wide ? 2 : 1;
                    // Capacity and guard are both counted in units: a 16-bit read with capacity 7
                    // gets 30 bytes, of which the last 16, from byte 14 on, must stay untouched.
                    std::vector<char> dest((static_cast<size_t>(capacity) + kGuard) * unitSize);
                    // The limit ends the loop even if a reader with no room for text does not move
                    // forward.
                    for (int reads = 0; reads < 60 && !File_AtEnd(f); ++reads) {
                        // Refilled before each read; a terminator left by the previous one would
                        // otherwise hide a missing one.
                        std::memset(dest.data(), kSentinel, dest.size());
                        switch (reader) {
                            case Reader::kString:
                                File_ReadString(f, dest.data(), capacity);
                                break;
                            case Reader::kLine:
                                File_ReadLine(f, dest.data(), capacity);
                                break;
                            case Reader::kStringW:
                                File_ReadStringW(f, reinterpret_cast<char16_t*>(dest.data()), capacity);
                                break;
                            case Reader::kLineW:
                                File_ReadLineW(f, reinterpret_cast<char16_t*>(dest.data()), capacity);
                                break;
                        }
                        for (size_t i = static_cast<size_t>(capacity) * unitSize; i < dest.size(); ++i) {
                            ASSERT_EQ(dest[i], kSentinel) << "written past the capacity";
                        }
                        if (capacity > 0) {
                            bool terminated = false;
                            for (int i = 0; i < capacity && !terminated; ++i) {
                                // A 16-bit terminator needs both bytes zero, so the zero high byte
                                // of an ordinary letter does not count.
                                terminated =
                                    wide ? reinterpret_cast<char16_t*>(dest.data())[i] == 0 : dest[i] == 0;
                            }
                            ASSERT_TRUE(terminated);
                        }
                    }
                    File_Close(f);
                }
            }
        }
    }
}

}  // namespace
