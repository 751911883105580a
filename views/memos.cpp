// Placeholder until the screen lands: shows nothing.
#include "views/memos.h"

void ShowMemoList() {}
