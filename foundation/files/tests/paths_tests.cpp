// Path conversion, the system's folder paths under roots pointed at temporary folders, splitting,
// the POSIX calls on 16-bit paths, file types and the outside-program look-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cstring>
#include <string>

#include "foundation/files/paths.h"
#include "foundation/tests/file_test_support.h"
#include "platform/roots/roots.h"

namespace {

using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::U16;
using file_test::WriteBytes;

TEST(Paths, ConversionToTheFileSystem) {
    struct Case {
        std::u16string path;
        std::string converted;
    };
    // A path without a leading "/" is put under "/volumes/", and the empty path gives that prefix
    // alone.
    const Case kCases[] = {
        {u"/a/b", "/a/b"},
        {u"x/y", "/volumes/x/y"},
        {u"", "/volumes/"},
        {u"/caf\u00e9/\u4e2d", "/caf\xc3\xa9/\xe4\xb8\xad"},
        {u"/\U0001D11E.tif", "/\xf0\x9d\x84\x9e.tif"},  // a surrogate pair is one character
        {u"/bad\xd800", "/bad?"},                       // a lone surrogate has no UTF-8 form
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Path_ToFileSystem(c.path.c_str()), c.converted);
        char out[64];
        Filename_MacToPosix(c.path.c_str(), out, sizeof out);
        EXPECT_STREQ(out, c.converted.c_str());
    }
    // Never cut: a path that does not fit is written empty.
    char small[5];
    Filename_MacToPosix(u"/abcdef", small, sizeof small);
    EXPECT_STREQ(small, "");
    Filename_MacToPosix(u"/abc", small, sizeof small);
    EXPECT_STREQ(small, "/abc");

    std::u16string back;
    EXPECT_TRUE(Path_FromFileSystem("/caf\xc3\xa9/\xf0\x9d\x84\x9e", &back));
    EXPECT_EQ(back, u"/caf\u00e9/\U0001D11E");
    // The byte ff never occurs in UTF-8, and c0 af is a two-byte spelling of "/", which UTF-8
    // forbids. Both must be refused, not replaced, unlike the lone surrogate in the other
    // direction.
    EXPECT_FALSE(Path_FromFileSystem("/bad\xff", &back));
    EXPECT_FALSE(Path_FromFileSystem("/overlong\xc0\xaf", &back));

    EXPECT_STREQ(Str_ToUTF8Static(u"\u00e9t\u00e9"), "\xc3\xa9t\xc3\xa9");
    std::u16string longText(300, u'\u00e9');  // 600 bytes: cut at a character boundary
    // 510 bytes are 255 whole characters of two bytes each; an odd count would mean that the last
    // one was cut in half.
    EXPECT_EQ(std::strlen(Str_ToUTF8Static(longText.c_str())), 510u);
}

