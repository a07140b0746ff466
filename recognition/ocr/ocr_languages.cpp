// The kit's language table, the scan for installed languages and the letters that each language adds to
// the base characters; the recognition task hands those letters to the engine's own text reader.
#include "recognition/ocr/ocr_languages.h"

#include <dirent.h>

#include <cstring>
#include <set>
#include <string>

#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/text/formatter.h"
#include "foundation/text/text_conversion.h"

// Ties each numeric language code to a three-letter kit name, an engine data file and a set of
// extra letters. ScanOcrLanguages goes through all codes, looks for each data file and publishes
// the result in these atomic flags, which other threads may read meanwhile. The flags start at
// zero, so no language counts as installed until a scan has run. OcrLanguageCharacters works from
// the letter table alone and does not consult the flags.
std::atomic<uint8_t> OcrLanguageAvailable[kOcrLanguageCodes];

namespace {

struct LanguageName {
    int32_t code;
    const char* name;
};

// The codes have gaps (47 to 50, 101, 105 to 114, 126 and 127), so an entry's position is not its
// code: the entry after 46 is 51. Look entries up through NameOf, never by index. Each name must
// stay exactly three letters long, because OcrLanguage_Paths copies a fixed four bytes.
constexpr LanguageName kLanguageNames[] = {
    {0, "eng"},   {1, "grm"},   {2, "frn"},   {3, "spn"},   {4, "itl"},   {5, "brt"},   {6, "swd"},
    {7, "dan"},   {8, "nrw"},   {9, "dut"},   {10, "prt"},  {11, "brz"},  {12, "gal"},  {13, "ice"},
    {14, "grk"},  {15, "cze"},  {16, "hun"},  {17, "pol"},  {18, "rom"},  {19, "slk"},  {20, "cro"},
    {21, "ser"},  {22, "sln"},  {23, "lux"},  {24, "fin"},  {25, "trk"},  {26, "rus"},  {27, "bye"},
    {28, "ukr"},  {29, "mac"},  {30, "bul"},  {31, "est"},  {32, "lit"},  {33, "afr"},  {34, "alb"},
    {35, "cat"},  {36, "iri"},  {37, "sco"},  {38, "bas"},  {39, "bre"},  {40, "cor"},  {41, "fri"},
    {42, "nyn"},  {43, "ind"},  {44, "mal"},  {45, "swa"},  {46, "tag"},  {51, "que"},  {52, "aym"},
    {53, "far"},  {54, "fru"},  {55, "grn"},  {56, "hai"},  {57, "rhe"},  {58, "sar"},  {59, "kur"},
    {60, "ceb"},  {61, "bem"},  {62, "cha"},  {63, "fij"},  {64, "gan"},  {65, "han"},  {66, "ido"},
    {67, "int"},  {68, "kic"},  {69, "kan"},  {70, "mlg"},  {71, "mao"},  {72, "may"},  {73, "min"},
    {74, "nah"},  {75, "nya"},  {76, "run"},  {77, "sam"},  {78, "sho"},  {79, "som"},  {80, "sot"},
    {81, "sun"},  {82, "tah"},  {83, "ton"},  {84, "tsw"},  {85, "wol"},  {86, "xho"},  {87, "zap"},
    {88, "jav"},  {89, "pie"},  {90, "occ"},  {91, "man"},  {92, "tok"},  {93, "bis"},  {94, "hil"},
    {95, "kap"},  {96, "bal"},  {97, "bik"},  {98, "ilo"},  {99, "mad"},  {100, "war"}, {102, "sel"},
    {103, "ltn"}, {104, "lav"}, {115, "esp"}, {116, "mlt"}, {117, "zul"}, {118, "afa"}, {119, "ast"},
    {120, "azl"}, {121, "lub"}, {122, "pap"}, {123, "tat"}, {124, "tur"}, {125, "wel"}, {128, "mex"},
    {129, "bsl"}, {130, "bsc"}, {131, "mol"}, {132, "tet"}, {133, "swg"}, {134, "kaz"}, {135, "mon"},
    {136, "uzb"},
};

// In a row of letters, a unit kRangeTo between two units stands for every unit from the first to the second.
constexpr char16_t kRangeTo = 0xFFFF;

// Up to three languages share one row. Unused slots hold -1, which is no code in the name table,
// and the letters end at a zero unit.
struct LetterRow {
    int32_t codes[3];
    const char16_t* letters;
};

// A language without a row, such as 5 or 38, adds nothing to the base characters. A code should
// stand in one row only, since the lookup stops at the first match.
constexpr LetterRow kLetterRows[] = {
    {{1, -1, -1}, u"ÄÖÜßäöüÆæŒœ"},
    {{2, -1, -1}, u"ÀÂÇÈÉÊËÎÏÔÙÛÜàâçèéêëîïôùûüŒœ"},
    {{3, 87, -1}, u"¡¿ÁÉÍÑÓÚáéíñóú"},
    {{4, -1, -1}, u"ÀÈÉÌÒÙàçèéìòù"},
    {{6, -1, -1}, u"ÄÅÖäåö"},
    {{7, 8, 42}, u"ÅÆØåæø"},
    {{9, -1, -1}, u"ÀÁÄÇÈÉÊËÎÏÓÖÛÜàáäçèéêëïîóöûü"},
    {{10, 11, -1}, u"ÀÁÂÃÇÉÊÍÓÔÕÚÜàáâãçéêíóôõúü"},
    {{12, -1, -1}, u"¡¿ÀÁÂÃÇÉÊÍÑÓÔÕÚàáâãçéêíñóôõú"},
    {{13, -1, -1}, u"ÁÆÉÍÐÓÖÚÝÞáæéíðóöúýþ"},
    {{14, -1, -1},
     u"\u0386\u0388\uFFFF\u038A\u038C\u038E\u038F\u0391\uFFFF\u03A1\u03A3\uFFFF\u03AF"
     u"\u03B1\uFFFF\u03CE"},
    {{15, -1, -1}, u"ÁÉÍÓÚÝáéíóúýČčĎďĚěŇňŘřŠšŤťŮůŽž"},
    {{16, -1, -1}, u"ÁÉÍÓÖÚÜáéíóöúüŐőŰű"},
    {{17, -1, -1}, u"ÓóĄąĆćĘęŁłŃńŚśŹźŻż"},
    {{18, -1, -1}, u"ÂÎâîĂăŞşŢţ"},
    {{19, -1, -1}, u"ÁÄÉÍÓÔÚÝáäéíóôúýČčĎďĽľŇňŔŕŠšŤťŽž"},
    {{20, -1, -1}, u"ĆćČčĐđŠšŽž"},
    {{21, -1, -1},
     u"\u042F\uFFFF\u044F\u0451\u0452\u0458\uFFFF\u045B\u045F\u0401\u0404\u0406\u0407"
     u"\u0410\uFFFF\u0429\u042C\u042E"},
    {{22, -1, -1}, u"ČčŠšŽž"},
    {{23, -1, -1}, u"ÀÂÄÇÈÉÊËÌÍÎÏÔÖÙÛÜàâäçèéêëîïôöùûü"},
    {{24, -1, -1}, u"ÁÅÖáåö"},
    {{25, -1, -1}, u"ÇÔÖÜçôöüĞğİıŞş"},
    {{26, -1, -1}, u"\u0402\u0408\uFFFF\u040B\u040F\u0401\u0410\uFFFF\u044F\u0451"},
    {{27, -1, -1}, u"\u0401\u0406\u040E\u0410\uFFFF\u044F\u0451\u0456\u045E"},
    {{28, -1, -1},
     u"\u0401\u0404\u0406\u0407\u0410\uFFFF\u0429\u042C\u042E\uFFFF\u0449\u044C\u044E"
     u"\u044F\u0451\u0454\u0456\u0457"},
    {{29, -1, -1},
     u"\u0403\u0405\u0408\uFFFF\u040A\u040C\u040F\uFFFF\u0428\u0430\uFFFF\u0438\u043A"
     u"\uFFFF\u0448\u0453\u0455\u0458\uFFFF\u045A\u045C\u045F"},
    {{30, -1, -1}, u"\u0401\u0410\uFFFF\u044F\u0451"},
    {{31, -1, -1}, u"ÄÕÖÜäõöü"},
    {{32, -1, -1}, u"ĄąČčĖėĘęĮįŠšŪūŲųŽž"},
    {{33, -1, -1}, u"ÁÉÊËÏÓáéêëïó"},
    {{34, -1, -1}, u"ÇËçë"},
    {{35, -1, -1}, u"¡¿ÀÇÈÉÌÏÑÒÓÚÜàçèéêìïñòóúü"},
    {{36, -1, -1}, u"ÁÉÍÓÚáéíóú"},
    {{37, -1, -1}, u"ÀÁÈÌÒÓÙàáèìòóù"},
    {{39, -1, -1}, u"ÊÑÚêÑú"},
    {{40, 58, -1}, u"ÀÈÌÒÙàèìòù"},
    {{41, -1, -1}, u"ÂÊËÔÚÛâêëôúû"},
    {{46, -1, -1}, u"ÀÁÂÉÊÍÎÒÓÔÚÛàáâéêíîòóôúû"},
    {{51, -1, -1}, u"Ññ"},
    {{52, -1, -1}, u"¡¿ÁÄÉÍÏÑÓÚáäéíïñóú"},
    {{53, -1, -1}, u"ÁÆÐÍÓØÚÝáæðíóøúý"},
    {{54, -1, -1}, u"ÀÂÈÊÌÎÒÔàâèêìîòô"},
    {{56, -1, -1}, u"ÈÉÒèéò"},
    {{57, -1, -1}, u"ÀÂÈÊÒÖÜàâèêòöü"},
    {{59, -1, -1}, u"ÇÊÎÛçêîûŞş"},
    {{62, -1, -1}, u"äåñÄÅÑ"},
    {{72, -1, -1}, u"ÁÂÉÍÎÔÛáâéíîôû"},
    {{73, -1, -1}, u"Ēē"},
    {{77, -1, -1}, u"ĀĪŌŪāīōū"},
    {{78, -1, -1}, u"ÀÁÈÉÌÍÒÓÙÚàáèéìíòóùú"},
    {{80, 84, -1}, u"Šš"},
    {{81, -1, -1}, u"Ěě"},
    {{82, -1, -1}, u"ÂÊÏÔâêïô"},
    {{85, -1, -1}, u"ÀÂÈÉÊËÑÓÔÛàâèéêëñóôû"},
    {{86, -1, -1}, u"ÄËÏÖÜäëïöü"},
    {{90, -1, -1}, u"ÀÁÇÈÉÍÒÓÚàáçèéíòóú"},
    {{91, -1, -1}, u"Çç"},
    {{98, -1, -1}, u"ÁÍÚáíú"},
    {{102, -1, -1}, u"ĆČĐŠŽćčđšž"},
    {{103, -1, -1}, u"ÆæŒœ"},
    {{104, -1, -1}, u"ĀāČčĒēĢģĪīĶķĻļŅņŖŗŠšÜüŪūŽž"},
};

// Gives null for a code in one of the table's gaps as well as for one outside it, so callers test
// the result before using it.
const char* NameOf(int32_t code) {
    for (const LanguageName& l : kLanguageNames) {
        if (l.code == code) {
            return l.name;
        }
    }
    return nullptr;
}

const char16_t* LettersOf(int32_t code) {
    for (const LetterRow& row : kLetterRows) {
        for (int32_t c : row.codes) {
            if (c == code) {
                return row.letters;
            }
        }
    }
    return nullptr;
}

}  // namespace

