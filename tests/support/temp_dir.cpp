/*
 * Gives tests a folder of their own that goes away with its TempDir object, and reads and writes
 * whole files as bytes. The file helpers throw when a file cannot be opened or written, except
 * WriteFileForTool, which turns the failure into an exit code for a tool's main.
 */
#include "support/temp_dir.h"

#include <stdlib.h>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string_view>

#include "io/path_text.h"

namespace quindle::test {

#ifdef _WIN32
// Windows has no mkdtemp: a random name is tried until a folder is made that was not there.
TempDir::TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "quindle-test-%08x", static_cast<unsigned>(random()));
        std::error_code ec;
        // False both for a name already taken and for an error; either way the next random name is
        // tried.
        if (std::filesystem::create_directory(base / name, ec)) {
            path_ = base / name;
            return;
        }
    }
    throw std::runtime_error("cannot make a temp dir");
}
#else
TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quindle-test-XXXXXX").string();
    // mkdtemp replaces the six X in place, so afterwards the string holds the real path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp dir");
    path_ = pattern;
}
#endif

TempDir::~TempDir() {
    // Errors are collected here, as a destructor must not throw.
    std::error_code ec;
    // Tests make files read-only; give the permissions back so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Done before the iterator moves on, so a folder is accessible again by the time it is
        // entered.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    std::filesystem::remove_all(path_, ec);
}

void WriteFileBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then is still caught by the check
    // below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + PathToUtf8(path));
}

int WriteFileForTool(const char* name, std::span<const std::uint8_t> bytes) {
    try {
        WriteFileBytes(PathFromUtf8(name), bytes);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        return 2;
    }
    return 0;
}

std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + PathToUtf8(path));
    // Stream buffer iterators take every byte, blanks and line ends included.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool PrintUsageIfAsked(int argc, char** argv, const char* usage) {
    // Starts at 1 to pass over the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << usage << "\n";
            return true;
        }
    }
    return false;
}

}  // namespace quindle::test
