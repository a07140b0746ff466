// The recognition part of the start-up data load: the symbol template and notation files, then the
// character templates, from the resources folder; and their release at shut-down. The sampling table and
// the byte ink count are made by the compiler and need no loading.
#pragma once

// Loads what is there; false when a data file that is there could not be opened or no memory could be
// had for it (the start-up then does not go on to the event loop). Absent or damaged files leave their
// stores empty and do not stop the start-up.
bool RecognitionData_Load();
void RecognitionData_Free();
