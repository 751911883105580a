// Placeholder until the screen lands: shows nothing.
#include "views/descriptions.h"

void ShowDescriptions() {}
