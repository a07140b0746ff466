// The play command's state machine (stopped, playing, paused), the poll that follows the bar being played
// through the playback bar table, and the play buttons. The synthesiser's player stands where a movie
// played: it exists exactly while the score plays, and "Temp0001" lives from a start until the next stop.
#include "output/playback/midi_playback.h"

#include <algorithm>
#include <cstring>

#include "documents/score_document/score_document_services.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/tasks/clocks.h"
#include "output/midi/midi_file_writer.h"
#include "output/midi/playback_timing.h"
#include "platform/toolbox/toolbox.h"
#include "score/editing/layout_item_table.h"
#include "score/editing/score_view_services.h"
#include "score/streams/page_start_table.h"
#include "score/streams/score_items.h"
#include "score/streams/score_queries.h"

PlaybackStateRecord Playback;
PlaybackServiceState PlaybackServices;

namespace {

constexpr uint32_t kPollIntervalMs = 50;

// The flag is kept apart from the timer because a repeat registered through the service hook
// leaves timer at 0.
struct PollTimer {
    bool registered = false;
    ToolboxTimer timer = 0;
};
PollTimer g_poll;

// The clock runs in 31 bits and wraps.
uint32_t Since(uint32_t then) {
    // The mask keeps the difference right across the wrap: from 0x7FFFFFFE to 3 the subtraction
    // gives 0x80000005, masked to 5 hundredths.
    return (Time_Monotonic() - then) & 0x7FFFFFFFu;
}

void OnTimer(ToolboxTimer, void*) {
    MidiPlayback_Poll();
}

// Registering twice has no effect, so one poll runs at a time. The service hook takes precedence
// over the event loop's timer.
void RegisterPoll() {
    if (g_poll.registered) {
        return;
    }
    if (PlaybackServices.registerRepeat != nullptr) {
        PlaybackServices.registerRepeat(MidiPlayback_Poll);
    } else {
        g_poll.timer = Toolbox_Get().InstallTimer(kPollIntervalMs, kPollIntervalMs, OnTimer, nullptr);
    }
    g_poll.registered = true;
}

// Undoes RegisterPoll by testing its own hook, so registerRepeat and unregisterRepeat have to be
// both set or both null, and stay so while the score plays.
void UnregisterPoll() {
    if (!g_poll.registered) {
        return;
    }
    if (PlaybackServices.unregisterRepeat != nullptr) {
        PlaybackServices.unregisterRepeat(MidiPlayback_Poll);
    } else {
        Toolbox_Get().RemoveTimer(g_poll.timer);
    }
    g_poll = PollTimer();
}

void InvalidateScoreWindow() {
    if (PlaybackServices.invalidateScoreWindow != nullptr) {
        PlaybackServices.invalidateScoreWindow();
    } else if (ScoreDocumentServices.invalidateScoreWindow != nullptr) {
        ScoreDocumentServices.invalidateScoreWindow();
    }
}

void TempPath(char16_t* out, const char16_t* name) {
    MakeMusicPagesFileName(out, name);
}

// Covers both temporary names and tests for existence first, so it can be called whichever of the
// files were made.
void DeleteTemporaryFiles() {
    for (const char16_t* name : {kPlaybackMidiName, kPlaybackMovieName}) {
        char16_t path[kPathCapacity];
        TempPath(path, name);
        if (FileExists(path)) {
            File_Delete(path);
        }
    }
}

// A failed movie step: its key reported, the button stopped, no player and no temporary file left.
void FailStart(const char* key) {
    // Drops the player before the file it was given is deleted. The poll needs no removal, because
    // MidiPlayback_Start registers it after the last step that can fail. lastToggle keeps its
    // value, so the gap between play commands still holds after a failed start.
    Playback.movie.reset();
    Playback.movieFile = 0;
    DeleteTemporaryFiles();
    Msgs_Report(0, key);
    PlayButton_SetState(kPlayButtonStopped);
}

// Swaps the play button's image wherever it stands in the strip. Images outside the three known
// ones are left alone: {100, 23610, 200} with state 2 becomes {100, 23612, 200}. A state out of
// range or a strip without images is ignored.
void SetStripState(const PlayButtonStrip& strip, int state) {
    if (state < kPlayButtonStopped || state > kPlayButtonPlaying || strip.images == nullptr) {
        return;
    }
    // Indexed by state, so the order has to match kPlayButtonStopped, kPlayButtonPaused and
    // kPlayButtonPlaying.
    static const int32_t kImages[3] = {kPlayImageStopped, kPlayImagePaused, kPlayImagePlaying};
    const int32_t wanted = kImages[state];
    bool changed = false;
    for (int32_t i = 0; i < strip.count; ++i) {
        int32_t& image = strip.images[i];
        if (image != wanted &&
            std::find(std::begin(kImages), std::end(kImages), image) != std::end(kImages)) {
            image = wanted;
            changed = true;
        }
    }
    // Setting the state already shown causes no redraw; MidiPlayback_Stop relies on this when it
    // sets the same state twice.
    if (changed && strip.invalidate != nullptr) {
        strip.invalidate();
    }
}

// Where a bar of the table stands in the score. The MIDI writer counts its places from the beginning of
// the score, whatever the start point of the file: pages from 0, systems within their page and bar lines
// within their system, so an entry names its bar as it stands and no start offset is added.
struct BarPlace {
    int32_t page;  // from 1
    int32_t system;
    int32_t barCount;
};
BarPlace PlaceOf(const PlaybackBarEntry& entry) {
    // Page 0 of the table becomes page 1, the numbering of PageStartTable.currentPage; system and
    // bar line counts pass unchanged.
    return {entry.page + 1, entry.system, entry.barLines};
}

bool ScoreHasPages() {
    return PageStartTable.pageCount > 0 && PageStartTable.currentPage >= 1;
}

}  // namespace

