#include "wayland/gamma_records.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/tool_runner.h"

namespace ambrel_wayland_test {

GammaRecord ReadGammaRecord(const std::string& folder, const std::string& output) {
    GammaRecord record;
    std::ifstream probe(folder + "/" + output, std::ios::binary);
    if (!probe) return record;
    const std::string bytes = ambrel_cli_test::ReadFileBytes(folder + "/" + output);
    if (bytes == "reset\n") {
        record.kind = GammaRecord::kReset;
        return record;
    }
    record.kind = GammaRecord::kDamaged;
    const size_t end = bytes.find('\n');
    const std::string head = bytes.substr(0, end);
    if (end == std::string::npos || head.rfind("gamma ", 0) != 0) {
        record.problem = "no \"gamma N\" line";
        return record;
    }
    const long size = std::strtol(head.c_str() + 6, nullptr, 10);
    const size_t body = bytes.size() - end - 1;
    if (size <= 0 || size > (1 << 20) || body != size_t(size) * 6) {
        record.problem = head + " with " + std::to_string(body) + " bytes of entries";
        return record;
    }
    const unsigned char* entry = reinterpret_cast<const unsigned char*>(bytes.data()) + end + 1;
    for (int c = 0; c < 3; ++c) {
        for (long i = 0; i < size; ++i, entry += 2) {
            record.table.plane[c].push_back(uint16_t(entry[0] | entry[1] << 8));
        }
    }
    record.kind = GammaRecord::kTable;
    return record;
}

std::string Describe(const GammaRecord& record) {
    switch (record.kind) {
        case GammaRecord::kNone: return "no table committed";
        case GammaRecord::kReset: return "reset";
        case GammaRecord::kDamaged: return "a damaged record: " + record.problem;
        case GammaRecord::kTable: break;
    }
    std::ostringstream text;
    text << "a table of " << record.table.plane[0].size() << " (red 0, mid, top: "
         << record.table.plane[0].front() << ", " << record.table.plane[0][record.table.plane[0].size() / 2]
         << ", " << record.table.plane[0].back() << ")";
    return text.str();
}

}  // namespace ambrel_wayland_test
