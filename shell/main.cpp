// The program's entry point: starts the foundation, sets up the documents tree and takes the files named
// on its command line as its open-documents request.
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/paths.h"

int main(int argc, char** argv) {
    File_InitFolders();
    MusicPages_Setup(false);

    // Paths named on the command line are made absolute before they enter the program.
    std::vector<std::string> openRequest;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(argv[i], ec);
        openRequest.push_back(ec ? std::string(argv[i]) : p.lexically_normal().string());
    }
    (void)openRequest;
    return 0;
}
