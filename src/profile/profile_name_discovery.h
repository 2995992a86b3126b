// Composing this machine's profile base name and finding the file in a folder.
#pragma once

#include <cstddef>

namespace ambrel {

// Paths and names live in buffers of this many bytes, terminator included.
constexpr size_t kTextBufferSize = 256;

// Writes the base name into a kTextBufferSize buffer and returns 0, or returns
// -1 (buffer empty) when the BIOS text or the panel is missing, so the folder
// search finds nothing. Exceptions of the BIOS query propagate.
int ComposeProfileBaseName(char* baseName);

// Tries the candidate names in the folder; 1 with the first existing
// non-directory candidate in fullPath (kTextBufferSize bytes), else 0.
int FindProfileFile(const char* folder, const char* baseName, char* fullPath);

}  // namespace ambrel
