// The element writers print into a buffer that goes to the file in large blocks; every block write and
// the close are checked, and only a complete file is renamed over the target, so a failed export never
// leaves a broken file where a good one was.
#include "output/musicxml/xml_writer.h"

#include <cstring>
#include <string>
#include <utility>

#include "foundation/files/file_stream.h"
#include "foundation/files/paths.h"
#include "foundation/messages/check_or_throw.h"

namespace {

// FlushBuffer without force leaves the buffer alone below 65536 bytes. The size is tested only
// when a closing tag has been written, so a block can be longer than this.
constexpr size_t kFlushBlock = 1 << 16;
// Get returns a reference, so its empty result must be an object that outlives the call.
const std::u16string kEmptyText;

void Check(bool ok) {
    CheckFailure failure;
    CheckFailure_Make(&failure, 0, 0);
    CheckOrThrow(ok, failure);
}

// Units written as they stand besides letters and digits.
bool IsPlainUnit(char16_t u) {
    // This bound comes before the cast to char below, which would otherwise fold a wide unit onto
    // an unrelated ASCII character.
    if (u < 32 || u > 127) {
        return false;
    }
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) {
        return true;
    }
    // strchr also matches the terminating zero of its list, hence the test for 0. Backslash,
    // backquote and the vertical bar are not in the list, so EscapeText writes them as references:
    // a backslash becomes "&#x005c;".
    return std::strchr(" !$%^*()-=_+[]{};'#:@~,./?", static_cast<char>(u)) != nullptr && u != 0;
}

// Pads to at least four hex digits, so a tab becomes "&#x0009;". The longest case, "&#x10ffff;",
// takes 10 characters and a terminator, which fits the 16 bytes.
void AppendReference(std::string* out, uint32_t code) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "&#x%04x;", static_cast<unsigned>(code));
    *out += buffer;
}

}  // namespace

// ---- Header texts -----------------------------------------------------------------------------------

void CMXMLHeaderTexts::SetOnce(int index, const std::u16string& text) {
    // An index outside 0 to 3 is ignored just like a second text for the same slot. An empty text
    // also counts as set and blocks later ones.
    if (index < 0 || index >= 4 || set_[index]) {
        return;
    }
    texts_[index] = text;
    set_[index] = true;
}

const std::u16string& CMXMLHeaderTexts::Get(int index) const {
    return index >= 0 && index < 4 && set_[index] ? texts_[index] : kEmptyText;
}

// ---- Escaping ---------------------------------------------------------------------------------------

std::string EscapeText(const char16_t* text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    for (const char16_t* p = text; *p != 0; ++p) {
        const char16_t u = *p;
        if (IsPlainUnit(u)) {
            out += static_cast<char>(u);
            continue;
        }
        switch (u) {
            case u'"':
                out += "&quot;";
                continue;
            case u'&':
                out += "&amp;";
                continue;
            case u'<':
                out += "&lt;";
                continue;
            case u'>':
                out += "&gt;";
                continue;
            default:
                break;
        }
        // The tab, line feed and carriage return pass this test and reach the final
        // AppendReference, so a line break in a text is written as "&#x000a;" and does not break
        // the line in the file.
        if (u < 32 && u != 9 && u != 10 && u != 13) {
            continue;
        }
        if (u == 0xFFFE || u == 0xFFFF) {
            continue;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            // Reading p[1] stays inside the text even at its last unit, because the terminating
            // zero follows it and is no low surrogate.
            if (p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
                // Each half carries 10 bits above the base 0x10000. For D834 DD1E this gives
                // 0x10000 + (0x34 << 10) + 0x11E = 0x1D11E, written "&#x1d11e;". The extra step of
                // p keeps the low half from being seen again as a lone one.
                AppendReference(&out, 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00));
                ++p;
            } else {
                out += '?';
            }
            continue;
        }
        if (u >= 0xDC00 && u <= 0xDFFF) {
            out += '?';
            continue;
        }
        AppendReference(&out, u);
    }
    return out;
}

// Goes through c_str(), so a zero unit inside the string ends the escaped text there.
std::string EscapeText(const std::u16string& text) {
    return EscapeText(text.c_str());
}

// ---- Optional sections ------------------------------------------------------------------------------

void CXMLOptionalSection::Open(CXmlOutput& writer) {
    // Works outwards first, so the enclosing elements are written before this one and the tags
    // nest properly. An outer section that is already open ends the climb, since its own outer
    // sections were opened before it.
    if (outer_ != nullptr && !outer_->open_) {
        outer_->Open(writer);
    }
    writer.BeginElement(name_);
    open_ = true;
}

