// A small reader of MusicXML notes for the tests: each note element of a file (ours or a suite file)
// as a line of its musical content, so that two files can be compared note for note whatever their
// layout, and each part's measures as numbers with the sum of their note durations.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace output_test {

// The text of the first element of that name inside block, "" when none.
inline std::string ElementText(const std::string& block, const std::string& name) {
    const std::string open = "<" + name;
    size_t at = block.find(open);
    while (at != std::string::npos) {
        const char next = block[at + open.size()];
        if (next == '>' || next == ' ' || next == '/') {
            break;
        }
        at = block.find(open, at + 1);
    }
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = block.find('>', at);
    if (start == std::string::npos || block[start - 1] == '/') {
        return "";
    }
    const size_t end = block.find("</" + name + ">", start);
    return end == std::string::npos ? "" : block.substr(start + 1, end - start - 1);
}

inline bool HasElement(const std::string& block, const std::string& name) {
    const std::string open = "<" + name;
    for (size_t at = block.find(open); at != std::string::npos; at = block.find(open, at + 1)) {
        const char next = block[at + open.size()];
        if (next == '>' || next == ' ' || next == '/') {
            return true;
        }
    }
    return false;
}

// Blocks <name ...>...</name> (or <name .../>) of a text in order.
inline std::vector<std::string> Blocks(const std::string& text, const std::string& name) {
    std::vector<std::string> out;
    const std::string open = "<" + name;
    size_t at = 0;
    while ((at = text.find(open, at)) != std::string::npos) {
        const char next = text[at + open.size()];
        if (next != '>' && next != ' ' && next != '/') {
            ++at;
            continue;
        }
        const size_t close = text.find('>', at);
        if (text[close - 1] == '/') {
            out.push_back(text.substr(at, close - at + 1));
            at = close;
            continue;
        }
        const size_t end = text.find("</" + name + ">", close);
        if (end == std::string::npos) {
            break;
        }
        out.push_back(text.substr(at, end + name.size() + 3 - at));
        at = end;
    }
    return out;
}

