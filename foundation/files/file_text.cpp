// Texts in files: 0-terminated strings and CR LF lines, as 8-bit bytes or 16-bit little-endian units.
// Readers never store more than the caller's capacity and always terminate what they store, whatever
// the file holds; a text cut short by the end of the file ends there.
#include <string>

#include "foundation/files/file_layer.h"

namespace {

constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;

// Reads units from next() (negative at the end of the file) up to the delimiter, which is dropped;
// after a carriage return the following unit (the line feed) is dropped too. At most capacity - 1
// units are stored. With stopWhenFull the reading stops there and the rest stays in the file.
template <typename Unit, typename Next>
void ReadText(Next next, Unit* dest, int capacity, int delimiter, bool stopWhenFull) {
    if (dest == nullptr) {
        capacity = 0;
    }
    int i = 0;
    for (;; ++i) {
        if (stopWhenFull && i >= capacity - 1) {
            break;
        }
        long unit = next();
        if (unit < 0) {
            break;
        }
        if (unit == delimiter) {
            if (delimiter == kCarriageReturn) {
                next();
            }
            break;
        }
        if (i < capacity - 1) {
            dest[i] = static_cast<Unit>(unit);
        }
    }
    if (capacity > 0) {
        dest[i < capacity - 1 ? i : capacity - 1] = 0;
    }
}

long NextUnit(int low, int high) {
    return low < 0 || high < 0 ? -1 : low | (high << 8);
}

void ReadBytesText(FILE* stream, char* dest, int capacity, int delimiter, bool uncachedStopsWhenFull) {
    if (stream == nullptr) {
        ReadText([] { return -1L; }, dest, capacity, delimiter, false);
        return;
    }
    if (FileCacheEntry* entry = FileCache_FindRead(stream)) {
        ReadText([entry] { return static_cast<long>(FileCache_NextByte(entry)); }, dest, capacity, delimiter,
                 false);
        return;
    }
    ReadText([stream] { return static_cast<long>(std::fgetc(stream)); }, dest, capacity, delimiter,
             uncachedStopsWhenFull);
}

void ReadUnitsText(FILE* stream, char16_t* dest, int capacity, int delimiter) {
    if (stream == nullptr) {
        ReadText([] { return -1L; }, dest, capacity, delimiter, false);
        return;
    }
    if (FileCacheEntry* entry = FileCache_FindRead(stream)) {
        auto next = [entry] {
            int low = FileCache_NextByte(entry);
            int high = low < 0 ? -1 : FileCache_NextByte(entry);
            return NextUnit(low, high);
        };
        ReadText(next, dest, capacity, delimiter, false);
        return;
    }
    auto next = [stream] {
        int low = std::fgetc(stream);
        int high = low < 0 ? -1 : std::fgetc(stream);
        return NextUnit(low, high);
    };
    ReadText(next, dest, capacity, delimiter, true);
}

void AppendUnit(std::string* bytes, char16_t unit) {
    bytes->push_back(static_cast<char>(unit & 0xFF));
    bytes->push_back(static_cast<char>(unit >> 8));
}

int WriteAll(FILE* stream, const std::string& bytes) {
    return File_WriteBytes(stream, bytes.data(), static_cast<int>(bytes.size())) == nullptr ? 0 : -1;
}

std::string UnitsOf(const char16_t* text) {
    std::string bytes;
    for (size_t i = 0; text != nullptr && text[i] != 0; ++i) {
        AppendUnit(&bytes, text[i]);
    }
    return bytes;
}

}  // namespace

void File_ReadString(FILE* stream, char* dest, int capacity) {
    ReadBytesText(stream, dest, capacity, 0, false);
}

void File_ReadLine(FILE* stream, char* dest, int capacity) {
    ReadBytesText(stream, dest, capacity, kCarriageReturn, true);
}

void File_ReadStringW(FILE* stream, char16_t* dest, int capacity) {
    ReadUnitsText(stream, dest, capacity, 0);
}

void File_ReadLineW(FILE* stream, char16_t* dest, int capacity) {
    ReadUnitsText(stream, dest, capacity, kCarriageReturn);
}

int File_WriteLine(FILE* stream, const char* text) {
    std::string bytes = text != nullptr ? text : "";
    bytes.push_back(static_cast<char>(kCarriageReturn));
    bytes.push_back(static_cast<char>(kLineFeed));
    return WriteAll(stream, bytes);
}

int File_WriteLineW(FILE* stream, const char16_t* text) {
    std::string bytes = UnitsOf(text);
    AppendUnit(&bytes, kCarriageReturn);
    AppendUnit(&bytes, kLineFeed);
    return WriteAll(stream, bytes);
}

int File_WriteStringW(FILE* stream, const char16_t* text) {
    std::string bytes = UnitsOf(text);
    AppendUnit(&bytes, 0);
    return WriteAll(stream, bytes);
}
