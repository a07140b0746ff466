// Fuzz target: a page image file of the store ("Compressed" or a plain picture), loaded as the shown page.
#include <filesystem>

#include "documents/page_store/page_image_files.h"
#include "documents/page_store/page_store.h"
#include "foundation/memory_blocks.h"
#include "tools/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Prepare();
    std::filesystem::create_directories(fuzz::Store() + "Dir0000");
    fuzz::WriteInput(fuzz::Store() + "Dir0000/Scan0000", data, size);
    PageTable.count = 1;
    PageTable.records[0] = PageRecord{};
    PageTable.records[0].number = 0;
    PageTable.records[0].resolution = 300;
    LoadPageImage(0, true);
    PageStore_SetShownPage(-1);
    PageTable.count = 0;
    return 0;
}
