/*
 * Runs a program to its end and hands back its exit code with the text it wrote to its two output
 * streams. RunProcess makes a temporary folder, the platform's Run sends standard output and
 * standard error to a file each in it, and both files are read once the program has ended. With
 * files in place of pipes nothing has to be drained meanwhile, so a program that prints a lot
 * cannot stall on a full pipe. The Windows and POSIX halves each supply Run and
 * WithoutCarriageReturns with the same signatures.
 */
#include "support/run_process.h"

#include <stdexcept>
#include <string>

#include "support/temp_dir.h"

#ifdef _WIN32
#include "io/windows_api.h"

#include "io/path_text.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX has the program declare this itself; Run passes it on so the child gets our environment.
extern char** environ;
#endif

namespace quindle::test {

namespace {

std::string Text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

#ifdef _WIN32

std::wstring Wide(const std::string& utf8) { return PathFromUtf8(utf8).wstring(); }

// One argument as the C runtime of the started program splits it again: quoted when it holds
// blanks or quotes, backslashes doubled only where a quote follows them.
std::wstring Quoted(const std::wstring& argument) {
    // An empty argument has to be quoted too, or it would vanish from the command line and shift
    // those after it.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each backslash is doubled and one more escapes the quote: one backslash
        // and a quote become three backslashes and a quote. Before any other character the
        // backslashes stay as they were.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // The closing quote follows these, so they are doubled; otherwise the last one would escape it
    // and the argument would run on into the next.
    quoted.append(2 * backslashes, L'\\');
    quoted += L'"';
    return quoted;
}

HANDLE InheritableFile(const std::wstring& path, DWORD access, DWORD creation) {
    // The TRUE marks the handle as inheritable; without it the child could not use it as a
    // standard stream.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, creation,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a file for a started program");
    return handle;
}

// What a program printed in text mode, read back as a reader in text mode would: CR LF as LF.
std::string WithoutCarriageReturns(std::string text) {
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone one, even as the last character,
        // stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines += text[i];
    }
    return lines;
}

int Run(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& outPath,
        const std::filesystem::path& errPath) {
    // The program's own name comes first, since the child takes the first item of the command line
    // as argv[0].
    std::wstring commandLine = Quoted(Wide(program));
    for (const auto& a : args) commandLine += L" " + Quoted(Wide(a));
    const HANDLE in = InheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    const HANDLE out = InheritableFile(outPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    const HANDLE err = InheritableFile(errPath.wstring(), GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles below would be ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Under Wine a start can fail now and then while many test programs start side by side; a
    // program that cannot be started at all still fails after the last try, with the system's code.
    constexpr int kTries = 5;
    BOOL started = FALSE;
    DWORD startError = 0;
    for (int attempt = 1; attempt <= kTries && !started; ++attempt) {
        started = ::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   nullptr, &startup, &process);
        if (!started) {
            // Read before any other system call can replace it. The pauses grow from 200 to 1000
            // ms, 3 seconds in all if every try fails.
            startError = ::GetLastError();
            ::Sleep(200 * attempt);
        }
    }
    ::CloseHandle(in);
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (!started)
        throw std::runtime_error("cannot start " + program + " (system error " + std::to_string(startError) + ")");
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(exitCode);
}

#else

std::string WithoutCarriageReturns(std::string text) { return text; }

int Run(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& outPath,
        const std::filesystem::path& errPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors 1 and 2 are opened in the child only; its standard input stays the one it
    // inherits from us.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    // The pointers lead into the caller's strings, which outlive the call; the list must end with
    // a null pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The path is used as given, without a search through PATH. A failure comes back as the return
    // value.
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program);
    int status = 0;
    waitpid(pid, &status, 0);
    // An end by a signal is reported the way shells do it: signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#endif

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args) {
    // Has to live until both files are read, as its destructor deletes them.
    TempDir dir;
    const auto outPath = dir / "out";
    const auto errPath = dir / "err";
    ProcessResult result;
    result.exitCode = Run(program, args, outPath, errPath);
    result.out = WithoutCarriageReturns(Text(ReadFileBytes(outPath)));
    result.err = WithoutCarriageReturns(Text(ReadFileBytes(errPath)));
    return result;
}

}  // namespace quindle::test
