// The managers' memos.
#pragma once

void ShowMemoList();
