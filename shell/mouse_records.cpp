// Storage of the last mouse position.
#include "shell/mouse_records.h"

MouseRecordsState MouseRecords;