// Pausing destroys the player, so a paused score is seen through pausedAt alone and counts when
// the caller asks for it.
bool MidiPlayback_IsActive(bool countPaused) {
    return Playback.movie != nullptr || (countPaused && Playback.pausedAt >= 0);
}

// Tests for a held pause position: true while paused, false while the player sounds, since a start
// sets pausedAt to -1.
bool MidiPlayback_IsRunning() {
    return Playback.pausedAt >= 0;
}

// One command for three cases: a playing score is paused, a paused one resumes at its bar, and a
// stopped one starts from the editing state. Every start writes the MIDI file again and builds a
// new player.
void MidiPlayback_Start() {
    if (!ScoreHasPages() || !Playback.available) {
        return;
    }
    // 0 means no play command since the last stop.
    if (Playback.lastToggle != 0 && Since(Playback.lastToggle) < kPlayToggleGap) {
        return;
    }
    Playback.lastToggle = Time_Monotonic();
    // A clock reading of 0 would be taken for "no command yet" and switch the gap test off, so it
    // is stored as 1.
    if (Playback.lastToggle == 0) {
        Playback.lastToggle = 1;
    }

    if (Playback.pausedAt < 0 && Playback.movie != nullptr) {
        // Kept in a local because MidiPlayback_Stop resets Playback.pausedAt to -1. An elapsed
        // count of 1234 hundredths gives 12.35 seconds.
        const float pausedAt = static_cast<float>(Since(Playback.startTime) + 1) / 100.0f;
        // Stopping also clears lastToggle, so the command that resumes is not held back by the
        // gap.
        MidiPlayback_Stop();
        Playback.pausedAt = pausedAt;
        PlayButton_SetState(kPlayButtonPaused);
        return;
    }

    bool resumed = false;
    if (Playback.pausedAt >= 0) {
        const std::vector<PlaybackBarEntry>& bars = PlaybackTables.bars;
        // Picks the bar by the poll's own rule, the first entry later than the time. With entries
        // at 2, 4 and 6 seconds, a pause at 4.5 resumes at the entry for 6. With no later entry,
        // resumed stays false and the start is chosen afresh.
        const auto later = std::find_if(bars.begin(), bars.end(),
                                        [](const PlaybackBarEntry& e) { return e.time > Playback.pausedAt; });
        if (later != bars.end()) {
            const BarPlace place = PlaceOf(*later);
            Playback.startPage = place.page;
            Playback.startSystem = place.system;
            Playback.startBarCount = place.barCount;
            resumed = true;
        }
    }
    Playback.pausedAt = -1.0f;
    PlayButton_SetState(kPlayButtonPlaying);
    // Reached with a player just when a pause position was held as well, since the pause branch
    // has taken the other case. The command then stops the score.
    if (Playback.movie != nullptr) {
        MidiPlayback_Stop();
        return;
    }

    int32_t starts[kStreamTableEntries];
    int32_t ends[kStreamTableEntries];
    if (resumed) {
        Playback_ResumeStart(starts, ends);
    } else {
        Playback_ChooseStart(starts, ends);
    }
    char16_t midi[kPathCapacity];
    TempPath(midi, kPlaybackMidiName);
    // A failed write puts the button back without reporting a key here; the later steps report
    // theirs through FailStart.
    if (!WriteScoreMidiFile(midi, starts, ends, Playback.stavePlayFlags, true, nullptr)) {
        PlayButton_SetState(kPlayButtonStopped);
        return;
    }
    Playback.kind = 1;
    if (!FileExists(midi)) {
        FailStart(kErrPlayNoMidiFile);
        return;
    }
    char16_t movie[kPathCapacity];
    TempPath(movie, kPlaybackMovieName);
    if (FileExists(movie)) {
        File_Delete(movie);
    }
    MidiSynthResult result = MidiSynthResult::kOk;
    Playback.movie = MidiSynthPlayer::Create(&result);
    if (Playback.movie == nullptr) {
        FailStart(kErrPlayNoSynthesiser);
        return;
    }
    // Loading, opening the output and starting follow in this order, each with its own error key,
    // and the first failure undoes the whole start.
    if (Playback.movie->Load(Path_ToFileSystem(midi)) != MidiSynthResult::kOk) {
        FailStart(kErrPlayFileRefused);
        return;
    }
    Playback.movieFile = 1;
    if (Playback.movie->OpenOutput() != MidiSynthResult::kOk) {
        FailStart(kErrPlayNoOutput);
        return;
    }
    if (!Playback.movie->Start()) {
        FailStart(kErrPlayFileRefused);
        return;
    }
    // Taken after the player has started, so the time spent writing and loading the file does not
    // shift the bar that the poll finds.
    Playback.startTime = Time_Monotonic();
    // No bar has a system of -1, so the first poll sees a change and marks the bar being played.
    Playback.currentSystem = -1;
    Playback.currentBarCount = -1;
    RegisterPoll();
    PlayButton_SetState(kPlayButtonPlaying);
}

