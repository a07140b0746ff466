// The numbered string resources ('STR ' texts and 'STR#' lists), kept in Resources/StringResources.txt
// (the file documents its own format at its top). The file is read at first use; a line that does not
// parse is skipped, so a damaged file costs only its damaged entries.
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/roots/roots.h"
#include "platform/strings/string_files.h"
#include "platform/strings/string_resources.h"
#include "platform/text/text_codec.h"

namespace {

constexpr const char* kResourceFileName = "StringResources.txt";
// Resource numbers are signed 16-bit.
constexpr long kSmallestId = -32768;
constexpr long kLargestId = 32767;

struct ResourceState {
    std::mutex lock;
    bool loaded = false;
    std::map<int, std::string> texts;               // 'STR '
    std::map<int, std::vector<std::string>> lists;  // 'STR#'
};

ResourceState& State() {
    static ResourceState state;
    return state;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

void SkipBlanks(std::string_view line, size_t* pos) {
    while (*pos < line.size() && IsBlank(line[*pos])) {
        ++*pos;
    }
}

bool ReadId(std::string_view line, size_t* pos, int* id) {
    SkipBlanks(line, pos);
    size_t start = *pos;
    size_t i = start;
    if (i < line.size() && line[i] == '-') {
        ++i;
    }
    size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - digits < 6) {
        ++i;
    }
    if (i == digits || (i < line.size() && !IsBlank(line[i]))) {
        return false;
    }
    long value = std::strtol(std::string(line.substr(start, i - start)).c_str(), nullptr, 10);
    if (value < kSmallestId || value > kLargestId) {
        return false;
    }
    *id = static_cast<int>(value);
    *pos = i;
    return true;
}

void ParseLine(std::string_view line, ResourceState& state) {
    size_t pos = 0;
    SkipBlanks(line, &pos);
    if (pos >= line.size() || line[pos] == '#') {
        return;
    }
    bool isList;
    if (line.compare(pos, 5, "STR# ") == 0 || line.compare(pos, 5, "STR#\t") == 0) {
        isList = true;
        pos += 4;
    } else if (line.compare(pos, 4, "STR ") == 0 || line.compare(pos, 4, "STR\t") == 0) {
        isList = false;
        pos += 3;
    } else {
        return;
    }
    int id = 0;
    std::string text;
    if (!ReadId(line, &pos, &id)) {
        return;
    }
    SkipBlanks(line, &pos);
    if (!QuotedText_Read(line, &pos, &text)) {
        return;
    }
    SkipBlanks(line, &pos);
    if (pos != line.size()) {
        return;
    }
    if (isList) {
        state.lists[id].push_back(std::move(text));
    } else {
        state.texts[id] = std::move(text);
    }
}

void LoadIfNeeded(ResourceState& state) {
    if (state.loaded) {
        return;
    }
    state.loaded = true;
    const std::string root = Roots_Resources();
    std::string bytes;
    if (root.empty() || !StringFile_Read(root + "/" + kResourceFileName, &bytes)) {
        return;
    }
    std::string_view text(bytes);
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        size_t end = text.find('\n');
        ParseLine(text.substr(0, end), state);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
}

}  // namespace

bool StringResource_Get(int id, std::string* utf8) {
    ResourceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    LoadIfNeeded(state);
    auto found = state.texts.find(id);
    if (found == state.texts.end()) {
        return false;
    }
    if (utf8 != nullptr) {
        *utf8 = found->second;
    }
    return true;
}

bool StringResource_GetText(int id, std::u16string* text) {
    std::string utf8;
    if (!StringResource_Get(id, &utf8)) {
        return false;
    }
    if (text != nullptr) {
        TextCodec_FromUtf8(utf8.data(), utf8.size(), text);
    }
    return true;
}

bool StringResource_GetSystemText(int id, std::string* bytes) {
    std::u16string text;
    if (!StringResource_GetText(id, &text)) {
        return false;
    }
    if (bytes == nullptr) {
        return true;
    }
    bytes->clear();
    if (!TextCodec_Encode(kSystemEncoding, text.data(), text.size(), bytes)) {
        bytes->clear();
    }
    return true;
}

bool StringListResource_Get(int id, int index, std::string* utf8) {
    ResourceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    LoadIfNeeded(state);
    auto found = state.lists.find(id);
    if (found == state.lists.end() || index < 1 || static_cast<size_t>(index) > found->second.size()) {
        return false;
    }
    if (utf8 != nullptr) {
        *utf8 = found->second[static_cast<size_t>(index) - 1];
    }
    return true;
}

int StringListResource_Count(int id) {
    ResourceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    LoadIfNeeded(state);
    auto found = state.lists.find(id);
    return found == state.lists.end() ? 0 : static_cast<int>(found->second.size());
}

void StringResourceFile_Reset() {
    ResourceState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.loaded = false;
    state.texts.clear();
    state.lists.clear();
}

void StringResources_Reset() {
    StringResourceFile_Reset();
    StringTables_Reset();
}
