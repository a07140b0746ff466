// The synthesiser behind playback and audio export is FluidSynth. A player owns its settings, synthesiser,
// MIDI file player and audio output, and tears them down output first, so that nothing renders while the
// rest goes. The renderer drives the synthesiser by sample count, not by the clock, and writes through the
// library's file renderer.
//
// The library is loaded when sound is first asked for, not linked: it brings some fifty more shared
// libraries (sound servers, windowing), and loading those on every start would cost more than the rest of
// a run with no file. Only the header's types are used at build time.
#include "platform/audio/midi_synth.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <deque>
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

constexpr const char* kSynthLibraryName = "libfluidsynth.so.3";

// Every call made into the library.
#define SYNTH_CALLS(X)                    \
    X(fluid_set_log_function)             \
    X(new_fluid_settings)                 \
    X(delete_fluid_settings)              \
    X(fluid_settings_setnum)              \
    X(fluid_settings_setint)              \
    X(fluid_settings_setstr)              \
    X(new_fluid_synth)                    \
    X(delete_fluid_synth)                 \
    X(fluid_synth_sfload)                 \
    X(fluid_synth_get_active_voice_count) \
    X(fluid_is_midifile)                  \
    X(new_fluid_player)                   \
    X(delete_fluid_player)                \
    X(fluid_player_add)                   \
    X(fluid_player_play)                  \
    X(fluid_player_stop)                  \
    X(fluid_player_seek)                  \
    X(fluid_player_get_status)            \
    X(new_fluid_audio_driver)             \
    X(delete_fluid_audio_driver)          \
    X(new_fluid_file_renderer)            \
    X(delete_fluid_file_renderer)         \
    X(fluid_file_renderer_process_block)

struct SynthLibrary {
#define SYNTH_DECLARE(name) decltype(&::name) name = nullptr;
    SYNTH_CALLS(SYNTH_DECLARE)
#undef SYNTH_DECLARE
};

struct LoadedLibrary {
    std::string name;
    SynthLibrary calls;
    bool complete = false;
};

struct LibraryState {
    std::mutex lock;
    std::string name = kSynthLibraryName;
    // Every library opened this run. A library is never closed: its threads and its dependencies'
    // destructors may outlive a player, and entries are never moved, so a table handed out stays valid.
    std::deque<LoadedLibrary> loaded;
};
LibraryState g_library;

// Binds every call; false when the library lacks one of them.
bool BindCalls(void* handle, SynthLibrary* calls) {
    bool complete = true;
#define SYNTH_BIND(name)                                                     \
    calls->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
    complete = complete && calls->name != nullptr;
    SYNTH_CALLS(SYNTH_BIND)
#undef SYNTH_BIND
    return complete;
}

// The library's calls, loaded on first use; null when the library is missing or lacks a call. A missing
// library is looked for again next time, so one installed while the program runs is found.
const SynthLibrary* Library() {
    std::lock_guard<std::mutex> hold(g_library.lock);
    for (const LoadedLibrary& library : g_library.loaded) {
        if (library.name == g_library.name) {
            return library.complete ? &library.calls : nullptr;
        }
    }
    void* handle = dlopen(g_library.name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    LoadedLibrary& library = g_library.loaded.emplace_back();
    library.name = g_library.name;
    library.complete = BindCalls(handle, &library.calls);
    if (!library.complete) {
        return nullptr;
    }
    // The library writes its messages to standard error; we report by message key instead.
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
        library.calls.fluid_set_log_function(level, nullptr, nullptr);
    }
    return &library.calls;
}

struct SynthCore {
    const SynthLibrary* lib = nullptr;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;

    ~SynthCore() {
        if (player != nullptr) {
            lib->fluid_player_stop(player);
            lib->delete_fluid_player(player);
        }
        if (synth != nullptr) {
            lib->delete_fluid_synth(synth);
        }
        if (settings != nullptr) {
            lib->delete_fluid_settings(settings);
        }
    }

