#include "compositor/gamma_table_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ambrel_platform {

int MakeGammaTableFile(const std::vector<uint16_t> (&planes)[3], std::string* why) {
    const size_t entries = planes[0].size();
    if (planes[1].size() != entries || planes[2].size() != entries) {
        if (why) *why = "the three planes of a gamma table differ in size";
        return -1;
    }
    const int fd = ::memfd_create("ambrel-gamma", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        if (why) *why = std::string("cannot make the gamma table's file: ") + std::strerror(errno);
        return -1;
    }
    const size_t planeBytes = entries * sizeof(uint16_t);
    bool written = ::ftruncate(fd, static_cast<off_t>(3 * planeBytes)) == 0;
    // pwrite, never write: the offset stays at 0 for a compositor that reads
    // from it.
    for (size_t plane = 0; written && plane < 3; ++plane) {
        const char* bytes = reinterpret_cast<const char*>(planes[plane].data());
        size_t done = 0;
        while (done < planeBytes) {
            const ssize_t put = ::pwrite(fd, bytes + done, planeBytes - done,
                                         static_cast<off_t>(plane * planeBytes + done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                if (put == 0) errno = EIO;
                written = false;
                break;
            }
            done += static_cast<size_t>(put);
        }
    }
    if (written) {
        written = ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
    }
    if (!written) {
        const int error = errno;
        ::close(fd);
        if (why) *why = std::string("cannot write the gamma table's file: ") + std::strerror(error);
        return -1;
    }
    return fd;
}

}  // namespace ambrel_platform
