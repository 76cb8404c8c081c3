#pragma once
// File dialogs for window tests: every request is recorded and answered from a queue.
// An empty answer (or an empty queue) is a cancelled dialog.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_dialogs.h"

namespace kitloom::testing {

struct DialogCall {
    bool save = false;
    platform::FileDialogRequest request;
};

class ScriptedFileDialogs : public platform::FileDialogs {
public:
    std::vector<DialogCall> calls;
    std::deque<std::optional<std::string>> answers;

    ScriptedFileDialogs& Choosing(std::optional<std::string> path) {
        answers.push_back(std::move(path));
        return *this;
    }

    // The requests of one kind, in the order they were made.
    std::vector<platform::FileDialogRequest> Opens() const { return Requests(false); }
    std::vector<platform::FileDialogRequest> Saves() const { return Requests(true); }

    std::optional<std::string> OpenFile(const platform::FileDialogRequest& request) override {
        return Answer(false, request);
    }
    std::optional<std::string> SaveFile(const platform::FileDialogRequest& request) override {
        return Answer(true, request);
    }

private:
    std::vector<platform::FileDialogRequest> Requests(bool save) const {
        std::vector<platform::FileDialogRequest> requests;
        for (const DialogCall& call : calls)
            if (call.save == save) requests.push_back(call.request);
        return requests;
    }
    std::optional<std::string> Answer(bool save, const platform::FileDialogRequest& request) {
        calls.push_back({save, request});
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace kitloom::testing
