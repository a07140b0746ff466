// Shared only between the page store's sources (page_index, page_data_files, page_image_files,
// opening_by_kind): a reader that takes each field only while the file still holds its bytes, and a
// writer that remembers whether every field was stored. Both go through the file layer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/files/file_stream.h"

class BoundedReader {
public:
    BoundedReader(FILE* stream, int64_t length) : stream_(stream), left_(length < 0 ? 0 : length) {}

    // Claims n bytes of what is left; false (and every later read false too) when the file is shorter.
    bool Take(int64_t n) {
        if (!ok_ || n < 0 || n > left_) {
            ok_ = false;
            return false;
        }
        left_ -= n;
        return true;
    }
    uint32_t U32() { return Take(4) ? File_Read32(stream_) : 0; }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint8_t U8() { return Take(1) ? static_cast<uint8_t>(File_Read8(stream_)) : 0; }
    int16_t I16() { return Take(2) ? static_cast<int16_t>(File_Read16(stream_)) : 0; }
    uint64_t U64() { return Take(8) ? File_Read64(stream_) : 0; }
    float Float() { return Take(4) ? File_ReadFloat(stream_) : 0.0f; }
    bool Bytes(void* out, int64_t n) {
        if (!Take(n)) {
            return false;
        }
        File_ReadBytes(stream_, out, static_cast<int>(n));
        return true;
    }
    void Fail() { ok_ = false; }
    bool ok() const { return ok_; }
    int64_t left() const { return left_; }

private:
    FILE* stream_;
    int64_t left_;
    bool ok_ = true;
};

class CheckedWriter {
public:
    explicit CheckedWriter(FILE* stream) : stream_(stream) {}
    void U32(uint32_t value) { Check(File_Write32(stream_, value)); }
    void I32(int32_t value) { Check(File_Write32(stream_, static_cast<uint32_t>(value))); }
    void U8(int value) { Check(File_Write8(stream_, value)); }
    void I16(int value) { Check(File_Write16(stream_, value)); }
    void U64(uint64_t value) { Check(File_Write64(stream_, value)); }
    void Float(float value) { Check(File_WriteFloat(stream_, value)); }
    void Bytes(const void* data, int n) { ok_ = ok_ && File_WriteBytes(stream_, data, n) == nullptr; }
    bool ok() const { return ok_; }

private:
    void Check(int result) { ok_ = ok_ && result == 0; }
    FILE* stream_;
    bool ok_ = true;
};

// A file written in place of another: the bytes go to a temporary file beside it ("<name>.tmp"), which
// Finish renames over the old file only when every write and the close succeeded (else removes it), so
// a failed write never spoils the file that was there.
class ReplacingFile {
public:
    ReplacingFile(const char16_t* path, int cacheSize);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    FILE* stream() const { return stream_; }
    // written: every field was stored. True when the file now holds the new bytes.
    bool Finish(bool written);

private:
    char16_t path_[1024];
    char16_t temporary_[1024];
    FILE* stream_ = nullptr;
};