void CXMLOptionalSection::Close(CXmlOutput& writer) {
    writer.EndElement(name_);
    // Clearing the flag lets the same object be pushed and opened again later.
    open_ = false;
}

// Pushing the section that is already innermost changes nothing, so two such pushes need a single
// PopSection. A section further out in the chain must not be pushed again, since relinking its
// outer_ would turn the chain into a ring. The section is held by address and must live until it
// is popped.
void CXmlOutput::PushSection(CXMLOptionalSection& section) {
    if (&section == current_) {
        return;
    }
    section.outer_ = current_;
    current_ = &section;
}

void CXmlOutput::PopSection() {
    Check(current_ != nullptr);
    CXMLOptionalSection* popped = current_;
    // The outer section becomes current before the closing tag is written. A section that got no
    // content was not opened, so it leaves no trace in the output.
    current_ = popped->outer_;
    if (popped->open_) {
        popped->Close(*this);
    }
}

// To be called before content is written inside a section; the element writers do not do it
// themselves. It fails when no section has been pushed.
void CXmlOutput::OpenSections() {
    Check(current_ != nullptr);
    if (!current_->open_) {
        current_->Open(*this);
    }
}

// ---- File -------------------------------------------------------------------------------------------

CXmlOutput::~CXmlOutput() {
    // After a Close that got as far as closing the file, file_ is null and save_ has been emptied,
    // so this no longer refers to the finished target.
    Abandon();
}

bool CXmlOutput::Open(const char16_t* path) {
    // A name of our own beside the target, so the rename stays within one file system.
    save_ = SaveTarget_For(path, u".tmp-export");
    file_ = File_Open(save_.WritePath().c_str(), 0x80, true, 0);
    failed_ = file_ == nullptr;
    return file_ != nullptr;
}

void CXmlOutput::FlushBuffer(bool force) {
    // In memory mode the buffer is the result that Memory() hands out, so even a forced flush must
    // leave it whole.
    if (memory_ || (!force && buffer_.size() < kFlushBlock)) {
        return;
    }
    if (file_ != nullptr && !buffer_.empty() && !failed_) {
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
            // A short write marks the whole export as failed. Later blocks are then skipped but
            // still cleared below, so the buffer does not go on growing, and Close reports the
            // failure.
            failed_ = true;
        }
    }
    buffer_.clear();
}

bool CXmlOutput::Close() {
    if (memory_) {
        return true;
    }
    if (file_ == nullptr) {
        return false;
    }
    FlushBuffer(true);
    // fwrite may only have filled the C library's own buffer, so a full disk can first show up
    // here or in the close that follows. Both results must be known before the rename.
    if (std::fflush(file_) != 0) {
        failed_ = true;
    }
    FileError* closed = File_Close(file_);
    file_ = nullptr;
    if (closed != nullptr) {
        failed_ = true;
    }
    // Emptying save_ first means that a later Abandon, such as the one in the destructor, does not
    // act on this target again.
    const SaveTarget save = std::exchange(save_, SaveTarget{});
    // Reached with the file already closed, and skipped after a failure, so an incomplete file
    // does not replace the target.
    if (!failed_ && !SaveTarget_Finish(save)) {
        failed_ = true;
    }
    if (failed_) {
        SaveTarget_Abandon(save);
        return false;
    }
    return true;
}

void CXmlOutput::Abandon() {
    if (file_ != nullptr) {
        File_Close(file_);
        file_ = nullptr;
    }
    SaveTarget_Abandon(std::exchange(save_, SaveTarget{}));
    // This also drops text collected in memory mode. Depth and the section chain keep their
    // values.
    buffer_.clear();
}

// ---- Element writers --------------------------------------------------------------------------------

void CXmlOutput::Put(const char* text) {
    buffer_ += text;
}

void CXmlOutput::PutNumber(int n) {
    // The longest int, "-2147483648", takes 11 characters and a terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", n);
    buffer_ += digits;
}

// One space per level; a depth of 0 or less writes none.
void CXmlOutput::WriteIndent() {
    if (depth_ > 0) {
        buffer_.append(static_cast<size_t>(depth_), ' ');
    }
}

void CXmlOutput::WriteOpenTag(const char* name, const char* trailer) {
    WriteIndent();
    Put("<");
    Put(name);
    Put(">");
    Put(trailer);
}

