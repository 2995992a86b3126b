#include "support/temp_folder.h"

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace ambrel_test {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    // Read-only folders (a test may make one) are made writable first.
    ::chmod(path, 0700);
    return ::remove(path);
}

void MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            throw std::runtime_error("cannot create " + part);
        }
        if (slash == std::string::npos) break;
    }
}

}  // namespace

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/ambrel-XXXXXX";
    if (::mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    // Depth first, so each folder is empty when it goes.
    ::chmod(path_.c_str(), 0700);
    ::nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempFolder::At(const std::string& relative) const { return path_ + "/" + relative; }

void TempFolder::MakeFolder(const std::string& relative) const { MakeFolders(At(relative)); }

void TempFolder::Write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    const std::string full = At(relative);
    const size_t slash = full.find_last_of('/');
    MakeFolders(full.substr(0, slash));
    std::FILE* file = std::fopen(full.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + full);
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (written != bytes.size()) throw std::runtime_error("short write to " + full);
}

void TempFolder::Write(const std::string& relative, const std::string& text) const {
    Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
}

void TempFolder::Remove(const std::string& relative) const { ::remove(At(relative).c_str()); }

}  // namespace ambrel_test
