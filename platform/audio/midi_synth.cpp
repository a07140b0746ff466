// The synthesiser behind playback and audio export is FluidSynth. A player owns its settings, synthesiser,
// MIDI file player and audio output, and tears them down output first, so that nothing renders while the
// rest goes. The renderer drives the synthesiser by sample count, not by the clock, and writes through the
// library's file renderer.
#include "platform/audio/midi_synth.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace {

constexpr double kSampleRate = 44100.0;
// Frames a render block: large blocks keep the per-call cost small; the player still advances every 64.
constexpr int kRenderBlock = 1024;
// After the last event, the render goes on while notes still sound, at most this long.
constexpr double kMaxTailSeconds = 3.0;

struct SynthConfig {
    std::mutex lock;
    std::string soundFont;
    std::vector<std::string> drivers;
    std::string outputFile;
};
SynthConfig g_config;

const char* const kInstalledSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
};

// The library writes its messages to standard error; we report by message key instead.
void QuietLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
    });
}

struct SynthCore {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;

    ~SynthCore() {
        if (player != nullptr) {
            fluid_player_stop(player);
            delete_fluid_player(player);
        }
        if (synth != nullptr) {
            delete_fluid_synth(synth);
        }
        if (settings != nullptr) {
            delete_fluid_settings(settings);
        }
    }

    // Settings, then the synthesiser with the SoundFont loaded.
    bool Make(const std::function<void(fluid_settings_t*)>& configure) {
        QuietLibrary();
        const std::string font = MidiSynth_SoundFont();
        settings = new_fluid_settings();
        if (settings == nullptr || font.empty()) {
            return false;
        }
        fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
        fluid_settings_setint(settings, "synth.lock-memory", 0);
        if (configure) {
            configure(settings);
        }
        synth = new_fluid_synth(settings);
        return synth != nullptr && fluid_synth_sfload(synth, font.c_str(), 1) != FLUID_FAILED;
    }

    bool Load(const std::string& path) {
        if (fluid_is_midifile(path.c_str()) == 0) {
            return false;
        }
        player = new_fluid_player(synth);
        return player != nullptr && fluid_player_add(player, path.c_str()) == FLUID_OK;
    }
};

}  // namespace

void MidiSynth_SetSoundFont(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_config.lock);
    g_config.soundFont = path;
}

std::string MidiSynth_SoundFont() {
    {
        std::lock_guard<std::mutex> hold(g_config.lock);
        if (!g_config.soundFont.empty()) {
            return std::filesystem::is_regular_file(g_config.soundFont) ? g_config.soundFont : std::string();
        }
    }
    for (const char* candidate : kInstalledSoundFonts) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::string();
}

void MidiSynth_SetOutputs(const std::vector<std::string>& drivers, const std::string& fileName) {
    std::lock_guard<std::mutex> hold(g_config.lock);
    g_config.drivers = drivers;
    g_config.outputFile = fileName;
}

struct MidiSynthPlayer::Parts {
    SynthCore core;
    fluid_audio_driver_t* output = nullptr;

    ~Parts() {
        // The output renders on a thread of its own: it goes first.
        if (output != nullptr) {
            delete_fluid_audio_driver(output);
        }
    }
};

MidiSynthPlayer::~MidiSynthPlayer() = default;

std::unique_ptr<MidiSynthPlayer> MidiSynthPlayer::Create(MidiSynthResult* result) {
    std::unique_ptr<MidiSynthPlayer> player(new MidiSynthPlayer());
    player->parts_ = std::make_unique<Parts>();
    if (!player->parts_->core.Make(nullptr)) {
        *result = MidiSynthResult::kNoSynthesiser;
        return nullptr;
    }
    *result = MidiSynthResult::kOk;
    return player;
}

MidiSynthResult MidiSynthPlayer::Load(const std::string& midiPath) {
    return parts_->core.Load(midiPath) ? MidiSynthResult::kOk : MidiSynthResult::kFileRefused;
}

