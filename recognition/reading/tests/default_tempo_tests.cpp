// The default tempo text of a first page without one: read as a tempo on the nearest note of the first
// stave even while tempo texts are switched off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly/stave_group_lookups.h"
#include "assembly/texts/text_marks.h"
#include "assembly/texts/text_records.h"
#include "assembly/texts/word_lists.h"
#include "documents/page_store/page_buffer.h"
#include "recognition/reading/reading_steps.h"
#include "recognition/reading/stave_group.h"
#include "recognition/recog_state.h"
#include "shell/reading_settings.h"

namespace {

// Sets up one stave with two notes and no texts, lets StaveGroup_AddDefaultTempo add its text, and
// checks that the readTempoText hook turns it into a tempo mark on a note although the tempo
// switch is 0. The settings, hooks and resolution it changes are global, so they are saved first
// and put back at the end.
TEST(DefaultTempo, IsReadAsATempoWhateverTheSwitch) {
    const RecognitionScaleSettings savedScale = RecogScale;
    const ReadingSettingsRecord savedSettings = ReadingSettings;
    const StaveGroupHooks savedHooks = StaveGroupStages;
    const int32_t savedResolution = MainPageBuffer.resolution;
    RecogScale.HandwritingPass = false;
    MainPageBuffer.resolution = 300;
    ReadingSettings.readTextType[kSwitchTempo] = 0;
    // Each word ends with a zero byte and a further zero ends the list. The length is given
    // because the constructor would otherwise stop at the first zero.
    const std::string words("rit\0\0", 5);
    TextWordList_Set(kWordListTempo, reinterpret_cast<const uint8_t*>(words.data()), 5);
    StaveGroupStages = StaveGroupHooks{};
    StaveGroupStages.readTempoText = Reading_ReadDefaultTempo;

    StaveRecord staves[1] = {};
    staves[0].leftX = 100;
    staves[0].rightX = 2000;
    staves[0].topY = 300;
    staves[0].bottomY = 380;
    staves[0].lines = 5;
    staves[0].indexInSystem = 1;
    int32_t staveCount = 1;
    std::vector<TextItem> texts(kTextItemsAllocated);
    std::vector<NoteRecord> notes(4);
    // The note nearer the stave's left end comes second, so a reader that simply took the first
    // note would fail.
    notes[0].left = 700;
    notes[1].left = 190;
    PageArrays arrays;
    arrays.texts = texts.data();
    arrays.notes = notes.data();
    arrays.noteCount = 2;
    StaveGroupContext group{nullptr, nullptr, 3000, 1000, staves, &staveCount, &arrays, 0};
    StaveGroup_AddDefaultTempo(&group);

    ASSERT_EQ(arrays.textCount, 1);
    EXPECT_EQ(texts[0].kind, kTextKindTempo);
    ASSERT_EQ(notes[1].markCount, 1);
    EXPECT_EQ(notes[1].marks[0].code, kMarkTempo);
    EXPECT_EQ(notes[1].marks[0].reference, 0);
    // Reading the default text must leave the switch as the test set it.
    EXPECT_EQ(ReadingSettings.readTextType[kSwitchTempo], 0);

    StaveGroupStages = savedHooks;
    ReadingSettings = savedSettings;
    RecogScale = savedScale;
    MainPageBuffer.resolution = savedResolution;
    TextWordLists_Free();
}

}  // namespace
