// The measures of a part of the MusicXML the program wrote, as the key-change suites compare them.
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

// Per measure of the part given (from 1), "k<fifths> " when the measure changes the key, then each
// note as step, alteration and octave ("C#4 ").
inline std::vector<std::string> KeyChangeMeasures(const std::string& xml, int part) {
    std::vector<std::string> out;
    const size_t from = xml.find("<part id=\"P" + std::to_string(part) + "\"");
    if (from == std::string::npos) {
        return out;
    }
    const std::string body = xml.substr(from, xml.find("</part>", from) - from);
    static const std::regex measure("<measure number=\"[0-9]+\"[^>]*>([\\s\\S]*?)</measure>");
    static const std::regex item(
        "<fifths>(-?[0-9]+)</fifths>|<step>([A-G])</step>\\s*(?:<alter>(-?[0-9])</alter>\\s*)?"
        "<octave>([0-9])</octave>");
    for (auto m = std::sregex_iterator(body.begin(), body.end(), measure); m != std::sregex_iterator(); ++m) {
        const std::string text = (*m)[1].str();
        std::string line;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator();
             ++it) {
            if ((*it)[1].matched) {
                line += "k" + (*it)[1].str() + " ";
            } else {
                const std::string alter = (*it)[3].str();
                line += (*it)[2].str() +
                        (alter == "1"    ? "#"
                         : alter == "-1" ? "b"
                                         : "") +
                        (*it)[4].str() + " ";
            }
        }
        out.push_back(line);
    }
    return out;
}
// That parts 1 to parts of xml (the page named) change the key in the measure given (from 1): the measure
// opens with "k<fifths> ".
inline void ExpectKeyChange(const std::string& xml, const std::string& name, size_t measure, int fifths,
                            int parts = 1) {
    const std::string key = "k" + std::to_string(fifths) + " ";
    for (int part = 1; part <= parts; ++part) {
        const std::vector<std::string> measures = KeyChangeMeasures(xml, part);
        ASSERT_GE(measures.size(), measure) << name << " part " << part;
        EXPECT_EQ(measures[measure - 1].substr(0, key.size()), key) << name << " part " << part;
    }
}