MidiSynthResult MidiSynthPlayer::OpenOutput() {
    std::vector<std::string> drivers;
    std::string fileName;
    {
        std::lock_guard<std::mutex> hold(g_config.lock);
        drivers = g_config.drivers;
        fileName = g_config.outputFile;
    }
    if (drivers.empty()) {
        drivers = {"pulseaudio", "alsa"};
    }
    fluid_settings_t* settings = parts_->core.settings;
    for (const std::string& driver : drivers) {
        if (fluid_settings_setstr(settings, "audio.driver", driver.c_str()) != FLUID_OK) {
            continue;
        }
        if (driver == "file") {
            fluid_settings_setstr(settings, "audio.file.name", fileName.c_str());
            fluid_settings_setstr(settings, "audio.file.type", "wav");
        }
        parts_->output = new_fluid_audio_driver(settings, parts_->core.synth);
        if (parts_->output != nullptr) {
            return MidiSynthResult::kOk;
        }
    }
    return MidiSynthResult::kNoOutput;
}

bool MidiSynthPlayer::Start() {
    fluid_player_t* player = parts_->core.player;
    return player != nullptr && fluid_player_seek(player, 0) == FLUID_OK &&
           fluid_player_play(player) == FLUID_OK;
}

bool MidiSynthPlayer::Playing() const {
    fluid_player_t* player = parts_->core.player;
    return player != nullptr && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING;
}

MidiSynthResult MidiSynth_RenderToWave(const std::string& midiPath, const std::string& wavePath,
                                       const std::function<bool()>& cancel, double* seconds) {
    if (seconds != nullptr) {
        *seconds = 0;
    }
    MidiSynthResult result = MidiSynthResult::kOk;
    int64_t frames = 0;
    {
        SynthCore core;
        const bool made = core.Make([&](fluid_settings_t* settings) {
            fluid_settings_setstr(settings, "audio.file.name", wavePath.c_str());
            fluid_settings_setstr(settings, "audio.file.type", "wav");
            fluid_settings_setstr(settings, "audio.file.format", "s16");
            fluid_settings_setint(settings, "audio.period-size", kRenderBlock);
            fluid_settings_setstr(settings, "player.timing-source", "sample");
        });
        if (!made) {
            return MidiSynthResult::kNoSynthesiser;
        }
        if (!core.Load(midiPath)) {
            return MidiSynthResult::kFileRefused;
        }
        fluid_file_renderer_t* renderer = new_fluid_file_renderer(core.synth);
        if (renderer == nullptr) {
            return MidiSynthResult::kWriteFailed;
        }
        if (fluid_player_play(core.player) != FLUID_OK) {
            result = MidiSynthResult::kFileRefused;
        }
        const int64_t tailBlocks = static_cast<int64_t>(kMaxTailSeconds * kSampleRate / kRenderBlock);
        int64_t tail = 0;
        while (result == MidiSynthResult::kOk) {
            if (fluid_player_get_status(core.player) != FLUID_PLAYER_PLAYING) {
                if (fluid_synth_get_active_voice_count(core.synth) == 0 || tail++ >= tailBlocks) {
                    break;
                }
            }
            if (cancel && cancel()) {
                result = MidiSynthResult::kCancelled;
            } else if (fluid_file_renderer_process_block(renderer) != FLUID_OK) {
                result = MidiSynthResult::kWriteFailed;
            } else {
                frames += kRenderBlock;
            }
        }
        delete_fluid_file_renderer(renderer);
    }
    // The header is written at the close: a file shorter than its samples was not stored whole.
    std::error_code ec;
    const auto size = std::filesystem::file_size(wavePath, ec);
    if (result == MidiSynthResult::kOk && (ec || static_cast<int64_t>(size) < frames * 4 + 44)) {
        result = MidiSynthResult::kWriteFailed;
    }
    if (result != MidiSynthResult::kOk) {
        std::filesystem::remove(wavePath, ec);
        return result;
    }
    if (seconds != nullptr) {
        *seconds = static_cast<double>(frames) / kSampleRate;
    }
    return MidiSynthResult::kOk;
}
