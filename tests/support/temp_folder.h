// A temporary folder for one test, removed with everything in it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel_test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + relative.
    std::string At(const std::string& relative) const;
    // Creates the folder and its parents.
    void MakeFolder(const std::string& relative) const;
    // Writes the file, creating its folders.
    void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
    void Write(const std::string& relative, const std::string& text) const;
    void Remove(const std::string& relative) const;

private:
    std::string path_;
};

}  // namespace ambrel_test
