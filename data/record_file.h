// RFILE, the manager of numbered fixed-size records through which the game's
// binary data files are read. A failure returns 1 and its message goes to the
// diagnostic sink (data/diagnostics.h); nothing here draws. The files the game
// keeps (roster, saves, seed file) are replaced whole instead (data/roster.h,
// data/rnd.h), so that no write is ever left half done.
#pragma once

#include <cstdint>
#include <string_view>

// A table of six record-file slots (1..6). The program has one (the RFILE
// calls below); code that may run beside another game keeps its own.
class RecordFiles {
 public:
  RecordFiles() = default;
  RecordFiles(const RecordFiles&) = delete;
  RecordFiles& operator=(const RecordFiles&) = delete;
  // Closes what is still open, without messages.
  ~RecordFiles();

  int Open(int slot, void* buffer, int recordSize, std::string_view fileName);
  int Get(int slot, int32_t record);
  int Put(int slot, int32_t record);
  int Close(int slot);
  // Length in bytes of the file open in a slot (0 if the slot is closed).
  int32_t Length(int slot) const;
  void CloseAll();

 private:
  struct Slot {
    bool open = false;
    bool writable = false;
    int fd = -1;
    void* buffer = nullptr;
    int16_t size = 0;
    int32_t length = 0;
  };
  Slot slots_[7];
};

// The program's table.
RecordFiles& ProgramRecordFiles();

// RFILE operations on the program's table: "o" open, "g" get, "p" put, "c"
// close. 0 on success, 1 on failure.
int RFILE(char op, int slot, void* buffer, int recordSize, std::string_view fileName);
int RFILE(char op, int slot, int32_t record);
int RFILE(char op, int slot);
// Length in bytes of the file open in a slot (0 if the slot is closed).
int32_t RFILELength(int slot);
// Closes every open slot (for tests and error paths).
void RFILECloseAll();
