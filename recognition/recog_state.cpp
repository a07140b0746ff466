// The recognition state of the run.
#include "recognition/recog_state.h"

RecogStateRecord RecogState;
