// The kit's languages: which codes can be installed, the letters each adds, the context a page is read
// with (chosen language, English beside it, the stand-in for a missing one), a damaged data file, and
// the program's line reader and learn callback.
#include <fstream>
#include <string>

#include "foundation/files/file_stream.h"
#include "recognition/ocr/tests/ocr_test_support.h"

namespace {

using namespace ocr_test;

class OcrLanguagesTest : public OcrTest {};

std::string ContextLanguages(int32_t setting, int32_t* chosen) {
    ReadingSettings.instrumentLanguage = setting;
    IDRS::COCRContext context;
    if (!OcrContext_Setup(&context, chosen)) {
        return "(failed)";
    }
    return context.GetLanguageList();
}

TEST_F(OcrLanguagesTest, CodesWithoutAnEntryStayUnavailableWithEveryDataFilePresent) {
    DataFolder folder({});
    // Every data file the table can name, as empty files: the scan only asks whether they exist.
    for (int32_t code = 0; code < 200; ++code) {
        if (const char* name = OcrKit_TesseractLanguage(code)) {
            std::ofstream(fs::path(folder.path()) / (std::string(name) + ".traineddata")).put('x');
        }
    }
    ScanOcrLanguages();
    for (int32_t code = 0; code < kOcrLanguageCodes; ++code) {
        const bool noEntry = (code >= 47 && code <= 50) || code == 101 || (code >= 105 && code <= 114) ||
                             code == 126 || code == 127;
        char name[4];
        char16_t ytr[kOcrPathUnits], ocr[kOcrPathUnits];
        const bool engineHasIt = OcrLanguage_Paths(name, ytr, ocr, code);
        EXPECT_EQ(OcrLanguageAvailable[code].load(), noEntry || !engineHasIt ? 0 : 1) << "code " << code;
        if (noEntry) {
            EXPECT_FALSE(engineHasIt) << "code " << code;
        }
    }
    EXPECT_EQ(OcrLanguageAvailable[1].load(), 1);   // grm: deu
    EXPECT_EQ(OcrLanguageAvailable[52].load(), 0);  // aym: the engine has no data for it
}

TEST_F(OcrLanguagesTest, TheScanAnswersWhatOpeningEachLanguagesPathAnswers) {
    // The scan lists the folder and opens only what it holds; each entry must still be what opening the
    // language's own path answers, for files, a broken link, a folder in a file's place and a missing
    // folder.
    DataFolder folder({"deu", "fra"});
    const fs::path data(folder.path());
    fs::create_symlink(data / "gone", data / "eng.traineddata");
    fs::create_directory(data / "spa.traineddata");
    std::ofstream(data / "ita.traineddata.bak").put('x');
    std::ofstream(data / "nld.traineddata").put('x');
    auto expectEachPathOpened = [](const char* where) {
        for (int32_t code = 0; code < kOcrLanguageCodes; ++code) {
            char name[4];
            char16_t ytr[kOcrPathUnits], ocr[kOcrPathUnits];
            const bool opens = OcrLanguage_Paths(name, ytr, ocr, code) && FileExists(ytr);
            EXPECT_EQ(OcrLanguageAvailable[code].load(), opens ? 1 : 0) << where << ", code " << code;
        }
    };
    ScanOcrLanguages();
    expectEachPathOpened("listed folder");
    EXPECT_EQ(OcrLanguageAvailable[1].load(), 1);  // grm: deu
    EXPECT_EQ(OcrLanguageAvailable[2].load(), 1);  // frn: fra
    EXPECT_EQ(OcrLanguageAvailable[9].load(), 1);  // dut: nld
    EXPECT_EQ(OcrLanguageAvailable[0].load(), 0);  // eng: a broken link
    EXPECT_EQ(OcrLanguageAvailable[4].load(), 0);  // itl: only a name that begins like its file

    fs::remove_all(data);
    ScanOcrLanguages();
    expectEachPathOpened("missing folder");
    EXPECT_EQ(OcrLanguageAvailable[1].load(), 0);
}

TEST_F(OcrLanguagesTest, PathsNameTheEngineDataFileOfTheKitName) {
    DataFolder folder({"deu"});
    char name[4] = {};
    char16_t ytr[kOcrPathUnits], ocr[kOcrPathUnits];
    ASSERT_TRUE(OcrLanguage_Paths(name, ytr, ocr, 1));
    EXPECT_STREQ(name, "grm");
    std::u16string expected;
    Path_FromFileSystem(folder.path() + "/deu.traineddata", &expected);
    EXPECT_TRUE(std::u16string(ytr) == expected);
    EXPECT_TRUE(std::u16string(ocr) == expected);
    EXPECT_FALSE(OcrLanguage_Paths(name, ytr, ocr, 101));
    EXPECT_FALSE(OcrLanguage_Paths(name, ytr, ocr, -1));
    EXPECT_FALSE(OcrLanguage_Paths(name, ytr, ocr, 137));
}

TEST_F(OcrLanguagesTest, CharacterLists) {
    EXPECT_EQ(OcrLanguageCharacters(0), nullptr);
    const std::u16string base =
        u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!\"#$%&'()*+,-./:;<=>?@[\\]_{}«°»€£¥";
    ASSERT_EQ(base.size(), size_t(kOcrBaseCharacters));
    struct Case {
        int32_t code;
        std::u16string letters;
    };
    const Case kCases[] = {{1, u"ÄÖÜßäöüÆæŒœ"}, {5, u""},   {39, u"ÊÑÚêÑú"},
                           {105, u""},          {136, u""}, {87, u"¡¿ÁÉÍÑÓÚáéíñóú"}};
    for (const Case& c : kCases) {
        const auto list = OcrLanguageCharacters(c.code);
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(std::u16string(list.get()) == base + c.letters) << "code " << c.code;
    }
    // Russian: the base and 72 Cyrillic letters, from U+0402 to U+0451.
    const auto russian = OcrLanguageCharacters(26);
    const std::u16string r(russian.get());
    ASSERT_EQ(r.size(), 168u);
    EXPECT_EQ(r[96], u'\u0402');
    EXPECT_EQ(r[97], u'\u0408');
    EXPECT_EQ(r[101], u'\u040F');
    EXPECT_EQ(r[103], u'\u0410');
    EXPECT_EQ(r[166], u'\u044F');
    EXPECT_EQ(r[167], u'\u0451');
    // Greek: U+0386, U+0388-U+038A, U+038C, U+038E, U+038F, U+0391-U+03A1, U+03A3-U+03AF, U+03B1-U+03CE.
    EXPECT_EQ(std::u16string(OcrLanguageCharacters(14).get()).size(), 96u + 1 + 3 + 1 + 2 + 17 + 13 + 30);
}

TEST_F(OcrLanguagesTest, ContextLanguages) {
    int32_t chosen = -1;
    {
        DataFolder folder({"fra", "eng"});
        ScanOcrLanguages();
        EXPECT_EQ(ContextLanguages(2, &chosen), "fra+eng");
        EXPECT_EQ(chosen, 2);
        // Not installed: the stand-in, which is English; English is named once.
        EXPECT_EQ(ContextLanguages(26, &chosen), "eng");
        EXPECT_EQ(chosen, kOcrFallbackLanguage);
        // A stored setting outside the table.
        EXPECT_EQ(ContextLanguages(100000, &chosen), "eng");
        EXPECT_EQ(chosen, kOcrFallbackLanguage);
    }
    {
        DataFolder folder({"fra"});
        ScanOcrLanguages();
        EXPECT_EQ(ContextLanguages(2, &chosen), "fra");
        EXPECT_EQ(chosen, 2);
    }
    ScanOcrLanguages();
}

TEST_F(OcrLanguagesTest, ScriptsDecideCompatibility) {
    EXPECT_TRUE(IDRS::CLngUtils::TestCompatibility(2, 0));
    EXPECT_TRUE(IDRS::CLngUtils::TestCompatibility(103, 0));
    EXPECT_FALSE(IDRS::CLngUtils::TestCompatibility(26, 0));
    EXPECT_FALSE(IDRS::CLngUtils::TestCompatibility(14, 0));
    EXPECT_FALSE(IDRS::CLngUtils::TestCompatibility(47, 0));
}

TEST_F(OcrLanguagesTest, DamagedDataFileFailsTheContextWithTheKitsReport) {
    DataFolder folder({});
    {
        std::ifstream in(kInstalledData / "eng.traineddata", std::ios::binary);
        std::string head(4096, '\0');
        in.read(head.data(), std::streamsize(head.size()));
        std::ofstream(fs::path(folder.path()) / "eng.traineddata", std::ios::binary) << head;
    }
    ScanOcrLanguages();
    EXPECT_EQ(OcrLanguageAvailable[0].load(), 1);
    int32_t chosen = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ContextLanguages(0, &chosen), "(failed)");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("An error occured in the iDRS.\nCode 1002\nFile "), std::string::npos) << out;
    EXPECT_NE(out.find("\nLine "), std::string::npos);
    EXPECT_NE(out.find("Unable to load the specified file. Please check its path.\n"), std::string::npos);
}

