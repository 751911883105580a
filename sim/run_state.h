// State of the simulation that belongs to the running program and is not saved
// with the game.
#pragma once

// Shown during a long warm-up after every twelfth month.
using WarmUpDisplay = void (*)();

struct SimRunState {
  // Smallest relative move of the generated competitor's price that the
  // competitor follows; 0 until the first threshold is drawn.
  double competitorThreshold = 0.0;
  // Whether this session has drawn or found the threshold.
  bool thresholdKnown = false;
  // True until the first month of this session has computed its price term.
  bool firstPriceTerm = true;
  // What the warm-up under way shows after every twelfth month (RunWarmUp).
  WarmUpDisplay warmUpDisplay = nullptr;
};
