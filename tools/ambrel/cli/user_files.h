// The user's own folders (XDG base directories) and how the tool writes into
// them: atomically, never through a link planted in its place.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_tool {

// Whether a path names a file from the root of the file system, as the
// system the tool is built for reads it (/x; on Windows C:\x, C:/x and
// \\server\share too), rather than from the current folder.
bool IsAbsolutePath(const std::string& path);

// $XDG_DATA_HOME, else ~/.local/share; $XDG_STATE_HOME, else ~/.local/state.
// A relative or empty variable counts as unset, as the XDG rules say; ""
// when neither it nor HOME gives an absolute folder.
std::string UserDataFolder();
std::string UserStateFolder();

// An output's name as part of a file name: letters, digits, '-', '_' and '.'
// kept, anything else (a '/', a space, a leading '.') replaced by '_', and
// then a hash of the whole name added, so two names never share a file.
std::string FileNamePart(const std::string& name);

// Creates the folder and any missing parents (new ones with mode 0700).
bool MakeFolders(const std::string& folder, std::string* why);

// Writes the file whole or not at all: a new file in tempFolder (which must
// be on the same file system), flushed to disk, then renamed over path. The
// rename replaces a link at path itself, never what it points to.
bool WriteFileAtomically(const std::string& path, const std::string& tempFolder,
                         const std::vector<uint8_t>& bytes, std::string* why);
// The same with the file's mode given (the form above gives 0644: others may
// read a profile; the run's own state is 0600).
bool WriteFileAtomically(const std::string& path, const std::string& tempFolder,
                         const std::vector<uint8_t>& bytes, mode_t mode, std::string* why);

// Reads at most limit bytes of a regular file, not following a link; false
// when it is missing (why empty) or cannot be read (why says).
bool ReadSmallFile(const std::string& path, size_t limit, std::string* text, std::string* why);

}  // namespace ambrel_tool
