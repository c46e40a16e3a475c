// The command line and the console in UTF-8 on every system. Linux hands main its arguments as the
// bytes they are; Windows hands them in the ANSI code page, which cannot hold every file name, so
// there the wide command line is read and converted, and the console is told that UTF-8 comes.
#pragma once

#include <string>
#include <vector>

namespace quindle::cli {

class Utf8CommandLine {
public:
    Utf8CommandLine(int argc, char** argv);
    ~Utf8CommandLine();
    Utf8CommandLine(const Utf8CommandLine&) = delete;
    Utf8CommandLine& operator=(const Utf8CommandLine&) = delete;

    int argc() const { return static_cast<int>(arguments_.size()); }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;
    unsigned previousConsoleOutput_ = 0;  // the console's code page before, given back at the end
};

}  // namespace quindle::cli
