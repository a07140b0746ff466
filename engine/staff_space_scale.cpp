// The page staff space value.
#include "engine/staff_space_scale.h"

namespace {

struct ScaleState {
    int32_t space = 0;
};
ScaleState g_scale;

}  // namespace

void Scale_SetSpace(int32_t space) {
    g_scale.space = space;
}
int32_t Scale_Space() {
    return g_scale.space;
}
