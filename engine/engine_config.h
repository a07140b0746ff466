// The engine's configuration: the text language, the table of bytes that may appear in text, the title of
// the score description, the diagnostics switches and path, and fixed switches. Every value is built in;
// the recognition task sets the language before it starts the engine for a page.
#pragma once

#include <cstdint>

inline constexpr int kEngineLanguageBytes = 32;

// Marks the letters as text characters, then sets the language: one of "Danish", "Dutch", "English",
// "French", "German", "Italian", "Latin", "Spanish" (case-sensitive); any other name is a fatal stop.
void EngineSetLanguage(const char* name, const char* letters);
void EngineMarkTextChars(const char* text);
// A byte that may never be text (below 33, 126, 127, 160, and 128..159 but for 135, 136, 143, 144, 145,
// 148, 149, 158, 159) is a fatal stop. Marks are never removed.
void EngineMarkTextChar(uint8_t byte);
bool EngineIsTextChar(uint8_t byte);

const char* EngineLanguage();
const char* EngineTitle();
const char* EngineDiagnosticsPath();

bool EngineRawDescription();
bool EngineFindTextLines();
bool EngineFindTextLines2();
int EngineTextsBelongBelow();
int EngineTextStaveChoice();
bool EngineDiagnosticsDump1();
bool EngineDiagnosticsDump2();
const char* EngineOutputFormats();