TEST(Paths, SplitAndExtensions) {
    struct Case {
        std::u16string path;
        std::u16string folder, name, extension;
    };
    // The folder keeps its final "/" and the extension its dot. Only the last dot after the last
    // "/" counts, so "b.c" stays whole in the folder and "name.tar.gz" splits before ".gz".
    const Case kCases[] = {
        {u"/a/b.c/name.ext", u"/a/b.c/", u"name", u".ext"},
        {u"/a/b.c/name", u"/a/b.c/", u"name", u""},
        {u"name.tar.gz", u"", u"name.tar", u".gz"},
        {u"/a/", u"/a/", u"", u""},
        {u"", u"", u"", u""},
    };
    for (const Case& c : kCases) {
        // Starts out non-empty, so the check below shows that the drive part is really written as
        // empty.
        char16_t drive[256] = u"x";
        char16_t folder[256], name[256], extension[256];
        File_SplitPath(c.path.c_str(), drive, folder, name, extension);
        EXPECT_EQ(std::u16string(drive), u"");
        EXPECT_EQ(std::u16string(folder), c.folder);
        EXPECT_EQ(std::u16string(name), c.name);
        EXPECT_EQ(std::u16string(extension), c.extension);
    }
    File_SplitPath(u"/a/b", nullptr, nullptr, nullptr, nullptr);  // every part may be skipped
    std::u16string longName(400, u'n');
    char16_t name[256];
    File_SplitPath((u"/f/" + longName).c_str(), nullptr, nullptr, name, nullptr);
    // Here a part that is too long is cut to fit, 255 units and the terminator, whereas the path
    // conversion gives nothing at all.
    EXPECT_EQ(std::u16string(name).size(), 255u);

    // Without an extension the answer is the index of the end of the path, 6 here, so the caller
    // can always read a string from there. In "/a/c.d" the dot is at index 4.
    EXPECT_EQ(Path_ExtensionOf(u"/a.b/c"), 6);
    EXPECT_EQ(Path_ExtensionOf(u"/a/c.d"), 4);
    struct Kind {
        const char16_t* path;
        int kind;
    };
    // The match is case-sensitive: ".BMP" has a kind and ".bmp" gives 0. So do a missing or empty
    // extension, a dot in a folder's name and a control character.
    for (const Kind& k :
         {Kind{u"/p/x.BMP", 1692}, Kind{u"/p/x.OPM", 315}, Kind{u"/p/x.DAT", 4093}, Kind{u"/p/x.bmp", 0},
          Kind{u"/p/x", 0}, Kind{u"/p.BMP/x", 0}, Kind{u"/p/x.", 0}, Kind{u"/p/x.\x01", 0}}) {
        EXPECT_EQ(File_KindFromExtension(k.path), k.kind) << Str_ToUTF8Static(k.path);
    }
}

class PathsUnderRoots : public ::testing::Test {
protected:
    void SetUp() override {
        Roots_SetDataHome(root_.At("data"));
        Roots_SetExecutableFolder(root_.At("bin"));
        Roots_SetResources(root_.At("res"));
        // Must follow the setters, so that the folder paths come from the roots just set and not
        // from those of an earlier test.
        File_InitFolders();
    }
    void TearDown() override {
        Roots_SetDataHome("");
        Roots_SetExecutableFolder("");
        Roots_SetResources("");
        File_InitFolders();
    }
    // Calls any of the path makers that share this signature with a buffer of the full capacity
    // they expect, and hands back a string that can be compared directly.
    std::u16string Path(void (*make)(char16_t*, const char16_t*), const char16_t* name) {
        char16_t out[kPathCapacity];
        make(out, name);
        return out;
    }
    TempFolder root_;
};

TEST_F(PathsUnderRoots, FolderPaths) {
    const std::u16string data = U16(root_.At("data"));
    const std::u16string store = data + u"/Quorvalen/MusicPages_v5/";
    EXPECT_EQ(std::u16string(File_ProgramFolder()), U16(root_.At("bin/")));
    EXPECT_EQ(std::u16string(File_DocumentsFolder()), data + u"/Quorvalen");
    EXPECT_EQ(Path(SupportFileName, u"x.bundle"), U16(root_.At("bin/x.bundle")));
    EXPECT_EQ(Path(ResourcesPath, u"GeneralMIDI.txt"), U16(root_.At("res/GeneralMIDI.txt")));
    EXPECT_EQ(Path(MakeMusicPagesFileName, u"!Index"), store + u"!Index");
    EXPECT_EQ(Path(MakeMusicPagesFileName2, u"a"), store + u"a");
    EXPECT_EQ(Path(DocumentsFileName, u"a"), store + u"a");

    char16_t out[kPathCapacity];
    BackupFilePath(out);
    EXPECT_EQ(std::u16string(out), store + u"_BackupFile_");
    BackupScorePath(out);
    EXPECT_EQ(std::u16string(out), store + u"BackupScore.qcx");
    StateFilePath(out);
    EXPECT_EQ(std::u16string(out), store + u"ScrivletState");
    ScoreFilePath(out, u"Song", true);
    EXPECT_EQ(std::u16string(out), store + u"Song.qcx");
    ScoreFilePath(out, u"Song", false);
    EXPECT_EQ(std::u16string(out), store + u"Song.svt");
    // The extension follows bit 0x800: set gives ".qcx", clear gives ".svt". Bit 0x40 is on in
    // both calls and makes no difference to it.
    ScoreFilePathOf(out, u"Ink", 0x800 | 0x40);
    EXPECT_EQ(std::u16string(out), store + u"Ink.qcx");
    ScoreFilePathOf(out, u"Ink", 0x40);
    EXPECT_EQ(std::u16string(out), store + u"Ink.svt");

    // A name that would not fit gives no path at all rather than a cut one.
    std::u16string huge(kPathCapacity, u'n');
    // The name alone fills the capacity and leaves no room for the folder or the terminator. Since
    // out still holds the previous path, the empty result also shows that it was overwritten.
    MakeMusicPagesFileName(out, huge.c_str());
    EXPECT_EQ(std::u16string(out), u"");

    EXPECT_TRUE(Path_ApplicationSupport(out));
    EXPECT_EQ(std::u16string(out), data);
    char16_t cut[5];
    // This call does cut: with room for 5 it stores the first 4 units and a terminator, and still
    // answers true.
    EXPECT_TRUE(Path_ExecutableFolder(5, cut));
    EXPECT_EQ(std::u16string(cut), U16(root_.At("bin")).substr(0, 4));
}

