#include <windows.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <thread>

#include "platform/file.h"
#include "support/child_process.h"

namespace kitloom::testing {

namespace {

// One argument as the C runtime's command-line parser reads it back: in quotes, with the
// backslashes before a quote (or before the closing quote) doubled and the quote escaped.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::wstring Wide(const std::string& utf8) { return platform::PathFromUtf8(utf8).wstring(); }

class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    void Close() {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
        handle = nullptr;
    }
    HANDLE& Get() { return handle; }
    bool Valid() const { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle = nullptr;
};

// A pipe whose writing end the child inherits and whose reading end stays with us.
bool MakeOutputPipe(Handle& read, Handle& write) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    if (!::CreatePipe(&read.Get(), &write.Get(), &inherit, 0)) return false;
    return ::SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0) != 0;
}

void Drain(HANDLE pipe, std::string& into) {
    std::array<char, 4096> buffer{};
    DWORD got = 0;
    while (::ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got > 0)
        into.append(buffer.data(), got);
}

// An exception that nothing caught ends a process with its NTSTATUS code (0xC0000005 for an
// access violation, say); that is no exit through exit().
bool IsCrashCode(DWORD code) { return (code & 0xF0000000u) == 0xC0000000u; }

} // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     std::chrono::milliseconds timeout) {
    ChildResult result;
    Handle outRead, outWrite, errRead, errWrite;
    if (!MakeOutputPipe(outRead, outWrite) || !MakeOutputPipe(errRead, errWrite)) return result;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle input(::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!input.Valid()) return result;

    const std::wstring application = Wide(program);
    std::wstring line;
    AppendQuoted(line, application);
    for (const std::string& argument : arguments) {
        line += L' ';
        AppendQuoted(line, Wide(argument));
    }

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                          nullptr, &startup, &process))
        return result;
    result.started = true;
    Handle processHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    // Only the child may hold the writing ends now, so the pipes end when it does.
    outWrite.Close();
    errWrite.Close();
    input.Close();

    std::thread outReader(Drain, outRead.Get(), std::ref(result.out));
    std::thread errReader(Drain, errRead.Get(), std::ref(result.err));
    const auto waitMilliseconds = static_cast<DWORD>(std::min<long long>(timeout.count(), INFINITE - 1));
    if (::WaitForSingleObject(processHandle.Get(), waitMilliseconds) == WAIT_TIMEOUT) {
        result.timedOut = true;
        ::TerminateProcess(processHandle.Get(), 1);
        ::WaitForSingleObject(processHandle.Get(), INFINITE);
    }
    outReader.join();
    errReader.join();

    DWORD code = 0;
    if (result.timedOut || !::GetExitCodeProcess(processHandle.Get(), &code)) return result;
    if (IsCrashCode(code)) {
        result.signal = static_cast<int>(code);
    } else {
        result.exited = true;
        result.exitCode = static_cast<int>(code);
    }
    return result;
}

} // namespace kitloom::testing
