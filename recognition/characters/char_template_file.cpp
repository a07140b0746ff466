// The character template file "TextChrs" and the developer text the templates are made from. The file is
// read whole and checked before anything is kept: the count must fit the file, every template may use at
// most ten strokes and its aspect bounds must have denominators, so that the classifier can trust it.
#include <cstring>
#include <vector>

#include "documents/page_store/bounded_file.h"
#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/messages.h"
#include "platform/data_files/data_file_load.h"
#include "recognition/characters/char_templates.h"
#include "recognition/templates/template_files.h"

// Keeps the single character template table and moves it between three forms: the records the
// classifier scores, packed binary entries of fixed size, and a text of plain numbers. Loading
// unpacks the file into a staging copy and then moves that into the table; saving runs the same
// layout backwards, so the unpacking and packing functions have to change together. Importing
// passes by the binary form and fills the table straight from the number reader. The count says
// how many records are valid, and loading and importing set the new one after the records are in
// place.
CharTemplateTableRecord CharTemplateTable;

namespace {

constexpr const char16_t* kCharFile = u"TextChrs";
constexpr long kLargestFile = 4L << 20;

// The bytes are joined by hand, so the result depends neither on the machine's byte order nor on
// the alignment of p: bytes 44, 1, 0, 0 give 300.
uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void PutLittle32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}

// A stroke takes 76 bytes: start zone, row band and column band at 0 to 11, the minimum sizes at
// 12 and 13, the mode word at 16, the centre zone at 20, four edge rules of 12 bytes from 24, and
// the word of ink and importance at 72.
void UnpackStroke(const uint8_t* p, CharStroke* s) {
    std::memcpy(s->startZone, p, 4);
    std::memcpy(s->rowBand, p + 4, 4);
    std::memcpy(s->columnBand, p + 8, 4);
    s->minWidth = p[12];
    s->minHeight = p[13];
    const uint32_t modes = Little32(p + 16);
    // Each mode has two bits, the horizontal one lowest: a word of 6 gives horizontal mode 2 and
    // vertical mode 1.
    s->horizontalMode = uint8_t(modes & 3);
    s->verticalMode = uint8_t((modes >> 2) & 3);
    std::memcpy(s->centreZone, p + 20, 4);
    for (int g = 0; g < 4; ++g) {
        const uint8_t* e = p + 24 + 12 * g;
        EdgeRule& rule = s->edges[g];
        std::memcpy(rule.closed, e, 2);
        std::memcpy(rule.closedPreferred, e + 2, 2);
        std::memcpy(rule.open, e + 4, 2);
        std::memcpy(rule.openPreferred, e + 6, 2);
        const uint32_t bits = Little32(e + 8);
        rule.direction = uint8_t(bits & 7);
        rule.bridging = (bits & 8) != 0;
    }
    const uint32_t colour = Little32(p + 72);
    s->ink = (colour & 1) != 0;
    s->importance = uint8_t((colour >> 1) & 3);
}

void PackStroke(const CharStroke& s, uint8_t* p) {
    std::memcpy(p, s.startZone, 4);
    std::memcpy(p + 4, s.rowBand, 4);
    std::memcpy(p + 8, s.columnBand, 4);
    p[12] = s.minWidth;
    p[13] = s.minHeight;
    // The masks keep a mode above 3 from spilling into its neighbour's bits.
    PutLittle32(p + 16, uint32_t(s.horizontalMode & 3) | uint32_t(s.verticalMode & 3) << 2);
    std::memcpy(p + 20, s.centreZone, 4);
    for (int g = 0; g < 4; ++g) {
        uint8_t* e = p + 24 + 12 * g;
        const EdgeRule& rule = s.edges[g];
        std::memcpy(e, rule.closed, 2);
        std::memcpy(e + 2, rule.closedPreferred, 2);
        std::memcpy(e + 4, rule.open, 2);
        std::memcpy(e + 6, rule.openPreferred, 2);
        PutLittle32(e + 8, uint32_t(rule.direction & 7) | (rule.bridging ? 8u : 0u));
    }
    PutLittle32(p + 72, (s.ink ? 1u : 0u) | uint32_t(s.importance & 3) << 1);
}

