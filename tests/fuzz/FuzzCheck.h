#pragma once

#include <cstdio>
#include <cstdlib>

// A property every decoded record must keep; a broken one stops the fuzzer
// like a crash, so the input is saved.
#define FUZZ_CHECK(condition)                                                                        \
    do {                                                                                             \
        if (!(condition)) {                                                                          \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);      \
            std::abort();                                                                            \
        }                                                                                            \
    } while (false)
