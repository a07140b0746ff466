// Fuzz target: a page data file, read for a page of the store, for a score page, and for its staves only.
#include <filesystem>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_store.h"
#include "documents/score_document/score_pages.h"
#include "score/streams/page_start_table.h"
#include "tools/fuzz/fuzz_support.h"

namespace {
constexpr int16_t kNumber = 0x21;  // files "Dir0001/Data0021"
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Prepare();
    std::filesystem::create_directories(fuzz::Store() + "Dir0001");
    fuzz::WriteInput(fuzz::Store() + "Dir0001/Data0021", data, size);
    PageTable.count = 1;
    PageTable.records[0] = PageRecord{};
    PageTable.records[0].number = kNumber;
    PageTable.records[0].resolution = 300;
    PageStore_SetShownPage(0);
    int32_t index = 0;
    LoadPageData(true, true, nullptr, &index);
    ReadPageDataFile(nullptr, &index);
    PageStartTable.pageCount = 1;
    PageStartTable.currentPage = 1;
    ScorePages.table[0] = ScorePageEntry{kNumber, 300, 500};
    LoadPageData(false, false, nullptr, nullptr);
    PageStartTable.pageCount = 0;
    PageStartTable.currentPage = 0;
    PageStore_SetShownPage(-1);
    PageTable.count = 0;
    return 0;
}
