// What the gamma shim recorded of one output's last committed table.
#pragma once

#include <string>

#include "support/x11/x11_fixture.h"

namespace ambrel_wayland_test {

struct GammaRecord {
    enum Kind { kNone, kTable, kReset, kDamaged } kind = kNone;
    ambrel_x11_test::Gamma table;  // kTable: the three planes
    std::string problem;           // kDamaged: what is wrong with the file
};

GammaRecord ReadGammaRecord(const std::string& folder, const std::string& output);

// For failure messages: "no record", "reset", "a table of 256", ...
std::string Describe(const GammaRecord& record);

}  // namespace ambrel_wayland_test
