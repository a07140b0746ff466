// The recognition task's hooks for the steps that exist: stave finding and the staff import.
#include "recognition/reading/reading_steps.h"

#include "documents/page_buffer.h"
#include "engine/staves/staff_finder.h"
#include "recognition/reading/recog_task.h"
#include "recognition/reading/user_cancel.h"
#include "recognition/recog_state.h"
#include "recognition/staves/stave_finding.h"
#include "shell/reading_settings.h"

namespace {

bool FindPageStaves(const uint8_t* pixels, int32_t rowWordsMinus1, int32_t heightMinus1, StaveRecord* staves,
                    int32_t* count) {
    StaveFindingServices.recogPostProgress = Recog_PostProgress;
    StaveFindingServices.pollUserCancel = PollUserCancel;
    StaveFindingServices.handwrittenMusicMode = RecogState.useParser;
    return FindStaves(pixels, rowWordsMinus1, heightMinus1, staves, count, &RecogPageBuffer);
}

// The import's progress goes to the main task's progress bar, which shows nothing on this task.
void ImportStaves(const StaveRecord* staves, int32_t count) {
    EngineImportStaves(staves, &RecogPageBuffer.lineShapes[0][0][0], count, nullptr, PollUserCancel);
}

}  // namespace

void Reading_InstallSteps() {
    RecogStageHooks& hooks = RecogStages;
    if (hooks.findStaves == nullptr)
        hooks.findStaves = FindPageStaves;
    if (hooks.importStaves == nullptr)
        hooks.importStaves = ImportStaves;
    if (hooks.estimateSingleLineGap == nullptr)
        hooks.estimateSingleLineGap = Stave_EstimateSingleLineGap;
}
