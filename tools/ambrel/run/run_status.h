// What a running `ambrel run` shows, published for `ambrel status`: one
// small file per display in the user's runtime folder
// ($XDG_RUNTIME_DIR/ambrel/run-local-0.status for ":0"; without the
// variable /tmp/ambrel-UID/, a folder of this user's alone), written whole
// and renamed into place so a reader never sees half of it.
//
// When the loop writes it: once at start, after the first reconcile (the
// outputs and their routes known); again at each period change, at each
// SIGUSR1 (calibration on or off), after a reconcile or SIGHUP, and every
// few seconds (2 s is plenty) while a fade or the schedule's own transition
// moves the temperature; at stop, RemoveRunStatus before the process ends.
// A file left by a run that crashed is recognised by its pid and ignored.
#pragma once

#include <string>
#include <vector>

namespace ambrel_tool {

struct RunStatusOutput {
    std::string name;   // as the X server names it
    std::string route;  // "randr", "colord", ...
};

struct RunStatusChange {
    std::string period;  // PeriodName
    std::string time;    // FormatInstant
};

struct RunStatusRecord {
    long pid = 0;
    std::string display;  // as the run's session names it
    std::vector<RunStatusOutput> outputs;
    bool calibration = false;  // SIGUSR1 put the calibration on
    std::string period;        // PeriodName, as run --print --json says it
    double progress = 0.0;
    double temperature = 6500.0;  // kelvin
    double brightness = 1.0;
    std::vector<RunStatusChange> next;
};

// Where the record for a display is published (the same rule as the lock).
std::string RunStatusPath(const std::string& display);

// Writes the record to RunStatusPath(record.display) atomically (a
// temporary file in the same folder, renamed over it); false with one line.
bool WriteRunStatus(const RunStatusRecord& record, std::string* why);
// The record at path; false with one line when it is missing or malformed.
bool ParseRunStatusFile(const std::string& path, RunStatusRecord* record, std::string* why);
// The record at path, only when it is that of process holder (the lock's or
// the selection's holder) and that process is alive: a file a crashed run
// left, or one of another run, is no answer.
bool ReadRunStatus(const std::string& path, long holder, RunStatusRecord* record, std::string* why);
// The published record of our own run gone (at stop).
void RemoveRunStatus(const std::string& display);

// The record's text, and back: one "key value" a line, names escaped.
std::string RunStatusText(const RunStatusRecord& record);
bool ParseRunStatusText(const std::string& text, RunStatusRecord* record, std::string* why);

}  // namespace ambrel_tool
