// The memo and description text files, open for the whole game session in
// record-file slots 1 and 2.
#pragma once

constexpr int kMemoRecordSize = 800;
constexpr int kDescriptionRecordSize = 1500;

// Opens "kvmemo.rnd" as slot 1 and "kvdesc.rnd" as slot 2.
void OpenTextFiles();
void CloseTextFiles();

// Reads a record of the open file and returns its text (CP866, NUL-terminated
// even when the record fills its whole size). A failed read gives an empty text;
// RFILE reports it.
const char* MemoRecord(int record);
const char* DescriptionRecord(int record);