TEST_F(PathsUnderRoots, UserFolders) {
    // Copied into a string before setenv, which may invalidate the pointer that getenv returned.
    std::string savedHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", root_.path().c_str(), 1);
    // An inherited setting could otherwise decide the answer in place of HOME.
    unsetenv("XDG_DOCUMENTS_DIR");
    setenv("TMPDIR", root_.At("tmp").c_str(), 1);
    char16_t out[kPathCapacity];
    // The checks up to the restoring of HOME are all EXPECT, because a failed ASSERT would return
    // early and leave later tests with the temporary folder as home. Note that the temporary
    // folder's path ends in "/" and the documents folder's does not.
    EXPECT_TRUE(Path_DocumentsFolder(out));
    EXPECT_EQ(std::u16string(out), U16(root_.At("Documents")));
    EXPECT_TRUE(Path_TemporaryFolder(out));
    EXPECT_EQ(std::u16string(out), U16(root_.At("tmp/")));
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("TMPDIR");
}

TEST_F(PathsUnderRoots, PosixCallsAnswerTheirRealResults) {
    const std::u16string a = root_.At16("a");
    const std::u16string b = root_.At16("b");
    WriteBytes(root_.At("a"), "12345");
    EXPECT_EQ(File_Rename(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(ReadBytes(root_.At("b")), "12345");
    EXPECT_EQ(File_Rename(a.c_str(), b.c_str()), -1);  // a is gone
    EXPECT_EQ(File_Rename(b.c_str(), root_.At16("no/such/folder/b").c_str()), -1);
    // A failed rename must leave its source as it was.
    EXPECT_EQ(ReadBytes(root_.At("b")), "12345");

    EXPECT_EQ(File_Truncate(b.c_str(), 2), 0);
    EXPECT_EQ(ReadBytes(root_.At("b")), "12");
    EXPECT_EQ(File_Truncate(a.c_str(), 2), -1);
    EXPECT_EQ(File_Access(b.c_str(), R_OK), 0);
    EXPECT_EQ(File_Access(a.c_str(), F_OK), -1);

    const std::u16string folder = root_.At16("made");
    EXPECT_EQ(File_MakeDir(folder.c_str()), 0);
    struct stat info;
    ASSERT_EQ(stat(root_.At("made").c_str(), &info), 0);
    // umask can only be read by setting it, so it is cleared for a moment and put back at once.
    mode_t mask = umask(0);
    umask(mask);
    // The folder is asked for with 0755 and the process mask takes bits away: a mask of 022 leaves
    // 0755, one of 077 leaves 0700.
    EXPECT_EQ(info.st_mode & 0777, 0755u & ~mask);
    EXPECT_EQ(File_MakeDir(folder.c_str()), -1);
    // The same call removes an empty folder as well as a file.
    EXPECT_EQ(File_Remove(folder.c_str()), 0);
    EXPECT_EQ(File_Remove(b.c_str()), 0);
    EXPECT_NE(File_Remove(b.c_str()), 0);
}

// Puts the first character in the highest byte, so "SCMS" gives 0x53434D53. The text must have at
// least four characters; the uint8_t casts keep a negative char from spilling into the higher
// bytes.
uint32_t Code(const char* text) {
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
           (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3]));
}