// False when the entry is not one the classifier can use.
bool UnpackTemplate(const uint8_t* p, CharTemplate* t) {
    *t = CharTemplate{};
    t->code = p[0];
    t->classByte = p[1];
    t->third = p[4];
    // An entry holds all ten stroke slots whatever its stroke count, so the fields after them have
    // fixed offsets: 8 + 10 x 76 = 768.
    for (int i = 0; i < kCharStrokes; ++i) {
        UnpackStroke(p + 8 + kCharStrokeBytes * i, &t->strokes[i]);
    }
    t->priority = p[768];
    t->strokeCount = p[769];
    std::memcpy(t->aspect, p + 772, 4);
    t->preferred = p[776] != 0;
    return t->strokeCount <= kCharStrokes && t->aspect[1] != 0 && t->aspect[3] != 0;
}

void PackTemplate(const CharTemplate& t, uint8_t* p) {
    // Some bytes of an entry belong to no field, and the caller reuses one uninitialised buffer,
    // so without this the file would carry leftover memory.
    std::memset(p, 0, kCharEntryBytes);
    p[0] = t.code;
    p[1] = t.classByte;
    p[4] = t.third;
    for (int i = 0; i < kCharStrokes; ++i) {
        PackStroke(t.strokes[i], p + 8 + kCharStrokeBytes * i);
    }
    p[768] = uint8_t(t.priority);
    p[769] = uint8_t(t.strokeCount);
    std::memcpy(p + 772, t.aspect, 4);
    p[776] = t.preferred ? 1 : 0;
}

void ReportDamaged() {
    DataLoad_Report([] { Msgs_Report(0, kErrBadDataFile, kCharFile); });
}

}  // namespace

void CharTemplates_Free() {
    // The records stay in memory; the count alone keeps readers off them, as in the index check of
    // Glyph_Score.
    CharTemplateTable.count = 0;
}

void CharTemplates_Load() {
    // Emptied first, so that each early return below leaves an empty table and not the one loaded
    // before.
    CharTemplates_Free();
    char16_t path[kPathCapacity];
    ResourcesPath(path, kCharFile);
    std::vector<uint8_t> bytes;
    const DataFileRead read = DataFile_ReadWhole(path, 4, kLargestFile, &bytes);
    if (read == DataFileRead::kNotOpened) {
        DataFile_ReportNotOpened(path);
        return;
    }
    if (read != DataFileRead::kRead) {
        ReportDamaged();
        return;
    }
    const uint32_t count = Little32(bytes.data());
    // A count past the table keeps the templates it has room for, after a word to the user.
    const uint32_t kept = count < uint32_t(kCharTemplates) ? count : uint32_t(kCharTemplates);
    // The check measures the templates kept, not the number stated: a file that claims 300 needs
    // 220 x 780 = 171600 bytes after its count. The subtraction relies on at least four bytes
    // having been read.
    if (uint64_t(kept) * kCharEntryBytes > bytes.size() - 4) {
        ReportDamaged();
        return;
    }
    // Staging keeps a file that turns out bad half way from touching the table. It is static
    // because the records take well over 100 KB, a lot for the stack.
    static CharTemplateTableRecord incoming;
    for (uint32_t i = 0; i < kept; ++i) {
        if (!UnpackTemplate(bytes.data() + 4 + size_t(i) * kCharEntryBytes, &incoming.templates[i])) {
            ReportDamaged();
            return;
        }
    }
    std::memcpy(CharTemplateTable.templates, incoming.templates, sizeof(CharTemplate) * kept);
    CharTemplateTable.count = int32_t(kept);
    if (count > uint32_t(kCharTemplates) - 1) {
        DataLoad_Report([] { Error_ReportText(nullptr, kTooManyCharsText); });
    }
}

bool CharTemplates_Save() {
    char16_t path[kPathCapacity];
    ResourcesPath(path, kCharFile);
    ReplacingFile file(path, 0);
    if (file.stream() == nullptr) {
        return false;
    }
    CheckedWriter out(file.stream());
    out.I32(CharTemplateTable.count);
    uint8_t entry[kCharEntryBytes];
    for (int32_t i = 0; i < CharTemplateTable.count; ++i) {
        PackTemplate(CharTemplateTable.templates[i], entry);
        out.Bytes(entry, kCharEntryBytes);
    }
    // Write errors are looked at once, here, so a write that fails early still lets the loop run
    // to its end.
    return file.Finish(out.ok());
}

