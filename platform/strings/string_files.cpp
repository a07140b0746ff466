// Quoted texts and whole-file reading for the string data files in Resources.
#include "platform/strings/string_files.h"

#include <fstream>

bool StringFile_Read(const std::string& path, std::string* bytes) {
    bytes->clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        std::streamsize got = in.gcount();
        if (got <= 0) {
            break;
        }
        if (bytes->size() + static_cast<size_t>(got) > kStringFileMaxBytes) {
            bytes->clear();
            return false;
        }
        bytes->append(chunk, static_cast<size_t>(got));
    }
    if (in.bad()) {
        bytes->clear();
        return false;
    }
    return true;
}

bool QuotedText_Read(std::string_view text, size_t* pos, std::string* out) {
    out->clear();
    size_t i = *pos;
    if (i >= text.size() || text[i] != '"') {
        return false;
    }
    ++i;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            *pos = i + 1;
            return true;
        }
        if (c == '\n' || c == '\r') {
            return false;
        }
        if (c == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            if (next == 'n') {
                out->push_back('\n');
                i += 2;
                continue;
            }
            if (next == '"' || next == '\\') {
                out->push_back(next);
                i += 2;
                continue;
            }
        }
        out->push_back(c);
        ++i;
    }
    return false;
}
