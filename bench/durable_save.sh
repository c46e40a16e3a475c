#!/bin/sh
# The least a durable save of a file does, as the floor for `quindle-cli set`:
# read SOURCE whole into memory, write its bytes to a new temporary file in TARGET's folder, sync
# that file (fsync), rename it over TARGET, sync the folder. Nothing else: no checks, no read-back.
# With --kernel-copy the bytes are copied inside the kernel (copy_file_range, as cp does) and never
# enter the program's memory: the floor of a save that does not change the bytes.
#
#   bench/durable_save.sh build [PROGRAM]                    compile it (default: ${TMPDIR:-/tmp}/durable_save)
#   bench/durable_save.sh [--kernel-copy] SOURCE TARGET      compile it if needed, then save SOURCE over TARGET
#
# Time the compiled PROGRAM directly (not this script) so that the floor carries no shell start:
#   PROGRAM t.exe t.exe      saves t.exe over itself, as `quindle-cli set t.exe ...` does.
set -eu

program="${TMPDIR:-/tmp}/durable_save"

build() {
    src=$(mktemp "${TMPDIR:-/tmp}/durable_save.XXXXXX.cpp")
    cat > "$src" <<'CPP'
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const bool kernelCopy = argc == 4 && std::string(argv[1]) == "--kernel-copy";
    if (argc != 3 && !kernelCopy) {
        std::fprintf(stderr, "usage: durable_save [--kernel-copy] SOURCE TARGET\n");
        return 2;
    }
    if (kernelCopy) ++argv;
    const std::string target = argv[2];
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    std::string temporary = folder + ".durable_save.XXXXXX";

    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || fstat(in, &info) != 0) return 1;
    const auto size = static_cast<std::size_t>(info.st_size);
    const int out = mkstemp(temporary.data());
    if (out < 0) return 1;
    if (kernelCopy) {
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size - done, 0);
            if (n <= 0) return 1;
            done += static_cast<std::size_t>(n);
        }
    } else {
        std::vector<char> bytes(size);
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = read(in, bytes.data() + done, size - done);
            if (n <= 0) return 1;
            done += static_cast<std::size_t>(n);
        }
        for (std::size_t done = 0; done < size;) {
            const ssize_t n = write(out, bytes.data() + done, size - done);
            if (n <= 0) return 1;
            done += static_cast<std::size_t>(n);
        }
    }
    close(in);
    if (fsync(out) != 0 || close(out) != 0) return 1;
    if (rename(temporary.c_str(), target.c_str()) != 0) return 1;
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0) return 1;
    close(dir);
    return 0;
}
CPP
    ${CXX:-c++} -std=c++20 -O2 -o "$1" "$src"
    rm -f "$src"
}

if [ "${1:-}" = build ]; then
    build "${2:-$program}"
    exit 0
fi
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 build [PROGRAM] | $0 [--kernel-copy] SOURCE TARGET" >&2
    exit 2
fi
[ -x "$program" ] || build "$program"
exec "$program" "$@"
