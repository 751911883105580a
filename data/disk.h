// Small questions to the file system that RFILE cannot ask without side
// effects (its open creates a missing file).
#pragma once

// Whether a file of exactly this name exists in the current folder.
bool FileExists(const char* name);
// Removes a file; a missing file is no error.
void DeleteFile(const char* name);