inline std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \r\n\t");
    const size_t b = s.find_last_not_of(" \r\n\t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// One line a note: pitch (or "rest"), alter, octave, duration relative to the divisions, voice, chord, ties,
// tuplet ratio and the lyric texts.
struct NoteLine {
    std::string text;
};

inline int Divisions(const std::string& part) {
    const std::string d = ElementText(part, "divisions");
    return d.empty() ? 1 : std::stoi(d);
}

// Notes of every part, each as "step alter octave dur=n/d voice chord tie tuplet lyric".
inline std::vector<std::string> NoteLines(const std::string& xml, bool withDuration = true) {
    std::vector<std::string> lines;
    for (const std::string& part : Blocks(xml, "part")) {
        int divisions = 1;
        for (const std::string& measure : Blocks(part, "measure")) {
            const std::string d = ElementText(measure, "divisions");
            if (!d.empty()) {
                divisions = std::stoi(d);
            }
            for (const std::string& note : Blocks(measure, "note")) {
                std::string line;
                if (HasElement(note, "rest")) {
                    line = "rest";
                } else {
                    std::string step = Trim(ElementText(note, "step"));
                    if (step.empty()) {
                        step = Trim(ElementText(note, "display-step"));
                    }
                    std::string octave = Trim(ElementText(note, "octave"));
                    if (octave.empty()) {
                        octave = Trim(ElementText(note, "display-octave"));
                    }
                    std::string alter = Trim(ElementText(note, "alter"));
                    if (alter.empty() || alter == "0") {
                        alter = "";
                    }
                    line = step + alter + octave;
                }
                if (withDuration && !HasElement(note, "grace")) {
                    const std::string duration = Trim(ElementText(note, "duration"));
                    if (!duration.empty()) {
                        // Durations in whole notes, reduced.
                        long n = std::stol(duration);
                        long q = 4L * divisions;
                        for (long g = n; g > 1; --g) {
                            if (n % g == 0 && q % g == 0) {
                                n /= g;
                                q /= g;
                                break;
                            }
                        }
                        line += " " + std::to_string(n) + "/" + std::to_string(q);
                    }
                }
                if (HasElement(note, "grace")) {
                    line += " grace";
                }
                const std::string voice = Trim(ElementText(note, "voice"));
                line += " v" + (voice.empty() ? std::string("1") : voice);
                if (HasElement(note, "chord")) {
                    line += " chord";
                }
                if (note.find("<tie type=\"start\"") != std::string::npos) {
                    line += " tie-start";
                }
                if (note.find("<tie type=\"stop\"") != std::string::npos) {
                    line += " tie-stop";
                }
                const std::string actual = Trim(ElementText(note, "actual-notes"));
                if (!actual.empty()) {
                    line += " " + actual + ":" + Trim(ElementText(note, "normal-notes"));
                }
                for (const std::string& lyric : Blocks(note, "lyric")) {
                    line += " \"" + Trim(ElementText(lyric, "text")) + "\"";
                }
                lines.push_back(line);
            }
        }
    }
    return lines;
}

// The beams of each note that is neither a chord's further head nor a grace note, note by note, as
// "1 end, 2 backward hook".
inline std::vector<std::string> BeamLines(const std::string& xml) {
    std::vector<std::string> out;
    for (const std::string& note : Blocks(xml, "note")) {
        if (HasElement(note, "chord") || HasElement(note, "grace")) {
            continue;
        }
        std::string beams;
        for (const std::string& beam : Blocks(note, "beam")) {
            const size_t open = beam.find('"');
            const size_t close = open == std::string::npos ? open : beam.find('"', open + 1);
            const std::string number =
                close == std::string::npos ? "" : beam.substr(open + 1, close - open - 1);
            beams += (beams.empty() ? "" : ", ") + number + " " + ElementText(beam, "beam");
        }
        out.push_back(beams);
    }
    return out;
}

// Harmony roots and kinds in order: "B-1 half-diminished".
inline std::vector<std::string> HarmonyLines(const std::string& xml) {
    std::vector<std::string> lines;
    for (const std::string& harmony : Blocks(xml, "harmony")) {
        std::string alter = Trim(ElementText(harmony, "root-alter"));
        lines.push_back(Trim(ElementText(harmony, "root-step")) +
                        (alter.empty() || alter == "0" ? "" : alter) + " " +
                        Trim(ElementText(harmony, "kind")));
    }
    return lines;
}

// Per measure of the first part: its number and the duration of voice 1 in whole notes x 1000 (notes not
// in a chord, grace notes left out).
inline std::vector<std::pair<std::string, long>> MeasureSums(const std::string& xml) {
    std::vector<std::pair<std::string, long>> sums;
    const std::vector<std::string> parts = Blocks(xml, "part");
    if (parts.empty()) {
        return sums;
    }
    int divisions = 1;
    for (const std::string& measure : Blocks(parts[0], "measure")) {
        const std::string d = ElementText(measure, "divisions");
        if (!d.empty()) {
            divisions = std::stoi(d);
        }
        const size_t q = measure.find("number=\"");
        const std::string number = measure.substr(q + 8, measure.find('"', q + 8) - q - 8);
        long total = 0;
        for (const std::string& note : Blocks(measure, "note")) {
            const std::string voice = Trim(ElementText(note, "voice"));
            if (HasElement(note, "chord") || HasElement(note, "grace") || (!voice.empty() && voice != "1")) {
                continue;
            }
            const std::string duration = Trim(ElementText(note, "duration"));
            if (!duration.empty()) {
                total += std::stol(duration) * 1000 / (4L * divisions);
            }
        }
        sums.emplace_back(number, total);
    }
    return sums;
}

}  // namespace output_test
