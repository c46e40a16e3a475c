// What a fuzz target does when a promise is broken: say which, and abort so libFuzzer
// keeps the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace quindle::fuzzing {

[[noreturn]] inline void Broken(const char* promise, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: broken: %s\n", file, line, promise);
    std::abort();
}

}  // namespace quindle::fuzzing

#define QUINDLE_FUZZ_CHECK(condition) \
    ((condition) ? void(0) : ::quindle::fuzzing::Broken(#condition, __FILE__, __LINE__))
