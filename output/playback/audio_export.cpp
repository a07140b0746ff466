// The sound exports. Both write the whole score as a playback MIDI file first, with the document's names
// kept as they were, and render from it. A render goes to a temporary name beside the destination and is
// renamed over it only when complete, so a failed or cancelled export leaves an earlier file as it was.
#include "output/playback/audio_export.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "documents/score_document/score_document.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/save_target.h"
#include "foundation/messages/messages.h"
#include "foundation/messages/progress.h"
#include "foundation/screen.h"
#include "foundation/tasks/clocks.h"
#include "foundation/text/formatter.h"
#include "foundation/text/wide_adapters.h"
#include "output/export_command.h"
#include "output/midi/midi_file_writer.h"
#include "output/playback/render_plugin.h"
#include "platform/audio/midi_synth.h"

SoundExportNamesRecord SoundExportNames;

namespace {

// The polling interval of a plug-in render: 3 ticks of a sixtieth of a second.
constexpr auto kRenderPoll = std::chrono::milliseconds(50);
constexpr int kSavingTextUnits = 256;
constexpr int kSecondsTextUnits = 32;
// Type and creator of a movie export's file.
constexpr uint32_t kWaveFileType = FourCharCode("WAVE");
constexpr uint32_t kMovieCreator = FourCharCode("ttxt");

struct SoundExportState {
    const char* lastError = nullptr;
};
SoundExportState g_export;

// The document's two name texts, which the MIDI writer may change, kept across the MIDI write.
class KeptDocumentNames {
public:
    KeptDocumentNames() {
        std::memcpy(path_, ScoreDocumentServices.documentPath, sizeof path_);
        std::memcpy(name_, ScoreDocumentServices.documentName, sizeof name_);
    }
    void Restore() const {
        std::memcpy(ScoreDocumentServices.documentPath, path_, sizeof path_);
        std::memcpy(ScoreDocumentServices.documentName, name_, sizeof name_);
    }

private:
    char16_t path_[kPathCapacity];
    char16_t name_[kPathCapacity];
};

bool Fail(const char* key) {
    g_export.lastError = key;
    Msgs_Report(0, key);
    return false;
}

void RemoveFile(const std::u16string& path) {
    std::error_code ec;
    std::filesystem::remove(Path_ToFileSystem(path.c_str()), ec);
}

void RecordExport(char16_t* path, char16_t* name, const char16_t* destination) {
    u16copy_bounded(path, kPathCapacity, destination);
    char16_t leaf[kPathCapacity];
    CopyNameWithoutExtension(leaf, destination);
    u16copy_bounded(name, kDocumentNameUnits, leaf);
    if (ScoreDocumentServices.setScoreWindowTitle != nullptr) {
        ScoreDocumentServices.setScoreWindowTitle(name);
    }
}

// Keeps the plug-in's error text after a failure.
void KeepRenderError() {
    if (RenderBinding.GetErrorMessage != nullptr) {
        RenderBinding.lastError = RenderBinding.GetErrorMessage();
    }
}

}  // namespace

const char* LastSoundExportError() {
    return g_export.lastError;
}

int ExportFormatCount() {
    return 2;
}

bool ExportQuickTimeMovie(const char16_t* destination) {
    g_export.lastError = nullptr;
    char16_t midi[kPathCapacity];
    MakeMusicPagesFileName(midi, kMovieMidiName);
    const KeptDocumentNames names;
    const bool written = WriteScoreMidiFile(midi, nullptr, nullptr, nullptr, true, nullptr);
    names.Restore();
    if (!written) {
        g_export.lastError = LastMidiExportError() != nullptr ? LastMidiExportError() : kErrExportMidi;
        return false;
    }
    if (!FileExists(midi)) {
        return Fail(kErrMovieNoMidi);
    }
    // A destination that does not exist yet is made first, as the place the conversion writes into.
    const bool created = !FileExists(destination);
    if (created) {
        FILE* file = File_Open(destination, kFileWrite, true, 0);
        if (file == nullptr || File_Close(file) != nullptr) {
            return Fail(kErrMovieNoDestination);
        }
    }
    const SaveTarget save = SaveTarget_For(destination, u".tmp-audio");
    const MidiSynthResult result =
        MidiSynth_RenderToWave(Path_ToFileSystem(midi), Path_ToFileSystem(save.WritePath().c_str()));
    if (result != MidiSynthResult::kOk || !SaveTarget_Finish(save)) {
        SaveTarget_Abandon(save);
        if (created) {
            RemoveFile(destination);
        }
        return Fail(kErrMovieConversion);
    }
    File_SetTypeAndCreator(destination, kWaveFileType, kMovieCreator);
    RecordExport(SoundExportNames.moviePath, SoundExportNames.movieName, destination);
    return true;
}

