// Probing a folder for the panel's profile file.
#pragma once

namespace ambrel {

// How many file names the probe tries in a folder.
constexpr int kProfileCandidateCount = 2;

// Writes candidate index (0: "folder\base.icm", 1: "folder\QALU_base.icm") into
// fullPath (kTextBufferSize bytes) and returns 1; 0, with fullPath empty, when
// it does not fit.
int ComposeProfileCandidate(const char* folder, const char* baseName, int index,
                            char* fullPath);

// Tries "folder\base.icm", then "folder\QALU_base.icm" (the folder text as
// given). Returns 1 with the first candidate that exists and is no directory
// in fullPath (kTextBufferSize bytes), else 0. A candidate that does not fit
// the buffer counts as missing and is never tested in a cut form.
int FindProfileFile(const char* folder, const char* baseName, char* fullPath);

}  // namespace ambrel
