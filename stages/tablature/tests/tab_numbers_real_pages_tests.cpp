// The fret numbers of a real engraved page: 71e of the public MusicXML test suite as LilyPond sets it
// (bold serif digits standing in gaps of the string lines, frets up to 24, tablature staves of 6 and 4
// lines). The engine finds the staves; the stage reads each tablature stave on its own.
//
// What is asserted is what the page prints, which differs from the MusicXML the page was made from in
// three places:
//  - stave 3, bar 1: the suite's fret 3 on string 3 is printed 2, LilyPond tuning that stave's strings in
//    the standard way;
//  - stave 4, bar 1: of the chord that puts five notes on strings 5 and 6, LilyPond prints 5 and 0;
//  - the banjo's five-line stave is no tablature stave to the reading (a stave's kind comes from its
//    number of lines), so its frets are not read here.
// The letters of the TAB clef are left to the stave-group pipeline, which drops what lies under the clef:
// only what stands right of it counts here.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "documents/page_store/page_buffer.h"
#include "engine/engine_driver.h"
#include "engine/page/one_bit_page_image.h"
#include "engine/staves/staff_finder.h"
#include "platform/roots/roots.h"
#include "recognition/characters/char_templates.h"
#include "recognition/page_image_holder.h"
#include "recognition/reading/ink_objects.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"
#include "stages/tablature/tab_numbers.h"
#include "stages/tablature/tests/tablature_page_test.h"
#include "tools/benchmark_support/engine_stave_records.h"
#include "tools/benchmark_support/one_bit_page.h"

namespace {

class TabNumbersRealPageTest : public TablaturePageTest {};

TEST_F(TabNumbersRealPageTest, TheFretsOf71e) {
    const OneBitPage page = ReadOneBitTiff(std::string(TESSARELLE_SOURCE_DIR) +
                                           "/tools/score_notes/pages/lilypond/71e-TabStaves.tif");
    ASSERT_GT(page.width, 0);
    ASSERT_EQ(EngineInit(), 0);
    ASSERT_EQ(EngineLoadPageImage(page.rows.data(), page.width, page.height, 0), nullptr);
    ASSERT_EQ(EngineFindStaves(nullptr, nullptr), kPrepassFound);
    const EngineStaffTable& table = Findstav_Table();
    ASSERT_EQ(table.count, 8);
    std::vector<StaveRecord> staves;
    for (int32_t i = 0; i < table.count; ++i) {
        const EngineStave& e = table.staves[i];
        StaveRecord s = StaveRecordFromEngine(e);
        s.middleY = s.rightY;
        s.valueB = 2;
        s.kind = e.lineCount == 4 || e.lineCount == 6 ? kStaveTablature : kStaveOrdinary;
        staves.push_back(s);
    }
    RecogScale.HandwritingPass = true;
    RecogScale.handwriting = {page.width, page.height, 300};
    RecogPageImage.resolution = 300;
    MainPageBuffer.streamCount = 2;
    const BitPage image{page.rows.data(), page.rowBytes / 4 - 1, page.width, page.height};
    // Per stave, left to right, "string/fret" with the strings counted from the top line as 1; the
    // notes of a chord from the top string down.
    const std::vector<std::vector<std::string>> expected = {
        {"4/5", "2/17", "2/1", "4/2", "3/0", "4/4", "6/4", "5/5", "3/1", "1/0"},
        {"2/4", "3/1", "5/3", "1/2", "3/0", "4/5", "6/2"},
        {"2/1", "5/2", "3/2", "1/4", "2/5", "6/6", "4/0"},
        {"3/4", "5/5", "6/0", "1/0", "4/0", "5/0", "6/0"},
        {"1/0", "4/0", "2/0", "2/8", "3/0", "3/0", "3/0", "3/0"},
        {},  // the banjo
        {"3/4", "5/1", "1/2", "3/7", "2/0", "4/0", "6/0", "5/0"},
        {"3/24", "1/4", "2/0", "3/0", "2/0", "2/0", "2/0", "2/0"},
    };
    std::unique_ptr<NoteRecord[]> notes(new NoteRecord[kNotesAllocated]);
    const int32_t count = static_cast<int32_t>(staves.size());
    for (int32_t i = 0; i < count; ++i) {
        if (staves[size_t(i)].kind != kStaveTablature) {
            EXPECT_TRUE(expected[size_t(i)].empty()) << "stave " << i + 1;
            continue;
        }
        int32_t n = 0;
        ASSERT_TRUE(RecogniseGuitarTabNumbers(image, staves.data(), &count, i, notes.get(), &n, 0));
        // Right of the clef, which starts half a gap in and is two gaps wide.
        const int32_t clefEnd =
            staves[size_t(i)].leftX + static_cast<int32_t>(3 * Stave_Gap(staves.data(), count, i));
        std::vector<const NoteRecord*> read;
        for (int32_t k = 0; k < n; ++k) {
            if (notes[k].left > clefEnd) {
                read.push_back(&notes[k]);
            }
        }
        std::stable_sort(read.begin(), read.end(), [](const NoteRecord* a, const NoteRecord* b) {
            return a->left + 4 < b->left || (std::abs(a->left - b->left) <= 4 && a->position > b->position);
        });
        std::vector<std::string> got;
        for (const NoteRecord* r : read) {
            got.push_back(std::to_string(staves[size_t(i)].lines - r->position) + "/" +
                          std::to_string(r->fret));
        }
        const std::vector<std::string>& want = expected[size_t(i)];
        for (size_t k = 0; k < std::max(want.size(), got.size()); ++k) {
            EXPECT_EQ(k < got.size() ? got[k] : "none", k < want.size() ? want[k] : "none")
                << "stave " << i + 1 << ", note " << k + 1;
        }
    }
}

}  // namespace
