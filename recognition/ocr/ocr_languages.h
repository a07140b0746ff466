// The OCR kit's languages as the program knows them (the table of codes and resource names, which of them
// are installed, the letters of each), the set-up and unloading of the kit for one page, and the two
// classes the program derives from the kit's: the line reader and the learn callback.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/ocr/ocr_kit.h"

constexpr int kOcrLanguageCodes = 137;
constexpr int kOcrPathUnits = 1024;
constexpr int kOcrCharacterUnits = 1024;
constexpr int kOcrBaseCharacters = 96;
// The kit language that stands in for one that is not installed.
constexpr int32_t kOcrFallbackLanguage = 101;

// 1 when the language's data file exists. Each entry is written once a scan, so the recognition task may
// read it while the main thread scans.
extern std::atomic<uint8_t> OcrLanguageAvailable[kOcrLanguageCodes];

void ScanOcrLanguages();
// name: 4 bytes; ytrPath, ocrPath: kOcrPathUnits units each.
bool OcrLanguage_Paths(char* name, char16_t* ytrPath, char16_t* ocrPath, int32_t code);
// The base characters and the letters of the language, 0-terminated; null for code 0.
std::unique_ptr<char16_t[]> OcrLanguageCharacters(int32_t code);

bool OcrContext_Setup(IDRS::COCRContext* context, int32_t* chosen);
int OcrKit_Fail(const IDRS::IDRSException& error);
bool OcrKit_Unload();

class CMyLineReader : public IDRS::CLineReader {
public:
    CMyLineReader(const uint8_t* image, uint32_t stride) : image_(image), stride_(stride) {}
    void* ReadLine(void* destination, uint32_t row, uint32_t byteCount) override;

private:
    const uint8_t* image_;
    uint32_t stride_;
};

class CMyLearnCB : public IDRS::CLearnCB {
public:
    CMyLearnCB();
    void SetImage(const IDRS::CImage& image) override;
    int Learn(const IDRS::CUnicodeString& first, const IDRS::IDRS_RECT& rect,
              const IDRS::CUnicodeString& second, int32_t a, int32_t b, int32_t c) override;

    IDRS::CImage image;
    IDRS::CImgProcessor processor;
    int32_t enabled = 0;
};

// What a learn callback last kept; nothing in the program reads it.
struct OcrLearnedRecord {
    IDRS::CUnicodeString first;
    IDRS::CUnicodeString second;
    IDRS::CImage part;
    int32_t values[3] = {};
    int32_t state = 0;
};
extern OcrLearnedRecord OcrLearned;
