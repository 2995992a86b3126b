// The cases that both the Linux library and the Windows DLL run, through the
// six exports only, so that each record snapshot can be compared byte for
// byte. Inputs are written by offset with +, -, *, / alone, which give the
// same doubles on both targets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/host_library.h"

namespace ambrel_wine {

struct Snapshot {
    std::string name;
    int32_t result = 0;  // the call's result (Ambrel_Open: the error type)
    int32_t aux = 0;     // Ambrel_Open: the source out-value
    // Whether result belongs to the comparison: a driver send answers
    // differently with and without a driver server.
    bool resultCompared = true;
    std::vector<unsigned char> record;  // empty when there is no record
};

using SnapshotSink = std::function<void(const Snapshot&)>;

// Profiles the open cases read from the profile folder, written by the
// Linux side (icc_writer) so that both targets read the same bytes.
struct ProfileCase {
    const char* file;
    int32_t errorType;  // what Ambrel_GetErrorType gives after opening it
};
const std::vector<ProfileCase>& ProfileCases();

// One ramp handed to the driver, in the order the cases send them.
struct DriverSend {
    std::string snapshot;  // the snapshot whose outputRamp was sent; empty: identity
    int32_t mode;          // Ambrel_Setting's mode, or kResetAll
    float level;
};
constexpr int32_t kResetAll = -1000;
const std::vector<DriverSend>& DriverSends();

// The profile the driver and folder cases use.
inline constexpr char kMakerProfile[] = "maker_srgb.icm";

// Runs every case; profileFolder ends with the target's path separator.
// The library prints its console lines between the "== name" lines written
// to stdout here.
void RunRecordCases(const ambrel_test::HostLibrary& lib, const std::string& profileFolder,
                    const SnapshotSink& sink);

// Snapshot files: result, aux (int32 each, little-endian), then the record.
std::vector<unsigned char> EncodeSnapshot(const Snapshot& s);
bool DecodeSnapshot(const std::vector<unsigned char>& bytes, Snapshot& s);
// The record field that holds byte offset at, for reports.
std::string FieldAt(size_t at);

}  // namespace ambrel_wine
