// The sound exports: the movie export's WAVE file as soxi and Python's wave module read it, failures that
// leave an earlier file as it was, and the AIFF export through the stand-in render plug-in (binding,
// progress, cancel and every failing entry point).
#include <cstdlib>
#include <filesystem>

#include "documents/score_document/score_document.h"
#include "foundation/screen.h"
#include "output/midi/tests/midi_test_support.h"
#include "output/playback/audio_export.h"
#include "output/playback/render_plugin.h"
#include "output/playback/tests/wave_test_support.h"
#include "platform/audio/midi_synth.h"
#include "platform/clock/process_clock.h"
#include "platform/roots/roots.h"
#include "shell/command_line.h"

namespace {

using namespace midi_test;

// Runs the sound exports from a small generated score to the finished file and checks both the
// result and what is left behind. The fixture points the sound font and the program folder at
// known places, and the tests then build bars, break one condition where a failure is wanted, and
// export. WAVE results are measured by outside programs, while the AIFF tests steer a plug-in
// through an environment variable that is set before the export. Binding, clock, folders and
// synthesiser settings are shared by the process, so TearDown puts them back after each test.
constexpr const char* kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class SoundExportTest : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        MidiSynth_SetSoundFont(kTestSoundFont);
        // The plug-in lies beside the program: a program folder of the test's own.
        Roots_SetExecutableFolder(Home() + "/program");
        // Run after the change of program folder, here and in TearDown, so that the folders are
        // set up with the new root.
        File_InitFolders();
        SoundExportNames = SoundExportNamesRecord();
        unsetenv("TESSARELLE_TEST_RENDER");
    }
    void TearDown() override {
        // The binding is global and LoadRenderBundle returns at once when a bundle is held. Left
        // loaded, it would let the test without a plug-in find one.
        UnloadRenderBundle();
        Roots_SetExecutableFolder("");
        File_InitFolders();
        // Also covers a test that a failed ASSERT ended while its own clock was in place.
        Clock_SetSource(nullptr);
        MidiSynth_SetSoundFont("");
        MidiSynth_SetLibrary("");
        unsetenv("TESSARELLE_TEST_RENDER");
        MidiTest::TearDown();
    }

    // bars bars of four quarter notes in 4/4 at 120 quarters a minute: two seconds a bar.
    void MakeBars(int bars) {
        // At 120 quarters a minute a quarter lasts half a second, so 12 bars of four give 12 x 4 x
        // 0.5 = 24 seconds. The length checks rest on this tempo.
        MidiWriterSettings.defaultTempo = 120;
        output_test::Bytes items = Join({Clef(1), Time(4, 5)});
        for (int i = 0; i < bars; ++i) {
            items = Join({items, Note(14), Note(15), Note(16), Note(17), Bar()});
        }
        MakeStave(items);
    }
    std::u16string Path16(const std::string& name) const { return wave_test::U16(TempPath(name)); }
    // Puts the test plug-in at the very path LoadRenderBundle opens. It relies on SetUp having
    // moved the program folder, and it creates the parent folders first because copy_file does
    // not.
    void InstallPlugin() {
        char16_t path[kPathCapacity];
        SupportFileName(path, kRenderBundleName);
        const std::filesystem::path target = Path_ToFileSystem(path);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(TESSARELLE_TEST_RENDER_PLUGIN, target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A non-zero exit status is recorded as a failure together with the command and its output,
    // but the text is still returned, so the test goes on to its own comparisons.
    std::string Output(const std::string& command) {
        int status = 0;
        const std::string text = RunCommand(command, &status);
        EXPECT_EQ(status, 0) << command << "\n" << text;
        return text;
    }
};

TEST_F(SoundExportTest, TwelveBarsAt120BecomeTwentyFourSecondsOfStereoWave) {
    MakeBars(12);
    // The document is named differently from the output file, so the check further down would show
    // an export that left its own name in the document.
    u16copy_bounded(ScoreDocumentServices.documentName, kPathCapacity, u"Sonata");
    const std::string out = TempPath("twelve.wav");
    ASSERT_TRUE(ExportQuickTimeMovie(wave_test::U16(out).c_str()));
    EXPECT_EQ(AlertCount(), 0u);
    EXPECT_EQ(std::u16string(SoundExportNames.movieName), u"twelve");
    EXPECT_EQ(std::u16string(SoundExportNames.moviePath), wave_test::U16(out));
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentName), u"Sonata");

    EXPECT_EQ(Output("soxi -r '" + out + "'"), "44100\n");
    EXPECT_EQ(Output("soxi -c '" + out + "'"), "2\n");
    EXPECT_EQ(Output("soxi -b '" + out + "'"), "16\n");
    const double soxSeconds = std::atof(Output("soxi -D '" + out + "'").c_str());
    // The notes alone take 24 seconds; the upper limit leaves up to four more for sound after the
    // last of them.
    EXPECT_GE(soxSeconds, 24.0);
    EXPECT_LE(soxSeconds, 28.0);
    // A second reader, independent of soxi. It loads the samples as signed 16-bit numbers and
    // prints rate, channels, bytes per sample, seconds and the largest absolute sample, in the
    // order sscanf takes them below.
    const std::string python = Output(
        "python3 -c \"import array, sys, wave; w = wave.open(sys.argv[1]); n = w.getnframes(); "
        "a = array.array('h', w.readframes(n)); "
        "print(w.getframerate(), w.getnchannels(), w.getsampwidth(), n / w.getframerate(), max(map(abs, "
        "a)))\" '" +
        out + "'");
    double seconds = 0;
    int rate = 0, channels = 0, width = 0, peak = 0;
    // All five values must be read, or the checks below would compare the zeros they start with.
    ASSERT_EQ(std::sscanf(python.c_str(), "%d %d %d %lf %d", &rate, &channels, &width, &seconds, &peak), 5)
        << python;
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(width, 2);
    EXPECT_GE(seconds, 24.0);
    EXPECT_LE(seconds, 28.0);
    // The notes sound: not a file of silence.
    EXPECT_GT(peak, 300);
    // The temporary MIDI file stays in the documents folder.
    EXPECT_TRUE(std::filesystem::exists(Store() + "MIDI_QTM"));
}

