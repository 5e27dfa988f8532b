/*
 * Installs the build into a new temporary directory on the first call and gives later calls the
 * same result. If a step fails, that result is an empty Installed, and no second attempt is made.
 */
#include "tests/program/e2e_installed.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_process.hpp"

namespace x7::test {

namespace {

std::string created_prefix;

void remove_prefix() {
    std::error_code ignored;
    std::filesystem::remove_all(created_prefix, ignored);
}

}  // namespace

const Installed& installed() {
    static const Installed result = [] {
        namespace fs = std::filesystem;
        // mkdtemp overwrites the six X in place.
        std::string directory = (fs::temp_directory_path() / "x7-install-XXXXXX").string();
        if (::mkdtemp(directory.data()) == nullptr) return Installed{};
        // Stored and registered before the install runs, so that a half-finished prefix is removed
        // too.
        created_prefix = directory;
        std::atexit(remove_prefix);
        const std::string build = fs::path(X7_BINARY).parent_path().string();
        const PipedRun run = run_piped({X7_CMAKE, "--install", build, "--prefix", directory}, "");
        if (run.ending.exit_code != 0) return Installed{};
        return Installed{directory, directory + "/bin/x7bomber",
                         directory + "/share/man/man6/x7bomber.6"};
    }();
    return result;
}

}  // namespace x7::test
