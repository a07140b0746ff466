// Fuzz target: PDF files, through the whole import at a low resolution: the working copy, the library's
// opening and drawing of every page, the page images written and queued.
#include "documents/opening_by_kind.h"
#include "documents/pictures/pdf_import.h"
#include "shell/scan_settings.h"
#include "tools/fuzz/fuzz_support.h"

namespace {
// Low enough that a page of a mutated file draws in a moment; the import's size rules still apply.
constexpr int32_t kResolution = 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Prepare();
    const std::u16string path = fuzz::WriteInput(fuzz::TempPath("input.pdf"), data, size);
    // As when several files are opened at once: every page, no questions.
    SeveralFilesOpened = 1;
    ScanSettings.resolution = kResolution;
    OpenQueue.count = 0;
    OpenQueue_Append(path.c_str(), nullptr);
    LoadPDF(OpenQueue.paths[0], 1);
    OpenQueue.count = 0;
    return 0;
}
