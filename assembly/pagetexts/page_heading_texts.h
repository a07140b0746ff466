// The readers that decide which texts above and below the music are the page's own texts: title, composer
// and lyricist credits, copyright notice and page foot text. The stave group's text pass offers them texts
// one at a time; decisions that need the whole page wait for the page's last stave group.
#pragma once

#include <cstdint>

#include "assembly/texts/text_records.h"
#include "score/staves/stave_records.h"

// The copyright sign that a bracketed C and "@" become.
constexpr char16_t kCopyrightSign = 169;

// Each reader answers true when it has dealt with the text. Texts read in the handwriting mode and texts
// of the engine's own reading are never page texts. Before the last group a page text is held back (kind
// 100, or its kind unchanged) so that the last group decides it.
bool ReadTitleText(const TextRef& text, const StaveRecord* staves, int32_t staveCount, bool lastGroup);
// Credit words ("music", "words", "lyrics", "Text" ... from the word lists) make a composer or lyricist.
bool ReadCreditWords(const TextRef& text, const StaveRecord* staves, int32_t staveCount, bool lastGroup);
bool ReadComposerByPosition(const TextRef& text, const StaveRecord* staves, int32_t staveCount,
                            bool lastGroup);
bool ReadLyricistByPosition(const TextRef& text, const StaveRecord* staves, int32_t staveCount,
                            bool lastGroup);
bool ReadCopyrightText(const TextRef& text, const StaveRecord* staves, int32_t staveCount, bool lastGroup);
// Answers whether the text lies below the page's last stave; with set it then becomes a page foot text.
bool ReadPageFootText(const TextRef& text, const StaveRecord* staves, int32_t staveCount, bool set);

// Once a copyright is found, everything from its top down belongs to it; page foot texts take the lyric
// lines that stand below the first of them.
void ExtendCopyright(TextItem* texts, int32_t textCount, TextLine* lines, int32_t lineCount);
void ExtendPageFoot(TextItem* texts, int32_t textCount, TextLine* lines, int32_t lineCount);

// "(C)" as the OCR kit reads a copyright sign: "(", a C in any of its forms, then ")" or a "J" or "j".
bool IsBracketedC(const char16_t* text);
bool FindBracketedC(const char16_t* text, int32_t* position);
// Each bracketed C and each "@" becomes the copyright sign (only while copyrights are read).
void NormaliseCopyrightSign(char16_t* text);