// The probe stays on the file it is tried on. It is therefore run on "score", leaving "movie"
// without attributes for the first File_GetType below.
bool UserAttributesWork(const std::string& path) {
    return setxattr(path.c_str(), "user.tessarelle.probe", "x", 1, 0) == 0;
}

TEST_F(PathsUnderRoots, TypeAndCreator) {
    WriteBytes(root_.At("movie"), "m");
    WriteBytes(root_.At("score"), "s");
    const std::u16string movie = root_.At16("movie");
    if (!UserAttributesWork(root_.At("score"))) {
        // Where attributes cannot be stored, setting a type has to report failure; the rest of the
        // test would have nothing to read back.
        EXPECT_NE(File_SetType(movie.c_str(), kKindMovie), 0);
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    }
    // Start at 1 so that the zeros below prove that a file without a type clears both answers.
    uint32_t type = 1;
    uint32_t creator = 1;
    EXPECT_FALSE(File_GetType(movie.c_str(), &type, &creator));
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(creator, 0u);

    EXPECT_EQ(File_SetType(movie.c_str(), kKindMovie), 0);
    EXPECT_TRUE(File_GetType(movie.c_str(), &type, &creator));
    EXPECT_EQ(type, FourCharCode("MooV"));
    EXPECT_EQ(creator, FourCharCode("ttxt"));
    // Larger than the value and zeroed: the attribute is four bytes without a terminator, and the
    // spare zeros let it be compared as a string. The bytes are stored in reading order, whatever
    // the host's byte order.
    char raw[8] = {};
    EXPECT_EQ(getxattr(root_.At("movie").c_str(), "user.quorvalen.type", raw, sizeof raw), 4);
    EXPECT_STREQ(raw, "MooV");

    EXPECT_NE(File_SetType(movie.c_str(), 999), 0);  // an unknown kind changes nothing
    EXPECT_TRUE(File_GetType(movie.c_str(), &type, &creator));
    EXPECT_EQ(type, FourCharCode("MooV"));

    const std::u16string score = root_.At16("score");
    struct Kind {
        int kind;
        const char* type;
    };
    // The kinds are set one after another on the same file, so each call must replace the type
    // before it. These five carry the program's own signature as creator, while the picture kind
    // below, like the movie, gets "ttxt".
    for (const Kind& k : {Kind{kKindScore, "SCMS"}, Kind{kKindTiff, "TIFF"}, Kind{kKindMusicXml, "MXML"},
                          Kind{kKindNiff, "NIFF"}, Kind{kKindMidi, "Midi"}}) {
        EXPECT_EQ(File_SetType(score.c_str(), k.kind), 0);
        File_GetType(score.c_str(), &type, &creator);
        EXPECT_EQ(type, Code(k.type)) << k.type;
        EXPECT_EQ(creator, kAppSignature);
    }
    EXPECT_EQ(File_SetType(score.c_str(), kKindPict), 0);
    File_GetType(score.c_str(), &type, &creator);
    EXPECT_EQ(type, FourCharCode("PICT"));
    EXPECT_EQ(creator, FourCharCode("ttxt"));
    EXPECT_NE(File_SetType(root_.At16("missing").c_str(), kKindScore), 0);
}

TEST(OutsidePrograms, OstinelIsLookedUpOncePerRun) {
    EXPECT_FALSE(OstinelInstalled());
    // Asked a second time on purpose: the count of 1 below shows that the answer was kept and the
    // search not repeated.
    EXPECT_FALSE(OstinelInstalled());
    const OstinelFacts& facts = Ostinel_Facts();
    EXPECT_TRUE(facts.tested);
    EXPECT_EQ(facts.lookups, 1);
    EXPECT_EQ(facts.transferFormat, 5);
    EXPECT_EQ(facts.majorVersion, 0);
    EXPECT_FALSE(OtherNotationProgramInstalled());
    // Checked after the call above, which is what has to set this flag.
    EXPECT_TRUE(Ostinel_Facts().otherProgramTested);
}

}  // namespace
