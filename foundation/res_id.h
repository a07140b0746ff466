// Resource identifiers: a resource named by type and number in one of the program's resource files,
// loading numbered 'STR ' strings for UString and raw resource data. The strings come from the program's
// string resources; "files" are plain numbers that the loads switch between when switching is on.
#pragma once

#include <cstdint>

#include "foundation/text/ustring.h"

class ResId {
public:
    ResId();
    explicit ResId(const UString& type);
    explicit ResId(int32_t number);
    ResId(int32_t file, const UString& type);
    ResId(int32_t file, int32_t number);

    const UString& Type() const { return type_; }
    int32_t Number() const { return number_; }
    void SetNumber(int32_t number) { number_ = number; }
    int32_t File() const { return file_; }
    void SetFile(int32_t file) { file_ = file; }

    // A new text (free it with delete[]) of the 'STR ' resource with this number; a new empty text when
    // the resource is missing or empty.
    char16_t* GetString() const;

private:
    UString type_;
    int32_t number_ = 0;
    int32_t file_ = 0;
};

using ResourceHandle = void*;

// The data of the resource of type typeText (its first four characters) and this number, with its
// handle and size; null when the type has fewer than four characters or the resource is missing.
const unsigned char* ResId_LoadData(const ResId& id, const UString& typeText, ResourceHandle* handle,
                                    int32_t* size);
void ResId_ReleaseData(ResourceHandle handle);
// The resource's bytes as 16-bit units (little-endian pairs); empty when missing.
UString ResId_GetData(const ResId& id, const UString& typeText);
// The first two signed 16-bit values (big-endian, as resources hold them); false and zeros when missing.
bool ResId_GetPair(const ResId& id, const UString& typeText, int16_t* first, int16_t* second);
// The first signed 16-bit value; 0 when missing.
int16_t ResId_GetShort(const ResId& id, const UString& typeText);

void ResId_SetDefaultFile(int32_t file);
int32_t ResId_CurrentFile();
void ResId_SetSwitching(bool on);
