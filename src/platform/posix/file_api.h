// File attributes and opening files by Windows paths, for the POSIX build.
#pragma once

#include <cstdio>

#include "platform/posix/win_types.h"

#define INVALID_FILE_ATTRIBUTES ((DWORD)0xFFFFFFFFu)
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u

DWORD WINAPI GetFileAttributesA(LPCSTR fileName);

// The C runtime's shared open, which is what fopen does on Windows: the path
// may use '\' as its separator. Share modes do not exist here; the flag is
// accepted and ignored. Only a regular file opens, never after a wait: a
// FIFO, a directory or a device fails with EACCES, as Windows has none of
// them under a file path.
#define _SH_DENYNO 0x40
std::FILE* _fsopen(const char* fileName, const char* mode, int shareFlag);
