// The PDF import's dialogs as toolbox text alerts: the resolution and the page range are typed into a
// text field, the password into one that hides it. The password is copied into the import's buffer and
// every other copy of it here is cleared before it is let go.
#include "shell/pdf_dialogs.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "documents/pictures/pdf_import.h"
#include "foundation/messages/messages.h"
#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"
#include "foundation/text/wide_adapters.h"
#include "platform/toolbox/toolbox.h"
#include "shell/scan_settings.h"

namespace {

constexpr int kTextUnits = 512;

std::u16string Text(const char* key) {
    char16_t text[kTextUnits];
    Msgs_Lookup(key, text, kTextUnits);
    return text;
}

bool IsDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

bool IsSeparator(char16_t unit) {
    return unit == u',' || unit == u';' || unit == u' ' || unit == u'\t';
}

// A whole number of at most nine digits at *at, or -1 (nothing there, or too large to be a page).
int ReadNumber(const std::u16string& text, size_t* at) {
    const size_t start = *at;
    int64_t value = 0;
    while (*at < text.size() && IsDigit(text[*at])) {
        value = value * 10 + (text[*at] - u'0');
        ++*at;
        if (*at - start > 9) {
            value = -1;
            while (*at < text.size() && IsDigit(text[*at])) {
                ++*at;
            }
            break;
        }
    }
    return *at == start ? -1 : static_cast<int>(value);
}

void SkipSpaces(const std::u16string& text, size_t* at) {
    while (*at < text.size() && (text[*at] == u' ' || text[*at] == u'\t')) {
        ++*at;
    }
}

}  // namespace

void PdfPageRange_Select(const char16_t* text, int count, unsigned char* selected) {
    if (text == nullptr || selected == nullptr) {
        return;
    }
    const std::u16string range = text;
    size_t at = 0;
    while (at < range.size()) {
        if (IsSeparator(range[at])) {
            ++at;
            continue;
        }
        int first = ReadNumber(range, &at);
        int last = first;
        size_t dash = at;
        SkipSpaces(range, &dash);
        if (dash < range.size() && range[dash] == u'-') {
            at = dash + 1;
            SkipSpaces(range, &at);
            last = ReadNumber(range, &at);
        }
        // An item that is not a number or a range of numbers is passed over to the next separator.
        if (first < 0 || last < 0 || (at < range.size() && !IsSeparator(range[at]))) {
            while (at < range.size() && !IsSeparator(range[at])) {
                ++at;
            }
            continue;
        }
        if (first > last) {
            std::swap(first, last);
        }
        for (int page = std::max(first, 1); page <= last && page <= count; ++page) {
            selected[page - 1] = 1;
        }
    }
}

void PdfProcessingDialog() {
    char16_t value[16];
    Str_Format(value, 16, u"%d", ScanSettings.resolution);
    std::u16string field = value;
    if (!Toolbox_Get().RunTextAlert(Text("MGS_pdfresolution"), &field)) {
        return;
    }
    size_t at = 0;
    SkipSpaces(field, &at);
    const int resolution = ReadNumber(field, &at);
    SkipSpaces(field, &at);
    if (resolution < 0 || at != field.size()) {
        return;
    }
    ScanSettings.resolution = std::max(resolution, kPdfLowestResolution);
}

bool PdfPasswordDialog() {
    AlertRequest request;
    char16_t prompt[kTextUnits];
    const std::u16string format = Text("MGS_pdfpassword");
    Str_Format(prompt, kTextUnits, format.c_str(), Path_LeafName(PdfImport.path));
    request.message = prompt;
    request.title = Text("MGS_message");
    request.buttons = AlertButtons::kOkCancel;
    request.key = "MGS_pdfpassword";
    std::u16string typed;
    const bool ok = Toolbox_Get().RunPasswordAlert(request, &typed);
    explicit_bzero(PdfImport.password, sizeof PdfImport.password);
    if (ok) {
        // A password longer than the buffer could never be the right one once cut: it is taken whole or
        // not at all.
        if (typed.size() < size_t(kPdfPasswordUnits)) {
            typed.copy(PdfImport.password, typed.size());
        }
    }
    explicit_bzero(typed.data(), typed.size() * sizeof(char16_t));
    return ok;
}

bool PdfPageSelectionDialog() {
    const int count = std::clamp(PdfImport.pageCount, 0, kPdfMaxPages);
    char16_t prompt[kTextUnits];
    const std::u16string format = Text("MGS_pdfpages");
    Str_Format(prompt, kTextUnits, format.c_str(), count);
    char16_t range[32];
    Str_Format(range, 32, u"1-%d", count);
    std::u16string field = range;
    if (!Toolbox_Get().RunTextAlert(prompt, &field)) {
        return false;
    }
    PdfPageRange_Select(field.c_str(), count, PdfImport.selected);
    return true;
}
