// The localized string tables: Resources/<language>.lproj/<table>.strings, UTF-8 lines of the form
// "key" = "text"; with /* */ and // comments. A damaged line is skipped and reading goes on at the next
// line, so one bad entry never costs the rest of the table. Tables are read once and kept.
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/roots/roots.h"
#include "platform/strings/string_files.h"
#include "platform/strings/string_resources.h"
#include "platform/text/text_codec.h"

namespace {

constexpr const char* kFallbackLanguage = "en";

using Table = std::map<std::string, std::u16string, std::less<>>;

struct TableCache {
    std::mutex lock;
    std::map<std::string, Table> tables;  // by file path; a missing file is kept as an empty table
};

TableCache& Cache() {
    static TableCache cache;
    return cache;
}

// Skips spaces and comments; false when a /* comment is never closed.
bool SkipFiller(std::string_view text, size_t* pos) {
    size_t i = *pos;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++i;
        } else if (text.compare(i, 2, "//") == 0) {
            size_t end = text.find('\n', i);
            i = end == std::string_view::npos ? text.size() : end;
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) {
                *pos = text.size();
                return false;
            }
            i = end + 2;
        } else {
            break;
        }
    }
    *pos = i;
    return true;
}

bool Expect(std::string_view text, size_t* pos, char c) {
    if (!SkipFiller(text, pos) || *pos >= text.size() || text[*pos] != c) {
        return false;
    }
    ++*pos;
    return true;
}

bool ReadEntry(std::string_view text, size_t* pos, std::string* key, std::string* value) {
    if (!SkipFiller(text, pos) || !QuotedText_Read(text, pos, key)) {
        return false;
    }
    if (!Expect(text, pos, '=') || !SkipFiller(text, pos) || !QuotedText_Read(text, pos, value)) {
        return false;
    }
    return Expect(text, pos, ';');
}

Table ParseTable(std::string_view text) {
    Table table;
    size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        pos = 3;
    }
    std::string key;
    std::string value;
    while (SkipFiller(text, &pos) && pos < text.size()) {
        size_t start = pos;
        if (ReadEntry(text, &pos, &key, &value)) {
            // As with any dictionary read from a file, a later entry of the same key wins.
            TextCodec_FromUtf8(value.data(), value.size(), &table[key]);
            continue;
        }
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            break;
        }
        pos = end + 1;
    }
    return table;
}

// The language part of LANG ("de_DE.UTF-8" gives "de"); English for C, POSIX or anything that is not a
// plain language code, so that the variable can never lead the path out of Resources.
std::string CurrentLanguage() {
    const char* lang = std::getenv("LANG");
    if (lang == nullptr) {
        return kFallbackLanguage;
    }
    std::string code;
    for (const char* p = lang; *p != '\0' && *p != '_' && *p != '.' && *p != '@' && *p != '-'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalpha(c) || c >= 0x80) {
            return kFallbackLanguage;
        }
        code.push_back(static_cast<char>(std::tolower(c)));
    }
    if (code.size() < 2 || code.size() > 3) {
        return kFallbackLanguage;
    }
    return code;
}

bool IsPlainName(const char* name) {
    if (name == nullptr || *name == '\0') {
        return false;
    }
    for (const char* p = name; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || !(std::isalnum(c) || c == '_')) {
            return false;
        }
    }
    return true;
}

const Table& TableAt(TableCache& cache, const std::string& path) {
    auto found = cache.tables.find(path);
    if (found != cache.tables.end()) {
        return found->second;
    }
    std::string bytes;
    Table table;
    if (StringFile_Read(path, &bytes)) {
        table = ParseTable(bytes);
    }
    return cache.tables.emplace(path, std::move(table)).first->second;
}

bool LookupIn(TableCache& cache, const std::string& language, const char* table, const char* key,
              std::u16string* text) {
    const std::string root = Roots_Resources();
    if (root.empty()) {
        return false;
    }
    std::string path = root + "/" + language + ".lproj/" + table + ".strings";
    const Table& entries = TableAt(cache, path);
    auto found = entries.find(std::string_view(key));
    if (found == entries.end()) {
        return false;
    }
    *text = found->second;
    return true;
}

}  // namespace

bool StringTable_Lookup(const char* table, const char* key, std::u16string* text) {
    if (!IsPlainName(table) || key == nullptr || text == nullptr) {
        return false;
    }
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    std::string language = CurrentLanguage();
    if (LookupIn(cache, language, table, key, text)) {
        return true;
    }
    return language != kFallbackLanguage && LookupIn(cache, kFallbackLanguage, table, key, text);
}

void StringTables_Reset() {
    TableCache& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.tables.clear();
}
