// _fsopen over open(2): regular files open as fopen opens them; a FIFO, a
// directory or a device never opens and never makes the caller wait, even
// when one takes a regular file's place between two calls.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include "platform/win32.h"
#include "support/temp_folder.h"

using namespace ambrel_test;

namespace {

std::string ReadAll(std::FILE* file) {
    std::string text;
    char buffer[64];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

// _fsopen on another thread; should it still wait after two seconds, the
// FIFO's other end is opened so that it returns and the test can say so.
struct Opened {
    std::FILE* file = nullptr;
    int error = 0;
    bool waited = false;
};

Opened OpenWithin2s(const std::string& path, const char* mode, const std::string& fifo) {
    std::future<Opened> result = std::async(std::launch::async, [&path, mode] {
        Opened o;
        errno = 0;
        o.file = _fsopen(path.c_str(), mode, _SH_DENYNO);
        o.error = errno;
        return o;
    });
    bool waited = false;
    while (result.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
        waited = true;
        const int other = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        if (other >= 0) ::close(other);
    }
    Opened o = result.get();
    o.waited = waited;
    return o;
}

TEST(FileOpen, RegularFilesOpenAsFopenOpensThem) {
    TempFolder dir;
    dir.Write("profile.icm", std::string("abc"));
    dir.MakeFolder("sub");
    dir.Write("sub/inner.icm", std::string("inner"));

    std::FILE* file = _fsopen(dir.At("profile.icm").c_str(), "rb", _SH_DENYNO);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "abc");
    std::fclose(file);
    // '\' separates folders, as on Windows.
    file = _fsopen((dir.path() + "\\sub\\inner.icm").c_str(), "rb", _SH_DENYNO);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "inner");
    std::fclose(file);
    // The stream blocks again once opened: a read waits for nothing, but its
    // descriptor is no longer non-blocking.
    file = _fsopen(dir.At("profile.icm").c_str(), "rb", _SH_DENYNO);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(::fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);
    std::fclose(file);

    // Writing, appending, reading and writing, and an exclusive create.
    file = _fsopen(dir.At("new.icm").c_str(), "wb", _SH_DENYNO);
    ASSERT_NE(file, nullptr);
    std::fputs("12", file);
    std::fclose(file);
    file = _fsopen(dir.At("new.icm").c_str(), "ab", _SH_DENYNO);
    ASSERT_NE(file, nullptr);
    std::fputs("34", file);
    std::fclose(file);
    file = _fsopen(dir.At("new.icm").c_str(), "r+b", _SH_DENYNO);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "1234");
    std::fclose(file);
    errno = 0;
    EXPECT_EQ(_fsopen(dir.At("new.icm").c_str(), "wxb", _SH_DENYNO), nullptr);
    EXPECT_EQ(errno, EEXIST);

    const struct {
        std::string path;
        const char* mode;
        int error;
    } refused[] = {
        {dir.At("missing.icm"), "rb", ENOENT},
        {dir.At("sub"), "rb", EACCES},  // as Windows refuses a folder
        {dir.At("sub"), "wb", EISDIR},
        {"/dev/null", "rb", EACCES},
        {dir.At("profile.icm"), "q", EINVAL},
    };
    for (const auto& c : refused) {
        errno = 0;
        EXPECT_EQ(_fsopen(c.path.c_str(), c.mode, _SH_DENYNO), nullptr) << c.path << " " << c.mode;
        EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
    }
}

TEST(FileOpen, AFifoIsRefusedInEveryModeWithoutWaiting) {
    TempFolder dir;
    const std::string fifo = dir.At("fifo.icm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* mode : {"rb", "r", "r+b", "wb", "ab", "a+"}) {
        const Opened o = OpenWithin2s(fifo, mode, fifo);
        EXPECT_FALSE(o.waited) << mode << ": _fsopen waited for the FIFO's other end";
        EXPECT_EQ(o.file, nullptr) << mode;
        EXPECT_EQ(o.error, EACCES) << mode;
        if (o.file != nullptr) std::fclose(o.file);
    }
    // A FIFO that has a reader is refused for writing as well.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Opened o = OpenWithin2s(fifo, "wb", fifo);
    EXPECT_EQ(o.file, nullptr);
    EXPECT_EQ(o.error, EACCES);
    if (o.file != nullptr) std::fclose(o.file);
    ::close(reader);
}

// A FIFO and a regular file change places again and again under one name
// while it is opened: whatever _fsopen returns is the regular file, and it
// never waits (the FIFO's other end is opened meanwhile, to release any open
// that would wait on it, which the test then sees as a FIFO stream).
TEST(FileOpen, AFifoSwappedInBetweenTwoOpensIsStillRefused) {
    TempFolder dir;
    const std::string path = dir.At("profile.icm"), other = dir.At("other.icm");
    dir.Write("profile.icm", std::string("regular"));
    ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
            // Either name may be the FIFO now: open both ends that wait.
            for (const std::string& name : {path, other}) {
                const int end = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
                if (end >= 0) ::close(end);
            }
        }
    });
    int regular = 0, notRegular = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
        std::FILE* file = _fsopen(path.c_str(), "rb", _SH_DENYNO);
        if (file == nullptr) continue;
        struct stat info;
        ASSERT_EQ(::fstat(fileno(file), &info), 0);
        (S_ISREG(info.st_mode) ? regular : notRegular) += 1;
        std::fclose(file);
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(notRegular, 0) << "streams on the FIFO, beside " << regular << " on the file";
    EXPECT_GT(regular, 0);
}

}  // namespace
