// Finder type and creator of the files the program writes, kept in user extended attributes, and the
// look-up of outside notation programs by creator. Linux has no application registry to ask: the
// look-up is still made once per run, as the transfer code expects, and finds nothing.
#include <sys/xattr.h>

#include <cstdint>
#include <string>

#include "foundation/files/file_refs.h"
#include "foundation/files/paths.h"

namespace {

// Setters turn a path into its file system name and store two four-byte codes on the file as
// extended attributes; the getter reads them back under the same two names. The codes come from
// the table of kinds or straight from the caller. Separately, one shared record keeps the result
// of the program look-up: OstinelInstalled fills it on its first call, and Ostinel_Facts hands it
// out as it stands without starting a look-up.
constexpr char kTypeAttribute[] = "user.quorvalen.type";
constexpr char kCreatorAttribute[] = "user.quorvalen.creator";
constexpr uint32_t kOstinelCreator = FourCharCode("OSTN");
constexpr int kNewestTransferFormat = 5;

struct KindCodes {
    int kind;
    uint32_t type;
    uint32_t creator;
};

constexpr KindCodes kKinds[] = {
    {kKindScore, FourCharCode("SCMS"), kAppSignature},
    {kKindPict, FourCharCode("PICT"), FourCharCode("ttxt")},
    {kKindTiff, FourCharCode("TIFF"), kAppSignature},
    {kKindMusicXml, FourCharCode("MXML"), kAppSignature},
    {kKindNiff, FourCharCode("NIFF"), kAppSignature},
    {kKindMidi, FourCharCode("Midi"), kAppSignature},
    {kKindMovie, FourCharCode("MooV"), FourCharCode("ttxt")},
};

OstinelFacts& Facts() {
    static OstinelFacts facts;
    return facts;
}

// The bytes go out most significant first, so the stored form does not depend on the machine:
// 0x01020304 is stored as 01 02 03 04. Flag 0 lets setxattr create the attribute or replace an
// existing one.
bool SetCode(const std::string& path, const char* attribute, uint32_t code) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(code >> 24),
                                    static_cast<unsigned char>(code >> 16),
                                    static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    return setxattr(path.c_str(), attribute, bytes, sizeof bytes, 0) == 0;
}

bool GetCode(const std::string& path, const char* attribute, uint32_t* code) {
    unsigned char bytes[4];
    *code = 0;
    // Exactly four bytes are accepted: a longer value makes getxattr fail and a shorter one
    // returns a smaller count. Either way the code stays 0.
    if (getxattr(path.c_str(), attribute, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) {
        return false;
    }
    *code = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

}  // namespace

int File_SetType(const char16_t* path, int kind) {
    for (const KindCodes& codes : kKinds) {
        if (codes.kind != kind) {
            continue;
        }
        std::string target = Path_ToFileSystem(path);
        // The creator is tried only after the type is stored, so -1 can leave a new type beside
        // the old creator.
        bool stored =
            SetCode(target, kTypeAttribute, codes.type) && SetCode(target, kCreatorAttribute, codes.creator);
        return stored ? 0 : -1;
    }
    return -1;
}

int File_SetTypeAndCreator(const char16_t* path, uint32_t type, uint32_t creator) {
    std::string target = Path_ToFileSystem(path);
    return SetCode(target, kTypeAttribute, type) && SetCode(target, kCreatorAttribute, creator) ? 0 : -1;
}

bool File_GetType(const char16_t* path, uint32_t* type, uint32_t* creator) {
    std::string target = Path_ToFileSystem(path);
    uint32_t typeCode;
    uint32_t creatorCode;
    // Both attributes are read before the results are combined; a file with just one still gives
    // true, with 0 for the other code.
    bool hasType = GetCode(target, kTypeAttribute, &typeCode);
    bool hasCreator = GetCode(target, kCreatorAttribute, &creatorCode);
    if (type != nullptr) {
        *type = typeCode;
    }
    if (creator != nullptr) {
        *creator = creatorCode;
    }
    return hasType || hasCreator;
}

int GetFSSpecFromAppCreator(uint32_t creator, FSSpec* specOut) {
    (void)creator;
    (void)specOut;
    return kRefAppNotFound;
}

const OstinelFacts& Ostinel_Facts() {
    return Facts();
}

bool OstinelInstalled() {
    OstinelFacts& facts = Facts();
    // The flag records that the look-up was made, not that it succeeded, so a failed one is not
    // repeated.
    if (!facts.tested) {
        facts.tested = true;
        facts.transferFormat = kNewestTransferFormat;
        facts.majorVersion = 0;
        FSSpec application;
        ++facts.lookups;
        // A found program would also give its major version; nothing can be found here.
        facts.found = GetFSSpecFromAppCreator(kOstinelCreator, &application) == kRefOk;
    }
    return facts.found;
}

bool OtherNotationProgramInstalled() {
    Facts().otherProgramTested = true;
    return false;
}
