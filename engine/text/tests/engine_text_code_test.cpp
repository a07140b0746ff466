/*
 * Converts bytes to Unicode and back and compares both directions with fixed cases, with each
 * other and with the exported text table. A byte that stands for nothing converts to 0, and a
 * character outside the code converts to -1. The three tests share no state and can run in any
 * order. A change to the code table therefore has to be made in the export and in the expected
 * count as well.
 */
#include "engine/text/engine_text_code.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

TEST(EngineTextCode, BytesAndCharactersOfTheCode) {
    struct Case {
        uint8_t byte;
        char32_t character;  // 0: the byte stands for nothing
    };
    const Case kCases[] = {
        {0, 0},
        {31, 0},
        {32, U' '},
        {'A', U'A'},
        {126, U'~'},
        {127, 0},
        {0x80, 0},
        {0x81, 0},
        {0x86, 0},
        {0x87, U'\u266F'},
        {0x88, U'\u266D'},
        {0x89, 0},
        {0x8C, 0},
        {0x90, U'\u2018'},
        {0x91, U'\u2019'},
        {0x92, 0},
        {0x93, 0},
        {0x94, U'\u201C'},
        {0x95, U'\u201D'},
        {0x96, U'\u2013'},
        {0x97, 0},
        {0x9C, 0},
        {0x9E, U'\uFB01'},
        {0x9F, U'\uFB02'},
        {0xA0, U'\u00A0'},
        {0xDF, U'\u00DF'},
        {0xE9, U'\u00E9'},
        {0xFF, U'\u00FF'},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(EngineText_ToUnicode(c.byte), c.character) << int(c.byte);
        if (c.character != 0) {
            EXPECT_EQ(EngineText_FromUnicode(c.character), c.byte) << int(c.byte);
        }
    }
    // Characters that Windows Latin 1 puts at 128-159 and the engine does not know.
    for (char32_t c : {U'\u20AC', U'\u0152', U'\u0153', U'\u0178', U'\u2014', U'\u201A', U'\u2122', U'\u266E',
                       char32_t{0x7F}, char32_t{0x9C}, char32_t{0x100}}) {
        EXPECT_EQ(EngineText_FromUnicode(c), -1) << int(c);
    }
}

TEST(EngineTextCode, EveryByteRoundTrips) {
    int used = 0;
    for (int b = 0; b < 256; ++b) {
        const char32_t c = EngineText_ToUnicode(static_cast<uint8_t>(b));
        if (c != 0) {
            ++used;
            EXPECT_EQ(EngineText_FromUnicode(c), b);
        }
    }
    // 32 to 126 gives 95 bytes, 0xA0 to 0xFF gives 96, and nine between 0x80 and 0x9F are in use,
    // such as 0x87 and 0x9E.
    EXPECT_EQ(used, 95 + 96 + 9);
}

// The generators read the committed export of the table; it must say what the engine does.
TEST(EngineTextCode, ExportForTheGeneratorsMatches) {
    std::ifstream in(TESSARELLE_SOURCE_DIR "/tools/engine_text_code.txt");
    ASSERT_TRUE(in) << "tools/engine_text_code.txt";
    std::map<int, char32_t> exported;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        unsigned byte = 0, code = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%x %x", &byte, &code), 2) << line;
        // The comparison below looks up 0 to 255 only, so a larger number would otherwise go
        // unnoticed.
        ASSERT_LT(byte, 256u) << line;
        // emplace refuses a key it already holds, so a byte listed twice fails here.
        EXPECT_TRUE(exported.emplace(static_cast<int>(byte), char32_t(code)).second) << line;
    }
    for (int b = 0; b < 256; ++b) {
        const char32_t c = EngineText_ToUnicode(static_cast<uint8_t>(b));
        const auto it = exported.find(b);
        // A byte absent from the export counts as 0, so a missing line and a surplus one both show
        // as a difference.
        EXPECT_EQ(it == exported.end() ? char32_t{0} : it->second, c) << "byte " << b;
    }
}
