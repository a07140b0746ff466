// The engine configuration: languages and the text-character table.
#include "engine/engine_config.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/tests/engine_test_support.h"

namespace {

// Checks which bytes count as text and how setting a language changes that. The table and the
// language name are shared by the whole process and outlast a test, so the starting values here
// must be read before anything else sets them.
TEST(EngineConfig, InitialTable) {
    EXPECT_FALSE(EngineIsTextChar(37));  // "%"
    EXPECT_TRUE(EngineIsTextChar(36));
    EXPECT_FALSE(EngineIsTextChar(' '));
    EXPECT_FALSE(EngineIsTextChar('~'));
    EXPECT_TRUE(EngineIsTextChar(150));
    EXPECT_STREQ(EngineTitle(), "unknown");
    EXPECT_STREQ(EngineDiagnosticsPath(), "");
    EXPECT_STREQ(EngineOutputFormats(), "MRO");
}

TEST(EngineConfig, SetLanguageMarksTheLettersAndComparesTheNameExactly) {
    std::string letters;
    for (int b = 161; b <= 255; ++b) {
        letters.push_back(static_cast<char>(b));
    }
    EngineSetLanguage("Latin", letters.c_str());
    EXPECT_STREQ(EngineLanguage(), "Latin");
    for (int b = 161; b <= 255; ++b) {
        EXPECT_TRUE(EngineIsTextChar(static_cast<uint8_t>(b))) << b;
    }
    // Only the case of the first letter is wrong. A stopped call leaves the earlier language in
    // place.
    EXPECT_ENGINE_STOP(EngineSetLanguage("english", ""), kEngineTagBadArgument);
    EXPECT_STREQ(EngineLanguage(), "Latin");
    EngineSetLanguage("English", nullptr);
    EXPECT_STREQ(EngineLanguage(), "English");
}

TEST(EngineConfig, ForbiddenLetterStopsBeforeTheNameIsTested) {
    // 161 may be marked and 160 may not; "French" is a valid name, so the stop can come only from
    // the letter.
    const char letters[] = {static_cast<char>(161), static_cast<char>(160), 0};
    EngineSetLanguage("German", "");
    EXPECT_ENGINE_STOP(EngineSetLanguage("French", letters), kEngineTagBadArgument);
    EXPECT_STREQ(EngineLanguage(), "German");
    for (int b : {0, 32, 126, 127, 128, 137, 160}) {
        EXPECT_ENGINE_STOP(EngineMarkTextChar(static_cast<uint8_t>(b)), kEngineTagBadArgument);
    }
    // 143 lies between the refused 137 and 160: the refused bytes are not one unbroken range.
    EngineMarkTextChar(143);
    EXPECT_TRUE(EngineIsTextChar(143));
    // Puts English back for whatever runs next in the process.
    EngineSetLanguage("English", "");
}

}  // namespace
