// The roots every path of the program starts from: the user's data folder (where the documents folder
// lies), the settings folder, the program's data files ("Resources") and the runtime folder. Each follows
// the XDG variables with their usual defaults; tests point any of them at a folder of their own.
#pragma once

#include <string>

// $XDG_DATA_HOME, else ~/.local/share (no "/" at the end).
std::string Roots_DataHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::string Roots_ConfigHome();
// $TESSARELLE_RESOURCES, else the folder "Resources" beside the executable.
std::string Roots_Resources();
// The folder that holds the running executable.
std::string Roots_ExecutableFolder();
// $XDG_RUNTIME_DIR, else a folder of the user's own under /tmp with mode 0700.
std::string Roots_Runtime();
// The fallback of Roots_Runtime under base ("/tmp" for the program): base/tessarelle-<uid>, created with
// mode 0700; empty when it exists but is not a folder of the user's own closed to everyone else.
std::string Roots_RuntimeFallback(const std::string& base);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents.
std::string Roots_UserDocuments();
// The temporary folder: $TMPDIR, else /tmp (no "/" at the end).
std::string Roots_Temporary();

// Overrides for tests; an empty text goes back to the environment.
void Roots_SetDataHome(const std::string& path);
void Roots_SetConfigHome(const std::string& path);
void Roots_SetResources(const std::string& path);
void Roots_SetExecutableFolder(const std::string& path);
