// The play command on a test clock, with the synthesiser writing to a file instead of a sound card: the
// half-second guard, play, pause and resume at the next bar, the end of the bar table, start points from
// the selection, the failures of each movie step, the bar walk and the play buttons.
#include <filesystem>

#include "foundation/settings_store.h"
#include "output/midi/tests/midi_test_support.h"
#include "output/playback/midi_playback.h"
#include "platform/clock/process_clock.h"
#include "platform/roots/roots.h"
#include "score/editing/caret.h"
#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"

namespace {

using namespace midi_test;

// Drives the play command through playing, pausing and stopping and checks the state it leaves.
// The fixture replaces the clock, the synthesiser's output and the window hooks, and the hooks
// write what they receive to one global record. Most tests build staves as byte streams, start
// playback, move the clock by hand and then poll or give the command again. Playback state,
// services, selection and layout entries are globals shared with the code under test, so they are
// reset before and after each test.
constexpr const char* kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct Recorded {
    int registered = 0;
    int unregistered = 0;
    std::vector<int32_t> pages;
    std::vector<int32_t> rows;
    std::vector<int32_t> commands;
    int redraws = 0;
    int invalidations = 0;
};
// Global because the hooks set in SetUp capture nothing and cannot reach the fixture; SetUp
// replaces it, so counts start at zero in each test.
Recorded g_seen;

class PlaybackTest : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        Roots_SetConfigHome(Home() + "/config");
        MidiSynth_SetSoundFont(kTestSoundFont);
        MidiSynth_SetOutputs({"file"}, TempPath("sounded.wav"));
        Playback = PlaybackStateRecord();
        PlaybackServices = PlaybackServiceState();
        g_seen = Recorded();
        images_[0] = kPlayImageStopped;
        images_[1] = 7;  // another button of the strip
        PlaybackServices.scoreStrip = {images_, 2, [] { ++g_seen.invalidations; }};
        PlaybackServices.registerRepeat = [](void (*)()) { ++g_seen.registered; };
        PlaybackServices.unregisterRepeat = [](void (*)()) { ++g_seen.unregistered; };
        PlaybackServices.goToPage = [](int32_t page) { g_seen.pages.push_back(page); };
        PlaybackServices.invalidateStaveLabel = [](int32_t row) { g_seen.rows.push_back(row); };
        Editing = EditingStateRecord();
        LayoutItemTable_Clear();
        ScoreViewServices.fullScreen = false;
        now_ = 10'000'000;
        Clock_SetSource([this] { return now_; });
    }
    void TearDown() override {
        MidiPlayback_Stop();
        Playback = PlaybackStateRecord();
        PlaybackServices = PlaybackServiceState();
        // The source set in SetUp holds this fixture, so it has to be taken out before the fixture
        // is destroyed.
        Clock_SetSource(nullptr);
        MidiSynth_SetOutputs({}, "");
        MidiSynth_SetSoundFont("");
        MidiSynth_SetLibrary("");
        Editing = EditingStateRecord();
        LayoutItemTable_Clear();
        ScoreViewServices.fullScreen = false;
        Roots_SetConfigHome("");
        MidiTest::TearDown();
    }

    void Advance(double seconds) { now_ += static_cast<int64_t>(seconds * 1e6); }
    // bars bars of four quarter notes in 4/4 at 120 quarters a minute on each stave: two seconds a bar.
    static output_test::Bytes Bars(int bars, const output_test::Bytes& lead = {}) {
        // One bar takes 2 bytes of clef, 2 of time, 4 * 6 of notes and 1 of bar line, so bar 2
        // begins at position 29; the tests that select a note rely on these sizes.
        output_test::Bytes items = Join({lead, Clef(1), Time(4, 5)});
        for (int i = 0; i < bars; ++i) {
            items = Join({items, Note(14), Note(15), Note(16), Note(17), Bar()});
        }
        return items;
    }
    void MakePlayable(std::vector<output_test::Bytes> staves) {
        MidiWriterSettings.defaultTempo = 120;
        std::vector<StaveSpec> specs;
        for (const output_test::Bytes& items : staves) {
            specs.push_back(StaveSpec{items});
        }
        MakeScore(specs);
        PageStartTable.currentPage = 1;
    }
    // Selects the item at position of the slot's stream through one layout entry.
    void Select(int32_t slot, int32_t position) {
        // The last three values are row, slot and stream position. selection[0] names the entry by
        // its index 0, so the layout table has to be empty before this call.
        LayoutItemTable_Add(0, 10, 0, 10, 0, slot, position);
        Editing.selection[0] = 0;
        Editing.selectionCount = 1;
    }
    std::string Temp(const char16_t* name) const {
        char16_t path[kPathCapacity];
        MakeMusicPagesFileName(path, name);
        return Path_ToFileSystem(path);
    }
    int32_t Button() const { return images_[0]; }

    int64_t now_ = 0;
    int32_t images_[2] = {};
};