TEST_F(SoundExportTest, AFailedRenderLeavesAnEarlierFileAndMakesNoNewOne) {
    MakeBars(2);
    // A sound font that does not exist makes the render fail after the score itself was built
    // normally.
    MidiSynth_SetSoundFont(TempPath("no-such.sf2"));
    const std::string earlier = TempPath("earlier.wav");
    wave_test::WriteFile(earlier, {'o', 'l', 'd'});
    EXPECT_FALSE(ExportQuickTimeMovie(wave_test::U16(earlier).c_str()));
    EXPECT_TRUE(Reported(kErrMovieConversion));
    // The old three bytes must survive, so a failed render may not have emptied or replaced the
    // destination.
    EXPECT_EQ(wave_test::ReadFile(earlier), (wave_test::Bytes{'o', 'l', 'd'}));

    const std::string fresh = TempPath("fresh.wav");
    EXPECT_FALSE(ExportQuickTimeMovie(wave_test::U16(fresh).c_str()));
    EXPECT_FALSE(std::filesystem::exists(fresh));
    // The temporary name beside the destination must be gone too, not just the final one.
    EXPECT_FALSE(std::filesystem::exists(fresh + ".tmp-audio"));
    EXPECT_EQ(SoundExportNames.movieName[0], 0);

    // The sound font is still missing here, yet a destination in a folder that does not exist gets
    // its own message.
    EXPECT_FALSE(ExportQuickTimeMovie(wave_test::U16(TempPath("no/folder/x.wav")).c_str()));
    EXPECT_TRUE(Reported(kErrMovieNoDestination));
}

TEST_F(SoundExportTest, AMissingSynthesiserLibraryFailsTheExportByKey) {
    MakeBars(2);
    // Two ways to fail: the first name belongs to no library, the second is the zlib compression
    // library, which may load but has no synthesiser functions.
    for (const char* library : {"libno-such-synth.so.3", "libz.so.1"}) {
        SCOPED_TRACE(library);
        // Reported looks at the log, so without this the second pass could succeed on the message
        // of the first.
        Headless().ClearLog();
        MidiSynth_SetLibrary(library);
        const std::string wave = TempPath("missing.wav");
        EXPECT_FALSE(ExportQuickTimeMovie(wave_test::U16(wave).c_str()));
        EXPECT_TRUE(Reported(kErrMovieConversion));
        EXPECT_FALSE(std::filesystem::exists(wave));
        EXPECT_FALSE(std::filesystem::exists(wave + ".tmp-audio"));
    }
    // The installed library is loaded again once named.
    MidiSynth_SetLibrary("");
    const std::string wave = TempPath("found.wav");
    EXPECT_TRUE(ExportQuickTimeMovie(wave_test::U16(wave).c_str()));
    EXPECT_TRUE(std::filesystem::exists(wave));
}

