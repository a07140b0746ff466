// The kind of a file that has no extension, from its Finder type or else its first bytes, given as the
// extension that stands for it.
#pragma once

constexpr int kFileKindExtensionUnits = 8;

// Writes ".bmp", ".pdf", ".opt", ".tif", ".jpg" or the empty text into extension (kFileKindExtensionUnits).
void GetFileKind(const char16_t* path, char16_t* extension);