// Ends playing and forgets a pause. With no player it just resets pausedAt and the button, as the
// files and the poll went with the player.
void MidiPlayback_Stop() {
    Playback.pausedAt = -1.0f;
    PlayButton_SetState(kPlayButtonStopped);
    if (Playback.movie == nullptr) {
        return;
    }
    Playback.movie.reset();
    Playback.movieFile = 0;
    Playback.lastToggle = 0;
    DeleteTemporaryFiles();
    PlayButton_SetState(kPlayButtonStopped);
    // The poll itself stops the score at its end, so this removal can run from inside the callback
    // being removed.
    UnregisterPoll();
    InvalidateScoreWindow();
}

// Finds the played bar from the clock time since the start, not from the player's position. A new
// bar on the shown page is marked; a bar on another page first brings that page up.
void MidiPlayback_Poll() {
    if (Playback.movie == nullptr) {
        return;
    }
    if (PlaybackServices.scoreWindowExists != nullptr && !PlaybackServices.scoreWindowExists()) {
        return;
    }
    const double elapsed = Since(Playback.startTime) / 100.0;
    const std::vector<PlaybackBarEntry>& bars = PlaybackTables.bars;
    // The comparison is strict: with entries at 2, 4 and 6 seconds, an elapsed time of exactly 4
    // already selects the entry for 6.
    const auto entry =
        std::find_if(bars.begin(), bars.end(), [&](const PlaybackBarEntry& e) { return e.time > elapsed; });
    // Time past the last entry is the end of the score. An empty table therefore stops playing at
    // the first poll.
    if (entry == bars.end()) {
        MidiPlayback_Stop();
        return;
    }
    const BarPlace place = PlaceOf(*entry);
    const int32_t page = place.page;
    const int32_t system = place.system;
    const int32_t barCount = place.barCount;
    const int32_t current = PageStartTable.currentPage;
    // The page is compared too, so a page turned by hand during playing is noticed even when the
    // bar is the same.
    if (system == Playback.currentSystem && barCount == Playback.currentBarCount && page == current) {
        return;
    }
    const bool fullScreen = ScoreViewServices.fullScreen;
    auto command = [](int32_t id) {
        if (PlaybackServices.scoreWindowCommand != nullptr) {
            PlaybackServices.scoreWindowCommand(id);
        }
    };
    if (page == current) {
        int32_t firstSystem = 0;
        int32_t lastSystem = 0;
        // The screen is moved first, so that the redraw below shows the one holding the played
        // system.
        if (fullScreen && PlaybackServices.fullScreenSystems != nullptr &&
            PlaybackServices.fullScreenSystems(&firstSystem, &lastSystem)) {
            if (system > lastSystem) {
                command(kCommandNextScreen);
            } else if (system < firstSystem) {
                command(kCommandPreviousScreen);
            }
        }
        const int32_t old = Playback.currentSystem;
        // Stored before the invalidation, because MidiPlayback_InvalidateSystem reads
        // currentBarCount to find its rows.
        Playback.currentSystem = system;
        Playback.currentBarCount = barCount;
        if (fullScreen) {
            for (int i = 0; i < 2; ++i) {
                if (PlaybackServices.redrawWindowNow != nullptr) {
                    PlaybackServices.redrawWindowNow();
                }
            }
        } else {
            if (old != system && old >= 0) {
                MidiPlayback_InvalidateSystem(old);
            }
            MidiPlayback_InvalidateSystem(system);
        }
        return;
    }
    // The remembered system and bar stay as they are here, so a later poll finds the bar unmarked
    // on its new page. In full screen each poll moves one screen towards the page.
    if (fullScreen) {
        command(page > current ? kCommandNextScreen : kCommandPreviousScreen);
    } else if (PlaybackServices.goToPage != nullptr) {
        PlaybackServices.goToPage(page);
    } else if (ScoreViewServices.GoToPage != nullptr) {
        ScoreViewServices.GoToPage(page);
    }
}

