// The program's command line: the options every Linux program answers (--help, --version) and the files
// it names, which become the program's open-documents request.
#pragma once

#include <string>
#include <vector>

constexpr const char* kProgramVersion = "0.1";

struct CommandLine {
    bool help = false;
    bool version = false;
    bool read = false;             // --read: the files' pages are also read
    std::string unknownOption;     // the first option that is not one of ours; empty when none
    bool missingArgument = false;  // an option that takes files was given too few
    // --export-musicxml OUT SCORE: export a score document as MusicXML and end.
    std::string exportOut;
    std::string exportScore;
    // --export-midi OUT SCORE: export a score document as a Standard MIDI File and end.
    std::string midiOut;
    std::string midiScore;
    // --export-audio OUT SCORE: export a score document's music as a WAVE file and end.
    std::string audioOut;
    std::string audioScore;
    // --export-niff OUT SCORE: export a score document as NIFF and end.
    std::string niffOut;
    std::string niffScore;
    std::vector<std::string> files;  // as given, in order
};

// Everything after "--", and every argument that does not begin with "-" (or is "-" alone), is a file.
CommandLine ParseCommandLine(int argc, const char* const* argv);
// The usage text that --help prints.
std::string UsageText();
// Makes the named files the open-documents request and opens them. A name that is not UTF-8 is reported
// by key and left out. Answers the number of files left out or refused.
int OpenCommandLineFiles(const std::vector<std::string>& files);
