#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

// CI counts a skipped test as passed, so there a missing part must fail instead.
inline bool missingPartsFail()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

}  // namespace testsupport

// For a test (body or SetUp) that needs a part of the machine — a program, a
// package, a daemon, a mount: when `condition` is false the test is skipped,
// and fails under CI=true. `what` names the part for the reader.
#define ORLATCH_NEED(condition, what)                                                        \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            if (::testsupport::missingPartsFail())                                           \
                GTEST_FAIL() << "needs " << what << " (missing, and CI=true does not skip)"; \
            else                                                                             \
                GTEST_SKIP() << "needs " << what;                                            \
        }                                                                                    \
    } while (false)
