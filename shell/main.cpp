// The program's entry point: starts the foundation, sets up the documents tree, reads the page store and
// takes the files named on its command line as its open-documents request: picture and PDF files become
// pages, score documents are opened.
#include <filesystem>
#include <string>
#include <vector>

#include "documents/page_store.h"
#include "foundation/paths.h"
#include "recognition/reading/read_command.h"
#include "shell/open_documents.h"

int main(int argc, char** argv) {
    File_InitFolders();
    MusicPages_Setup(false);
    ClearTempFolders();
    ReadPagesIndex();

    // Paths named on the command line are made absolute before they enter the program.
    // "--read FILE...": the files' pages are also read, and the exit status tells whether all were.
    const bool read = argc > 1 && std::string(argv[1]) == "--read";
    std::vector<std::string> openRequest;
    for (int i = read ? 2 : 1; i < argc; ++i) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(argv[i], ec);
        openRequest.push_back(ec ? std::string(argv[i]) : p.lexically_normal().string());
    }
    std::vector<std::u16string> request;
    for (const std::string& path : openRequest) {
        std::u16string units;
        // A name that is not UTF-8 has no 16-bit form and could not be opened again by that form; it still
        // counts as one of the files named.
        request.push_back(Path_FromFileSystem(path, &units) ? units : std::u16string());
    }
    if (read) {
        const int status = ReadFilesCommand(request);
        ClearTempFolders();
        return status;
    }
    if (!request.empty()) {
        OpenDocumentsRequest(request);
    }

    ClearTempFolders();
    return 0;
}
