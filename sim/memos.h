// Which memos the managers send this month.
#pragma once

#include <cstdint>

constexpr int kMemoCount = 39;
constexpr int kMemoQueueLength = 20;

// Months that must pass before memo `code` may be sent again.
int MemoInterval(int code);

// Queues memo `code` unless it was sent too recently or is already queued.
void PostMemo(int code);

// The rules tested at the end of the month, after everything else is booked.
void MemoRules();
