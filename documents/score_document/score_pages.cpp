// Storage of the open score's page lists; no score is open at start-up.
#include "documents/score_document/score_pages.h"

ScorePagesRecord ScorePages;
