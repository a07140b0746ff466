// Fuzz target: the reading side of the NIFF storage library, over a whole file in memory: forms and
// lists descended, the chunk length table read, every chunk's fixed part and tags read and ascended.
#include "output/niff/tests/niff_read_walk.h"
#include "tools/fuzz/fuzz_support.h"

namespace {

// The library's reports would flood the run; what matters is that every read ends.
void Silent(const char*, const char*, va_list) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Prepare();
    RIFFIOInstallErrorHandler(Silent);
    niff_read::ReadAll(data, size);
    return 0;
}
