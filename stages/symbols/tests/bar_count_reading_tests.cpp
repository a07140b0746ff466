// The counts over multi-bar rests read again in the music font's figures, with a stand-in reader: from the
// text over the rest, or from where a count stands when no text gives one.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "documents/page_store/page_buffer.h"
#include "stages/symbols/bar_count_reading.h"

namespace {

StaveRecord Stave(int16_t index, int16_t top) {
    StaveRecord s{};
    s.leftX = 100;
    s.rightX = 2000;
    s.topY = top;
    s.bottomY = static_cast<int16_t>(top + 40);
    s.lines = 5;
    s.indexInSystem = index;
    return s;
}

// Answers the reading given for the box's left column; records the boxes and staves asked about.
struct StandIn {
    std::map<int32_t, int32_t> readings;
    std::vector<int32_t> asked;
    std::vector<int32_t> staves;
    static int32_t Read(void* context, int32_t left, int32_t, int32_t, int32_t, int32_t stave) {
        StandIn* s = static_cast<StandIn*>(context);
        s->asked.push_back(left);
        s->staves.push_back(stave);
        const auto found = s->readings.find(left);
        return found == s->readings.end() ? -1 : found->second;
    }
};

class BarCountReading : public ::testing::Test {
protected:
    void SetUp() override {
        resolution_ = MainPageBuffer.resolution;
        MainPageBuffer.resolution = 300;  // the count stands within 75 pixels of its stave
    }
    void TearDown() override { MainPageBuffer.resolution = resolution_; }

    SymbolRecord& Rest(int16_t left, int16_t right, int32_t bars, int16_t stave = 0) {
        SymbolRecord& s = symbols[symbolCount++];
        s = SymbolRecord{};
        s.kind = 74;
        s.value = bars;
        s.left = left;
        s.right = right;
        s.staveInGroup = stave;
        return s;
    }
    TextItem& Text(int16_t left, int16_t top, uint8_t kind) {
        TextItem& t = texts[size_t(textCount++)];
        t = TextItem{};
        t.left = left;
        t.right = static_cast<int16_t>(left + 40);
        t.top = top;
        t.bottom = static_cast<int16_t>(top + 40);
        t.kind = kind;
        return t;
    }
    void Run(StandIn& reader) {
        BarCounts_ReadAgain(staves.data(), 2, 0, symbols.get(), symbolCount, texts.data(), textCount,
                            StandIn::Read, &reader);
    }

    int32_t resolution_ = 0;
    std::vector<StaveRecord> staves{Stave(1, 300), Stave(2, 500)};
    std::unique_ptr<SymbolRecord[]> symbols = std::make_unique<SymbolRecord[]>(16);
    int32_t symbolCount = 0;
    std::vector<TextItem> texts = std::vector<TextItem>(16);
    int32_t textCount = 0;
};

TEST_F(BarCountReading, TheFiguresReadReplaceTheTextsCount) {
    struct Case {
        const char* what;
        int32_t before;    // the count the text gave, 10 when none did
        uint8_t textKind;  // 22: the rest's number
        int32_t reading;   // what the figures read as, -1 none
        int32_t after;
        bool taken;
    };
    const Case cases[] = {
        {"a 12 the text read as 42", 42, 22, 12, 12, true},
        {"a 15 the text read as letters", 10, 0, 15, 15, true},
        {"figures that read as no number", 42, 22, -1, 42, true},
        {"a single bar is no count", 42, 22, 1, 42, true},
        {"more bars than a count holds", 42, 22, 1024, 42, true},
        {"a text that is no count, over a rest counted", 3, 0, 5, 3, false},
    };
    for (const Case& c : cases) {
        symbolCount = textCount = 0;
        SymbolRecord& rest = Rest(500, 700, c.before);
        TextItem& text = Text(580, 250, c.textKind);
        StandIn reader;
        reader.readings[580] = c.reading;
        Run(reader);
        EXPECT_EQ(rest.value, c.after) << c.what;
        EXPECT_EQ(text.kind == 22, c.taken) << c.what;
    }
}

TEST_F(BarCountReading, OnlyTheNearestTextOverTheRestIsRead) {
    Rest(500, 700, 42, 1);  // on the second stave, whose top line is at 500
    Text(520, 450, 0);
    Text(585, 450, 22);  // the count's text, nearest the rest's middle
    Text(750, 450, 0);   // beside the rest
    Text(590, 350, 0);   // too far above the second stave to be its count
    StandIn reader;
    reader.readings[585] = 12;
    Run(reader);
    EXPECT_EQ(symbols[0].value, 12);
    EXPECT_EQ(reader.asked, std::vector<int32_t>{585});
    EXPECT_EQ(reader.staves, std::vector<int32_t>{1});
}

// A rest whose count went unread, with no text over it that reads as a count (another music font's figures,
// taken for no text or for another), has its figures read where a count stands: over the middle half of the
// rest (from column 550 of the rest from 500 to 700), above its stave. A rest whose count was read is left
// as it is; so is one whose figures there read as no count.
TEST_F(BarCountReading, AnUnreadCountIsReadOverTheRestWhenNoTextGivesIt) {
    struct Case {
        const char* what;
        int32_t before;
        bool text;        // a text over the rest, which reads as no number
        int32_t reading;  // what the figures over the rest's middle read as, -1 none
        int32_t after;
        std::vector<int32_t> asked;
    };
    const Case cases[] = {
        {"no text over the rest", 10, false, 4, 4, {550}},
        {"a text that reads as no number", 10, true, 5, 5, {580, 550}},
        {"figures over the rest that read as no number", 10, false, -1, 10, {550}},
        {"a rest counted, no text over it", 3, false, 5, 3, {}},
    };
    for (const Case& c : cases) {
        symbolCount = textCount = 0;
        SymbolRecord& rest = Rest(500, 700, c.before);
        if (c.text) {
            Text(580, 250, 0);
        }
        StandIn reader;
        reader.readings[550] = c.reading;
        Run(reader);
        EXPECT_EQ(rest.value, c.after) << c.what;
        EXPECT_EQ(reader.asked, c.asked) << c.what;
    }
}

}  // namespace
