// The line state of text position and scale: the two sizes and the ready flag.
#include "engine/text_position_scale.h"

#include "engine/engine_fatal.h"

namespace {

struct PosnscalState {
    bool ready = false;
    int32_t xHeight = 0;
    int32_t widthUnit = 0;
};
PosnscalState g_posnscal;

}  // namespace

int32_t Posnscal_XHeight() {
    if (!g_posnscal.ready) {
        EngineStop(kEngineTagFatal);
    }
    return g_posnscal.xHeight;
}

int32_t Posnscal_WidthUnit() {
    if (!g_posnscal.ready) {
        EngineStop(kEngineTagFatal);
    }
    return g_posnscal.widthUnit;
}

bool Posnscal_IsReady() {
    return g_posnscal.ready;
}

void Posnscal_Free() {
    g_posnscal.ready = false;
}

void Posnscal_SetSizes(int32_t xHeight, int32_t widthUnit) {
    g_posnscal.xHeight = xHeight;
    g_posnscal.widthUnit = widthUnit;
    g_posnscal.ready = true;
}
