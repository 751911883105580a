/*
 * Defines the one program-wide run state and restores its defaults.
 */
#include "sim/run_state.h"

SimRunState g_simRun;

void ResetSimRunState() { g_simRun = SimRunState{}; }
