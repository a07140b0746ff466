// Reading and replacing the settings files. A file is UTF-8 text of lines, each ended by "\n":
//
//     tessarelle-settings 1
//     <kind> <key>=<value>
//     ...
//     end
//
// The kind is one letter: T a text, I a 32-bit integer (canonical decimal: "0", or an optional "-" and
// digits without leading zeros), B bytes (pairs of upper-case hexadecimal digits). Lines are sorted by key
// and no key appears twice. In the key and the value a backslash starts an escape: \\ a backslash, \= an
// equals sign, \n a line feed, \r a carriage return, \t a tab, and \uXXXX (four hexadecimal digits) any
// other unit below U+0020, U+007F and a surrogate without its partner; every other character stands as
// its UTF-8 bytes. The writer escapes "=" in values as well; a reader takes a bare "=" in a value as itself.
//
// The reader accepts nothing else: a file without its first or last line, with a malformed line, invalid
// UTF-8, a value that does not fit its kind or a repeated key is damaged and reads as holding no values.
// Every write reads the file, changes one value and writes the whole file to a temporary file in the same
// folder (each write, the flush to disc and the close checked; a file made for the first time is not
// flushed, having no earlier values to keep) which is then renamed over the old one;
// writers of several processes take turns by a lock on the folder.
#include "platform/settings/settings_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <string_view>

#include "platform/roots/roots.h"

namespace {

constexpr std::string_view kHeaderLine = "tessarelle-settings 1";
constexpr std::string_view kEndLine = "end";
constexpr const char* kFolderName = "quorvalen";
constexpr const char* kCurrentUserFile = "tessarelle.settings";
constexpr const char* kAnyUserFile = "tessarelle-any-user.settings";
// Far above what the program ever stores; a larger file is not one of ours and is not read into memory.
constexpr off_t kMaxFileSize = 4 * 1024 * 1024;

using SettingsMap = std::map<std::u16string, SettingValue>;

enum class LoadResult { kSound, kMissing, kDamaged, kUnreadable };

// One process-wide lock: the store belongs to the main task, but a read-modify-write must never interleave.
std::mutex g_fileLock;

// The writes held by the open batches of this thread, by scope (current user first); depth 0 is none open.
// Reads in a batch come from one load of each scope's file, made at the batch's first read of it: the
// program reads its settings groups value by value, over a hundred reads that each opened and parsed the
// whole file.
struct HeldWrites {
    int depth = 0;
    SettingsMap values[2];
    bool loaded[2] = {false, false};
    SettingsMap read[2];
};
thread_local HeldWrites t_held;

SettingsMap& HeldFor(bool currentUser) {
    return t_held.values[currentUser ? 0 : 1];
}

int ScopeIndex(bool currentUser) {
    return currentUser ? 0 : 1;
}

std::string FolderPath() {
    return Roots_ConfigHome() + "/" + kFolderName;
}

// ---- escaping ----

char HexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0xF];
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

void AppendUtf8(std::string* out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out->push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool IsHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendEscaped(std::string* out, const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t unit = text[i];
        switch (unit) {
            case u'\\':
                *out += "\\\\";
                continue;
            case u'=':
                *out += "\\=";
                continue;
            case u'\n':
                *out += "\\n";
                continue;
            case u'\r':
                *out += "\\r";
                continue;
            case u'\t':
                *out += "\\t";
                continue;
            default:
                break;
        }
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit < 0x20 || unit == 0x7F || IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            *out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                out->push_back(HexDigit(unit >> shift));
            }
        } else {
            AppendUtf8(out, unit);
        }
    }
}

// Decodes one UTF-8 character starting at pos into a code point; false for anything but the shortest
// form of a scalar value.
bool DecodeUtf8(std::string_view in, size_t* pos, uint32_t* codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(in[i]); };
    const unsigned char lead = byte(*pos);
    int extra = 0;
    uint32_t value = 0;
    uint32_t minimum = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        ++*pos;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    if (in.size() - *pos <= static_cast<size_t>(extra)) {
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(*pos + i);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return false;
    }
    *codePoint = value;
    *pos += extra + 1;
    return true;
}

