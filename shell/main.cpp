// The program's entry point: starts the foundation, sets up the documents tree, reads the page store and
// takes the files named on its command line as its open-documents request: picture files become pages.
#include <filesystem>
#include <string>
#include <vector>

#include "documents/opening_by_kind.h"
#include "documents/page_store.h"
#include "foundation/paths.h"

int main(int argc, char** argv) {
    File_InitFolders();
    MusicPages_Setup(false);
    ClearTempFolders();
    ReadPagesIndex();

    // Paths named on the command line are made absolute before they enter the program.
    std::vector<std::string> openRequest;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(argv[i], ec);
        openRequest.push_back(ec ? std::string(argv[i]) : p.lexically_normal().string());
    }
    for (const std::string& path : openRequest) {
        std::u16string units;
        // A name that is not UTF-8 has no 16-bit form and could not be opened again by that form.
        if (Path_FromFileSystem(path, &units)) {
            OpenQueue_Append(units.c_str(), nullptr);
        }
    }
    SeveralFilesOpened = OpenQueue.count > 1 ? 1 : 0;
    OpenQueuedDocuments();

    ClearTempFolders();
    return 0;
}
