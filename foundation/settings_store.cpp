// The settings store over the per-scope settings files (platform/settings). Reads go to the file each
// time, so a value written by one run is what the next one reads; every write replaces the file at once.
// A read of a value of another kind: texts of integers and of bytes read as text, an integer read of a
// text parses it when it is wholly a decimal number in 32 bits, and an integer read of bytes gives the
// default. Failed writes are not reported (the caller has nothing to do about them); the old file stays.
#include "foundation/settings_store.h"

#include <string>

#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "platform/settings/settings_file.h"

namespace {

constexpr int kKeyCapacity = 256;
constexpr int kResultCapacity = 512;  // 511 units and the terminator
constexpr char16_t kVersionSuffix[] = u"8.0.0";
constexpr char16_t kBytesMarker[] = u"0_Bad_Registry_Bytes_0";

// Used on the main task only, like every caller of the store.
struct PrefsState {
    char16_t suffix[16] = u"";
    char16_t result[kResultCapacity] = u"";
};

PrefsState g_prefs;

std::u16string KeyOf(const char16_t* name) {
    char16_t key[kKeyCapacity];
    Str_Format(key, kKeyCapacity, u"%s.%s", name != nullptr ? name : u"", g_prefs.suffix);
    return std::u16string(key);
}

bool ReadValue(const char16_t* name, bool currentUser, SettingValue* value) {
    return SettingsFile_Read(currentUser, KeyOf(name), value);
}

void WriteValue(const char16_t* name, SettingKind kind, std::u16string text, bool currentUser) {
    SettingValue value;
    value.kind = kind;
    value.text = std::move(text);
    SettingsFile_Write(currentUser, KeyOf(name), value);
}

// Optional sign and decimal digits, nothing else, within 32 bits.
bool ParseInteger(const std::u16string& text, int32_t* out) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
        value = value * 10 + (text[i] - u'0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1) {
            return false;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value < INT32_MIN || value > INT32_MAX) {
        return false;
    }
    *out = static_cast<int32_t>(value);
    return true;
}

int HexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') {
        return unit - u'0';
    }
    if (unit >= u'A' && unit <= u'F') {
        return unit - u'A' + 10;
    }
    if (unit >= u'a' && unit <= u'f') {
        return unit - u'a' + 10;
    }
    return -1;
}

}  // namespace

int Prefs_OpenGroup(const char16_t* group, int mode) {
    g_prefs.suffix[0] = 0;
    return kPrefsGroup;
}

int Prefs_SelectVersion(bool flag) {
    u16copy_bounded(g_prefs.suffix, sizeof g_prefs.suffix / sizeof g_prefs.suffix[0],
                    flag ? kVersionSuffix : u"");
    return flag ? 1 : 0;
}

const char16_t* Prefs_GetString(int group, const char16_t* name, const char16_t* defaultText,
                                bool currentUser) {
    SettingValue value;
    if (ReadValue(name, currentUser, &value)) {
        u16copy_bounded(g_prefs.result, kResultCapacity, Str_FromCFString(value.text));
    } else if (defaultText != g_prefs.result) {
        u16copy_bounded(g_prefs.result, kResultCapacity, defaultText != nullptr ? defaultText : u"");
    }
    return g_prefs.result;
}

void Prefs_SetString(int group, const char16_t* name, const char16_t* text, bool currentUser) {
    WriteValue(name, SettingKind::kText, text != nullptr ? text : u"", currentUser);
}

int32_t Prefs_GetInt(int group, const char16_t* name, int32_t defaultValue, bool currentUser) {
    SettingValue value;
    int32_t number = 0;
    if (!ReadValue(name, currentUser, &value) || value.kind == SettingKind::kBytes ||
        !ParseInteger(value.text, &number)) {
        return defaultValue;
    }
    return number;
}

void Prefs_SetInt(int group, const char16_t* name, int32_t value, bool currentUser) {
    const std::string decimal = std::to_string(value);
    WriteValue(name, SettingKind::kInteger, std::u16string(decimal.begin(), decimal.end()), currentUser);
}

// The stored text is decoded whole rather than through the 511-unit text result, so that bytes stored by
// Prefs_SetBytes always come back complete whatever their count.
int Prefs_GetBytes(int group, const char16_t* name, uint8_t* dest, int* length, const uint8_t* defaultBytes,
                   int defaultLength, bool currentUser) {
    const int capacity = *length;
    if (defaultLength < 0 || defaultBytes == nullptr) {
        defaultLength = 0;
    }
    if (capacity < defaultLength) {
        return kPrefsBytesDefaultTooLong;
    }
    SettingValue value;
    const bool stored = ReadValue(name, currentUser, &value) && value.text != kBytesMarker;
    if (stored) {
        const size_t count = value.text.size() / 2;
        if (count > static_cast<size_t>(capacity)) {
            *length = static_cast<int>(count > INT32_MAX ? INT32_MAX : count);
            return kPrefsBytesStoredTooLong;
        }
        // A pair that is not hexadecimal ends the bytes; length then counts only those decoded.
        size_t decoded = 0;
        for (; decoded < count; ++decoded) {
            const int high = HexValue(value.text[2 * decoded]);
            const int low = HexValue(value.text[2 * decoded + 1]);
            if (high < 0 || low < 0) {
                break;
            }
            dest[decoded] = static_cast<uint8_t>(high * 16 + low);
        }
        *length = static_cast<int>(decoded);
        return kPrefsBytesOk;
    }
    if (defaultLength != 0) {
        for (int i = 0; i < defaultLength; ++i) {
            dest[i] = defaultBytes[i];
        }
        *length = defaultLength;
        Prefs_SetBytes(group, name, defaultBytes, defaultLength, currentUser);
    }
    return kPrefsBytesOk;
}

void Prefs_SetBytes(int group, const char16_t* name, const uint8_t* bytes, int n, bool currentUser) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    for (int i = 0; i < n; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xF]);
    }
    WriteValue(name, SettingKind::kBytes, std::move(text), currentUser);
}