bool ExportAudioAiff(const char16_t* destination) {
    g_export.lastError = nullptr;
    char16_t midi[kPathCapacity];
    MakeMusicPagesFileName(midi, kAiffMidiName);
    const KeptDocumentNames names;
    if (FileExists(midi)) {
        File_Delete(midi);
    }
    const MidiWriterSettingsRecord kept = MidiWriterSettings;
    MidiWriterSettings.optimiseForPlayback = true;
    MidiWriterSettings.oneVoicePerTrack = false;
    const bool written = WriteScoreMidiFile(midi, nullptr, nullptr, nullptr, true, nullptr);
    names.Restore();
    MidiWriterSettings.optimiseForPlayback = kept.optimiseForPlayback;
    MidiWriterSettings.oneVoicePerTrack = kept.oneVoicePerTrack;
    if (!written) {
        g_export.lastError = LastMidiExportError() != nullptr ? LastMidiExportError() : kErrExportMidi;
        return false;
    }
    // The render goes beside the destination under a name of its own: an earlier file stays until the
    // new one is whole.
    const SaveTarget save = SaveTarget_For(destination, u".tmp-aiff");
    if (!RenderMidiToAiff(midi, save.WritePath().c_str())) {
        SaveTarget_Abandon(save);
        return false;
    }
    if (!SaveTarget_Finish(save)) {
        return Fail(kErrAiffNotSaved);
    }
    RecordExport(SoundExportNames.aiffPath, SoundExportNames.aiffName, destination);
    return true;
}

bool RenderMidiToAiff(const char16_t* midiPath, const char16_t* destination) {
    g_export.lastError = nullptr;
    char16_t drive[8];
    char16_t folder[kPathCapacity];
    char16_t name[kPathCapacity];
    char16_t extension[kPathCapacity];
    File_SplitPath(destination, drive, folder, name, extension);
    std::u16string fileName = std::u16string(name) + extension;
    std::u16string folderPath = folder;
    if (folderPath.size() > 1 && folderPath.back() == u'/') {
        folderPath.pop_back();
    }
    if (!FileExists(midiPath) || fileName.empty() || !LoadRenderBundle()) {
        return Fail(kErrAiffNotSaved);
    }
    const std::string midiFile = Path_ToFileSystem(midiPath);
    const std::string folderFile = Path_ToFileSystem(folderPath.c_str());
    // The name in the file system's form: the leaf of the whole destination's form.
    const std::string destinationFile = Path_ToFileSystem(destination);
    const std::string nameFile = destinationFile.substr(destinationFile.rfind('/') + 1);
    const std::u16string target(destination);
    if (RenderBinding.Initialise(midiFile.c_str(), folderFile.c_str(), nameFile.c_str()) == 0) {
        KeepRenderError();
        RemoveFile(target);
        return Fail(kErrAiffNotSaved);
    }
    const double seconds = RenderBinding.Capture();
    if (seconds < 0) {
        KeepRenderError();
        // The render that Initialise set up is released before the partial file goes.
        RenderBinding.Finalise();
        RemoveFile(target);
        return Fail(kErrAiffNotSaved);
    }
    // The render takes about a tenth of the music's length; at least a second, so the progress never
    // divides by zero.
    const int expected = std::max(1, static_cast<int>(seconds / 10));
    char16_t saving[kSavingTextUnits];
    char16_t secs[kSecondsTextUnits];
    LoadStringByKey(nullptr, kMsgSavingAiff, saving, kSavingTextUnits);
    LoadStringByKey(nullptr, kMsgSeconds, secs, kSecondsTextUnits);
    char16_t text[kSavingTextUnits + kSecondsTextUnits + 16];
    Str_Format(text, static_cast<int>(sizeof text / sizeof text[0]), u"%s%d%s", saving, expected, secs);
    Cursor_BusyOn();
    ShowProgress(text, false, true, 0);
    const uint32_t start = Time_Monotonic();
    bool cancelled = false;
    while (RenderBinding.IsRunning() != 0) {
        std::this_thread::sleep_for(kRenderPoll);
        const double elapsed = static_cast<double>(Time_Monotonic() - start) / 100.0;
        Progress_SetValue(static_cast<int>(std::min(100.0, elapsed * 100.0 / expected)));
        if (Key_CancelPressed()) {
            RenderBinding.CancelSave();
            cancelled = true;
            break;
        }
    }
    Cursor_BusyOff();
    Progress_Close();
    const bool finished = RenderBinding.Finalise() != 0;
    if (!finished) {
        KeepRenderError();
    }
    // A cancelled render leaves a cut file: it is no export of the score.
    if (cancelled || !finished) {
        RemoveFile(target);
        if (!finished) {
            return Fail(kErrAiffNotSaved);
        }
        return false;
    }
    return true;
}

int ExportAudioCommand(const std::string& out, const std::string& in) {
    return RunExportCommand(out, in, kErrMovieNoDestination, [](const char16_t* path) -> const char* {
        MidiWriterSettings_Load();
        if (ExportQuickTimeMovie(path)) {
            return nullptr;
        }
        return g_export.lastError != nullptr ? g_export.lastError : kErrMovieConversion;
    });
}