// Decodes an escaped field from pos; a key field ends at its first bare "=", which is consumed.
bool DecodeField(std::string_view in, size_t* pos, bool isKey, std::u16string* out) {
    while (*pos < in.size()) {
        const char c = in[*pos];
        if (c == '=' && isKey) {
            ++*pos;
            return true;
        }
        if (c == '\\') {
            if (*pos + 1 >= in.size()) {
                return false;
            }
            const char escaped = in[*pos + 1];
            *pos += 2;
            switch (escaped) {
                case '\\':
                    out->push_back(u'\\');
                    break;
                case '=':
                    out->push_back(u'=');
                    break;
                case 'n':
                    out->push_back(u'\n');
                    break;
                case 'r':
                    out->push_back(u'\r');
                    break;
                case 't':
                    out->push_back(u'\t');
                    break;
                case 'u': {
                    if (in.size() - *pos < 4) {
                        return false;
                    }
                    uint32_t unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int digit = HexValue(in[*pos + i]);
                        if (digit < 0) {
                            return false;
                        }
                        unit = (unit << 4) | static_cast<uint32_t>(digit);
                    }
                    // The texts of the program end at their first 0 unit, so no writer makes this.
                    if (unit == 0) {
                        return false;
                    }
                    out->push_back(static_cast<char16_t>(unit));
                    *pos += 4;
                    break;
                }
                default:
                    return false;
            }
            continue;
        }
        const unsigned char raw = static_cast<unsigned char>(c);
        if (raw < 0x20 || raw == 0x7F) {
            return false;
        }
        uint32_t codePoint = 0;
        if (!DecodeUtf8(in, pos, &codePoint)) {
            return false;
        }
        if (codePoint >= 0x10000) {
            codePoint -= 0x10000;
            out->push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
            out->push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
        } else {
            out->push_back(static_cast<char16_t>(codePoint));
        }
    }
    return !isKey;
}

bool IsCanonicalInteger(const std::u16string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    if (i == text.size() || text.size() - i > 10) {
        return false;
    }
    if (text[i] == u'0' && (text.size() - i > 1 || negative)) {
        return false;
    }
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
        value = value * 10 + (text[i] - u'0');
    }
    return negative ? -value >= INT32_MIN : value <= INT32_MAX;
}

bool IsHexBytes(const std::u16string& text) {
    if (text.size() % 2 != 0) {
        return false;
    }
    for (char16_t unit : text) {
        if (!((unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'F'))) {
            return false;
        }
    }
    return true;
}

// What the reader would refuse must never reach the file, or one bad value would cost every other.
bool IsStorable(const std::u16string& key, const SettingValue& value) {
    if (key.find(u'\0') != std::u16string::npos || value.text.find(u'\0') != std::u16string::npos) {
        return false;
    }
    switch (value.kind) {
        case SettingKind::kText:
            return true;
        case SettingKind::kInteger:
            return IsCanonicalInteger(value.text);
        case SettingKind::kBytes:
            return IsHexBytes(value.text);
    }
    return false;
}

bool ParseLine(std::string_view line, SettingsMap* values) {
    if (line.size() < 3 || line[1] != ' ') {
        return false;
    }
    SettingValue value;
    switch (line[0]) {
        case 'T':
            value.kind = SettingKind::kText;
            break;
        case 'I':
            value.kind = SettingKind::kInteger;
            break;
        case 'B':
            value.kind = SettingKind::kBytes;
            break;
        default:
            return false;
    }
    size_t pos = 2;
    std::u16string key;
    if (!DecodeField(line, &pos, true, &key) || !DecodeField(line, &pos, false, &value.text)) {
        return false;
    }
    if (value.kind == SettingKind::kInteger && !IsCanonicalInteger(value.text)) {
        return false;
    }
    if (value.kind == SettingKind::kBytes && !IsHexBytes(value.text)) {
        return false;
    }
    return values->emplace(std::move(key), std::move(value)).second;
}

bool Parse(std::string_view contents, SettingsMap* values) {
    size_t start = 0;
    bool sawHeader = false;
    while (start < contents.size()) {
        const size_t end = contents.find('\n', start);
        if (end == std::string_view::npos) {
            return false;  // the last line lacks its line end: the file was cut short
        }
        const std::string_view line = contents.substr(start, end - start);
        start = end + 1;
        if (!sawHeader) {
            if (line != kHeaderLine) {
                return false;
            }
            sawHeader = true;
        } else if (line == kEndLine) {
            return start == contents.size();
        } else if (!ParseLine(line, values)) {
            return false;
        }
    }
    return false;
}

std::string Serialise(const SettingsMap& values) {
    std::string out(kHeaderLine);
    out += '\n';
    for (const auto& [key, value] : values) {
        switch (value.kind) {
            case SettingKind::kText:
                out += "T ";
                break;
            case SettingKind::kInteger:
                out += "I ";
                break;
            case SettingKind::kBytes:
                out += "B ";
                break;
        }
        AppendEscaped(&out, key);
        out += '=';
        AppendEscaped(&out, value.text);
        out += '\n';
    }
    out += kEndLine;
    out += '\n';
    return out;
}

// ---- the files ----

LoadResult Load(const std::string& path, SettingsMap* values) {
    values->clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? LoadResult::kMissing : LoadResult::kUnreadable;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        close(fd);
        return LoadResult::kUnreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        close(fd);
        return LoadResult::kUnreadable;
    }
    if (info.st_size > kMaxFileSize) {
        close(fd);
        return LoadResult::kDamaged;
    }
    std::string contents;
    char buffer[16384];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            close(fd);
            return LoadResult::kUnreadable;
        }
        if (n == 0) {
            break;
        }
        contents.append(buffer, static_cast<size_t>(n));
        if (contents.size() > static_cast<size_t>(kMaxFileSize)) {
            close(fd);
            return LoadResult::kDamaged;
        }
    }
    close(fd);
    if (!Parse(contents, values)) {
        values->clear();
        return LoadResult::kDamaged;
    }
    return LoadResult::kSound;
}

bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, const std::string& contents) {
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes contents beside path and renames it over path; on any failure the temporary file goes and
// path is untouched. With flush the contents are on disc before the rename, so that a crash cannot leave
// an empty file in place of the old one.
bool ReplaceFile(const std::string& path, const std::string& contents, bool flush) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool written = WriteAll(fd, contents);
    written = (!flush || fsync(fd) == 0) && written;
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string SettingsFile_Path(bool currentUser) {
    return FolderPath() + "/" + (currentUser ? kCurrentUserFile : kAnyUserFile);
}

bool SettingsFile_Read(bool currentUser, const std::u16string& key, SettingValue* value) {
    const auto lookUp = [&](const SettingsMap& values) {
        const auto found = values.find(key);
        if (found == values.end()) {
            return false;
        }
        *value = found->second;
        return true;
    };
    if (t_held.depth > 0) {
        if (lookUp(HeldFor(currentUser))) {
            return true;
        }
        const int scope = ScopeIndex(currentUser);
        if (!t_held.loaded[scope]) {
            std::lock_guard<std::mutex> guard(g_fileLock);
            // A missing, damaged or unreadable file leaves the map empty: it holds no values.
            Load(SettingsFile_Path(currentUser), &t_held.read[scope]);
            t_held.loaded[scope] = true;
        }
        return lookUp(t_held.read[scope]);
    }
    std::lock_guard<std::mutex> guard(g_fileLock);
    SettingsMap values;
    if (Load(SettingsFile_Path(currentUser), &values) != LoadResult::kSound) {
        return false;
    }
    return lookUp(values);
}

namespace {

// Stores the values in the scope's file in one read, change and replace.
bool StoreAll(bool currentUser, const SettingsMap& changes) {
    std::lock_guard<std::mutex> guard(g_fileLock);
    const std::string folder = FolderPath();
    if (!MakeFolders(folder)) {
        return false;
    }
    // The folder's lock makes read, change and replace one step against other processes of the program.
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return false;
    }
    while (flock(folderFd, LOCK_EX) != 0 && errno == EINTR) {
    }

    bool stored = false;
    SettingsMap values;
    const std::string path = SettingsFile_Path(currentUser);
    const LoadResult loaded = Load(path, &values);
    if (loaded != LoadResult::kUnreadable) {
        // A sound file that already holds every value is left as it is: the program writes its settings
        // back at the end of every run, mostly unchanged, and a replacement costs two flushes to disc.
        bool changed = loaded != LoadResult::kSound;
        for (const auto& [key, value] : changes) {
            const auto found = values.find(key);
            changed = changed || found == values.end() || found->second.kind != value.kind ||
                      found->second.text != value.text;
            values[key] = value;
        }
        if (!changed) {
            close(folderFd);
            return true;
        }
        // The flushes keep an earlier file's values through a crash. A file made for the first time has
        // none to keep: a crash leaves it missing or damaged, which reads as no values, as before the
        // write. The first run into a fresh store makes its settings file, and the two flushes, of the
        // file and of its folder, were about a twentieth of a one-page run.
        const bool flush = loaded != LoadResult::kMissing;
        stored = ReplaceFile(path, Serialise(values), flush);
        // The rename is durable only once the folder is on disc; the new file is in place either way.
        if (stored && flush) {
            fsync(folderFd);
        }
    }
    close(folderFd);  // also drops the lock
    return stored;
}

}  // namespace

bool SettingsFile_Write(bool currentUser, const std::u16string& key, const SettingValue& value) {
    if (!IsStorable(key, value)) {
        return false;
    }
    if (t_held.depth > 0) {
        HeldFor(currentUser)[key] = value;
        return true;
    }
    return StoreAll(currentUser, SettingsMap{{key, value}});
}

SettingsFile_Batch::SettingsFile_Batch() {
    t_held.depth += 1;
}

SettingsFile_Batch::~SettingsFile_Batch() {
    if (--t_held.depth > 0) {
        return;
    }
    for (int scope = 0; scope < 2; ++scope) {
        t_held.loaded[scope] = false;
        t_held.read[scope].clear();
    }
    for (const bool currentUser : {true, false}) {
        SettingsMap& held = HeldFor(currentUser);
        if (!held.empty()) {
            try {
                StoreAll(currentUser, held);
            } catch (const std::exception&) {
                // No memory to build the file: it stays as it was, as after any failed write.
            }
            held.clear();
        }
    }
}
