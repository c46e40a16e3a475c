/*
 * Copies the arguments into strings the object owns, then builds a null-terminated array of
 * pointers into them, so the pointers hold only while those strings stay alive and unmoved. On
 * Windows a console's output code page is also UTF-8 from construction to destruction.
 */
#include "cli/utf8_command_line.h"

#ifdef _WIN32
// windows.h first: shellapi.h needs its types.
#include "io/windows_api.h"

#include <shellapi.h>
#endif

namespace quindle::cli {

#ifdef _WIN32

namespace {

std::string Utf8(const wchar_t* wide) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating null, so 1 means an empty argument and 0 a failed
    // conversion; both give an empty string.
    if (size <= 1) return {};
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size - 1));
    return text;
}

}  // namespace

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) {
    int count = 0;
    if (wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) arguments_.push_back(Utf8(wide[i]));
        ::LocalFree(wide);
    } else {
        arguments_.assign(argv, argv + argc);
    }
    // Pointers are taken only once all strings are in place: a growing vector would move them and
    // leave earlier pointers dangling.
    for (std::string& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
    // Only a console has a code page; output to a file or a pipe is UTF-8 bytes as it is.
    previousConsoleOutput_ = ::GetConsoleOutputCP();
    if (previousConsoleOutput_ != 0) ::SetConsoleOutputCP(CP_UTF8);
}

Utf8CommandLine::~Utf8CommandLine() {
    if (previousConsoleOutput_ != 0) ::SetConsoleOutputCP(previousConsoleOutput_);
}

#else

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) : arguments_(argv, argv + argc) {
    for (std::string& argument : arguments_) pointers_.push_back(argument.data());
    pointers_.push_back(nullptr);
}

Utf8CommandLine::~Utf8CommandLine() = default;

#endif

}  // namespace quindle::cli