// name needs room for four chars and each path for kOcrPathUnits units. On a false return the
// outputs may be partly filled: name is already written when the engine has no matching language
// or the folder cannot be found. Callers should use them only after true.
bool OcrLanguage_Paths(char* name, char16_t* ytrPath, char16_t* ocrPath, int32_t code) {
    const char* found = NameOf(code);
    if (found == nullptr) {
        return false;
    }
    // Three letters and the terminating zero, for example "eng" and its end.
    std::memcpy(name, found, 4);
    // Both of the kit's files of a language are one data file of the engine here.
    const char* engineName = OcrKit_TesseractName(found);
    char16_t folder[kFrameworksPathUnits];
    if (engineName == nullptr || !Path_LibraryFrameworks(folder)) {
        return false;
    }
    const char16_t* data = Str_FromSystemText(engineName, false, 0);
    Str_Format(ytrPath, kOcrPathUnits, u"%s/%s.traineddata", folder, data);
    if (!Path_LibraryFrameworks(folder)) {
        return false;
    }
    data = Str_FromSystemText(engineName, false, 0);
    Str_Format(ocrPath, kOcrPathUnits, u"%s/%s.traineddata", folder, data);
    return true;
}

namespace {

// The names in the languages' data folder, or false when it cannot be listed.
bool ListDataFolder(std::set<std::string>* names) {
    char16_t folder[kFrameworksPathUnits];
    if (!Path_LibraryFrameworks(folder)) {
        return false;
    }
    DIR* listing = opendir(Path_ToFileSystem(folder).c_str());
    if (listing == nullptr) {
        return false;
    }
    while (const dirent* entry = readdir(listing)) {
        // The name is copied into the set at once, because the next readdir may overwrite the
        // entry. The "." and ".." entries also land here, but they match no name ending in
        // ".traineddata".
        names->insert(entry->d_name);
    }
    closedir(listing);
    return true;
}

}  // namespace

