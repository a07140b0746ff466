// The engine configuration unit: values built into the program, the language and the text-character table
// the only ones that change, and those only from the recognition task before the engine starts.
#include "engine/engine_config.h"

#include <cstring>
#include <initializer_list>

#include "engine/engine_fatal.h"

namespace {

// Holds one global configuration whose character table is filled by its constructor and then only
// gains marks, so letters added for one language stay when another is set. Setting a language
// marks its letters first, each byte passing the same range test, and only then looks up the name.
// The remaining functions read that state or answer fixed values.
constexpr const char* kLanguages[] = {"Danish", "Dutch",   "English", "French",
                                      "German", "Italian", "Latin",   "Spanish"};

// '#' marks a byte that may appear in text: the printable codes but for "%", "<", ">", "^" and "~", and
// the engine's special codes 135, 136, 144, 145, 148, 149, 150, 158 and 159.
struct CharTable {
    char entries[256];
    CharTable() {
        for (int b = 0; b < 256; ++b) {
            entries[b] = '-';
        }
        // Stopping at 125 leaves out "~" (126), and starting at 33 leaves out the space.
        for (int b = 33; b <= 125; ++b) {
            if (b != 37 && b != 60 && b != 62 && b != 94) {
                entries[b] = '#';
            }
        }
        for (int b : {135, 136, 144, 145, 148, 149, 150, 158, 159}) {
            entries[b] = '#';
        }
    }
};

struct ConfigState {
    char language[kEngineLanguageBytes] = "English";
    char title[kEngineLanguageBytes] = "unknown";
    CharTable textChars;
    char diagnosticsPath[1] = "";
};
ConfigState g_config;

// Decides which bytes may be added, not which are marked: "%" (37) starts unmarked but passes
// here, as do 143 and everything from 161 up.
bool MayBeText(uint8_t byte) {
    if (byte < 33 || byte == 126 || byte == 127 || byte == 160) {
        return false;
    }
    if (byte >= 128 && byte <= 159) {
        switch (byte) {
            case 135:
            case 136:
            case 143:
            case 144:
            case 145:
            case 148:
            case 149:
            case 158:
            case 159:
                return true;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

void EngineSetLanguage(const char* name, const char* letters) {
    EngineMarkTextChars(letters);
    if (name == nullptr) {
        // The comparisons below need a non-null name, so they rely on this stop not returning.
        EngineStop(kEngineTagBadArgument);
    }
    for (const char* language : kLanguages) {
        if (std::strcmp(name, language) == 0) {
            // The longest listed name has seven letters, so with its terminator it fits the
            // 32-byte buffer.
            std::strcpy(g_config.language, language);
            return;
        }
    }
    EngineStop(kEngineTagBadArgument);
}

void EngineMarkTextChars(const char* text) {
    if (text == nullptr) {
        return;
    }
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        EngineMarkTextChar(*p);
    }
}

void EngineMarkTextChar(uint8_t byte) {
    if (!MayBeText(byte)) {
        EngineStop(kEngineTagBadArgument);
    }
    g_config.textChars.entries[byte] = '#';
}

bool EngineIsTextChar(uint8_t byte) {
    return g_config.textChars.entries[byte] == '#';
}

// Points into the global state, so a pointer kept by a caller shows the new name after the
// language changes.
const char* EngineLanguage() {
    return g_config.language;
}
const char* EngineTitle() {
    return g_config.title;
}
const char* EngineDiagnosticsPath() {
    return g_config.diagnosticsPath;
}

bool EngineRawDescription() {
    return false;
}
bool EngineFindTextLines() {
    return true;
}
bool EngineFindTextLines2() {
    return true;
}
int EngineTextsBelongBelow() {
    return 0;
}
int EngineTextStaveChoice() {
    return 0;
}
// While both dump switches answer false, EngineWriteDiagnostics skips EngineReportError.
bool EngineDiagnosticsDump1() {
    return false;
}
bool EngineDiagnosticsDump2() {
    return false;
}
const char* EngineOutputFormats() {
    return "MRO";
}
