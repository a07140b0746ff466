// The notehead finder's page stage: bands along the stave positions and ledger lines, edge votes against
// head outline templates, pairing, classification by edge features and the width statistics.
#include "engine/heads/head_finder_steps.h"

void Findhead_Run() {
    Findhead_Free();
}
