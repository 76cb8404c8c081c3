#pragma once
// File dialogs for window tests: every request is recorded and answered from a queue.
// An empty answer (or an empty queue) is a cancelled dialog.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "messages/file_dialogs.h"

namespace kitloom::testing {

struct DialogCall {
    bool save = false;
    bool folder = false;
    messages::FileDialogRequest request;
};

class ScriptedFileDialogs : public messages::FileDialogs {
public:
    std::vector<DialogCall> calls;
    std::deque<std::optional<std::string>> answers;

    ScriptedFileDialogs& Choosing(std::optional<std::string> path) {
        answers.push_back(std::move(path));
        return *this;
    }

    // The requests of one kind, in the order they were made.
    std::vector<messages::FileDialogRequest> Opens() const { return Requests(false); }
    std::vector<messages::FileDialogRequest> Saves() const { return Requests(true); }

    std::optional<std::string> OpenFile(const messages::FileDialogRequest& request) override {
        return Answer(false, request);
    }
    std::optional<std::string> SaveFile(const messages::FileDialogRequest& request) override {
        return Answer(true, request);
    }
    std::optional<std::string> ChooseFolder(const messages::FileDialogRequest& request) override {
        return Answer(false, request, true);
    }
    // The folder requests, in order.
    std::vector<messages::FileDialogRequest> Folders() const {
        std::vector<messages::FileDialogRequest> requests;
        for (const DialogCall& call : calls)
            if (call.folder) requests.push_back(call.request);
        return requests;
    }

private:
    std::vector<messages::FileDialogRequest> Requests(bool save) const {
        std::vector<messages::FileDialogRequest> requests;
        for (const DialogCall& call : calls)
            if (call.save == save && !call.folder) requests.push_back(call.request);
        return requests;
    }
    std::optional<std::string> Answer(bool save, const messages::FileDialogRequest& request, bool folder = false) {
        calls.push_back({save, folder, request});
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace kitloom::testing
