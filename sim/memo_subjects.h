// The subjects of the managers' memos, by memo number (sim/memos.h): what
// the memo list shows and what the course report names a month's memos by.
#pragma once

// UTF-8; "" for a number that is no memo. The "p" in memo 2's subject is the
// Latin letter, as the game has always shown it.
const char* MemoSubjectText(int code);
