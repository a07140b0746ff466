// The headless export commands: relative paths are made absolute first, as every path named on the
// command line is; a score that is not there (or is no file) is reported as such, and a score document
// that does not open by the document's own key.
#include "output/export_command.h"

#include <cstdio>
#include <filesystem>

#include "documents/score_document/score_document.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "foundation/text/formatter.h"

int RunExportCommand(const std::string& out, const std::string& in, const char* failKey,
                     const std::function<const char*(const char16_t* path)>& write) {
    std::error_code ec;
    const std::string input = std::filesystem::absolute(in, ec).lexically_normal().string();
    const std::string output = std::filesystem::absolute(out, ec).lexically_normal().string();
    std::u16string input16;
    std::u16string output16;
    const char* key = nullptr;
    bool missing = false;  // the key's text names the score
    if (!Path_FromFileSystem(input, &input16) || !Path_FromFileSystem(output, &output16)) {
        key = failKey;
    } else if (!std::filesystem::is_regular_file(input, ec)) {
        // A score that is not there, or not a file, is named as such rather than called damaged.
        key = std::filesystem::exists(input, ec) ? "ER_notafile" : "ER_filenotfound";
        missing = true;
    } else if (OpenScoreDocument(input16.c_str(), true, false) != 1) {
        key = kErrBadScoreDocument;
    } else {
        key = write(output16.c_str());
    }
    if (key == nullptr) {
        return 0;
    }
    char16_t text[1024] = {};
    if (missing) {
        char16_t format[1024] = {};
        LoadStringByKey(nullptr, key, format, 1024);
        Str_Format(text, 1024, format, input16.c_str());
    } else {
        LoadStringByKey(nullptr, key, text, 1024);
    }
    std::fprintf(stderr, "%s: %s\n", key, Str_ToUTF8Static(text));
    return 1;
}