    // Settings, then the synthesiser with the SoundFont loaded.
    bool Make(const std::function<void(const SynthLibrary&, fluid_settings_t*)>& configure) {
        lib = Library();
        if (lib == nullptr) {
            return false;
        }
        const std::string font = MidiSynth_SoundFont();
        settings = lib->new_fluid_settings();
        if (settings == nullptr || font.empty()) {
            return false;
        }
        lib->fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
        lib->fluid_settings_setint(settings, "synth.lock-memory", 0);
        if (configure) {
            configure(*lib, settings);
        }
        synth = lib->new_fluid_synth(settings);
        return synth != nullptr && lib->fluid_synth_sfload(synth, font.c_str(), 1) != FLUID_FAILED;
    }

    bool Load(const std::string& path) {
        if (lib->fluid_is_midifile(path.c_str()) == 0) {
            return false;
        }
        player = lib->new_fluid_player(synth);
        return player != nullptr && lib->fluid_player_add(player, path.c_str()) == FLUID_OK;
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

void MidiSynth_SetLibrary(const std::string& name) {
    std::lock_guard<std::mutex> hold(g_library.lock);
    g_library.name = name.empty() ? kSynthLibraryName : name;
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
            core.lib->delete_fluid_audio_driver(output);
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
    const SynthLibrary& lib = *parts_->core.lib;
    fluid_settings_t* settings = parts_->core.settings;
    for (const std::string& driver : drivers) {
        if (lib.fluid_settings_setstr(settings, "audio.driver", driver.c_str()) != FLUID_OK) {
            continue;
        }
        if (driver == "file") {
            lib.fluid_settings_setstr(settings, "audio.file.name", fileName.c_str());
            lib.fluid_settings_setstr(settings, "audio.file.type", "wav");
        }
        parts_->output = lib.new_fluid_audio_driver(settings, parts_->core.synth);
        if (parts_->output != nullptr) {
            return MidiSynthResult::kOk;
        }
    }
    return MidiSynthResult::kNoOutput;
}

bool MidiSynthPlayer::Start() {
    const SynthCore& core = parts_->core;
    return core.player != nullptr && core.lib->fluid_player_seek(core.player, 0) == FLUID_OK &&
           core.lib->fluid_player_play(core.player) == FLUID_OK;
}

bool MidiSynthPlayer::Playing() const {
    const SynthCore& core = parts_->core;
    return core.player != nullptr && core.lib->fluid_player_get_status(core.player) == FLUID_PLAYER_PLAYING;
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
        const bool made = core.Make([&](const SynthLibrary& lib, fluid_settings_t* settings) {
            lib.fluid_settings_setstr(settings, "audio.file.name", wavePath.c_str());
            lib.fluid_settings_setstr(settings, "audio.file.type", "wav");
            lib.fluid_settings_setstr(settings, "audio.file.format", "s16");
            lib.fluid_settings_setint(settings, "audio.period-size", kRenderBlock);
            lib.fluid_settings_setstr(settings, "player.timing-source", "sample");
        });
        if (!made) {
            return MidiSynthResult::kNoSynthesiser;
        }
        if (!core.Load(midiPath)) {
            return MidiSynthResult::kFileRefused;
        }
        fluid_file_renderer_t* renderer = core.lib->new_fluid_file_renderer(core.synth);
        if (renderer == nullptr) {
            return MidiSynthResult::kWriteFailed;
        }
        if (core.lib->fluid_player_play(core.player) != FLUID_OK) {
            result = MidiSynthResult::kFileRefused;
        }
        const int64_t tailBlocks = static_cast<int64_t>(kMaxTailSeconds * kSampleRate / kRenderBlock);
        int64_t tail = 0;
        while (result == MidiSynthResult::kOk) {
            if (core.lib->fluid_player_get_status(core.player) != FLUID_PLAYER_PLAYING) {
                if (core.lib->fluid_synth_get_active_voice_count(core.synth) == 0 || tail++ >= tailBlocks) {
                    break;
                }
            }
            if (cancel && cancel()) {
                result = MidiSynthResult::kCancelled;
            } else if (core.lib->fluid_file_renderer_process_block(renderer) != FLUID_OK) {
                result = MidiSynthResult::kWriteFailed;
            } else {
                frames += kRenderBlock;
            }
        }
        core.lib->delete_fluid_file_renderer(renderer);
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
