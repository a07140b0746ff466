// The program's entry point: answers --help and --version, starts the foundation, sets up the documents
// tree, reads the settings groups (written back when it ends), takes the page store's lock, reads the page
// store and takes the files named on its command line as its open-documents request: picture and PDF files
// become pages, score documents are opened. With no window, every alert goes to standard error, and the exit
// status tells whether every file was taken.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "output/midi/midi_file_writer.h"
#include "output/musicxml/musicxml_export.h"
#include "output/niff/niff_export.h"
#include "output/playback/audio_export.h"
#include "platform/settings/settings_file.h"
#include "recognition/reading/read_command.h"
#include "recognition/templates/recognition_data.h"
#include "shell/command_line.h"
#include "shell/program_startup.h"
#include "shell/settings_groups.h"

namespace {

constexpr int kStatusRefused = 1;
constexpr int kStatusUsage = 2;

void SayWaiting() {
    char16_t text[256];
    LoadStringByKey(nullptr, "MGS_waitforrun", text, 256);
    std::fprintf(stderr, "tessarelle: %s\n", Str_ToUTF8Static(text));
    std::fflush(stderr);
}

// The settings groups, read when made and written back (Global first, then General) however main returns
// once the foundation has started.
class SettingsForTheRun {
public:
    SettingsForTheRun() {
        const SettingsFile_Batch oneRead;  // the file is read once for the two groups' values
        ReadGeneralSettings();
        ReadGlobalSettings();
    }
    ~SettingsForTheRun() {
        const SettingsFile_Batch oneWrite;  // the two groups' values go to the file at once
        WriteGlobalSettings();
        WriteGeneralSettings();
    }
    SettingsForTheRun(const SettingsForTheRun&) = delete;
    SettingsForTheRun& operator=(const SettingsForTheRun&) = delete;
};

// The command of the line, once the start-up is done; answers the exit status.
int RunCommand(const CommandLine& line) {
    if (line.read) {
        return ReadCommandLineFiles(line.files, line.exportOut);
    }
    if (!line.exportOut.empty()) {
        return ExportMusicXmlCommand(line.exportOut, line.exportScore);
    }
    if (!line.midiOut.empty()) {
        return ExportMidiCommand(line.midiOut, line.midiScore);
    }
    if (!line.audioOut.empty()) {
        return ExportAudioCommand(line.audioOut, line.audioScore);
    }
    if (!line.niffOut.empty()) {
        return ExportNiffCommand(line.niffOut, line.niffScore);
    }
    const int refused = OpenCommandLineFiles(line.files);
    return refused > 0 ? kStatusRefused : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv);
    if (line.missingArgument) {
        const bool one = line.read && line.unknownOption == "--export-musicxml";
        std::fprintf(stderr,
                     "tessarelle: option '%s' needs %s\nTry 'tessarelle --help' for more information.\n",
                     line.unknownOption.c_str(), one ? "a file" : "two files");
        return kStatusUsage;
    }
    if (!line.unknownOption.empty()) {
        std::fprintf(stderr,
                     "tessarelle: unknown option '%s'\nTry 'tessarelle --help' for more information.\n",
                     line.unknownOption.c_str());
        return kStatusUsage;
    }
    if (line.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("tessarelle %s\n", kProgramVersion);
        return 0;
    }

    Startup_Foundation();
    int status = 0;
    {
        const SettingsForTheRun settings;
        std::atexit(RecognitionData_Free);
        // A run that opens files loads the reading data beside its work, and waits for it before it
        // ends, once the settings are written (opening a document that needs the data waits first). A
        // command that reads or writes scores needs it at once, and a run with no file has nothing to do
        // beside the load: both load it first, on the main task.
        const bool usesReadingData = line.read || !line.exportOut.empty() || !line.midiOut.empty() ||
                                     !line.audioOut.empty() || !line.niffOut.empty();
        if (usesReadingData || line.files.empty()) {
            if (!Startup_ReadingData()) {
                return kStatusRefused;
            }
        } else {
            Startup_StartReadingData();
        }
        Startup_PageStore(SayWaiting);
        status = RunCommand(line);
    }
    return Startup_WaitReadingData() ? status : kStatusRefused;
}
