// Filling an incomplete bar with rests before it is closed: the rests never exceed one beat of the time
// signature, are halved until they fit, and run from the earliest to the latest. The NIFF road feeds them
// back into the reader that walks the stave; the MusicXML road writes rest notes into the file.
#pragma once

#include "output/beat_counter.h"

class CTSReader;
class CMXMLWriter;

class CBarPadder {
public:
    virtual ~CBarPadder() = default;
    virtual void PadRest(BarContext& context, const CBeatCounter& length, int voice) = 0;
    virtual void PadWholeBar(BarContext& context, const CBeatCounter& length, int voice) = 0;
    // The shortest rest the padder writes, whatever the minimum asked for.
    virtual CBeatCounter Floor() const { return CBeatCounter(1, 64); }
};

class CBarPadderNiff : public CBarPadder {
public:
    explicit CBarPadderNiff(CTSReader* reader) : reader_(reader) {}
    void PadRest(BarContext& context, const CBeatCounter& length, int voice) override;
    void PadWholeBar(BarContext& context, const CBeatCounter& length, int voice) override;

private:
    CTSReader* reader_;
};

class CBarPadderXML : public CBarPadder {
public:
    CBarPadderXML(CMXMLWriter* writer, int divisions) : writer_(writer), divisions_(divisions) {}
    void PadRest(BarContext& context, const CBeatCounter& length, int voice) override;
    void PadWholeBar(BarContext& context, const CBeatCounter& length, int voice) override;
    // MusicXML writes 128th rests: a measure is completed down to the shortest note value.
    CBeatCounter Floor() const override { return CBeatCounter(1, 128); }

private:
    void WriteRest(BarContext& context, const CBeatCounter& length, int voice, const char* type);
    CMXMLWriter* writer_;
    int divisions_;
};

// Fills what is left of the context's bar; gaps below max(the padder's floor, minimum) stay open.
void FillBar(CBarPadder& padder, BarContext& context, const CBeatCounter& minimum);
