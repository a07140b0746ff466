// What the texts of a stave stream become during a walk: one description object per text item, which
// reads its text and position from the item and writes itself as MusicXML (words, dynamics, metronome
// marks, lyrics, chord symbols) and as NIFF chunks with their placement tags. Absolute descriptions stand
// on the page, relative ones beside their note.
#pragma once

#include <cstdint>
#include <string>

#include "output/niff/string_table.h"
#include "output/niff/symbol_states.h"
#include "score/streams/score_items.h"

class CMXMLWriter;
class CNiffDescriptionTextLyric;
class CNiffDescriptionTextDynamic;

class CNiffDescriptionText : public CNiffDescription {
public:
    // The text from TextStart, TextLength characters (filtered when filter is set); its offset = stamp.
    virtual void Read(const ScoreItem* item, int32_t stamp, bool filter);
    virtual void ReadText(const ScoreItem* item, bool filter);
    virtual bool HasString() const { return true; }
    // The chunk and, by class, its placement tags.
    virtual void WriteNiff() const { WriteNiffChunk(); }
    // A 'text' chunk that refers to the description's own string by its stamp.
    virtual void WriteNiffChunk() const;
    virtual void WriteXml(CMXMLWriter&) const {}
    virtual const CNiffDescriptionTextLyric* AsLyric() const { return nullptr; }
    virtual const CNiffDescriptionTextDynamic* AsDynamic() const { return nullptr; }
    // Byte offset of the characters from the item, and their count.
    virtual int32_t TextStart(const ScoreItem*) const { return 0; }
    virtual int32_t TextLength(const ScoreItem*) const { return 0; }
    virtual void WriteXmlDirection(CMXMLWriter&) const {}
    virtual void WriteXmlDirectionType(CMXMLWriter&) const {}
    virtual void WriteXmlAfterType(CMXMLWriter&) const {}
    virtual void WriteXmlMetronome(CMXMLWriter&) const {}

    const std::u16string& Text() const { return text.text; }
    void SetText(const std::u16string& value) {
        text.text = value;
        text.hasText = true;
    }

    WStrRecord text;
    int32_t x = 0;
    int32_t y = 0;
};

class CNiffDescriptionTextAbsolute : public CNiffDescriptionText {
public:
    void Read(const ScoreItem* item, int32_t stamp, bool filter) override;
    int32_t TextStart(const ScoreItem*) const override;
    int32_t TextLength(const ScoreItem* item) const override;
    // Placed from the page header.
    void WriteNiff() const override;
    void ReadPlaced(const ScoreItem* item, int32_t stamp);
};
class CNiffDescriptionTextGeneral : public CNiffDescriptionTextAbsolute {};
class CNiffDescriptionTextTitle : public CNiffDescriptionTextAbsolute {};
class CNiffDescriptionTextSubtitle : public CNiffDescriptionTextAbsolute {};
class CNiffDescriptionTextComposer : public CNiffDescriptionTextAbsolute {};
class CNiffDescriptionTextLyricist : public CNiffDescriptionTextAbsolute {};
class CNiffDescriptionTextPageNumber : public CNiffDescriptionTextAbsolute {};

// The bar count of a multi-bar rest.
class CNiffDescriptionTextLabel : public CNiffDescriptionText {
public:
    void SetLabelText(int32_t barCount, int32_t stamp);
};

class CNiffDescriptionTextRelative : public CNiffDescriptionText {
public:
    void Read(const ScoreItem* item, int32_t stamp, bool filter) override;
    int32_t TextStart(const ScoreItem*) const override;
    int32_t TextLength(const ScoreItem* item) const override;
    // Placed from the time-slice it belongs to; y points up in the score and down in NIFF.
    void WriteNiff() const override;
    void WriteXml(CMXMLWriter& writer) const override { WriteXmlDirection(writer); }
    void WriteXmlDirection(CMXMLWriter& writer) const override;
    void WriteXmlDirectionType(CMXMLWriter& writer) const override;
    void WriteXmlAfterType(CMXMLWriter& writer) const override;
};
class CNiffDescriptionTextMisc : public CNiffDescriptionTextRelative {};
class CNiffDescriptionTextRehearsal : public CNiffDescriptionTextRelative {};
class CNiffDescriptionTextCopyright : public CNiffDescriptionTextRelative {};
class CNiffDescriptionTextTechnique : public CNiffDescriptionTextRelative {};

// Dynamics by their exact text: 1 "pppp" .. 15 "fp", 16 "cresc" .. 19 "diminuendo"; 0 for any other.
int DynamicCode(const std::u16string& text);

class CNiffDescriptionTextDynamic : public CNiffDescriptionTextRelative {
public:
    // Only texts outside the list of dynamics need a string.
    bool HasString() const override { return Code() == 0; }
    void WriteNiffChunk() const override;
    const CNiffDescriptionTextDynamic* AsDynamic() const override { return this; }
    void WriteXmlDirection(CMXMLWriter& writer) const override;
    int Code() const { return DynamicCode(Text()); }
};

class CNiffDescriptionTextLyric : public CNiffDescriptionTextRelative {
public:
    void WriteXml(CMXMLWriter&) const override {}
    void WriteNiffChunk() const override;
    const CNiffDescriptionTextLyric* AsLyric() const override { return this; }
    // The lyric element, with the line's syllabic state kept in the writer.
    void WriteXmlDirection(CMXMLWriter& writer) const override;
    int32_t line = 0;
};

class CNiffDescriptionTextGuitarChord : public CNiffDescriptionTextRelative {
public:
    void ReadText(const ScoreItem* item, bool filter) override;
    bool HasString() const override { return hasName; }
    // A chord symbol without a name writes nothing, and no tags that would land on another chunk.
    void WriteNiff() const override;
    void WriteNiffChunk() const override;
    bool hasName = false;
};

// The chord symbol as the MusicXML writer reads it: spelled root and bass and the chord kind code.
class CNiffDescriptionTextGuitarChordForMXML : public CNiffDescriptionTextGuitarChord {
public:
    void ReadText(const ScoreItem* item, bool filter) override;
    // The harmony element.
    void WriteXmlDirection(CMXMLWriter& writer) const override;
    char16_t rootStep = u'C';
    int32_t rootAlter = 0;
    int32_t bassStep = 'C';
    int32_t bassAlter = 0;
    int32_t kindCode = 0;
};

class CNiffDescriptionTextGuitarGrid : public CNiffDescriptionTextRelative {
public:
    void ReadText(const ScoreItem* item, bool filter) override;
    // The grid alone, without placement tags.
    void WriteNiff() const override { WriteNiffChunk(); }
    void WriteNiffChunk() const override;
    uint8_t strings = 6;
    uint8_t frets = 6;
};

class CNiffDescriptionMetronome : public CNiffDescriptionTextRelative {
public:
    // The text keeps its markup; an unparsable mark has tempo 0 and writes its words alone.
    void Read(const ScoreItem* item, int32_t stamp, bool filter) override;
    // The words beside the mark, then the metronome element when the mark can be written.
    void WriteXmlDirection(CMXMLWriter& writer) const override;
    bool MarkWritten() const;
    void WriteXmlMetronome(CMXMLWriter& writer) const override;
    uint8_t noteValue = 0;
    int32_t tempo = 0;
};
class CNiffDescriptionTextMetronome : public CNiffDescriptionMetronome {};
