/*
 * Stands in for the user in tests: a call records its request first, then takes its answer from
 * the front of a queue the test filled beforehand. The file methods all go through openFile(), so
 * opening and saving share one answer queue and one request list, while serverLibrary() has a pair
 * of its own. Answers must therefore be queued in the order the calls will come.
 */
#include "scriptedprompter.h"

namespace cb::test {

Answer ScriptedPrompter::show(const Message& message)
{
    shown.push_back(message);
    if (!answers.empty()) {
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    const bool yesNo = message.buttons == MessageButtons::YesNo || message.buttons == MessageButtons::YesNoCancel;
    if (message.buttons == MessageButtons::SkipSkipAllStop) return Answer::Stop;
    return yesNo ? Answer::No : Answer::Ok;
}

void ScriptedPrompter::script(std::initializer_list<Answer> list)
{
    // Appends, so answers left over from an earlier call are used first.
    answers.insert(answers.end(), list.begin(), list.end());
}

std::vector<std::string> ScriptedPrompter::texts() const
{
    std::vector<std::string> out;
    for (const Message& m : shown) out.push_back(m.text);
    return out;
}

Message ScriptedPrompter::last() const
{
    return shown.empty() ? Message{} : shown.back();
}

void ScriptedPrompter::clear()
{
    shown.clear();
    answers.clear();
    beeps = 0;
}

std::optional<std::string> ScriptedFilePicker::openFile(const FileRequest& request)
{
    requests.push_back(request);
    // An exhausted queue and a queued nullopt both mean cancelled; the second lets a test cancel
    // one call and answer the next.
    if (answers.empty()) return std::nullopt;
    std::optional<std::string> a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<FileChoice> ScriptedFilePicker::openFileWithCheckBox(const FileRequest& request)
{
    std::optional<std::string> path = openFile(request);
    bool checked = request.checked;
    // Taken even when the file was cancelled, so a call uses up one entry of both queues while
    // they last.
    if (!checkBoxAnswers.empty()) {
        checked = checkBoxAnswers.front();
        checkBoxAnswers.pop_front();
    }
    if (!path) return std::nullopt;
    return FileChoice{std::move(*path), checked};
}

std::optional<FileChoice> ScriptedFilePicker::openFileOrOther(const FileRequest& request)
{
    std::optional<std::string> path = openFile(request);
    if (!path) return std::nullopt;
    // Without an other button, an empty answer stays a path instead of matching the empty label.
    if (!request.otherButton.empty() && *path == request.otherButton) return FileChoice{{}, false, true};
    return FileChoice{std::move(*path), false, false};
}

std::optional<ServerRequest> ScriptedFilePicker::serverLibrary(const ServerRequest& request)
{
    serverRequests.push_back(request);
    if (serverAnswers.empty()) return std::nullopt;
    std::optional<ServerRequest> a = serverAnswers.front();
    serverAnswers.pop_front();
    return a;
}

std::optional<std::string> ScriptedFilePicker::saveFile(const FileRequest& request)
{
    return openFile(request);
}

std::optional<FileChoice> ScriptedFilePicker::saveFileOrOther(const FileRequest& request)
{
    return openFileOrOther(request);
}

} // namespace cb::test