// Pausing removes the file being played, and resuming writes a new one from the start of the
// interrupted bar. At two seconds a bar, five seconds falls in bar 3 (4 to 6 s), so two bars lie
// before the new start and 12 - 2 = 10 remain.
TEST_F(PlaybackTest, PlayPausePlayResumesAtTheNextBar) {
    MakePlayable({Bars(12)});
    MidiPlayback_Start();
    ASSERT_TRUE(MidiPlayback_IsActive(false));
    EXPECT_EQ(Button(), kPlayImagePlaying);
    EXPECT_EQ(images_[1], 7);
    EXPECT_EQ(g_seen.registered, 1);
    EXPECT_TRUE(std::filesystem::exists(Temp(kPlaybackMidiName)));
    ASSERT_EQ(PlaybackTables.bars.size(), 12u);

    // A second command within half a second changes nothing.
    Advance(0.3);
    MidiPlayback_Start();
    EXPECT_TRUE(MidiPlayback_IsActive(false));
    // IsRunning is true only during the pause here: false while playing, true after the pausing
    // command, false again after the resume.
    EXPECT_FALSE(MidiPlayback_IsRunning());

    Advance(4.7);  // five seconds in: the third bar
    MidiPlayback_Start();
    EXPECT_FALSE(MidiPlayback_IsActive(false));
    EXPECT_TRUE(MidiPlayback_IsActive(true));
    EXPECT_TRUE(MidiPlayback_IsRunning());
    EXPECT_NEAR(Playback.pausedAt, 5.01, 1e-4);
    EXPECT_EQ(Button(), kPlayImagePaused);
    EXPECT_FALSE(std::filesystem::exists(Temp(kPlaybackMidiName)));
    EXPECT_EQ(g_seen.unregistered, 1);

    // Without this second the resuming command would fall inside the half-second guard and be
    // ignored.
    Advance(1);
    MidiPlayback_Start();
    ASSERT_TRUE(MidiPlayback_IsActive(false));
    EXPECT_EQ(Button(), kPlayImagePlaying);
    EXPECT_FALSE(MidiPlayback_IsRunning());
    EXPECT_EQ(Playback.startSystem, 0);
    EXPECT_EQ(Playback.startBarCount, 2);
    // The new file begins with the third bar.
    EXPECT_EQ(PlaybackTables.bars.size(), 10u);
    // Poll at once: the bar played is the third of the page.
    MidiPlayback_Poll();
    // The clock has not moved since the new file began, so the file itself is at its first bar;
    // the 2 shows that bars are counted from the system's start.
    EXPECT_EQ(Playback.currentSystem, 0);
    EXPECT_EQ(Playback.currentBarCount, 2);
}

// Two bars last four seconds. The poll at 3 s finds bar 2; the poll at 4.5 s is past the last
// entry, and the poll itself then stops playback, resets the button and deletes the file.
TEST_F(PlaybackTest, TheEndOfTheBarTableStopsAndRemovesTheFile) {
    MakePlayable({Bars(2)});
    MidiPlayback_Start();
    ASSERT_TRUE(MidiPlayback_IsActive(false));
    Advance(3);
    MidiPlayback_Poll();
    EXPECT_TRUE(MidiPlayback_IsActive(false));
    EXPECT_EQ(Playback.currentBarCount, 1);
    Advance(1.5);
    MidiPlayback_Poll();
    EXPECT_FALSE(MidiPlayback_IsActive(true));
    EXPECT_EQ(Button(), kPlayImageStopped);
    // If the stop left its own time here, the command below, given with the clock unmoved, would
    // be held back by the guard.
    EXPECT_EQ(Playback.lastToggle, 0u);
    EXPECT_EQ(g_seen.unregistered, 1);
    EXPECT_FALSE(std::filesystem::exists(Temp(kPlaybackMidiName)));
    // Right after the stop the next command plays again.
    MidiPlayback_Start();
    EXPECT_TRUE(MidiPlayback_IsActive(false));
}

