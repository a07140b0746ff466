// The engine's face towards the rest of the program: starting it (data folder, arena, tables, reference
// data), the staff pre-pass of a loaded page, the page pipeline that turns a page with known staves into
// the engine's score description, releasing everything it holds, and the confidences shown to the user.
// The engine keeps one global state; a caller starts it, loads a page image, runs a pass and releases it.
#pragma once

#include "engine/engine_callbacks.h"

// Staff pre-pass results.
inline constexpr int kPrepassFound = 0;
inline constexpr int kPrepassStopped = 1;
inline constexpr int kPrepassFailed = 9999;

inline constexpr int kEngineDataFolderBytes = 264;

// Writes the engine data folder's path ("Resources/Velnor" in the program folder, UTF-8) into out, which
// holds kEngineDataFolderBytes; a path that does not fit leaves out empty. Answers out.
char* EngineDataFolder(char* out);
// 0 started, 1 failed (a failed start is released by its caller).
int EngineInit();
// Starts the engine on a thread of its own, so that its data loads while the caller does work that leaves
// the engine alone (a picture read and prepared); the next EngineInit waits for it and takes the started
// engine, or starts again itself when this start failed, so failures are reported as ever. Nothing may
// use the engine in between but EngineInit and EngineInit_DropAhead.
void EngineInit_StartAhead();
// Waits for a start run ahead that no EngineInit took and releases the engine as the end of a page does;
// nothing when there is none.
void EngineInit_DropAhead();
int EngineFindStaves(EngineProgressFn progress, EnginePollFn poll);
// Five-line staves only; with a non-null six-line switch the six-line family too.
int EngineFindStavesQuick(const int* sixLines, EngineProgressFn progress, EnginePollFn poll);
// Always 0.
int EngineRelease(int final);
void EngineFreeAll(bool final);

// The stages of the page pipeline, in the order the driver runs them. Each belongs to a finder of the
// engine; until a finder arrives its stage finds nothing.
struct EnginePipelineStages {
    void (*Findscal_MeanSkew)() = nullptr;
    void (*Findscal_Keystone)() = nullptr;
    void (*Lnheadpt_Init)() = nullptr;
    void (*Findledg_Find)() = nullptr;
    void (*Findbarl_Find)() = nullptr;
    void (*Findhead_Find)() = nullptr;
    void (*Onebpp_ComponentPass)() = nullptr;
    void (*Findtext_Run)(bool lyrics, bool chords) = nullptr;
    void (*Makemocg_AddTextNodes)() = nullptr;
    void (*Findhpin_Find)() = nullptr;
    void (*Onebpp_FreeComponents)() = nullptr;
    void (*Findbeam_Find)() = nullptr;
    void (*Findstem_Find)() = nullptr;
    void (*Findslur_Find)() = nullptr;
    void (*Makemocg_AddObjects)() = nullptr;
    void (*Ambigres_Settle)(int pass) = nullptr;
    void (*Onebpp_SaveCopy)() = nullptr;
    void (*Findstav_Refine)() = nullptr;
    void (*Ambigres_Resolve)() = nullptr;
    void (*Components_Init)() = nullptr;
    void (*Components_Find)(int maxWidth, int maxHeight, int maxRuns) = nullptr;
    void (*Onebpp_RestoreCopy)() = nullptr;
    void (*Tuplets_Find)() = nullptr;
    void (*Fixsyms_Find)() = nullptr;
    void (*Makemocg_LinkSymbols)() = nullptr;
    void (*Makemocg_KeySignatures)() = nullptr;
    void (*Ambigres_Prune)(int pass) = nullptr;
    void (*Ambigres_Recheck)() = nullptr;
    void (*Ambigres_Finish)() = nullptr;
    void (*Mscript_SetTitle)(const char* title) = nullptr;
    void (*Mscript_Build)(const char* imagePath) = nullptr;
    void (*Barcalcs_Run)() = nullptr;
    // Slurs, lyrics, texts, dynamics, flow controls and floating symbols into the score description.
    void (*Slurtext_Slurs)() = nullptr;
    void (*Slurtext_Lyrics)() = nullptr;
    void (*Slurtext_Texts)() = nullptr;
    void (*Slurtext_Dynamics)() = nullptr;
    void (*Slurtext_FlowControls)() = nullptr;
    void (*Slurtext_FloatingSymbols)() = nullptr;
    // Releases the finders' arrays (final: also what they keep across pages).
    void (*FreeStages)(bool final) = nullptr;
};
extern EnginePipelineStages EngineStages;

const char* EngineLoadData();
void EngineWriteDiagnostics(const char* tag);
// 0 every stage ran, 1 the poll asked to stop.
int EngineReadPage(float factor, EngineProgressFn progress, EnginePollFn poll);
void EngineAtExit();
[[noreturn]] void Engine_HeapFailure();
[[noreturn]] void Engine_AllocFailure();
int EngineConfidence(int cost);
int EngineCostPercent(int cost);
int EngineConfidenceScale(int percent);
// The text reading's start: the text references' header, the spelling data (with the user dictionary)
// and the text reference patterns. The first tag met, or null.
const char* TextRead_Init();
void TextRead_Free(bool final);
