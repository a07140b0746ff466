// The reading settings of the run, with their defaults until start-up reads the stored values.
#include "shell/reading_settings.h"

ReadingSettingsRecord ReadingSettings;
