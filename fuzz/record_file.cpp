#include "data/record_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "fuzz/support.h"
#include "fuzz/targets.h"
#include "platform/files.h"

namespace fuzz {
namespace {

// Injected faults: every write fails, or writes only part of what it was given.
ssize_t FailingWrite(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}
ssize_t ShortWrite(int fd, const void* buf, size_t n) {
  return platform::RealFiles().write(fd, buf, n > 1 ? n / 2 : n);
}
off_t FailingSeek(int, off_t, int) {
  errno = EIO;
  return -1;
}

}  // namespace

// The input is the file the slots open; it is also read as a program of
// three-byte steps: operation, slot (-1..6), argument.
int RecordFile(const uint8_t* data, size_t size) {
  FreshRun();
  WriteFile("fuzz.dat", data, size);
  constexpr int kSlots = 8;
  // Every buffer given to an open lives until the end: a slot may keep one even
  // after an open that reported a failure.
  std::vector<std::vector<uint8_t>> buffers;
  for (size_t at = 0; at + 3 <= size; at += 3) {
    const int op = data[at] % 8;
    const int slot = data[at + 1] % kSlots - 1;
    const auto arg = static_cast<int8_t>(data[at + 2]);
    switch (op) {
      case 0: {
        // Record sizes 1..64 (and now and then 0 or negative) over a buffer of
        // exactly that size, so that any read or write past it is caught.
        const int recordSize = arg;
        buffers.emplace_back(recordSize > 0 ? recordSize : 1, 0xEE);
        RFILE('o', slot, buffers.back().data(), recordSize, "fuzz.dat");
        break;
      }
      case 1:
        RFILE('g', slot, static_cast<int32_t>(arg) * (arg > 100 ? 1000000 : 1));
        break;
      case 2:
        RFILE('p', slot, arg);
        break;
      case 3:
        RFILE('c', slot);
        break;
      case 4:
        RFILE(static_cast<char>(arg), slot);
        break;
      case 5:
        platform::Files().write = arg & 1 ? FailingWrite : ShortWrite;
        break;
      case 6:
        platform::Files().lseek = FailingSeek;
        break;
      default:
        platform::Files() = platform::RealFiles();
        break;
    }
    Require(RFILELength(slot) >= 0, "a file length is never negative");
  }
  platform::Files() = platform::RealFiles();
  RFILECloseAll();
  return 0;
}

}  // namespace fuzz
