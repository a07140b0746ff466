// The scan settings record the shell keeps for the whole run.
#include "shell/scan_settings.h"

ScanSettingsRecord ScanSettings;
