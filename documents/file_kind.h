// The kind of a file that has no extension, from its Finder type or else its first bytes, given as the
// extension that stands for it; and the kind a picture file's first bytes show when its name says another.
#pragma once

constexpr int kFileKindExtensionUnits = 8;

// Writes ".bmp", ".pdf", ".opt", ".tif", ".jpg" or the empty text into extension (kFileKindExtensionUnits).
void GetFileKind(const char16_t* path, char16_t* extension);
// A picture file named with a picture extension (".bmp", ".tif", ".tiff", ".jpg", ".jpeg") whose first
// bytes show another picture kind: extension (capacity units) becomes the extension of that kind. Any
// other file keeps its extension; a reader that cannot read it refuses it in its own words.
void PictureKindByContent(const char16_t* path, char16_t* extension, int capacity);
