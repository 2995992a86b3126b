// _fsopen for the POSIX build: a Windows path ('\\' or '/' separating) opened
// as fopen opens it, regular files only.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/file_api.h"
#include "platform/posix/native_path.h"

namespace {

// The open(2) flags of an fopen mode ("rb", "w+", "ax"...), as the C library
// takes them; false for a mode it would refuse.
bool OpenFlags(const char* mode, int* flags) {
    int access = 0, extra = 0;
    switch (mode[0]) {
        case 'r': access = O_RDONLY; break;
        case 'w': access = O_WRONLY; extra = O_CREAT | O_TRUNC; break;
        case 'a': access = O_WRONLY; extra = O_CREAT | O_APPEND; break;
        default: return false;
    }
    for (const char* c = mode + 1; *c != '\0'; ++c) {
        if (*c == '+') access = O_RDWR;
        if (*c == 'x') extra |= O_EXCL;
        if (*c == 'e') extra |= O_CLOEXEC;
    }
    *flags = access | extra;
    return true;
}

}  // namespace

std::FILE* _fsopen(const char* fileName, const char* mode, int /*shareFlag*/) {
    if (fileName == nullptr || mode == nullptr) return nullptr;
    ambrel_platform::NativePathBuffer native;
    if (!ambrel_platform::ToNativePath(fileName, native)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    int flags = 0;
    if (!OpenFlags(mode, &flags)) {
        errno = EINVAL;
        return nullptr;
    }
    // Regular files only, as Windows has nothing else under a file path: a
    // FIFO would wait for its other end and hold up the host's thread, and a
    // directory or a device is no file. Opened without waiting, looked at
    // through the descriptor itself (a path looked at first could be swapped
    // before the open), and only then made an ordinary blocking stream.
    const int fd = ::open(native, flags | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        // A FIFO opened for writing with no reader, or a device with nothing behind it.
        if (errno == ENXIO) errno = EACCES;
        return nullptr;
    }
    struct stat info;
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EACCES;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode);
    if (file == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
}