TEST_F(SoundExportTest, AFailedMidiWriteShowsNoMovieMessage) {
    MakeBars(2);
    u16copy_bounded(ScoreDocumentServices.documentName, kPathCapacity, u"Kept");
    // The documents folder replaced by a file: the temporary MIDI file cannot be made.
    std::filesystem::remove_all(Store());
    // Store() ends in a slash; dropping it gives the folder's own name, where a plain file now
    // blocks anything from being created inside.
    wave_test::WriteFile(Store().substr(0, Store().size() - 1), {1});
    EXPECT_FALSE(ExportQuickTimeMovie(Path16("out.wav").c_str()));
    // None of the three movie messages may appear, not even the one about missing MIDI.
    for (const char* key : {kErrMovieNoMidi, kErrMovieNoDestination, kErrMovieConversion}) {
        EXPECT_FALSE(Reported(key)) << key;
    }
    // The document name has to survive this early exit as well as a successful export.
    EXPECT_EQ(std::u16string(ScoreDocumentServices.documentName), u"Kept");
    EXPECT_FALSE(std::filesystem::exists(TempPath("out.wav")));
}

TEST_F(SoundExportTest, CommandLineExportOfAScoreDocument) {
    MakeBars(3);
    const std::u16string score = Path16("score.opt");
    ASSERT_TRUE(SaveScoreDocument(score.c_str(), true, 0, false, true, 0, true));
    // The output comes first after the option and the score second. Parsing is checked on these
    // bare names, while the export itself is called with full paths in the test folder.
    const char* argv[] = {"tessarelle", "--export-audio", "out.wav", "score.opt"};
    const CommandLine line = ParseCommandLine(4, argv);
    EXPECT_EQ(line.audioOut, "out.wav");
    EXPECT_EQ(line.audioScore, "score.opt");
    EXPECT_EQ(ExportAudioCommand(TempPath("out.wav"), TempPath("score.opt")), 0);
    EXPECT_EQ(Output("soxi -c '" + TempPath("out.wav") + "'"), "2\n");
    // A score that is not there is named as missing, not as damaged; a folder is no score file.
    testing::internal::CaptureStderr();
    // Both failing calls run under one capture, so the text searched below holds the messages of
    // the two together.
    EXPECT_EQ(ExportAudioCommand(TempPath("again.wav"), TempPath("missing.opt")), 1);
    EXPECT_EQ(ExportAudioCommand(TempPath("again.wav"), TempPath("")), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("ER_filenotfound: The file \u201c" + TempPath("missing.opt") +
                          "\u201d could not be found."),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("ER_notafile: "), std::string::npos) << errors;
    // Neither a missing score nor a folder may be reported as a damaged document.
    EXPECT_EQ(errors.find("ER_badopt"), std::string::npos) << errors;
}

TEST_F(SoundExportTest, AiffExportWithoutThePluginReportsNotSaved) {
    MakeBars(1);
    // Nothing has been installed in the test's own program folder, so the load fails for want of a
    // file.
    EXPECT_FALSE(ExportAudioAiff(Path16("out.aiff").c_str()));
    EXPECT_TRUE(Reported(kErrAiffNotSaved));
    // Something that is no shared object in the plug-in's place binds nothing either.
    char16_t path[kPathCapacity];
    SupportFileName(path, kRenderBundleName);
    std::filesystem::create_directories(std::filesystem::path(Path_ToFileSystem(path)).parent_path());
    // Three bytes of text are found at the right path but dlopen refuses them, and the binding
    // must stay empty.
    wave_test::WriteFile(Path_ToFileSystem(path), {'n', 'o', 't'});
    EXPECT_FALSE(LoadRenderBundle());
    EXPECT_EQ(RenderBinding.bundle, nullptr);
}

TEST_F(SoundExportTest, AiffExportThroughThePlugin) {
    MakeBars(2);
    InstallPlugin();
    // Two opposite values, neither of which the export may leave altered: one that forced both
    // settings to the same value would fail one of the checks after it.
    MidiWriterSettings.optimiseForPlayback = false;
    MidiWriterSettings.oneVoicePerTrack = true;
    setenv("TESSARELLE_TEST_RENDER", "ok 6 2", 1);
    const std::string out = TempPath("song.aiff");
    wave_test::WriteFile(out, {'o', 'l', 'd'});
    ASSERT_TRUE(ExportAudioAiff(wave_test::U16(out).c_str()));
    EXPECT_EQ(AlertCount(), 0u);
    const wave_test::Bytes written = wave_test::ReadFile(out);
    // The twelve bytes come from the plug-in and replace the old content entirely.
    EXPECT_EQ(std::string(written.begin(), written.end()), "FORM........");
    EXPECT_EQ(std::u16string(SoundExportNames.aiffName), u"song");
    EXPECT_TRUE(std::filesystem::exists(Store() + "MIDI_AIFF"));
    EXPECT_FALSE(MidiWriterSettings.optimiseForPlayback);
    EXPECT_TRUE(MidiWriterSettings.oneVoicePerTrack);
    // A finished export must also have put the cursor back and closed its progress window.
    EXPECT_FALSE(Headless().BusyCursor());
    EXPECT_FALSE(Headless().Progress().exists);
}

