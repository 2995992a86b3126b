// Probing a folder for the panel's profile file.
#pragma once

namespace ambrel {

// Tries "folder\base.icm", then "folder\QALU_base.icm" (the folder text as
// given). Returns 1 with the first candidate that exists and is no directory
// in fullPath (kTextBufferSize bytes), else 0. A candidate that does not fit
// the buffer counts as missing and is never tested in a cut form.
int FindProfileFile(const char* folder, const char* baseName, char* fullPath);

}  // namespace ambrel