// A written 0 and the end of the file give the same result, which callers cannot tell apart. Signs
// and letters are skipped, so -5 reads as 5.
uint8_t Text_ReadNumber(FILE* file) {
    int c = std::fgetc(file);
    for (;;) {
        if (c == EOF) {
            return 0;
        }
        if (c == '/') {
            do {
                c = std::fgetc(file);
            } while (c != EOF && c != '/');
            if (c == EOF) {
                return 0;
            }
            // Steps past the closing slash, which would otherwise be taken as the start of another
            // comment.
            c = std::fgetc(file);
            continue;
        }
        if (c == '\'') {
            const int quoted = std::fgetc(file);
            if (quoted == EOF) {
                return 0;
            }
            std::fgetc(file);  // the closing quote
            return uint8_t(quoted);
        }
        if (c >= '0' && c <= '9') {
            break;
        }
        c = std::fgetc(file);
    }
    uint32_t value = 0;
    while (c >= '0' && c <= '9') {
        // The mask stops a long row of digits from overflowing and does not change the low byte,
        // the part returned: 300 gives 44.
        value = (value * 10 + uint32_t(c - '0')) & 0xFFFF;
        c = std::fgetc(file);
    }
    return uint8_t(value);
}

bool CharTemplates_Import(const char16_t* path) {
    FILE* file = File_FOpen(path, u"rb");
    if (file == nullptr) {
        TemplateFilesFailed = true;
        return false;
    }
    int32_t n = 0;
    for (;;) {
        const uint8_t code = Text_ReadNumber(file);
        // No template can have code 0, so a written 0 ends the list just as the end of the text
        // does.
        if (code == 0) {
            break;
        }
        // Tested after a further code has been read, so a text of exactly 220 templates gives no
        // message.
        if (n == kCharTemplates) {
            Msgs_Report(0, kErrTooManyChars);
            break;
        }
        CharTemplate& t = CharTemplateTable.templates[n];
        t = CharTemplate{};
        t.code = code;
        const uint8_t kind = Text_ReadNumber(file);
        // The text may write 0 and 1 as short forms of class bytes 16 and 18; other numbers are
        // taken as they stand.
        t.classByte = kind == 0 ? 16 : kind == 1 ? 18 : kind;
        t.strokeCount = Text_ReadNumber(file);
        if (t.strokeCount > kCharStrokes) {
            t.strokeCount = kCharStrokes;
        }
        t.priority = Text_ReadNumber(file);
        for (uint8_t& a : t.aspect) {
            a = Text_ReadNumber(file);
        }
        t.preferred = Text_ReadNumber(file) != 0;
        for (int32_t s = 0; s < t.strokeCount; ++s) {
            CharStroke& k = t.strokes[s];
            uint8_t head[14];
            for (uint8_t& b : head) {
                b = Text_ReadNumber(file);
            }
            std::memcpy(k.startZone, head, 4);
            std::memcpy(k.rowBand, head + 4, 4);
            std::memcpy(k.columnBand, head + 8, 4);
            k.minWidth = head[12];
            k.minHeight = head[13];
            // The masks here and below match the bit widths of the packed form, so an imported
            // stroke does not change when it is saved and loaded again.
            k.horizontalMode = Text_ReadNumber(file) & 3;
            k.verticalMode = Text_ReadNumber(file) & 3;
            for (uint8_t& b : k.centreZone) {
                b = Text_ReadNumber(file);
            }
            k.ink = Text_ReadNumber(file) != 0;
            k.importance = Text_ReadNumber(file) & 3;
            for (EdgeRule& rule : k.edges) {
                uint8_t r[8];
                for (uint8_t& b : r) {
                    b = Text_ReadNumber(file);
                }
                std::memcpy(rule.closed, r, 2);
                std::memcpy(rule.closedPreferred, r + 2, 2);
                std::memcpy(rule.open, r + 4, 2);
                std::memcpy(rule.openPreferred, r + 6, 2);
                rule.direction = Text_ReadNumber(file) & 7;
                rule.bridging = Text_ReadNumber(file) != 0;
            }
        }
        ++n;
    }
    std::fclose(file);
    CharTemplateTable.count = n;
    return true;
}