// The progress seen at each poll (before the poll sets it), with a clock that moves on one second at every
// reading after the start.
TEST_F(SoundExportTest, AiffProgressReachesFullAfterATenthOfThePiece) {
    struct Case {
        const char* setting;
        std::vector<int> progress;
        const char* text;
    };
    // The expected time is a tenth of the first number: 20 gives 2 seconds, so the bar goes 0, 50,
    // 100 and is held at 100 in the third second. For 5 the tenth would round down to 0; with 1
    // second instead, the bar is full after one poll. The second number matches the count of polls
    // seen, 4 and 3.
    const Case cases[] = {
        {"ok 20 4", {0, 50, 100, 100}, "Saving the audio file; this takes about 2 seconds."},
        // Below ten seconds the expected time is still one second, never 0.
        {"ok 5 3", {0, 100, 100}, "Saving the audio file; this takes about 1 seconds."},
    };
    MakeBars(1);
    InstallPlugin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("TESSARELLE_TEST_RENDER", c.setting, 1);
        std::vector<int> seen;
        std::u16string text;
        int64_t now = 1000000000;
        bool started = false;
        Clock_SetSource([&] {
            // Readings made before the progress window exists are not recorded. The first one with
            // the window open is taken as the start, and each later one stores the value left by
            // the previous poll, which is why the lists begin with 0.
            if (Headless().Progress().exists) {
                if (started) {
                    seen.push_back(Headless().Progress().value);
                }
                started = true;
                text = Headless().Progress().mainLine;
            }
            // The clock counts in microseconds, so this step is one second.
            now += 1000000;
            return now;
        });
        ASSERT_TRUE(ExportAudioAiff(Path16("progress.aiff").c_str()));
        EXPECT_EQ(seen, c.progress);
        // Compares the beginning only, so further text after the sentence is allowed.
        EXPECT_EQ(text.rfind(wave_test::U16(c.text), 0), 0u) << Str_ToUTF8Static(text.c_str());
        // The clock source refers to this pass's local variables and must be detached before they
        // go out of scope.
        Clock_SetSource(nullptr);
    }
}

TEST_F(SoundExportTest, AiffCancelledByEscapeRemovesThePartialFile) {
    MakeBars(2);
    InstallPlugin();
    // Asks for far more polls than the other cases, so that the render is still running when the
    // key is noticed.
    setenv("TESSARELLE_TEST_RENDER", "ok 30 100", 1);
    // The key is held down before the export starts, so no timing is involved.
    Headless().SetKeyDown(kKeyEscape, true);
    const std::string out = TempPath("cancelled.aiff");
    EXPECT_FALSE(ExportAudioAiff(wave_test::U16(out).c_str()));
    Headless().ReleaseAllKeys();
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp-aiff"));
    EXPECT_EQ(SoundExportNames.aiffName[0], 0);
    // Cancelling is the user's choice and not a failure: the export answers false but shows no
    // error message.
    EXPECT_FALSE(Reported(kErrAiffNotSaved));
}

TEST_F(SoundExportTest, AiffFailuresOfEachEntryPoint) {
    struct Case {
        const char* setting;
        const wchar_t* error;
    };
    // Each setting makes a different entry point fail, and the text expected beside it is the one
    // the plug-in then gives through GetErrorMessage.
    const Case cases[] = {
        {"fail-init 5 2", L"AudioControl::AudioControl Invalid argument"},
        {"fail-capture 5 2", L"Capture() Fatal error occurred!"},
        {"fail-finalise 5 2", L"Finalise() Fatal error occurred!"},
    };
    MakeBars(1);
    InstallPlugin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        Headless().ClearLog();
        setenv("TESSARELLE_TEST_RENDER", c.setting, 1);
        const std::string out = TempPath("failed.aiff");
        EXPECT_FALSE(ExportAudioAiff(wave_test::U16(out).c_str()));
        EXPECT_TRUE(Reported(kErrAiffNotSaved));
        // Stops the test here if no text was kept, since building a wstring from null is
        // undefined. The text belongs to the plug-in, so it has to be read before TearDown unloads
        // it.
        ASSERT_NE(RenderBinding.lastError, nullptr);
        EXPECT_EQ(std::wstring(RenderBinding.lastError), std::wstring(c.error));
        EXPECT_FALSE(std::filesystem::exists(out));
        // Whichever step failed, neither the destination nor its temporary file may remain.
        EXPECT_FALSE(std::filesystem::exists(out + ".tmp-aiff"));
    }
    EXPECT_EQ(ExportFormatCount(), 2);
}

}  // namespace
