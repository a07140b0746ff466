// Fuzz target: BMP files, through the picture loader and its measure.
#include "tools/fuzz/picture_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzPicture(".bmp", data, size);
    return 0;
}
