/*
 * Fetches texts by record number into one static buffer per file, which opening hands to RFILE, so
 * open before reading. The returned pointer refers to that buffer: the next read from the same
 * file replaces the text.
 */
#include "views/text_files.h"

#include <cstring>

#include "data/record_file.h"

namespace {

constexpr int kMemoSlot = 1;
constexpr int kDescriptionSlot = 2;

// One byte more than a record so that a text filling its record still ends.
char g_memoText[kMemoRecordSize + 1];
char g_descriptionText[kDescriptionRecordSize + 1];

const char* ReadRecord(int slot, int record, char* buffer, int size) {
  // Clears the extra byte too, 801 in all for a memo, so no tail of the previous text remains.
  std::memset(buffer, 0, static_cast<size_t>(size) + 1);
  if (RFILE('g', slot, record) != 0) buffer[0] = '\0';
  buffer[size] = '\0';
  return buffer;
}

}  // namespace

void OpenTextFiles() {
  RFILE('o', kMemoSlot, g_memoText, kMemoRecordSize, "kvmemo.rnd");
  RFILE('o', kDescriptionSlot, g_descriptionText, kDescriptionRecordSize, "kvdesc.rnd");
}

void CloseTextFiles() {
  RFILE('c', kMemoSlot);
  RFILE('c', kDescriptionSlot);
}

const char* MemoRecord(int record) {
  return ReadRecord(kMemoSlot, record, g_memoText, kMemoRecordSize);
}

const char* DescriptionRecord(int record) {
  return ReadRecord(kDescriptionSlot, record, g_descriptionText, kDescriptionRecordSize);
}
