// The command line. Relative paths are made absolute against the current folder before they enter the
// program; a name that is not UTF-8 has no 16-bit form the program could open again, so it is reported
// with its bad bytes shown as replacement characters and left out, as is an empty one.
#include "shell/command_line.h"

#include "foundation/files/paths.h"
#include "shell/open_documents.h"

// Turns the argument list into a CommandLine record and, later, its file names into a request to
// open documents. Parsing prints and opens nothing: it records what it met, and main decides on
// errors, help, version and the command to run. It goes through the arguments twice, first looking
// for --read, since that changes how many names --export-musicxml takes. OpenCommandLineFiles then
// converts each name on its own, so a bad one does not stop the others.
CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    // A read exports the score it reads: its --export-musicxml names only the file to write.
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; ++i) {
        // The search stops at "--", so in "-- --read" the word is a file name and does not turn
        // reading on.
        if (std::string(argv[i]) == "--read") {
            line.read = true;
        }
    }
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The size test sends both "-" and an empty argument to the files.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            line.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "--export-musicxml" && line.read) {
            // "--read" after it is the option, not the file to write.
            if (i + 1 >= argc || std::string(argv[i + 1]) == "--read") {
                line.missingArgument = true;
                // unknownOption also carries the name of an option that lacks its files, for
                // main's message; missingArgument tells the two cases apart.
                if (line.unknownOption.empty()) {
                    line.unknownOption = argument;
                }
                break;
            }
            // One name is taken here and exportScore stays empty; main passes exportOut and the
            // files to the read command.
            line.exportOut = argv[++i];
        } else if (argument == "--export-musicxml" || argument == "--export-midi" ||
                   argument == "--export-audio") {
            // With the option at i = 1, two names need an argc of at least 4: for argc 3 the test
            // is 3 >= 3 and parsing stops.
            if (i + 2 >= argc) {
                line.missingArgument = true;
                if (line.unknownOption.empty()) {
                    line.unknownOption = argument;
                }
                break;
            }
            if (argument == "--export-audio") {
                // Each ++i steps over a name, so OUT must be taken before SCORE, and a name that
                // begins with "-" is not tried as an option.
                line.audioOut = argv[++i];
                line.audioScore = argv[++i];
                continue;
            }
            const bool midi = argument == "--export-midi";
            (midi ? line.midiOut : line.exportOut) = argv[++i];
            (midi ? line.midiScore : line.exportScore) = argv[++i];
        } else if (argument == "--export-niff") {
            if (i + 2 >= argc) {
                line.missingArgument = true;
                if (line.unknownOption.empty()) {
                    line.unknownOption = argument;
                }
                break;
            }
            line.niffOut = argv[++i];
            line.niffScore = argv[++i];
        } else if (argument == "--read") {
            // The first pass has set this already; the branch keeps --read from being recorded as
            // unknown.
            line.read = true;
        } else if (line.unknownOption.empty()) {
            line.unknownOption = argument;
        }
    }
    return line;
}

std::string UsageText() {
    return "Usage: tessarelle [OPTION]... [FILE]...\n"
           "Takes pictures of printed music into the page store: TIFF (every page), BMP and JPEG pictures\n"
           "and the pages of PDF files become pages; Tessarelle scores (.opt) are opened.\n"
           "\n"
           "  -h, --help     show this text and end\n"
           "      --version  show the version and end\n"
           "      --export-musicxml OUT.xml SCORE.opt\n"
           "                 export a score document as MusicXML 2.0 and end\n"
           "      --export-midi OUT.mid SCORE.opt\n"
           "                 export a score document as a Standard MIDI File and end\n"
           "      --export-audio OUT.wav SCORE.opt\n"
           "                 export a score document's music as a 16-bit stereo WAVE file and end\n"
           "      --export-niff OUT.nif SCORE.opt\n"
           "                 export a score document as NIFF and end\n"
           "      --read     also read the pages the files give, one line a page; the exit status is 0\n"
           "                 when every page was read, else 1\n"
           "      --read --export-musicxml OUT.xml FILE...\n"
           "                 read the pages and export the score they make as MusicXML 2.0; the exit\n"
           "                 status is 0 when every page was read and the file written\n"
           "\n"
           "With no window, every message goes to standard error, one line each, with the answer the\n"
           "run gave. The exit status is 0 when every file named was opened, 1 when a file was refused\n"
           "or could not be found, 2 for a wrong command line.\n"
           "\n"
           "The page store lies in $XDG_DATA_HOME/Quorvalen/MusicPages_v5 (~/.local/share by default).\n";
}

int OpenCommandLineFiles(const std::vector<std::string>& files) {
    int leftOut = 0;
    std::vector<std::u16string> request;
    for (const std::string& file : files) {
        std::u16string units;
        if (!Path_FromArgument(file, &units)) {
            ++leftOut;
            continue;
        }
        request.push_back(units);
    }
    // With no usable name left, no request is made; a command line without files gives 0 here.
    if (request.empty()) {
        return leftOut;
    }
    // Of three names, one not UTF-8 and one refused on opening, the sum is 1 + 1 = 2.
    return leftOut + OpenDocumentsRequest(request);
}
