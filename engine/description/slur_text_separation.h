// The last stages of the engine's page pipeline: the recognised objects that belong to no bar (slurs,
// dynamics and hairpins, codas, segnos and endings, pedal marks and ornaments) each find the stave they
// belong to and go into the score description; what no stave takes is dropped. Places are page pixels.
#pragma once

#include <cstdint>

// A candidate symbol of the dynamics, flow-control and floating-symbol stages.
struct SlurtextSymbol {
    int32_t left, top, right, bottom;
    uint8_t type;  // the description's dynamic, flow control or floating symbol type
    uint8_t done;  // merged into another record or rejected
};

void Slurtext_AddSlurs();
void Slurtext_AddDynamics();
void Slurtext_AddFlowControls();
void Slurtext_AddFloatingSymbols();
void Slurtext_Free();

// N hundredths of the page's stave spacing in whole pixels, at least 1.
int32_t Slurtext_Spaces(int32_t hundredths);
int32_t Slurtext_NearestHead(int32_t y, int32_t x, bool leftEnd, bool headsBelow);
int32_t Slurtext_TextStave(int32_t y0, int32_t x0, int32_t y1, int32_t x1, int32_t size, int32_t kind);
bool Slurtext_SpansStave(int32_t x0, int32_t x1, int32_t stave);
void Slurtext_MergeDynamics(SlurtextSymbol* records, int32_t count);
int32_t Slurtext_DynamicStave(int32_t y, int32_t x);
int32_t Slurtext_FlowStave(int32_t y, int32_t x, int32_t type);
int32_t Slurtext_FloatingStave(int32_t y, int32_t x, int32_t type);
// A head above the symbol's middle and another below it, each within a space and a half and over its
// columns.
bool Slurtext_BetweenHeads(const SlurtextSymbol& r);
