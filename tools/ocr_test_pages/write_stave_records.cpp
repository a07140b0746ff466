// Writes the stave records of a rendered test page: the page (a one-bit TIFF) goes through the
// recognition's stave finding as a page being read, and its records are written as they are stored, 40
// bytes each. The text pass's real-page tests read them beside the committed pictures.
//   write_stave_records PAGE.tif OUT.staves
#include <cstdio>
#include <memory>
#include <string>

#include "documents/page_store/page_buffer.h"
#include "foundation/files/file_stream.h"
#include "platform/roots/roots.h"
#include "platform/toolbox/headless_toolbox.h"
#include "recognition/staves/stave_finding.h"
#include "score/staves/stave_records.h"
#include "tools/benchmark_support/one_bit_page.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_stave_records PAGE.tif OUT.staves\n");
        return 2;
    }
    const OneBitPage page = ReadOneBitTiff(argv[1]);
    if (page.width == 0) {
        std::fprintf(stderr, "write_stave_records: %s: not a one-bit TIFF that can be read\n", argv[1]);
        return 1;
    }
    Toolbox_Install(std::make_unique<HeadlessToolbox>());
    RecogPageBuffer.resolution = 300;
    RecogPageBuffer.storeIndex = -1;
    RecogPageBuffer.picture = PagePicture{page.rows.data(), page.rowBytes, page.width, page.height};
    StaveRecord staves[kPageMaxStaves + 1] = {};
    int32_t count = 0;
    if (!FindStaves(page.rows.data(), page.rowBytes / 4 - 1, page.height - 1, staves, &count,
                    &RecogPageBuffer) ||
        count <= 0) {
        std::fprintf(stderr, "write_stave_records: %s: no staves found\n", argv[1]);
        return 1;
    }
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        return 1;
    }
    bool ok = true;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t bytes[kStaveRecordSize];
        StaveRecord_Encode(staves[i], bytes);
        ok = ok && std::fwrite(bytes, 1, sizeof bytes, out) == sizeof bytes;
    }
    ok = std::fclose(out) == 0 && ok;
    std::printf("%s: %d staves\n", argv[2], count);
    return ok ? 0 : 1;
}