TEST_F(PlaybackTest, ThePollTurnsToTheNextPage) {
    MakePlayable({Join({Bars(1), kPageEnd, Note(14, 7), Bar(), Note(15, 7), Bar()})});
    PageStartTable.currentPage = 1;
    MidiPlayback_Start();
    ASSERT_TRUE(MidiPlayback_IsActive(false));
    Advance(3);
    MidiPlayback_Poll();
    EXPECT_EQ(g_seen.pages, std::vector<int32_t>{2});
}

TEST_F(PlaybackTest, TheFullScreenViewTurnsToTheNextScreen) {
    // Bar 1 in system 0, bar 2 in system 1; the screen shows system 0 only.
    MakePlayable({Join({Bars(1), kSystemEnd, Note(14, 7), Bar()})});
    ScoreViewServices.fullScreen = true;
    PlaybackServices.fullScreenSystems = [](int32_t* first, int32_t* last) {
        *first = 0;
        *last = 0;
        return true;
    };
    PlaybackServices.scoreWindowCommand = [](int32_t command) { g_seen.commands.push_back(command); };
    PlaybackServices.redrawWindowNow = [] { ++g_seen.redraws; };
    MidiPlayback_Start();
    ASSERT_TRUE(MidiPlayback_IsActive(false));
    Advance(1);
    MidiPlayback_Poll();
    EXPECT_TRUE(g_seen.commands.empty());
    EXPECT_EQ(g_seen.redraws, 2);
    Advance(2);
    MidiPlayback_Poll();
    // At 3 s bar 2 plays in system 1, past the last system shown, so one command turns the screen.
    // The bar count is 0 again because it restarts with each system.
    EXPECT_EQ(g_seen.commands, std::vector<int32_t>{kCommandNextScreen});
    EXPECT_EQ(g_seen.redraws, 4);
    EXPECT_EQ(Playback.currentSystem, 1);
    EXPECT_EQ(Playback.currentBarCount, 0);
    ScoreViewServices.fullScreen = false;
}

TEST_F(PlaybackTest, WithNothingSelectedEveryStavePlaysFromThePageStart) {
    MakePlayable({Bars(2), Bars(2), Bars(2)});
    // No page current: the command does nothing.
    PageStartTable.currentPage = 0;
    MidiPlayback_Start();
    EXPECT_FALSE(MidiPlayback_IsActive(true));
    // The clock stands still between the refused command and the next one, so a command refused
    // for want of a page must not start the half-second guard.
    PageStartTable.currentPage = 1;
    MidiPlayback_Start();
    ASSERT_TRUE(MidiPlayback_IsActive(false));
    EXPECT_EQ(Playback.startPage, 1);
    EXPECT_EQ(Playback.startBarCount, 0);
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(Playback.stavePlayFlags[slot], 1) << slot;
    }
    EXPECT_EQ(Playback.stavePlayFlags[4], 0);
}

