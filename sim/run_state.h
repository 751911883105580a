// State of the simulation that belongs to the running program and is not saved
// with the game.
#pragma once

struct SimRunState {
  // Smallest relative move of the generated competitor's price that the
  // competitor follows; 0 until the first threshold is drawn.
  double competitorThreshold = 0.0;
  // True until the first month of this session has computed its price term.
  bool firstPriceTerm = true;
};

extern SimRunState g_simRun;

// Back to the state of a freshly started program (call when a session starts).
void ResetSimRunState();
