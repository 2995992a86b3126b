// The subcommands of ambrel.exe; each takes the whole argv and the index of
// its first argument, as on Linux.
#pragma once

namespace ambrel_tool {

int RunMonitorOutputs(int argc, char** argv, int first);
int RunMonitorSet(int argc, char** argv, int first);
int RunMonitorReset(int argc, char** argv, int first);
int RunUnlockRange(int argc, char** argv, int first);
int RunLogonAutostart(int argc, char** argv, int first);
int RunSessionRun(int argc, char** argv, int first);


}  // namespace ambrel_tool