void ScanOcrLanguages() {
    // A language whose file is not in the folder cannot be opened: the folder is listed once, and only
    // the files it holds are opened, instead of trying every language's path (most are not installed).
    std::set<std::string> listed;
    // An empty folder and an unreadable one differ: the first gives true with no names, so every
    // language is marked missing without a file test; the second gives false and sends each code
    // through the slower path below.
    const bool haveListing = ListDataFolder(&listed);
    for (int32_t i = 0; i < kOcrLanguageCodes; ++i) {
        char name[4];
        char16_t ytr[kOcrPathUnits];
        char16_t ocr[kOcrPathUnits];
        bool present = false;
        if (haveListing) {
            const char* kitName = NameOf(i);
            const char* engineName = kitName != nullptr ? OcrKit_TesseractName(kitName) : nullptr;
            // The order of the tests matters. The null check must come before the std::string is
            // built from engineName, and the paths are formatted only for a listed file.
            // FileExists still has the last word, so a listed name alone does not mark a language
            // as installed.
            present = engineName != nullptr && listed.count(std::string(engineName) + ".traineddata") != 0 &&
                      OcrLanguage_Paths(name, ytr, ocr, i) && FileExists(ytr);
        } else {
            // A folder may refuse to be listed and still allow its files to be opened by path, so
            // each language is tried singly here.
            present = OcrLanguage_Paths(name, ytr, ocr, i) && FileExists(ytr);
        }
        // Each entry is settled before it is written: a reader on the recognition task never sees a
        // language that is installed as missing for the time of the scan.
        OcrLanguageAvailable[i].store(present ? 1 : 0);
    }
}

