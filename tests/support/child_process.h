#pragma once
// Runs a program as a child process with no terminal: no standard input, standard output
// and standard error captured apart, and a child that outlives its time is killed. One
// source file per operating system (child_process_posix.cpp, child_process_windows.cpp).
#include <chrono>
#include <string>
#include <vector>

namespace kitloom::testing {

struct ChildResult {
    bool started = false;
    bool timedOut = false;
    bool exited = false;    // ended through exit(); exitCode is valid
    int exitCode = -1;
    int signal = 0;         // the signal that ended it, when it did not exit
    std::string out;
    std::string err;
};

// Sanitizer reports end the child with SIGABRT rather than an ordinary failing exit code,
// so they can't pass for a refusal.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     std::chrono::milliseconds timeout);

// Ends this process at once, as a crash or a power cut would: nothing is flushed or
// cleaned up (SIGKILL on POSIX, TerminateProcess on Windows).
[[noreturn]] void KillThisProcess();

// Whether a child ended through KillThisProcess.
bool WasKilled(const ChildResult& result);

} // namespace kitloom::testing
