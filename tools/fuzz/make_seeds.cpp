// Writes the seed inputs of the targets whose files only this program writes (page index, page data,
// page image, score document) through the program's own writers, into the folder given:
//   make_seeds <corpus folder>     (tools/fuzz/run.sh seeds)
// The picture and PDF targets' seeds are copies of the readers' test fixtures.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_data_files.h"
#include "documents/page_store/page_store.h"
#include "documents/page_store/page_store_services.h"
#include "documents/pictures/picture_files.h"
#include "documents/score_document/score_document.h"
#include "documents/score_document/score_pages.h"
#include "documents/score_document/score_settings.h"
#include "foundation/memory_blocks.h"
#include "recognition/page_image_holder.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_items.h"
#include "score/streams/stream_tables.h"
#include "tools/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

uint32_t nextStamp = 1000;

// A 1-bit page picture of width x height with lines every 20 rows and a column of ink, as the page
// store holds one; noise makes it one that does not pack.
void MakePagePicture(int32_t width, int32_t height, bool noise) {
    const int64_t rowBytes = ((width + 31) / 32) * 4;
    const long capacity = static_cast<long>(rowBytes * height + kSpritePixelOffset + 1024);
    Mem_Free(&PageSpriteArea);
    Mem_Alloc(&PageSpriteArea, capacity);
    auto* area = static_cast<sprite_areainfo*>(PageSpriteArea);
    area->size = static_cast<int32_t>(capacity);
    area->sproff = kSpriteAreaHeaderBytes;
    Sprite_Create(area, "page", width, height, kSpriteMode1Bit);
    uint8_t* rows = Sprite_Pixels(area);
    uint32_t seed = 7;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            if (noise ? (seed >> 16) % 2 == 0 : (y % 20 == 0 || x == width / 3)) {
                rows[y * rowBytes + x / 8] |= static_cast<uint8_t>(1 << (x % 8));
            }
        }
    }
    PageBuffer_AttachPicture(&MainPageBuffer, &PageSpriteArea);
}

void SetStream(int slot, const std::vector<uint8_t>& bytes) {
    ScoreStreamTable.used[slot] = 0;
    ScoreStream_Reserve(slot, static_cast<int32_t>(bytes.size()) + 8);
    std::memcpy(ScoreStreamTable.base[slot], bytes.data(), bytes.size());
    ScoreStreamTable.used[slot] = static_cast<int32_t>(bytes.size());
}

bool Copy(const std::string& from, const fs::path& to) {
    std::error_code error;
    fs::create_directories(to.parent_path(), error);
    return fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];
    fuzz::Prepare();
    PageStoreServices.timeStampNow = [] { return nextStamp++; };
    const std::string store = fuzz::Store();
    bool ok = true;

    // Two pages: one that packs, one saved as BMP. Their files, and the index naming them.
    MakePagePicture(160, 120, false);
    AddScannedPage(true);
    MakePagePicture(64, 48, true);
    AddScannedPage(true);
    ok &= Copy(store + "Dir0000/Scan0000", corpus / "page_image" / "packed");
    ok &= Copy(store + "Dir0000/Scan0001", corpus / "page_image" / "bmp");
    ok &= Copy(store + "!Index", corpus / "page_index" / "two_pages");

    // Page data of the first page: two sampled staves (code 6), then a score page's layout (code 7).
    PageStore_SetShownPage(0);
    MainPageBuffer.staveCount = 2;
    for (int i = 0; i < 2; ++i) {
        PageStaffRecord& stave = MainPageBuffer.staves[i];
        stave = PageStaffRecord{};
        stave.leftX = 10;
        stave.rightX = 150;
        stave.topY = static_cast<int16_t>(20 + 50 * i);
        stave.bottomY = static_cast<int16_t>(60 + 50 * i);
        stave.lines = 5;
        stave.system = static_cast<int16_t>(i);
        stave.linkA = stave.linkB = -1;
        MainPageBuffer.sampled[i] = static_cast<uint8_t>(i);
    }
    WriteEmptyPageData(false, nullptr);
    ok &= Copy(store + "Dir0000/Data0000", corpus / "page_data" / "staves");
    PageStartTable.pageCount = 1;
    PageStartTable.currentPage = 1;
    ScorePages.table[0] = ScorePageEntry{0, 300, PageTable.records[0].id};
    ScorePages.pageIds[0] = -1;
    ScorePages.dataIds[0] = -1;
    ScorePageStaffTable.count = 1;
    ScorePageStaffTable.records[0] = MainPageBuffer.staves[0];
    MainPageBuffer.itemCount = 2;
    MainPageBuffer.itemRects[0] = PageItemRect{12, 20, 22, 30};
    MainPageBuffer.itemRects[1] = PageItemRect{40, 48, 22, 30};
    WritePageData(true, true, nullptr);
    ok &= Copy(store + "TDir0000/Data0000", corpus / "page_data" / "layout");

    // A score of one stave over one page: a clef, a time signature, a chord, a rest and a bar line.
    SetStream(0, {kEndOfStream});
    SetStream(1, {0x09, 0x00, 0x23, 0x05, 0x0C, 0x40, 0x1C, 0x00, 0x10, 0x10, 0x55, 0x01, 0x00, kEndOfSystem,
                  kEndOfStream});
    MainPageBuffer.streamCount = 2;
    MainPageBuffer.staveLineCounts[1] = 5;
    ScorePages.pageWidth = 2100;
    ScorePages.pageHeight = 2970;
    ScoreSettings.staveSize = 4;
    ScorePages_Index();
    ScorePages.table[0] = ScorePageEntry{0, 300, PageTable.records[0].id};
    const std::string document = fuzz::TempPath("score.opt");
    std::u16string path;
    Path_FromFileSystem(document, &path);
    ok &= SaveScoreDocument(path.c_str(), true, 0, false, false, 0, false);
    ok &= Copy(document, corpus / "score_document" / "one_stave");
    if (!ok) {
        std::fprintf(stderr, "%s: a seed could not be written\n", argv[0]);
        return 1;
    }
    return 0;
}
