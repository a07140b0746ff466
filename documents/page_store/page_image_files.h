// Page image files: the picture of every page of the store, kept as the page sprite area itself packed
// with the program's own run-length code ("Compressed" files), or as a BMP file when packing does not
// pay, with the second (grey or colour) picture beside it as a TIFF file.
#pragma once

#include <cstdint>
#include <functional>

#include "documents/page_store/page_buffer.h"
#include "documents/page_store/page_store.h"

// Bytes 0 to 10 of a packed page image file: the text "Compressed" and a 0 byte; bytes 11 to 14 the
// unpacked length.
constexpr int kPackedTagBytes = 11;
constexpr int kPackedHeaderBytes = 15;
// Room the packer may use beyond its limit, and the slack of the page sprite area's allocation.
constexpr int32_t kPackSlack = 1024;

// Packs length bytes of src into dst (which holds *limit + kPackSlack bytes). On success *limit becomes
// the packed length; false when the packed form would be longer than *limit.
bool Rle_Pack(const uint8_t* src, int32_t length, uint8_t* dst, int32_t* limit);
// Takes the next n packed bytes; false stops the packing.
using RlePieceSink = std::function<bool(const uint8_t* bytes, int32_t n)>;
// Packs as Rle_Pack does, handing the packed bytes to sink in order, in pieces gathered in buffer (at
// least 257 bytes). False when the packed form would be longer than limit or sink stopped it; else
// *packedLength is the packed length.
bool Rle_PackPieces(const uint8_t* src, int32_t length, int32_t limit, uint8_t* buffer, int32_t bufferBytes,
                    const RlePieceSink& sink, int32_t* packedLength);
// Unpacks length bytes of packed data into dst, writing at most capacity bytes. True when all of it was
// unpacked; false when a pair would pass capacity or a literal block runs past the packed data, the
// unpacking stopping there. written, when given, receives the number of bytes written.
bool Rle_Unpack(const uint8_t* src, int32_t length, uint8_t* dst, int64_t capacity, int64_t* written);

// Writes the page image file of the record (packed, else BMP) from the page sprite area and the second
// picture beside it (or deletes a stale one). False after a report by message key when the page image
// could not be written.
bool WritePageImage(const PageRecord& record);
// Loads page index of the store into the page sprite area and the second picture, makes it the shown
// page and loads its page data into the main page buffer. False when the picture was not loaded (a
// missing or damaged file is reported by message key and leaves the page sprite area empty).
bool LoadPageImage(int32_t index, bool byStoreIndex);
// Loads the record's picture into the sprite area held by anchor and, when second is given, the second
// picture beside it into *second, with the same checks as LoadPageImage; nothing else changes. False
// when no picture was loaded (a damaged file is reported by message key); info then is untouched.
bool PageImage_LoadInto(const PageRecord& record, void** anchor, void** second, PagePictureInfo* info);
// Nothing (false) when skip is not null; otherwise LoadPageImage of the shown page, reporting "ER_mempi"
// when it fails.
bool LoadShownPageImage(const void* skip, bool byStoreIndex);
