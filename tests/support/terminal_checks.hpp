// Checks on a program run on a pseudo-terminal, for the GoogleTest programs.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/child_process.hpp"
#include "tests/support/screen_model.hpp"

namespace x7::test {

// The screen the child's output so far makes; every sequence in it must be understood.
inline ScreenModel screen_of(const PtyChild& child) {
    ScreenModel model(child.output());
    EXPECT_EQ(model.unknown(), std::vector<std::string>{});
    return model;
}

// Waits for the child's end: a success when it exited by itself with status 0, before the
// runner's time limit, and left its terminal's settings as they were before it started.
inline ::testing::AssertionResult exited_cleanly(PtyChild& child) {
    const Ending ending = child.wait_end();
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    const auto fail = [&result](const std::string& why) {
        if (result) result = ::testing::AssertionFailure();
        result << why << "; ";
    };
    if (ending.timed_out) fail("still running at the time limit");
    if (ending.exit_code != 0) {
        fail("exit status " + std::to_string(ending.exit_code) + ", signal " +
             std::to_string(ending.signal));
    }
    if (!same_settings(child.settings(), child.initial_settings())) {
        fail("the terminal's settings not restored");
    }
    if (!result) {
        const std::string& out = child.output();
        result << "the last output: "
               << ::testing::PrintToString(
                      out.substr(out.size() - std::min<std::size_t>(out.size(), 400)));
    }
    return result;
}

}  // namespace x7::test