void CXmlOutput::WriteEmptyTag(const char* name) {
    WriteIndent();
    Put("<");
    Put(name);
    Put(" />\r\n");
}

// The quote follows name directly, so name must hold both the element and its attribute: "tie
// type" with value "start" gives <tie type="start" />. The prefix goes inside the quotes before
// the value. The suffix follows the closing quote, so further attributes in it need their own
// leading space. Nothing is escaped here.
void CXmlOutput::WriteEmptyTagWithValue(const char* name, const char* value, const char* prefix,
                                        const char* suffix) {
    WriteIndent();
    Put("<");
    Put(name);
    Put("=\"");
    Put(prefix);
    Put(value);
    Put("\"");
    Put(suffix);
    Put(" />\r\n");
}

void CXmlOutput::WriteEmptyTagWithNumber(const char* name, int n, const char* prefix, const char* suffix) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", n);
    WriteEmptyTagWithValue(name, digits, prefix, suffix);
}

// Builds the tag as WriteEmptyTagWithValue does but leaves the element open. The trailer is a line
// break for a container, or empty when content follows on the same line.
void CXmlOutput::WriteOpenTagWithValue(const char* name, const char* value, const char* prefix,
                                       const char* suffix, const char* trailer) {
    WriteIndent();
    Put("<");
    Put(name);
    Put("=\"");
    Put(prefix);
    Put(value);
    Put("\"");
    Put(suffix);
    Put(">");
    Put(trailer);
}

void CXmlOutput::WriteOpenTagWithNumber(const char* name, int n, const char* prefix, const char* suffix,
                                        const char* trailer) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", n);
    WriteOpenTagWithValue(name, digits, prefix, suffix, trailer);
}

void CXmlOutput::WriteCloseTag(const char* name, bool noIndent) {
    if (!noIndent) {
        WriteIndent();
    }
    Put("</");
    Put(name);
    Put(">\r\n");
    // The regular flush point: the other element writers only append to the buffer.
    FlushBuffer(false);
}

void CXmlOutput::BeginElement(const char* name) {
    WriteOpenTag(name, "\r\n");
    // Raised after the tag is written, so the tag stands at the outer depth and its content one
    // space further in. Each Begin call needs one EndElement, which lowers the depth before
    // writing and so lines up with the opening tag.
    ++depth_;
}

void CXmlOutput::BeginElementWithValue(const char* name, const char* value, const char* prefix,
                                       const char* suffix) {
    WriteOpenTagWithValue(name, value, prefix, suffix, "\r\n");
    ++depth_;
}

void CXmlOutput::BeginElementWithNumber(const char* name, int n, const char* prefix, const char* suffix) {
    WriteOpenTagWithNumber(name, n, prefix, suffix, "\r\n");
    ++depth_;
}

void CXmlOutput::EndElement(const char* name) {
    --depth_;
    WriteCloseTag(name, false);
}

// closeName serves opening tags that carry attributes: with name "words xml:lang" extended by its
// value, the closing tag must still be plain "words". It is not used for a null text, which has no
// closing tag.
void CXmlOutput::WriteTextElement(const char* name, const char16_t* text, const char* closeName) {
    if (text == nullptr) {
        WriteEmptyTag(name);
        return;
    }
    WriteOpenTag(name, "");
    Put(EscapeText(text));
    WriteCloseTag(closeName != nullptr ? closeName : name, true);
}

// The text goes out unescaped, so it must hold no markup characters; texts of unknown content
// belong in WriteTextElement.
void CXmlOutput::WriteAsciiElement(const char* name, const char* text, const char* closeName) {
    WriteOpenTag(name, "");
    Put(text);
    WriteCloseTag(closeName != nullptr ? closeName : name, true);
}

void CXmlOutput::WriteCharElement(const char* name, char16_t unit, const char* closeName) {
    WriteOpenTag(name, "");
    // The unit's 8-bit form: the writers pass letters only.
    buffer_ += static_cast<char>(unit < 128 ? unit : '?');
    WriteCloseTag(closeName != nullptr ? closeName : name, true);
}

void CXmlOutput::WriteNumberElement(const char* name, int n, const char* closeName) {
    WriteOpenTag(name, "");
    PutNumber(n);
    WriteCloseTag(closeName != nullptr ? closeName : name, true);
}

// Adds no indentation or escaping, leaves the depth alone and does not flush; the caller supplies
// complete bytes including line breaks.
void CXmlOutput::WriteRaw(const char* text, const char* trailer) {
    Put(text);
    Put(trailer);
}