// The start bar comes from the selected note. With the setting off only its stave plays, unless
// the other staves hold nothing in that system; then they play too.
TEST_F(PlaybackTest, ASelectedNoteChoosesItsStaveAndBar) {
    struct Case {
        const char* name;
        const char16_t* setting;
        bool othersEmpty;
        std::vector<uint8_t> flags;  // slots 1 to 3
    };
    const Case cases[] = {
        {"playback systems off", u"False", false, {0, 0, 1}},
        {"playback systems on", u"True", false, {1, 1, 1}},
        {"the other staves empty in that system", u"False", true, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leading end of system leaves system 0 of staves 1 and 2 empty and moves their bars
        // to system 1.
        const output_test::Bytes other = c.othersEmpty ? Join({kSystemEnd, Bars(2)}) : Bars(2);
        MakePlayable({other, other, Bars(2)});
        Prefs_SetString(Prefs_OpenGroup(u"General settings", 0), kPlaybackSystemsSetting, c.setting, true);
        // The second note of bar 2 of stave 3: clef, time, four notes of six bytes, bar line, one note.
        Editing = EditingStateRecord();
        LayoutItemTable_Clear();
        const int32_t position = 2 + 2 + 4 * 6 + 1 + 6;
        Select(3, position);
        MidiPlayback_Start();
        ASSERT_TRUE(MidiPlayback_IsActive(false));
        EXPECT_EQ(Playback.startBarCount, 1);
        EXPECT_EQ(Playback.startSystem, 0);
        EXPECT_EQ(std::vector<uint8_t>(Playback.stavePlayFlags + 1, Playback.stavePlayFlags + 4), c.flags);
        EXPECT_EQ(PlaybackTables.bars.size(), 1u);
        // Without the stop, the next case's Start would be taken as a pause.
        MidiPlayback_Stop();
        Advance(1);
    }
}

// A pause that was kept would show in the numbers: five seconds from bar 2 reaches bar 4, so a
// resume would give a start count of 3 and 3 bars. The expected 1 and 5 come from the selection.
TEST_F(PlaybackTest, EscapeWhilePausedForgetsThePause) {
    MakePlayable({Bars(6)});
    Select(1, 2 + 2 + 4 * 6 + 1);  // the first note of bar 2
    MidiPlayback_Start();
    Advance(5);
    MidiPlayback_Start();
    ASSERT_TRUE(MidiPlayback_IsRunning());
    MidiPlayback_Stop();
    EXPECT_FALSE(MidiPlayback_IsActive(true));
    EXPECT_EQ(Button(), kPlayImageStopped);
    Advance(1);
    MidiPlayback_Start();
    ASSERT_TRUE(MidiPlayback_IsActive(false));
    EXPECT_EQ(Playback.startBarCount, 1);
    EXPECT_EQ(PlaybackTables.bars.size(), 5u);
}

// Each case breaks one step of the start, and the command must then be neither playing nor paused.
// The last case follows two unusable libraries and still gets as far as the output error, so a
// failed library load must not stick.
TEST_F(PlaybackTest, EachFailingStepReportsItsKeyAndLeavesNothing) {
    struct Case {
        const char* name;
        std::string soundFont;
        std::vector<std::string> outputs;
        const char* key;
        std::string library = "";
    };
    const Case cases[] = {
        {"no SoundFont", "/nowhere/none.sf2", {"file"}, kErrPlayNoSynthesiser},
        {"no audio output", kTestSoundFont, {"no-such-output"}, kErrPlayNoOutput},
        {"no synthesiser library", kTestSoundFont, {"file"}, kErrPlayNoSynthesiser, "libno-such-synth.so.3"},
        {"a library without the synthesiser's calls",
         kTestSoundFont,
         {"file"},
         kErrPlayNoSynthesiser,
         "libz.so.1"},
        {"the installed library again", kTestSoundFont, {"no-such-output"}, kErrPlayNoOutput},
    };
    MakePlayable({Bars(2)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Headless().ClearLog();
        MidiSynth_SetSoundFont(c.soundFont);
        MidiSynth_SetOutputs(c.outputs, TempPath("sounded.wav"));
        MidiSynth_SetLibrary(c.library);
        images_[0] = kPlayImageStopped;
        MidiPlayback_Start();
        EXPECT_TRUE(Reported(c.key));
        EXPECT_FALSE(MidiPlayback_IsActive(true));
        EXPECT_EQ(Button(), kPlayImageStopped);
        EXPECT_FALSE(std::filesystem::exists(Temp(kPlaybackMidiName)));
        Advance(1);
    }
    // A file the synthesiser does not take.
    const std::string notMidi = TempPath("not.mid");
    output_test::WriteFile(notMidi, "MThx");
    MidiSynthResult result;
    auto player = MidiSynthPlayer::Create(&result);
    MidiSynth_SetSoundFont(kTestSoundFont);
    // The outputs still name the missing one from the last case, so Create has to give a player
    // without it; the refusal below is then about the file.
    player = MidiSynthPlayer::Create(&result);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Load(notMidi), MidiSynthResult::kFileRefused);
}

// Bars are counted from the last end of system. A start repeat, Bar(2), counts only if a note has
// come since the last system or page break, even directly after another bar line, so one that
// opens a system adds nothing.
TEST_F(PlaybackTest, WalkCountsSystemsAndBarLines) {
    struct Case {
        const char* name;
        output_test::Bytes items;
        int32_t systems;
        int32_t bars;
    };
    const Case cases[] = {
        {"bars", Join({Note(14), Bar(), Note(14), Bar(), Note(14)}), 0, 2},
        {"a start repeat opening a system is no bar", Join({kSystemEnd, Bar(2), Note(14), Bar()}), 1, 1},
        {"a start repeat after a note is", Join({Note(14), Bar(2), Note(14), Bar()}), 0, 2},
        {"a start repeat after a counted bar line is", Join({Note(14), Bar(), Bar(2), Note(14)}), 0, 2},
        {"a page break forgets the note", Join({Note(14), kPageEnd, Bar(2)}), 0, 0},
        {"an end of system starts the count again", Join({Note(14), Bar(), kSystemEnd, Note(14)}), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePlayable({c.items});
        const PlaybackCount count = Playback_CountTo(1, 0, static_cast<int32_t>(c.items.size()));
        EXPECT_EQ(count.systems, c.systems);
        EXPECT_EQ(count.bars, c.bars);
    }
    // The start after the counts: the item after the bar line or marker that completes them.
    MakePlayable({Join({Note(14), Bar(), kSystemEnd, Note(15), Bar(), Note(16)})});
    // Notes take 6 bytes, bar lines and markers 1: bar line at 6, end of system at 7, note at 8,
    // bar line at 14, note at 15, end at 21. The last two arguments are the systems and then the
    // bars to pass.
    EXPECT_EQ(Playback_FindStart(1, 0, 0, 0), 0);
    EXPECT_EQ(Playback_FindStart(1, 0, 0, 1), 7);
    EXPECT_EQ(Playback_FindStart(1, 0, 1, 0), 8);
    EXPECT_EQ(Playback_FindStart(1, 0, 1, 1), 15);
    EXPECT_EQ(Playback_FindStart(1, 0, 3, 0), 21);  // never reached: the stream's end
}

// A new state rewrites the entries that show a play image and leaves others, here 5, alone. The
// strip is invalidated once for the change, and not at all for a repeated state or the unknown
// state 3.
TEST_F(PlaybackTest, PlayButtonImages) {
    int32_t strip[4] = {kPlayImageStopped, kPlayImagePaused, 5, kPlayImagePlaying};
    PlaybackServices.scoreStrip = {strip, 4, [] { ++g_seen.invalidations; }};
    PlayButton_SetState(kPlayButtonPlaying);
    EXPECT_EQ(std::vector<int32_t>(strip, strip + 4),
              (std::vector<int32_t>{kPlayImagePlaying, kPlayImagePlaying, 5, kPlayImagePlaying}));
    EXPECT_EQ(g_seen.invalidations, 1);
    PlayButton_SetState(kPlayButtonPlaying);
    PlayButton_SetState(3);
    EXPECT_EQ(g_seen.invalidations, 1);
    int32_t scrivlet[1] = {kPlayImagePlaying};
    PlaybackServices.scrivletStrip = {scrivlet, 1, nullptr};
    ScrivletPlayButton_SetState(kPlayButtonPaused);
    EXPECT_EQ(scrivlet[0], kPlayImagePaused);
    EXPECT_EQ(strip[0], kPlayImagePlaying);
}

// The row comes from the layout entry of the bar line that ends the current bar. The lines stand
// at 6, 13 and 20, so with a bar count of 1 it is the one at 13. Stave 2's row is left out while
// its flag is 0.
TEST_F(PlaybackTest, InvalidateSystemMarksTheRowOfTheClosingBarLine) {
    // Stave 1 on row 0, stave 2 on row 1; the bar lines of both are laid out.
    const output_test::Bytes items = Join({Note(14), Bar(), Note(15), Bar(), Note(16), Bar()});
    MakePlayable({items, items});
    MeasuredLineList_Reset();
    MeasuredLineList.count = 2;
    for (int32_t slot = 1; slot <= 2; ++slot) {
        for (int32_t position : {6, 13, 20}) {
            LayoutItemTable_Add(position, position + 2, 0, 10, slot - 1, slot, position);
        }
    }
    Playback.stavePlayFlags[1] = 1;
    Playback.stavePlayFlags[2] = 0;
    Playback.currentBarCount = 1;
    MidiPlayback_InvalidateSystem(0);
    EXPECT_EQ(g_seen.rows, std::vector<int32_t>{0});
    Playback.stavePlayFlags[2] = 1;
    g_seen.rows.clear();
    // The streams hold no end of system, so there is no system 1 and no row to mark, though both
    // staves now play.
    MidiPlayback_InvalidateSystem(1);
    EXPECT_TRUE(g_seen.rows.empty());
}

}  // namespace
