// One copy of the game per data folder: a second one would overwrite the
// roster and the saved games under the first.
#pragma once

namespace platform {

class FolderLock {
 public:
  // Tries to take the lock of the current folder. The lock is held on the
  // folder itself (flock on its descriptor), so no file can be taken away
  // from under it.
  FolderLock();
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  // False when another running copy holds the folder.
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace platform
