// The MusicXML writer's output side: the file written under a temporary name and renamed over the target
// only when every write and the close succeeded, the nesting depth and its indentation, the element
// writers with their exact byte forms, optional sections that open only when content is written into
// them, and the escaping of texts into 7-bit character data that XML 1.0 accepts. The musical state that
// the measure, note and direction writers keep lives in the same object (musicxml_writer.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/files/save_target.h"

class CXmlOutput;

// An element that is opened only when content is written into it; sections nest through their outer link.
class CXMLOptionalSection {
public:
    explicit CXMLOptionalSection(const char* name) : name_(name) {}
    virtual ~CXMLOptionalSection() = default;
    virtual void Open(CXmlOutput& writer);
    virtual void Close(CXmlOutput& writer);
    bool IsOpen() const { return open_; }
    const char* Name() const { return name_; }

private:
    friend class CXmlOutput;
    const char* name_;
    bool open_ = false;
    CXMLOptionalSection* outer_ = nullptr;
};

// The title texts of the header: 0 work title, 1 composer, 2 lyricist, 3 rights. The first text set wins.
class CMXMLHeaderTexts {
public:
    void SetOnce(int index, const std::u16string& text);
    const std::u16string& Get(int index) const;
    bool IsSet(int index) const { return index >= 0 && index < 4 && set_[index]; }

private:
    std::u16string texts_[4];
    bool set_[4] = {false, false, false, false};
};

// The escaped form of a text: quotes, ampersands and angle brackets as entities, every other unit outside
// the plain set as a character reference "&#x%04x;". Controls that XML 1.0 forbids (below 32 other than
// tab, line feed and carriage return, and the non-characters U+FFFE and U+FFFF) are dropped; a surrogate
// pair becomes one reference to its character and a lone surrogate half "?".
std::string EscapeText(const char16_t* text);
std::string EscapeText(const std::u16string& text);

class CXmlOutput {
public:
    CXmlOutput() = default;
    CXmlOutput(const CXmlOutput&) = delete;
    CXmlOutput& operator=(const CXmlOutput&) = delete;
    virtual ~CXmlOutput();

    // Creates the temporary file beside path; false (after the file layer's report) when it cannot.
    bool Open(const char16_t* path);
    // Flushes and closes; on success renames the temporary file over the target. False, with the target
    // untouched and the temporary file removed, when any write or the close failed.
    bool Close();
    // Closes and removes the temporary file: the target keeps what it had.
    void Abandon();
    bool Failed() const { return failed_; }
    // Output kept in memory instead of a file (tests and the benchmark).
    void OpenInMemory() { memory_ = true; }
    const std::string& Memory() const { return buffer_; }

    int Depth() const { return depth_; }
    void SetDepth(int depth) { depth_ = depth; }

    void WriteIndent();
    void WriteOpenTag(const char* name, const char* trailer);
    void WriteEmptyTag(const char* name);
    void WriteEmptyTagWithValue(const char* name, const char* value, const char* prefix, const char* suffix);
    void WriteEmptyTagWithNumber(const char* name, int n, const char* prefix, const char* suffix);
    void WriteOpenTagWithValue(const char* name, const char* value, const char* prefix, const char* suffix,
                               const char* trailer);
    void WriteOpenTagWithNumber(const char* name, int n, const char* prefix, const char* suffix,
                                const char* trailer);
    void WriteCloseTag(const char* name, bool noIndent);
    void BeginElement(const char* name);
    void BeginElementWithValue(const char* name, const char* value, const char* prefix, const char* suffix);
    void BeginElementWithNumber(const char* name, int n, const char* prefix, const char* suffix);
    void EndElement(const char* name);
    // A null text writes the empty-element tag; any other text (empty included) one line with its content.
    void WriteTextElement(const char* name, const char16_t* text, const char* closeName = nullptr);
    void WriteAsciiElement(const char* name, const char* text, const char* closeName = nullptr);
    void WriteCharElement(const char* name, char16_t unit, const char* closeName = nullptr);
    void WriteNumberElement(const char* name, int n, const char* closeName = nullptr);
    void WriteRaw(const char* text, const char* trailer);

    void PushSection(CXMLOptionalSection& section);
    void PopSection();
    void OpenSections();
    CXMLOptionalSection* CurrentSection() const { return current_; }

private:
    void Put(const char* text);
    void Put(const std::string& text) { buffer_ += text; }
    void PutNumber(int n);
    void FlushBuffer(bool force);

    FILE* file_ = nullptr;
    SaveTarget save_;  // while a file is open, or written and not yet put in its place
    std::string buffer_;
    bool memory_ = false;
    bool failed_ = false;
    int depth_ = 0;
    CXMLOptionalSection* current_ = nullptr;
};
