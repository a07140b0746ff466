// Every message key that the program's code names must have a text of its own in the shipped tables: a
// key found in no table would show the user the bare key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "foundation/messages/messages.h"
#include "foundation/text/wide_adapters.h"
#include "platform/roots/roots.h"
#include "platform/strings/string_resources.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> KeysNamedInSources() {
    // Finds whole quoted literals only, in comments as well as in code: a key quoted in a header
    // comment needs a text too, while one pieced together at run time goes unnoticed. The group
    // leaves out the quotes.
    const std::regex keyPattern("\"((?:ER|MGS)_[A-Za-z0-9_]+)\"");
    std::set<std::string> keys;
    for (const auto& entry : fs::recursive_directory_iterator(TESSARELLE_SOURCE_DIR)) {
        const fs::path& path = entry.path();
        const std::string text = path.string();
        // Matched anywhere in the full path, so a source tree that itself lies below a folder
        // whose name starts with "build" yields no keys at all.
        if (!entry.is_regular_file() || text.find("/build") != std::string::npos ||
            text.find("/tests/") != std::string::npos || text.find("/.git/") != std::string::npos) {
            continue;
        }
        const std::string ext = path.extension().string();
        if (ext != ".cpp" && ext != ".h") {
            continue;
        }
        std::ifstream in(path);
        std::stringstream buffer;
        buffer << in.rdbuf();
        const std::string source = buffer.str();
        for (std::sregex_iterator it(source.begin(), source.end(), keyPattern), end; it != end; ++it) {
            keys.insert((*it)[1].str());
        }
    }
    return keys;
}

TEST(MessageKeys, EveryKeyNamedInTheCodeHasItsOwnText) {
    Roots_SetResources(std::string(TESSARELLE_SOURCE_DIR) + "/resources");
    StringResources_Reset();
    const std::set<std::string> keys = KeysNamedInSources();
    // Without this check a scan that found nothing would pass, as the loop below would have
    // nothing to test.
    EXPECT_FALSE(keys.empty());
    for (const std::string& key : keys) {
        char16_t text[512];
        LoadStringByKey(nullptr, key.c_str(), text, 512);
        char16_t bare[512];
        u16from_ascii(bare, 512, key.c_str());
        // LoadStringByKey falls back to the key itself, so a result equal to the widened key means
        // that neither table has a text of its own for it. EXPECT lets the loop go on and name
        // every such key in one run.
        EXPECT_NE(u16cmp(text, bare), 0) << "no text for " << key;
        EXPECT_GT(u16len(text), 0u) << "empty text for " << key;
    }
    Roots_SetResources("");
    StringResources_Reset();
}

}  // namespace
