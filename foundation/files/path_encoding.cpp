// The bridge between the program's 16-bit paths and the file system's UTF-8 names. Paths never pass
// through the system encoding: every character a file name can hold survives the round trip.
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"

namespace {

constexpr char kRelativeRoot[] = "/volumes/";
constexpr size_t kUtf8StaticBytes = 512;

void AppendUtf8(std::string* out, char32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A surrogate without its partner has no UTF-8 form; like every conversion of the system it becomes "?".
void AppendUtf16AsUtf8(std::string* out, const char16_t* text) {
    for (size_t i = 0; text[i] != 0; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        AppendUtf8(out, c);
    }
}

// Length of the UTF-8 sequence that starts at s[i] and its code point; 0 when the bytes are not a
// well-formed sequence (overlong forms, surrogates and values above U+10FFFF included).
size_t DecodeUtf8(const std::string& s, size_t i, char32_t* c) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t length;
    char32_t value;
    char32_t least;
    if (b < 0x80) {
        *c = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        length = 2, value = b & 0x1F, least = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        length = 3, value = b & 0x0F, least = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        length = 4, value = b & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < length) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *c = value;
    return length;
}

}  // namespace

std::string Path_ToFileSystem(const char16_t* path) {
    std::string out;
    if (path == nullptr) {
        return out;
    }
    if (path[0] != u'/') {
        out = kRelativeRoot;
    }
    AppendUtf16AsUtf8(&out, path);
    return out;
}

void Filename_MacToPosix(const char16_t* path, char* output, int capacity) {
    if (output == nullptr || capacity <= 0) {
        return;
    }
    std::string converted = Path_ToFileSystem(path);
    // A cut path would name some other file or folder; an empty one names none.
    if (converted.size() + 1 > static_cast<size_t>(capacity)) {
        output[0] = 0;
        return;
    }
    std::memcpy(output, converted.c_str(), converted.size() + 1);
}

bool Path_FromFileSystem(const std::string& path, std::u16string* out) {
    out->clear();
    bool valid = true;
    for (size_t i = 0; i < path.size();) {
        char32_t c;
        size_t length = DecodeUtf8(path, i, &c);
        if (length == 0) {
            valid = false;
            c = 0xFFFD;
            length = 1;
        }
        if (c == 0) {
            valid = false;  // a 16-bit path would end here
            c = 0xFFFD;
        }
        if (c >= 0x10000) {
            out->push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(c));
        }
        i += length;
    }
    return valid;
}

bool Path_FromArgument(const std::string& argument, std::u16string* out) {
    out->clear();
    if (argument.empty()) {
        Msgs_Report(0, "ER_filenotfound", u"");
        return false;
    }
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, ec);
    if (!Path_FromFileSystem(ec ? argument : absolute.lexically_normal().string(), out)) {
        Msgs_Report(0, "ER_namenotutf8", out->c_str());
        return false;
    }
    return true;
}

const char* Str_ToUTF8Static(const char16_t* text) {
    thread_local char buffer[kUtf8StaticBytes];
    std::string converted;
    if (text != nullptr) {
        AppendUtf16AsUtf8(&converted, text);
    }
    // Cut at a character boundary so the buffer always holds well-formed UTF-8.
    size_t length = converted.size();
    if (length > kUtf8StaticBytes - 1) {
        length = kUtf8StaticBytes - 1;
        while (length > 0 && (static_cast<unsigned char>(converted[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(buffer, converted.data(), length);
    buffer[length] = 0;
    return buffer;
}
