// `quindle-cli set` run in this process, so a test can hand it a failing file seam.
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "cli/set_command.h"
#include "io/file_io.h"

namespace quindle::test {

struct SetRun {
    int code;
    std::string out;
    std::string err;
};

// `quindle-cli set ARGS...`, writing through `ops`.
inline SetRun RunSet(FileOps& ops, std::vector<std::string> args) {
    CLI::App app;
    cli::SetCommand set(app, ops);
    args.insert(args.begin(), "set");
    std::reverse(args.begin(), args.end());  // CLI11 takes a vector last argument first
    app.parse(args);
    std::ostringstream out, err;
    const int code = set.Run(out, err);
    return {code, out.str(), err.str()};
}

}  // namespace quindle::test
