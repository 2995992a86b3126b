// The subcommands; each takes the whole argv and the index of its first argument.
#pragma once

namespace ambrel_tool {

int RunShow(int argc, char** argv, int first);
int RunRamp(int argc, char** argv, int first);
int RunPreset(int argc, char** argv, int first);
int RunReset(int argc, char** argv, int first);
int RunOutputs(int argc, char** argv, int first);
int RunSet(int argc, char** argv, int first);
int RunCheckProfile(int argc, char** argv, int first);
int RunVersion(int argc, char** argv, int first);
int RunRun(int argc, char** argv, int first);
int RunStatus(int argc, char** argv, int first);
int RunToggle(int argc, char** argv, int first);
int RunAutostart(int argc, char** argv, int first);

}  // namespace ambrel_tool