TEST_F(OcrLanguagesTest, LineReaderAndLearnCallback) {
    const uint8_t image[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    CMyLineReader reader(&image[0][0], 4);
    uint8_t row[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(reader.ReadLine(row, 2, 0), row);
    EXPECT_EQ(row[0], 0xEE);
    EXPECT_EQ(reader.ReadLine(row, 1, 3), row);
    EXPECT_EQ(row[0], 5);
    EXPECT_EQ(row[2], 7);
    EXPECT_EQ(row[3], 0xEE);
    // The kit's own reader cannot read.
    IDRS::CLineReader base;
    try {
        base.ReadLine(row, 0, 1);
        ADD_FAILURE() << "no exception";
    } catch (const IDRS::IDRSException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
    }

    CMyLearnCB learn;
    IDRS::CUnicodeString first = IDRS::CUnicodeString::Create(), second = IDRS::CUnicodeString::Create();
    first.Set(u"one");
    second.Set(u"two");
    IDRS::IDRS_RECT rect;
    rect.top = 1;
    rect.left = 2;
    rect.bottom = 3;
    rect.right = 7;
    EXPECT_EQ(learn.Learn(first, rect, second, 1, 2, 3), 5);
    EXPECT_EQ(OcrLearned.state, 0);  // not enabled: nothing kept
    IDRS::CImage picture = IDRS::CImage::Create(10, 4, 8);
    picture.GetLinePointer(2)[5] = 42;
    learn.SetImage(picture);
    learn.enabled = 1;
    EXPECT_EQ(learn.Learn(first, rect, second, 1, 2, 3), 5);
    EXPECT_EQ(OcrLearned.state, 5);
    EXPECT_EQ(OcrLearned.part.GetWidth(), 5);
    EXPECT_EQ(OcrLearned.part.GetHeight(), 2);
    EXPECT_EQ(OcrLearned.part.GetLinePointer(1)[3], 42);
    EXPECT_TRUE(std::u16string(OcrLearned.second.GetBuffer()) == u"two");
    EXPECT_EQ(OcrLearned.values[2], 3);
    OcrLearned = OcrLearnedRecord{};
}

}  // namespace
