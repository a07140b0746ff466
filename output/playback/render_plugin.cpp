// Loading the render plug-in: only from its absolute path in the support folder, never by a search of
// the library path, and counted as loaded only when every one of its six entry points was found.
#include "output/playback/render_plugin.h"

#include <dlfcn.h>

#include "foundation/files/paths.h"

RenderBindingRecord RenderBinding;

bool LoadRenderBundle() {
    if (RenderBinding.bundle != nullptr) {
        return true;
    }
    char16_t path[kPathCapacity];
    SupportFileName(path, kRenderBundleName);
    const std::string file = Path_ToFileSystem(path);
    if (file.empty() || file[0] != '/') {
        return false;
    }
    void* bundle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (bundle == nullptr) {
        return false;
    }
    RenderBindingRecord found;
    found.bundle = bundle;
    found.Initialise = reinterpret_cast<RenderInitialiseProc>(dlsym(bundle, "Initialise"));
    found.Finalise = reinterpret_cast<RenderFinaliseProc>(dlsym(bundle, "Finalise"));
    found.Capture = reinterpret_cast<RenderCaptureProc>(dlsym(bundle, "Capture"));
    found.IsRunning = reinterpret_cast<RenderIsRunningProc>(dlsym(bundle, "IsRunning"));
    found.CancelSave = reinterpret_cast<RenderCancelSaveProc>(dlsym(bundle, "CancelSave"));
    found.GetErrorMessage = reinterpret_cast<RenderGetErrorMessageProc>(dlsym(bundle, "GetErrorMessage"));
    if (found.Initialise == nullptr || found.Finalise == nullptr || found.Capture == nullptr ||
        found.IsRunning == nullptr || found.CancelSave == nullptr || found.GetErrorMessage == nullptr) {
        dlclose(bundle);
        return false;
    }
    found.lastError = RenderBinding.lastError;
    RenderBinding = found;
    return true;
}

void UnloadRenderBundle() {
    if (RenderBinding.bundle != nullptr) {
        dlclose(RenderBinding.bundle);
    }
    // The last error text lived in the plug-in: it goes with it.
    RenderBinding = RenderBindingRecord();
}
