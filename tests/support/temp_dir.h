// A fresh directory under the system's temp folder, removed with everything in it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quindle::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);

// For the small programs that write a made-up file: writes `bytes` to the UTF-8 name `name`,
// giving the exit code (0, or 2 with the reason on standard error).
int WriteFileForTool(const char* name, std::span<const std::uint8_t> bytes);

// For the same programs: true when any argument asks for the usage (--help or -h), which is then
// printed on standard output, so that no file is ever made under such a name.
bool PrintUsageIfAsked(int argc, char** argv, const char* usage);

}  // namespace quindle::test
