// Fuzz target: the page store's index file "!Index", read as at start-up.
#include "documents/page_store/page_store.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Prepare();
    fuzz::WriteInput(fuzz::Store() + "!Index", data, size);
    ReadPagesIndex();
    PageTable.count = 0;
    PageTable.shown = -1;
    return 0;
}
