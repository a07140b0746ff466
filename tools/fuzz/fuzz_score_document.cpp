// Fuzz target: score documents, opened as the open command opens them and as a backup is restored.
#include "documents/score_document/score_document.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Prepare();
    const std::u16string path = fuzz::WriteInput(fuzz::TempPath("input.opt"), data, size);
    OpenScoreDocument(path.c_str(), true, false);
    OpenScoreDocument(path.c_str(), true, true);
    return 0;
}
