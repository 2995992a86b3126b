// The open() flags of the tool's shared POSIX file calls, as the Windows C
// runtime takes them; put before each such file of the Windows build. No
// terminal, FIFO or POSIX link is met there. Close-on-exec is no
// inheritance, and every one of these opens is of bytes (a profile), so
// binary mode with it: text mode would turn CR LF into LF and stop at ^Z.
#pragma once

#include <fcntl.h>

#ifndef O_CLOEXEC
#  define O_CLOEXEC (_O_NOINHERIT | _O_BINARY)
#endif
#ifndef O_NOCTTY
#  define O_NOCTTY 0
#endif
#ifndef O_NOFOLLOW
#  define O_NOFOLLOW 0
#endif
#ifndef O_NONBLOCK
#  define O_NONBLOCK 0
#endif
