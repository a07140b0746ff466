// The lyric syllables of one note, numbered into lines by their vertical place so that the topmost verse
// is line 0 whatever the order of the items in the stream, and written out verse by verse.
#pragma once

#include <list>

#include "output/niff/text_descriptions.h"

class CTSLyricList {
public:
    virtual ~CTSLyricList() = default;
    // Writes one lyric; the base writes nothing (the NIFF list adds its chunk).
    virtual void WriteLyric(const CNiffDescriptionTextLyric&) {}
    // Keeps a copy whose line is the number of listed lyrics placed higher; those at or below it move down.
    void AddLyric(const CNiffDescriptionTextLyric& lyric);
    void WriteLines();
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::list<CNiffDescriptionTextLyric>& Entries() const { return entries_; }

private:
    std::list<CNiffDescriptionTextLyric> entries_;
};

class CMXMLLyricList : public CTSLyricList {
public:
    explicit CMXMLLyricList(CMXMLWriter* writer) : writer_(writer) {}
    void WriteLyric(const CNiffDescriptionTextLyric& lyric) override;

private:
    CMXMLWriter* writer_;
};
