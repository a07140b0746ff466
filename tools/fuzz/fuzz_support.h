// What every fuzz target shares: a data home, settings and documents folder of its own in a temporary
// folder (never the user's), the headless toolbox answering every alert as an unattended run does, and
// the input written to a file, since the readers read files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Sets everything up the first time; later calls only forget the alerts of the last input.
void Prepare();
// The documents folder ("MusicPages_v5/"), with its final "/".
const std::string& Store();
// A path in the target's temporary folder.
std::string TempPath(const std::string& name);
// Writes the input to path (a UTF-8 file-system path) and answers the path as the program holds it.
std::u16string WriteInput(const std::string& path, const uint8_t* data, size_t size);

}  // namespace fuzz
