#pragma once

namespace quindle::cli {

// The command line's exit codes.
enum ExitCode : int {
    kDone = 0,
    kBadUsage = 1,       // bad arguments or a value invalid / out of range; nothing written
    kFileError = 2,      // a file cannot be read or written; nothing half-written
    kNotSupported = 3,   // the executable does not hold what we need; nothing written
};

}  // namespace quindle::cli
