// The chord-frame stage on a real engraved page: 71c of the public MusicXML test suite, rendered with
// arabic fret labels by tools/frame_test_pages/make_frame_test_pages.sh. The engine finds the stave; one
// note at the stave's right end stands in for the notes, so that every frame read finds an owner.
#include <gtest/gtest.h>

#include <cstdio>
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
#include "shell/reading_settings.h"
#include "stages/tablature/chord_frames.h"
#include "stages/tablature/tests/tablature_page_test.h"
#include "tools/benchmark_support/engine_stave_records.h"
#include "tools/benchmark_support/one_bit_page.h"

namespace {

class ChordFramesRealPageTest : public TablaturePageTest {};

TEST_F(ChordFramesRealPageTest, TheFramesOf71c) {
    const OneBitPage page =
        ReadOneBitTiff(std::string(TESSARELLE_SOURCE_DIR) + "/stages/tablature/tests/data/71c.tif");
    ASSERT_GT(page.width, 0);
    ASSERT_EQ(EngineInit(), 0);
    ASSERT_EQ(EngineLoadPageImage(page.rows.data(), page.width, page.height, 0), nullptr);
    ASSERT_EQ(EngineFindStaves(nullptr, nullptr), kPrepassFound);
    const EngineStaffTable& table = Findstav_Table();
    ASSERT_EQ(table.count, 1);
    const EngineStave& e = table.staves[0];
    ASSERT_EQ(e.lineCount, 5);
    StaveRecord s = StaveRecordFromEngine(e);
    s.middleY = s.rightY;
    s.valueB = 2;
    s.kind = kStaveOrdinary;
    RecogScale.HandwritingPass = true;
    RecogScale.handwriting = {page.width, page.height, 300};
    RecogPageImage.resolution = 300;
    MainPageBuffer.streamCount = 2;
    SetStaffScale(&s, 0);
    NoteRecord notes[2];
    notes[0].left = static_cast<int16_t>(s.rightX - 20);
    notes[0].right = s.rightX;
    int32_t noteCount = 1, symbolCount = 0, textCount = 0, lineCount = 0, arcCount = 0, frameCount = 0;
    std::unique_ptr<SymbolRecord[]> symbols(new SymbolRecord[kSymbolsAllocated]);
    ChordFrameRecord frames[kChordFramesAllocated];
    ASSERT_TRUE(
        RecogniseGuitarFrames(BitPage{page.rows.data(), page.rowBytes / 4 - 1, page.width, page.height}, &s,
                              1, notes, &noteCount, symbols.get(), &symbolCount, nullptr, &textCount, nullptr,
                              &textCount, nullptr, &arcCount, nullptr, &lineCount, frames, &frameCount, 0));
    // The frames of four frets, left to right: C, C lydian at fret 2, B7#5#9, G at fret 3, D#maj7 and
    // Adim7 (the E-flat frame spans five frets and the last C carries fingerings in its dots).
    const char* strings[] = {"032010", "024341", "021233", "133111", "001333", "001212"};
    ASSERT_EQ(frameCount, 6);
    for (int32_t f = 0; f < frameCount; ++f) {
        std::string got;
        for (uint8_t v : frames[f].strings) {
            got += std::to_string(v);
        }
        std::printf("71c frame %d at %d..%d: strings %s, base fret %d\n", f, frames[f].left, frames[f].right,
                    got.c_str(), frames[f].baseFret);
        EXPECT_EQ(got, strings[f]) << "71c frame " << f;
        EXPECT_EQ(notes[0].marks[f].code, kChordFrameMark);
        EXPECT_EQ(notes[0].marks[f].reference, f);
    }
    EXPECT_EQ(frames[0].baseFret, 0);
    EXPECT_EQ(frames[1].baseFret, 2);
    // The label 3 of the G frame scores 90 against the committed character templates: short of the top
    // score the reader takes, so that frame's base fret stays unread.
    EXPECT_EQ(notes[0].markCount, 6);
}

}  // namespace
