// Lyric lines as a ranking by vertical position: of equal positions the one added later takes the line of
// the earlier one, which moves down.
#include "output/readers/lyric_lines.h"

#include "output/musicxml/musicxml_writer.h"

void CTSLyricList::AddLyric(const CNiffDescriptionTextLyric& lyric) {
    int32_t line = 0;
    for (const CNiffDescriptionTextLyric& entry : entries_) {
        if (entry.y > lyric.y) {
            ++line;
        }
    }
    for (CNiffDescriptionTextLyric& entry : entries_) {
        if (entry.line >= line) {
            ++entry.line;
        }
    }
    entries_.push_back(lyric);
    entries_.back().line = line;
}

void CTSLyricList::WriteLines() {
    const int count = Count();
    for (int line = 0; line < count; ++line) {
        for (const CNiffDescriptionTextLyric& entry : entries_) {
            if ((entry.line & 0xFF) == line) {
                WriteLyric(entry);
            }
        }
    }
}

void CMXMLLyricList::WriteLyric(const CNiffDescriptionTextLyric& lyric) {
    lyric.WriteXmlDirection(*writer_);
}
