// A stand-in for the render plug-in that the sound export's tests load from the support folder: it keeps
// the six entry points' contracts and writes a small file in place of audio. What it does is set by
// TESSARELLE_TEST_RENDER, "mode seconds polls": mode ok, fail-init, fail-capture or fail-finalise; Capture
// answers seconds; IsRunning answers 1 for polls calls.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Render {
    std::string mode = "ok";
    double seconds = 4;
    int polls = 3;
    FILE* file = nullptr;
    const wchar_t* error = nullptr;
    int running = 0;
};
Render g_render;

void ReadSettings() {
    g_render = Render();
    const char* text = std::getenv("TESSARELLE_TEST_RENDER");
    if (text == nullptr) {
        return;
    }
    char mode[32] = {};
    double seconds = 0;
    int polls = 0;
    if (std::sscanf(text, "%31s %lf %d", mode, &seconds, &polls) == 3) {
        g_render.mode = mode;
        g_render.seconds = seconds;
        g_render.polls = polls;
    }
}

}  // namespace

extern "C" {

int32_t Initialise(const char* midiFile, const char* folder, const char* fileName) {
    ReadSettings();
    if (midiFile == nullptr || fileName == nullptr || folder == nullptr || g_render.mode == "fail-init") {
        g_render.error = L"AudioControl::AudioControl Invalid argument";
        return 0;
    }
    const std::string path = std::string(folder) + "/" + fileName;
    g_render.file = std::fopen(path.c_str(), "wb");
    if (g_render.file == nullptr) {
        g_render.error = L"RenderControl::RenderControl FSCreateFileUnicode";
        return 0;
    }
    std::fputs("FORM", g_render.file);
    return 1;
}

double Capture() {
    if (g_render.mode == "fail-capture") {
        g_render.error = L"Capture() Fatal error occurred!";
    }
    if (g_render.error != nullptr) {
        return -1.0;
    }
    g_render.running = g_render.polls;
    return g_render.seconds;
}

int32_t IsRunning() {
    if (g_render.error != nullptr || g_render.running <= 0) {
        return 0;
    }
    --g_render.running;
    if (g_render.file != nullptr) {
        std::fputs("....", g_render.file);
    }
    return 1;
}

int32_t CancelSave() {
    g_render.running = 0;
    return g_render.error == nullptr ? 1 : 0;
}

int32_t Finalise() {
    if (g_render.mode == "fail-finalise") {
        g_render.error = L"Finalise() Fatal error occurred!";
    }
    if (g_render.file != nullptr) {
        std::fclose(g_render.file);
        g_render.file = nullptr;
    }
    return g_render.error == nullptr ? 1 : 0;
}

const wchar_t* GetErrorMessage() {
    return g_render.error;
}
}
