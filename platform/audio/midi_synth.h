// Playing and rendering Standard MIDI Files through a software synthesiser and a General MIDI SoundFont:
// a player that sounds a file on the audio output (PulseAudio, else ALSA), and a renderer that writes a
// file's music as a 16-bit stereo 44,100 Hz WAVE file as fast as it can. The only place that knows the
// synthesiser library.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a step of setting up a player or a render can fail at.
enum class MidiSynthResult {
    kOk,
    kNoSynthesiser,  // no synthesiser could be made or no SoundFont loaded
    kFileRefused,    // the file is not a Standard MIDI File the player takes
    kNoOutput,       // no audio output could be opened
    kWriteFailed,    // the audio file could not be written
    kCancelled,
};

// The SoundFont in use: the one set (an empty text restores the search), else the first General MIDI
// SoundFont installed. Empty when none is found.
void MidiSynth_SetSoundFont(const std::string& path);
std::string MidiSynth_SoundFont();
// The synthesiser library loaded on first use; tests name one that is missing or lacks the calls needed,
// which answers as no synthesiser. An empty text restores the installed library.
void MidiSynth_SetLibrary(const std::string& name);
// The audio outputs tried in order; tests name the "file" output, which writes to fileName instead of a
// sound card. An empty list restores PulseAudio, then ALSA.
void MidiSynth_SetOutputs(const std::vector<std::string>& drivers, const std::string& fileName);

class MidiSynthPlayer {
public:
    ~MidiSynthPlayer();
    MidiSynthPlayer(const MidiSynthPlayer&) = delete;
    MidiSynthPlayer& operator=(const MidiSynthPlayer&) = delete;

    // A synthesiser with the SoundFont loaded; null with kNoSynthesiser.
    static std::unique_ptr<MidiSynthPlayer> Create(MidiSynthResult* result);
    // Takes the file (UTF-8 path) to play.
    MidiSynthResult Load(const std::string& midiPath);
    // Opens the audio output.
    MidiSynthResult OpenOutput();
    // Plays from the beginning.
    bool Start();
    // True while the player has music left to play.
    bool Playing() const;

private:
    MidiSynthPlayer() = default;
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// Renders the file into wavePath. cancel is asked between blocks; a cancelled or failed render removes
// what it wrote. seconds, when given, receives the length rendered.
MidiSynthResult MidiSynth_RenderToWave(const std::string& midiPath, const std::string& wavePath,
                                       const std::function<bool()>& cancel = nullptr,
                                       double* seconds = nullptr);