// Invalidates one stave label for every playing stave: the layout is searched for the bar line of
// the given system that fits the played bar, and that entry's line is the row.
void MidiPlayback_InvalidateSystem(int32_t system) {
    if (PlaybackServices.setStandardOrigin != nullptr) {
        PlaybackServices.setStandardOrigin();
    }
    const int32_t count = std::clamp<int32_t>(LayoutItemTable.count, 0, kLayoutTableEntries);
    const int32_t pageRow = PageStartTable.currentPage - 1;
    for (int32_t slot = 1; slot < kStreamTableEntries; ++slot) {
        if (Playback.stavePlayFlags[slot] == 0) {
            continue;
        }
        int32_t row = -1;
        for (int32_t i = 0; i < count; ++i) {
            const LayoutEntry& entry = LayoutItemTable.entries[i];
            if (entry.stream != slot) {
                continue;
            }
            int32_t length = 0;
            const ScoreItem* item = LayoutEntry_Item(i, &length);
            if (item == nullptr || (item[0] & 7) != kItemBar) {
                continue;
            }
            int32_t barLines = 0;
            int32_t systems = 0;
            // Bar lines are counted within their system, so the same count occurs in several
            // systems and the system has to match too.
            if (!CountBarsToPosition(pageRow, slot, entry.position, &barLines, &systems, nullptr) ||
                systems != system) {
                continue;
            }
            // The bar line that closes the played bar wins; else the last one that opens it.
            if (barLines == Playback.currentBarCount + 1) {
                row = entry.line;
                break;
            }
            // With a played count of 4, an entry counting 4 sets the row and the search goes on;
            // an entry counting 5 then replaces it and ends the search.
            if (barLines == Playback.currentBarCount) {
                row = entry.line;
            }
        }
        // The row is still -1 when the stave has no fitting bar line on this page; such a stave is
        // passed over.
        if (row >= 0 && row <= 64 && row < MeasuredLineList.count &&
            PlaybackServices.invalidateStaveLabel != nullptr) {
            PlaybackServices.invalidateStaveLabel(row);
        }
    }
}

void PlayButton_SetState(int state) {
    SetStripState(PlaybackServices.scoreStrip, state);
}

void ScrivletPlayButton_SetState(int state) {
    SetStripState(PlaybackServices.scrivletStrip, state);
}
