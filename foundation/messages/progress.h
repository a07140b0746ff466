// The shared progress window of long operations on the main task (a main line, an optional line naming
// the file in work, an optional Esc hint and a bar from 0 to 100), the placement of the program's dialogs
// on the screen, and a one-line text question. Everything here acts on the main task only.
#pragma once

#include "view/long_rect.h"

// Capacity of the text question's answer, terminator included.
constexpr int kAskForTextCapacity = 256;

void ShowProgress(const char16_t* text, bool showFile, bool showEscHint, int reserved);
int Progress_SetValue(int value);
void Progress_Close();

// Both move a dialog's window rectangle (screen pixels, y counting down) without resizing it.
void CentreDialogOnMainScreen(LongRect* dialog);
void PositionDialogNearMouse(LongRect* dialog);

// The edited text after OK, in one shared buffer; null after Cancel, off the main task, and while
// another question is open.
const char16_t* AskForText(const char16_t* prompt, const char16_t* initial);
