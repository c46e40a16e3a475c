// How the command line fails: its exit codes, and the two failures of its own that lead to them
// (the core's Refusal and InvalidOffsetAbort give kNotSupported).
#pragma once

#include <stdexcept>

namespace quindle::cli {

// The command line's exit codes.
enum ExitCode : int {
    kDone = 0,
    kBadUsage = 1,      // bad arguments or a value invalid / out of range; nothing written
    kFileError = 2,     // a file cannot be read or written; nothing half-written
    kNotSupported = 3,  // the executable does not hold what we need; nothing written
};

// Bad usage or an invalid value: exit 1, nothing written.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be read: exit 2, nothing written.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quindle::cli
