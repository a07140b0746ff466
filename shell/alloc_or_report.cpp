// Allocation with a report by message key.
#include "shell/alloc_or_report.h"

#include "foundation/memory_blocks.h"
#include "foundation/messages/messages.h"
#include "foundation/text/formatter.h"

namespace {

// Tries the allocation first and turns to the message table only after a failure, so a caller that
// passes a null key gets 0 with nothing shown.
constexpr int kMessageUnits = 512;
constexpr int kPieceUnits = 64;

}  // namespace

int AllocOrReport(void** anchor, long bytes, const char* key, int addQuit) {
    // A null anchor or a count of zero or less never reaches Mem_Alloc and is handled as a failed
    // allocation, message included.
    if (anchor != nullptr && bytes > 0 && Mem_Alloc(anchor, bytes)) {
        return 1;
    }
    if (key == nullptr) {
        return 0;
    }
    if (addQuit != 1) {
        Msgs_Report(0, key);
        return 0;
    }
    char16_t text[kMessageUnits];
    char16_t hyphen[kPieceUnits];
    char16_t quit[kMessageUnits];
    Msgs_Lookup(key, text, kMessageUnits);
    Msgs_Lookup("MGS_spacedhyphen", hyphen, kPieceUnits);
    Msgs_Lookup("MGS_quit", quit, kMessageUnits);
    char16_t whole[kMessageUnits];
    Str_Format(whole, kMessageUnits, u"%s%s%s", text, hyphen, quit);
    Msgs_ReportText(0, whole);
    return 0;
}
