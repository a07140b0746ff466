// The binding of the MIDI-to-audio render plug-in: a shared object in the support folder, loaded by its
// absolute path, with six entry points found by their plain names. The plug-in exports them with these
// C signatures; paths and the file name are UTF-8, error texts 32-bit wide characters.
#pragma once

#include <cstdint>

extern "C" {
// (MIDI file path, destination folder path, destination file name) -> 1 when the render is set up.
typedef int32_t (*RenderInitialiseProc)(const char* midiFile, const char* folder, const char* fileName);
// Starts the render; the length to render in seconds, or -1 after an error.
typedef double (*RenderCaptureProc)();
typedef int32_t (*RenderIsRunningProc)();
typedef int32_t (*RenderCancelSaveProc)();
typedef int32_t (*RenderFinaliseProc)();
typedef const wchar_t* (*RenderGetErrorMessageProc)();
}

// The plug-in's file name in the support folder.
constexpr const char16_t* kRenderBundleName = u"Tonewell.bundle";

struct RenderBindingRecord {
    void* bundle = nullptr;
    RenderInitialiseProc Initialise = nullptr;
    RenderFinaliseProc Finalise = nullptr;
    RenderCaptureProc Capture = nullptr;
    RenderIsRunningProc IsRunning = nullptr;
    RenderCancelSaveProc CancelSave = nullptr;
    RenderGetErrorMessageProc GetErrorMessage = nullptr;
    // What GetErrorMessage answered after the last failure; kept, shown nowhere.
    const wchar_t* lastError = nullptr;
};
extern RenderBindingRecord RenderBinding;

// True when all six entry points are bound (loading the plug-in first when needed).
bool LoadRenderBundle();
// Unloads the plug-in and forgets its entry points; called once at shut-down.
void UnloadRenderBundle();
