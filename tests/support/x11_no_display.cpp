/*
 * Runs this program again as a child process, with DISPLAY removed from the environment and a
 * marker variable added so the child recognizes itself. The parent waits for the child and
 * converts its wait status into an exit code.
 */
#include "support/x11_no_display.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace glsurface::test {

namespace {

// Set in the environment of the run runWithoutDisplay starts.
constexpr const char* kChildMarker = "GLSURFACE_TEST_NO_DISPLAY_CHILD";

}  // namespace

bool isNoDisplayRun() { return std::getenv(kChildMarker) != nullptr; }

int runWithoutDisplay(const char* filter) {
    std::vector<std::string> env;
    // 8 is the length of "DISPLAY=", so only that exact variable is dropped.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    }
    env.emplace_back(std::string(kChildMarker) + "=1");
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string filterArg = std::string("--gtest_filter=") + filter;
    // Re-executing /proc/self/exe starts the very binary that is running.
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filterArg.data(), nullptr};

    const pid_t pid = fork();
    if (pid == 0) {
        execve(self, argv, envp.data());
        // Reached only if execve fails; _exit leaves the parent's atexit handlers and buffers
        // untouched.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by signal 11 reports 128 + 11 = 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace glsurface::test
