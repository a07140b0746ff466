// The score model's hooks into the score view and the shell; empty until those subsystems fill them.
#include "score/editing/score_view_services.h"

ScoreViewServiceState ScoreViewServices;
