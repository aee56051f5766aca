#pragma once

#include "filepicker.h"
#include "prompter.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace cb::test {

// A Prompter for tests: records every message shown and answers from a script. When the
// script is empty a Yes/No or Yes/No/Cancel box is answered No, a Skip/Skip All/Stop box Stop
// and any other box Ok.
class ScriptedPrompter : public Prompter {
public:
    Answer show(const Message& message) override;
    void beep() override { ++beeps; }

    // Queues the answers for the next boxes, in order.
    void script(std::initializer_list<Answer> answers);

    // The texts shown so far, and the last message (empty message when none).
    std::vector<std::string> texts() const;
    Message last() const;
    void clear();

    std::vector<Message> shown;
    std::deque<Answer> answers;
    int beeps = 0;
};

// A FilePicker for tests: answers from a script (nothing = cancelled) and records each request.
class ScriptedFilePicker : public FilePicker {
public:
    std::optional<std::string> openFile(const FileRequest& request) override;
    // The next answer, with the check box as the next of checkBoxAnswers sets it (as it starts
    // when none is left).
    std::optional<FileChoice> openFileWithCheckBox(const FileRequest& request) override;
    // The next answer, as for openFile.
    std::optional<std::string> saveFile(const FileRequest& request) override;
    // The next answer, as for openFileOrOther.
    std::optional<FileChoice> saveFileOrOther(const FileRequest& request) override;
    // The next answer, as for openFile; an answer equal to the request's other button chooses it.
    std::optional<FileChoice> openFileOrOther(const FileRequest& request) override;
    // The next of serverAnswers (nothing = cancelled), recording the request.
    std::optional<ServerRequest> serverLibrary(const ServerRequest& request) override;

    std::deque<std::optional<ServerRequest>> serverAnswers;
    std::vector<ServerRequest> serverRequests;
    std::deque<std::optional<std::string>> answers;
    std::deque<bool> checkBoxAnswers;
    std::vector<FileRequest> requests;
};

} // namespace cb::test
