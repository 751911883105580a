/*
 * Keeps up to six files open at once and moves fixed-size records between each file and a buffer
 * supplied by the caller. Open ties a descriptor, buffer and record size to a slot; Get and Put
 * then need only the slot and a record number, and Close frees the slot for another file. The
 * tracked length decides which records Get accepts and how far Put must fill. The RFILE functions
 * forward to one shared table.
 */
#include "data/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>

#include "data/diagnostics.h"
#include "platform/files.h"

namespace {

// `format` must hold exactly one %d, for the slot; text beyond 79 characters is cut.
void Fail(const char* format, int slot) {
  char text[80];
  std::snprintf(text, sizeof text, format, slot);
  Diagnose(text);
}

// The array has seven entries so that slot numbers index it directly; entry 0 stays unused.
bool SlotOk(int slot) {
  if (slot < 1 || slot > 6) {
    Fail("\nRFILE: bad file number #%d\n", slot);
    return false;
  }
  return true;
}

}  // namespace

// Built on the first call; its destructor closes leftover files at normal program exit.
RecordFiles& ProgramRecordFiles() {
  static RecordFiles files;
  return files;
}

RecordFiles::~RecordFiles() {
  for (Slot& s : slots_)
    if (s.open) platform::Files().close(s.fd);
}

// The slot keeps the buffer's address, not a copy: the buffer must hold recordSize bytes and stay
// alive until the slot is closed.
int RecordFiles::Open(int slot, void* buffer, int recordSize, std::string_view fileName) {
  if (!SlotOk(slot)) return 1;
  Slot& s = slots_[slot];
  if (s.open) {
    Fail("\nRFILE: file already open error #%d\n", slot);
    return 1;
  }
  platform::FileOps& f = platform::Files();
  // A string_view need not end in a null byte, which open requires.
  std::string name(fileName);
  // Read and write where the file allows it; a file the game may only read
  // (write-protected, or a symbolic link, which is never written through) is
  // opened for reading and its puts fail. A missing file is created, never
  // through a dangling link.
  bool writable = true;
  int fd = f.open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
  // O_EXCL makes this fail if something has appeared under the name since the first try.
  if (fd < 0 && errno == ENOENT)
    fd = f.open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  // errno here belongs to whichever open ran last. A folder also gets through this read-only retry
  // and is turned away by the regular-file check below.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ELOOP ||
                 errno == ETXTBSY || errno == EISDIR)) {
    writable = false;
    fd = f.open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  }
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    f.close(fd);
    fd = -1;
  }
  if (fd < 0) {
    Fail("\nRFILE: file open error #%d\n", slot);
    return 1;
  }
  s.fd = fd;
  s.writable = writable;
  s.buffer = buffer;
  s.size = static_cast<int16_t>(recordSize);
  s.open = true;
  off_t end = f.lseek(fd, 0, SEEK_END);
  if (end < 0) {
    Fail("\nRFILE: open lseek error #%d\n", slot);
    return 1;
  }
  // Lengths are held in 32 bits, so a larger file counts as ending at that limit.
  s.length = end > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(end);
  return 0;
}

// Records count from 1: with 2-byte records, record 3 starts at byte 4, and record 0 gives a
// negative offset, which is refused.
int RecordFiles::Get(int slot, int32_t record) {
  if (!SlotOk(slot)) return 1;
  Slot& s = slots_[slot];
  platform::FileOps& f = platform::Files();
  // Offsets are 32-bit, as the file format counts them.
  int64_t wide = static_cast<int64_t>(s.size) * (static_cast<int64_t>(record) - 1);
  if (!s.open) {
    Fail("\nRFILE: can't get--not open #%d\n", slot);
    return 1;
  }
  // Only the start of the record must lie inside the file. In a 5-byte file of 2-byte records,
  // record 3 passes and the read fills one byte, leaving the other as it was.
  if (wide < 0 || wide >= s.length || s.size <= 0) {
    Fail("\nRFILE: get bad record num #%d\n", slot);
    return 1;
  }
  if (f.lseek(s.fd, static_cast<off_t>(wide), SEEK_SET) < 0) {
    Fail("\nRFILE: get lseek error #%d\n", slot);
    return 1;
  }
  ssize_t got = f.read(s.fd, s.buffer, static_cast<size_t>(s.size));
  if (got <= 0) {
    Fail("\nRFILE: get error #%d\n", slot);
    return 1;
  }
  return 0;
}

