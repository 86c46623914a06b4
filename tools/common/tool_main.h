// The start and end every tool shares: main (tool_main.cpp) runs the tool's own tool_main, then
// makes sure what it printed to standard output got there. A listing into a full disk, a closed
// pipe or /dev/full is a failure: "<tool>: cannot write standard output: <reason>" on standard
// error and a non-zero exit status (1, or the tool's own when it already failed).
#pragma once

#include <cstdio>

// The tool's own main.
int tool_main(int argc, char** argv);

// Flushes standard output and checks that every byte written to it went out; returns the exit
// status to end with (status, or 1 when it was 0 and the output failed).
int tool_finish_output(const char* program, int status, std::FILE* out = stdout);
