// The black-and-white warning, shown through the toolbox as a notice with one check box.
#include "shell/image_prep_dialog.h"

#include <string>

#include "foundation/messages/messages.h"
#include "platform/toolbox/toolbox.h"
#include "shell/reading_settings.h"

namespace {

// Builds a notice from message-table texts, runs it with a check box that starts from the stored
// setting, and stores the box's state when the notice returns.
constexpr int kTextUnits = 512;

std::u16string Text(const char* key) {
    char16_t text[kTextUnits];
    Msgs_Lookup(key, text, kTextUnits);
    return text;
}

}  // namespace

void ImagePrepDialog() {
    AlertRequest request;
    request.message = Text("MGS_bwwarning");
    request.title = Text("MGS_message");
    request.buttons = AlertButtons::kOk;
    request.key = "MGS_bwwarning";
    // The setting is a number and the box a bool: a stored 2 goes in as true and, left so, comes
    // back as 1.
    bool showAgain = ReadingSettings.showBWWarning != 0;
    Toolbox_Get().RunCheckBoxNotice(request, Text("MGS_bwwarncheck"), &showAgain);
    ReadingSettings.showBWWarning = showAgain ? 1 : 0;
}
