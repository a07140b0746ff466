// Storage of the open score's per-stave settings and size values.
#include "documents/score_document/score_settings.h"

ScoreSettingsRecord ScoreSettings = {{}, {}, 0, 0, kNewDocumentSecondSize};
