#pragma once
// Runs a program as a child process with no terminal: no standard input, standard output
// and standard error captured apart, and a child that outlives its time is killed. One
// source file per operating system (child_process_posix.cpp, child_process_windows.cpp).
#include <chrono>
#include <filesystem>
#include <future>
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

// Another process that holds something (a lock) until released: the child makes
// `readyFile` once it holds, and lets go when that file is removed, by Release() or at the
// end of this object.
class HoldingChild {
public:
    HoldingChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& readyFile);
    ~HoldingChild() { Release(); }
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    bool Holding() const { return holding; }
    // How the child ended; an empty result when it was released already.
    ChildResult Release();

private:
    std::filesystem::path ready;
    std::future<ChildResult> child;
    bool holding = false;
};

// The child's side: makes `readyFile`, then waits until it is removed, `longest` at most.
// False when the file could not be made.
bool SignalReadyAndWait(const std::filesystem::path& readyFile, std::chrono::seconds longest);

} // namespace kitloom::testing
