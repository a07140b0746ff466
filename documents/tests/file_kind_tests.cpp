// The kind of a file without an extension: from its Finder type where the file system keeps one, else
// from its first bytes.
#include <gtest/gtest.h>

#include <string>

#include "documents/file_kind.h"
#include "documents/tests/picture_test_support.h"

namespace {

// Checks two ways of naming a file's kind by writing a few bytes to a file in the fixture's folder
// and comparing the extension that comes back. GetFileKind gets only the path and fills the
// buffer, while PictureKindByContent also reads the extension already in the buffer and may
// replace it. The cases of a table share one file name, so each must write its bytes before it
// asks.
class FileKindTest : public picture_test::PictureTest {};

TEST_F(FileKindTest, FirstBytesNameTheKind) {
    struct Case {
        std::string bytes;
        std::u16string extension;
    };
    // The explicit length 8 keeps the zero byte and what follows it; built from the bare literal,
    // the string would end after "II*".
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
        // Starting from "stale" shows that an unknown kind clears the buffer, not merely leaves it
        // alone.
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
    // A non-zero result means the type could not be stored, so there is nothing to test.
    if (File_SetType(At16("typed").c_str(), kKindTiff) != 0) {
        GTEST_SKIP() << "this file system keeps no extended attributes";
    }
    char16_t extension[kFileKindExtensionUnits];
    GetFileKind(At16("typed").c_str(), extension);
    EXPECT_EQ(std::u16string(extension), u".tif");
}

}  // namespace

namespace {

TEST_F(FileKindTest, APictureExtensionGivesWayToThePictureItsBytesShow) {
    struct Case {
        std::u16string named;
        std::string bytes;
        std::u16string extension;
    };
    const Case kCases[] = {
        {u".tif", "\xFF\xD8\xFF\xE0rest", u".jpg"},
        {u".TIF", "\xFF\xD8\xFF\xE1rest", u".jpg"},  // an Exif JPEG too: its name already says picture
        {u".jpeg", std::string("II*\0rest", 8), u".tif"},
        {u".bmp", std::string("MM\0*rest", 8), u".tif"},
        {u".tif", "BM\x10\x00", u".bmp"},
        {u".tiff", std::string("II*\0rest", 8), u".tiff"},  // the same kind keeps its own spelling
        {u".jpeg", "\xFF\xD8\xFF\xDBrest", u".jpeg"},
        {u".tif", "neither", u".tif"},                    // left to its reader to refuse
        {u".pdf", std::string("II*\0rest", 8), u".pdf"},  // not a picture extension
        {u"", std::string("II*\0rest", 8), u""},
    };
    for (const Case& c : kCases) {
        picture_test::WriteBytes(At("file"), c.bytes);
        char16_t extension[16] = {};
        // copy adds no terminator; stopping at 15 of the 16 zeroed units leaves one.
        c.named.copy(extension, 15);
        PictureKindByContent(At16("file").c_str(), extension, 16);
        EXPECT_EQ(std::u16string(extension), c.extension) << c.bytes;
    }
}

}  // namespace
