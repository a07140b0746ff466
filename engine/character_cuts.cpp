// The cell table of the text line being read.
#include "engine/character_cuts.h"

namespace {

struct FindcutsState {
    EngineArray<CutCell> cells;
};
FindcutsState g_cuts;

}  // namespace

EngineArray<CutCell>& Findcuts_Cells() {
    return g_cuts.cells;
}
