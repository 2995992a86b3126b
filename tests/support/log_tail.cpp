#include "support/log_tail.h"

#include <fstream>
#include <vector>

namespace ambrel_test {

std::string LogTail(const std::string& path, size_t lines) {
    std::ifstream in(path);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::string tail;
    for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i) {
        tail += all[i] + "\n";
    }
    return tail;
}

}  // namespace ambrel_test