// Returns a zero-terminated list that the caller owns. Code 0 gives null, not an empty list, so
// callers must handle both results. Any other code gives at least the base characters, even when
// it has no letter row or no name.
std::unique_ptr<char16_t[]> OcrLanguageCharacters(int32_t code) {
    if (code == 0) {
        return nullptr;
    }
    std::unique_ptr<char16_t[]> list(new char16_t[kOcrCharacterUnits]());
    int n = 0;
    auto put = [&list, &n](char16_t unit) {
        // The last slot is kept for the terminator. Units that no longer fit are dropped silently,
        // so n never exceeds kOcrCharacterUnits - 1 and the final write of zero stays inside the
        // array.
        if (n < kOcrCharacterUnits - 1) {
            list[n++] = unit;
        }
    };
    for (char16_t c = u'0'; c <= u'9'; ++c)
        put(c);
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        put(c);
    for (char16_t c = u'a'; c <= u'z'; ++c)
        put(c);
    // These two runs and the string below cover the ASCII punctuation except ^, `, | and ~. With
    // 62 letters and digits, 15 and 7 units from the runs and 12 from the string, the base set
    // comes to 96 units.
    for (char16_t c = 0x21; c <= 0x2F; ++c)
        put(c);
    for (char16_t c = 0x3A; c <= 0x40; ++c)
        put(c);
    for (char16_t c : u"[\\]_{}«°»€£¥") {
        // The loop runs over the literal as an array, which includes its closing zero; storing
        // that would end the list before the language's own letters.
        if (c != 0)
            put(c);
    }
    if (const char16_t* letters = LettersOf(code)) {
        for (const char16_t* p = letters; *p != 0; ++p) {
            // p[2] is read only when p[1] is the marker and therefore not the end of the string,
            // so the look-ahead stays inside the literal.
            if (p[1] == kRangeTo && p[2] != 0) {
                // 0x0388, marker, 0x038A puts 0x0388, 0x0389 and 0x038A. The end of a range must
                // lie below 0xFFFF, or the 16-bit counter would wrap and the loop would not
                // finish.
                for (char16_t c = p[0]; c <= p[2]; ++c)
                    put(c);
                // Moves to the range's last unit, and the loop's own step then goes past it.
                // Without this the marker and the last unit would be put as letters.
                p += 2;
            } else {
                put(*p);
            }
        }
    }
    // For code 91, with two letters of its own, the zero goes to index 98 if the array has room
    // for them all.
    list[n] = 0;
    return list;
}
