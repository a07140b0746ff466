// The kind of a file without an extension: from its Finder type where the file system keeps one, else
// from its first bytes.
#include <gtest/gtest.h>

#include <string>

#include "documents/file_kind.h"
#include "documents/tests/picture_test_support.h"

namespace {

class FileKindTest : public picture_test::PictureTest {};

TEST_F(FileKindTest, FirstBytesNameTheKind) {
    struct Case {
        std::string bytes;
        std::u16string extension;
    };
    const Case kCases[] = {
        {std::string("II*\0rest", 8), u".tif"},
        {std::string("MM\0*rest", 8), u".tif"},
        {"\xFF\xD8\xFF\xE0rest", u".jpg"},
        {"%PDF-1.4", u".pdf"},
        {"BM\x10\x00", u".bmp"},
        {"\xFF\xD8\xFF\xE1rest", u""},
        {"MThd", u""},
        {"II", u""},
        {"", u""},
    };
    for (const Case& c : kCases) {
        picture_test::WriteBytes(At("file"), c.bytes);
        char16_t extension[kFileKindExtensionUnits] = u"stale";
        GetFileKind(At16("file").c_str(), extension);
        EXPECT_EQ(std::u16string(extension), c.extension);
    }
    char16_t extension[kFileKindExtensionUnits] = u"stale";
    GetFileKind(At16("missing").c_str(), extension);
    EXPECT_EQ(std::u16string(extension), u"");
}

TEST_F(FileKindTest, FinderTypeComesBeforeTheBytes) {
    picture_test::WriteBytes(At("typed"), "%PDF but typed as a TIFF");
    if (File_SetType(At16("typed").c_str(), kKindTiff) != 0) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    char16_t extension[kFileKindExtensionUnits];
    GetFileKind(At16("typed").c_str(), extension);
    EXPECT_EQ(std::u16string(extension), u".tif");
}

}  // namespace
