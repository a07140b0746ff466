// The kit's context for one page (the chosen language, with English beside it where the two can be read
// together), the kit's unloading, and the program's line reader and learn callback.
#include <cstdio>
#include <cstring>

#include "recognition/ocr/ocr_languages.h"
#include "shell/reading_settings.h"

// Prepares the kit for one page and receives what it reports back. OcrContext_Setup turns the
// stored language setting into a configured context, and a kit exception there ends in an unload
// and a false return. CMyLineReader hands image rows to the kit, while CMyLearnCB copies a learn
// request into the global OcrLearned, where each recorded request replaces the one before.
OcrLearnedRecord OcrLearned;

namespace {

constexpr int32_t kEnglish = 0;
constexpr int32_t kLearnAnswer = 5;
constexpr int32_t kImageProcessorWork = 1024;

bool Available(int32_t code) {
    return code >= 0 && code < kOcrLanguageCodes && OcrLanguageAvailable[code].load() != 0;
}

}  // namespace

// chosen is written before the kit is called, so it holds the code in use even when the result is
// false; context is assigned only on success.
bool OcrContext_Setup(IDRS::COCRContext* context, int32_t* chosen) {
    int32_t code = ReadingSettings.instrumentLanguage;
    // A stored setting outside the table names no installed language.
    if (!Available(code)) {
        code = kOcrFallbackLanguage;
    }
    *chosen = code;
    int32_t languages[2] = {code, kEnglish};
    int32_t count = 1;
    // Code 2 with English installed and compatible gives {2, 0} and a count of 2. Code 0 stays at
    // 1, so English is not listed twice.
    if (code != kEnglish && Available(kEnglish) && IDRS::CLngUtils::TestCompatibility(code, kEnglish)) {
        count = 2;
    }
    IDRS::COCRContext made;
    try {
        made = IDRS::COCRContext::Create(languages, count, 0, 2, 0, 1, "");
    } catch (const IDRS::IDRSException& e) {
        std::printf("An error occured in the iDRS.\n");
        std::printf("Code %d\n", e.GetErrorCode());
        std::printf("File %s\n", e.GetSourceFile());
        std::printf("Line %d\n", e.GetSourceLine());
        if (e.GetErrorCode() == IDRS::kErrorLoadFile) {
            std::printf("Unable to load the specified file. Please check its path.\n");
        }
        std::fflush(stdout);
        IDRS::CIDRS::Unload();
        return false;
    }
    *context = made;
    made = IDRS::COCRContext();
    context->SetAdvancedParameters(0, 0, 0, 0, 0, 0, 1, 0);
    context->SetWorkDepth(255);
    return true;
}

int OcrKit_Fail(const IDRS::IDRSException&) {
    IDRS::CIDRS::Unload();
    return -1;
}

bool OcrKit_Unload() {
    IDRS::CIDRS::Unload();
    return true;
}

// The row is widened to size_t before the multiplication, so the offset is not cut to 32 bits on a
// large image.
void* CMyLineReader::ReadLine(void* destination, uint32_t row, uint32_t byteCount) {
    if (byteCount > 0) {
        std::memcpy(destination, image_ + size_t(row) * stride_, byteCount);
    }
    return destination;
}

CMyLearnCB::CMyLearnCB() : processor(IDRS::CImgProcessor::Create(kImageProcessorWork)) {}

void CMyLearnCB::SetImage(const IDRS::CImage& kept) {
    image = kept;
}

// The answer is the same whether or not anything is recorded; enabled and a set image decide only
// if OcrLearned changes.
int CMyLearnCB::Learn(const IDRS::CUnicodeString& first, const IDRS::IDRS_RECT& rect,
                      const IDRS::CUnicodeString& second, int32_t a, int32_t b, int32_t c) {
    if (enabled != 0 && !image.IsNull()) {
        IDRS::CImage part;
        processor.ExtractPart(part, IDRS::CImgPart::Create(rect), image);
        OcrLearned.part = part;
        // The two strings are created on the first recorded request and refilled on later ones.
        if (OcrLearned.first.IsNull()) {
            OcrLearned.first = IDRS::CUnicodeString::Create();
            OcrLearned.second = IDRS::CUnicodeString::Create();
        }
        OcrLearned.first.Set(first.GetBuffer());
        OcrLearned.second.Set(second.GetBuffer());
        OcrLearned.values[0] = a;
        OcrLearned.values[1] = b;
        OcrLearned.values[2] = c;
        OcrLearned.state = kLearnAnswer;
    }
    return kLearnAnswer;
}
