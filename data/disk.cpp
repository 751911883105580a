/*
 * Asks by opening read-only, which creates nothing, and deletes with the unlink result ignored.
 */
#include "data/disk.h"

#include <fcntl.h>

#include "platform/files.h"

bool FileExists(const char* name) {
  const int fd = platform::Files().open(name, O_RDONLY, 0);
  if (fd < 0) return false;
  platform::Files().close(fd);
  return true;
}

void DeleteFile(const char* name) { platform::Files().unlink(name); }
