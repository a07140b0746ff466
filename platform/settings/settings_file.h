// The settings files behind the settings store: one file per scope (the current user, any user) under
// $XDG_CONFIG_HOME/quorvalen/, each value kept with its kind and read afresh from the file on every call
// outside a batch, so that a value written by one process is what the next one reads.
#pragma once

#include <string>

enum class SettingKind { kText, kInteger, kBytes };

struct SettingValue {
    SettingKind kind = SettingKind::kText;
    // The value as text: an integer in canonical decimal, bytes as pairs of upper-case hexadecimal digits.
    std::u16string text;
};

// The file of the current user's settings (true) or of the settings for any user (false).
std::string SettingsFile_Path(bool currentUser);

// The value stored under key; false when the key is absent or the file is missing or damaged (a damaged
// file reads as holding nothing).
bool SettingsFile_Read(bool currentUser, const std::u16string& key, SettingValue* value);

// Stores value under key and replaces the file whole; false when it could not be replaced, in which case
// the file on disc is as it was. A damaged file is replaced by one that holds only the new value; a file
// that exists but cannot be read is left alone, and a value its kind cannot hold (an integer text that
// is not canonical decimal, bytes that are not upper-case hexadecimal pairs, a 0 unit) is refused.
bool SettingsFile_Write(bool currentUser, const std::u16string& key, const SettingValue& value);

// While a batch is open on a thread, that thread's writes are held and its reads see them; its other reads
// come from one load of each file, made at the batch's first read of that file (a change another process
// makes meanwhile is seen after the batch). When the last open batch ends, each file is read, changed and
// replaced once with all of the held writes. The program writes
// its settings groups back at the end of every run, over a hundred values: one replacement (and one
// flush to disc) instead of one per value. A write held in a batch answers true once its value is
// storable; whether the file could be replaced is not reported, as the store reports no failed write.
class SettingsFile_Batch {
public:
    SettingsFile_Batch();
    ~SettingsFile_Batch();
    SettingsFile_Batch(const SettingsFile_Batch&) = delete;
    SettingsFile_Batch& operator=(const SettingsFile_Batch&) = delete;
};
