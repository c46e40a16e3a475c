// Runs a program of ours and collects what it printed and its exit code.
#pragma once

#include <string>
#include <vector>

namespace quindle::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args);

#ifdef QUINDLE_CLI_PATH
// The command-line program of this build.
inline std::string CliProgram() { return QUINDLE_CLI_PATH; }
inline ProcessResult RunCli(const std::vector<std::string>& args) { return RunProcess(CliProgram(), args); }
#endif

}  // namespace quindle::test
