// Storage of the path of the picture file in work.
#include "documents/page_store/page_file_name.h"

char16_t PageFileName[kPathCapacity];