// Writes the slot's buffer as the given record, first extending the file with zeros if the record
// starts beyond its end.
int RecordFiles::Put(int slot, int32_t record) {
  if (!SlotOk(slot)) return 1;
  Slot& s = slots_[slot];
  platform::FileOps& f = platform::Files();
  int64_t wide = static_cast<int64_t>(s.size) * (static_cast<int64_t>(record) - 1);
  if (!s.open) {
    Fail("\nRFILE: can't put--not open #%d\n", slot);
    return 1;
  }
  // Subtracting the size keeps the end of the record, and so the new length, within 32 bits.
  if (s.size <= 0 || wide < 0 || wide > std::numeric_limits<int32_t>::max() - s.size) {
    Fail("\nRFILE: put lseek error #%d\n", slot);
    return 1;
  }
  if (!s.writable) {
    Fail("\nRFILE: put error #%d\n", slot);
    return 1;
  }
  auto offset = static_cast<int32_t>(wide);
  // Each pass adds at most one record's worth of zeros. With length 3, size 2 and record 4 the
  // target is 6: the first pass writes bytes 3 and 4, the second byte 5.
  while (s.length < offset) {
    if (f.lseek(s.fd, 0, SEEK_END) < 0) {
      Fail("\nRFILE: put blank lseek error #%d\n", slot);
      return 1;
    }
    // Zero filling byte by byte, as far as the record before this one.
    const char zero = 0;
    for (int i = 0; i < s.size && s.length < offset; ++i) {
      if (f.write(s.fd, &zero, 1) != 1) {
        Fail("\nRFILE: put writing blank record error #%d\n", slot);
        return 1;
      }
      // Counted byte by byte, so the length still matches the file if a later zero cannot be
      // written.
      ++s.length;
    }
  }
  if (f.lseek(s.fd, offset, SEEK_SET) < 0) {
    Fail("\nRFILE: put lseek error #%d\n", slot);
    return 1;
  }
  ssize_t put = f.write(s.fd, s.buffer, static_cast<size_t>(s.size));
  if (put != s.size) {
    Fail("\nRFILE: put error #%d\n", slot);
    return 1;
  }
  // Overwriting inside the file leaves the length alone. Completing a partial last record extends
  // it: length 5, offset 4 and size 2 give 6.
  if (offset == s.length)
    s.length += s.size;
  else if (offset + s.size > s.length)
    s.length = offset + s.size;
  return 0;
}

int RecordFiles::Close(int slot) {
  if (!SlotOk(slot)) return 1;
  Slot& s = slots_[slot];
  if (!s.open) {
    Fail("\nRFILE: can't close--not open #%d\n", slot);
    return 1;
  }
  if (platform::Files().close(s.fd) != 0) {
    Fail("\nRFILE: close error #%d\n", slot);
    return 1;
  }
  // Resetting the whole slot also drops the buffer address and lets Open use the slot again.
  s = Slot{};
  return 0;
}

// Unlike the other calls, a bad slot number gives 0 here without a diagnostic.
int32_t RecordFiles::Length(int slot) const {
  if (slot < 1 || slot > 6 || !slots_[slot].open) return 0;
  return slots_[slot].length;
}

// Closed slots are skipped to avoid "not open" messages, and one failed close does not stop the
// rest.
void RecordFiles::CloseAll() {
  for (int i = 1; i <= 6; ++i)
    if (slots_[i].open) Close(i);
}

// The argument list picks the overload, so each accepts only its own letters. The slot is checked
// before the letter: if both are wrong, the file number is what gets reported.
int RFILE(char op, int slot, void* buffer, int recordSize, std::string_view fileName) {
  if (!SlotOk(slot)) return 1;
  if (op != 'o') {
    Fail("\nRFILE: bad operation type #%d\n", slot);
    return 1;
  }
  return ProgramRecordFiles().Open(slot, buffer, recordSize, fileName);
}

int RFILE(char op, int slot, int32_t record) {
  if (!SlotOk(slot)) return 1;
  if (op == 'g') return ProgramRecordFiles().Get(slot, record);
  if (op == 'p') return ProgramRecordFiles().Put(slot, record);
  Fail("\nRFILE: bad operation type #%d\n", slot);
  return 1;
}

int RFILE(char op, int slot) {
  if (!SlotOk(slot)) return 1;
  if (op != 'c') {
    Fail("\nRFILE: bad operation type #%d\n", slot);
    return 1;
  }
  return ProgramRecordFiles().Close(slot);
}

int32_t RFILELength(int slot) { return ProgramRecordFiles().Length(slot); }

void RFILECloseAll() { ProgramRecordFiles().CloseAll(); }
