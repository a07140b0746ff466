// Resource identifiers over the program's string resources. Only 'STR ' resources exist here: their
// data is served as the length-prefixed string in the system encoding that the resource would hold, and
// every other type answers "missing". Resource files are plain numbers; switching only keeps them in step.
#include "foundation/res_id.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/messages/error_module.h"
#include "platform/strings/string_resources.h"
#include "platform/text/text_codec.h"

namespace {

// Makes resource data on demand from numbered strings. ResId_LoadData builds the bytes and hands
// out a pointer into memory that the handle owns; the readers after it decode those bytes and
// release the handle themselves. All loads share g_files: a load may change the current file and
// its release puts the former one back, so overlapping loads must be released in reverse order.
// ResId::GetString reads the string directly and leaves the files alone.
constexpr int kTypeLength = 4;
// The length is held in one byte, so it cannot count further than this.
constexpr size_t kPStringMax = 255;
constexpr char16_t kStringType[] = u"STR ";

struct ResourceFileState {
    // Given to each ResId made without a file, at the moment it is made; later changes do not
    // reach existing ones.
    int32_t defaultFile = 0;
    int32_t currentFile = 0;
    bool switching = false;
};

ResourceFileState g_files;

// What a load hands out: the bytes and the file to make current again on release.
struct LoadedResource {
    std::vector<unsigned char> data;
    // Means something only when switched is set.
    int32_t previousFile = 0;
    bool switched = false;
};

// False means that the number has no string; a string that exists but is empty still counts as
// loaded.
bool LoadStringResource(int32_t number, std::u16string* text) {
    std::string utf8;
    if (!StringResource_Get(number, &utf8)) {
        return false;
    }
    TextCodec_FromUtf8(utf8.data(), utf8.size(), text);
    return true;
}

}  // namespace

ResId::ResId() : file_(g_files.defaultFile) {}

ResId::ResId(const UString& type) : type_(type), file_(g_files.defaultFile) {}

ResId::ResId(int32_t number) : number_(number), file_(g_files.defaultFile) {}

ResId::ResId(int32_t file, const UString& type) : type_(type), file_(file) {}

ResId::ResId(int32_t file, int32_t number) : number_(number), file_(file) {}

char16_t* ResId::GetString() const {
    std::u16string text;
    // An empty string is reported like a missing one, and both give the caller a text holding just
    // the terminator.
    if (!LoadStringResource(number_, &text) || text.empty()) {
        Error_Debug(UString(u"ResId::GetString failed to load string with ID ") + UString::FromInt(number_));
        text.clear();
    }
    auto* result = new char16_t[text.size() + 1];
    memcpy(result, text.data(), text.size() * sizeof(char16_t));
    result[text.size()] = 0;
    return result;
}

const unsigned char* ResId_LoadData(const ResId& id, const UString& typeText, ResourceHandle* handle,
                                    int32_t* size) {
    // The outputs are cleared first so that every early return leaves them null and 0.
    if (handle != nullptr) {
        *handle = nullptr;
    }
    if (size != nullptr) {
        *size = 0;
    }
    if (typeText.Length() < kTypeLength) {
        return nullptr;
    }
    auto loaded = std::make_unique<LoadedResource>();
    // File 0 never switches. With file 2 current, an id in file 5 records 2 and makes 5 current
    // until the release.
    if (g_files.switching && id.File() != 0 && id.File() != g_files.currentFile) {
        loaded->previousFile = g_files.currentFile;
        loaded->switched = true;
        g_files.currentFile = id.File();
    }
    std::u16string text;
    // The type comes from typeText, not from id.Type(), and anything after its fourth character is
    // ignored.
    if (typeText.Mid(0, kTypeLength) == UString(kStringType) && LoadStringResource(id.Number(), &text)) {
        std::string bytes;
        TextCodec_Encode(kSystemEncoding, text.data(), text.size(), &bytes);
        if (bytes.size() > kPStringMax) {
            // The limit counts encoded bytes, not 16-bit units.
            bytes.resize(kPStringMax);
        }
        // "abc" becomes 3, 'a', 'b', 'c'. An empty string still gives one zero byte, which keeps
        // it apart from a missing resource.
        loaded->data.push_back(static_cast<unsigned char>(bytes.size()));
        loaded->data.insert(loaded->data.end(), bytes.begin(), bytes.end());
    }
    if (loaded->data.empty()) {
        // Released even without data, because the file may already have been switched.
        ResId_ReleaseData(loaded.release());
        return nullptr;
    }
    const unsigned char* data = loaded->data.data();
    if (size != nullptr) {
        *size = static_cast<int32_t>(loaded->data.size());
    }
    if (handle != nullptr) {
        *handle = loaded.release();
    } else {
        // Without a handle the caller could never release the data: give it back at once.
        ResId_ReleaseData(loaded.release());
        return nullptr;
    }
    return data;
}

void ResId_ReleaseData(ResourceHandle handle) {
    auto* loaded = static_cast<LoadedResource*>(handle);
    if (loaded == nullptr) {
        return;
    }
    // Only a load that switched restores the file, and only while switching is still on.
    if (g_files.switching && loaded->switched && loaded->previousFile != g_files.currentFile) {
        g_files.currentFile = loaded->previousFile;
    }
    // The pointer handed out by the load ends here too.
    delete loaded;
}

UString ResId_GetData(const ResId& id, const UString& typeText) {
    ResourceHandle handle = nullptr;
    int32_t size = 0;
    const unsigned char* data = ResId_LoadData(id, typeText, &handle, &size);
    if (data == nullptr) {
        return UString();
    }
    std::u16string units;
    // The length byte is part of the first unit: "abc" gives 0x6103 and 0x6362. An odd last byte
    // is dropped.
    for (int32_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    ResId_ReleaseData(handle);
    return UString(units.c_str(), units.empty() ? 0 : static_cast<int>(units.size()));
}

bool ResId_GetPair(const ResId& id, const UString& typeText, int16_t* first, int16_t* second) {
    *first = 0;
    *second = 0;
    ResourceHandle handle = nullptr;
    int32_t size = 0;
    const unsigned char* data = ResId_LoadData(id, typeText, &handle, &size);
    if (data == nullptr) {
        return false;
    }
    if (size >= 2) {
        *first = static_cast<int16_t>((data[0] << 8) | data[1]);
    }
    if (size >= 4) {
        *second = static_cast<int16_t>((data[2] << 8) | data[3]);
    }
    ResId_ReleaseData(handle);
    // Two or three bytes fill first but still give false; "abc" gives 0x0361 and 0x6263 and true.
    return size >= 4;
}

int16_t ResId_GetShort(const ResId& id, const UString& typeText) {
    int16_t first = 0;
    int16_t second = 0;
    // The result is ignored so that two bytes are enough: "a" gives 0x0161, or 353.
    ResId_GetPair(id, typeText, &first, &second);
    return first;
}

void ResId_SetDefaultFile(int32_t file) {
    g_files.defaultFile = file;
    // The current file follows at once, whether or not switching is on.
    g_files.currentFile = file;
}

int32_t ResId_CurrentFile() {
    return g_files.currentFile;
}

void ResId_SetSwitching(bool on) {
    g_files.switching = on;
}
