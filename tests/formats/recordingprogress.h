#pragma once

#include "pdnimportprogress.h"

#include <deque>
#include <string>
#include <vector>

namespace cb::test {

// Records the status texts, error reports and notes of an import; asks it to stop once the given
// number of stop checks has passed (never by default).
class RecordingProgress : public PdnImportProgress {
public:
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    bool stopRequested() override { return ++m_checks > stopAfterChecks && stopAfterChecks >= 0; }
    void reportError(const std::string& text) override { errors.push_back(text); }
    void reportNote(const std::string& text) override { notes.push_back(text); }
    void setBytesRead(std::size_t done, std::size_t total) override { bytes.push_back({done, total}); }
    // Answers from choices (Stop when they run out) and records each question.
    FailedGameChoice askAboutFailedGame(const std::string& text) override
    {
        asked.push_back(text);
        if (choices.empty()) return FailedGameChoice::Stop;
        const FailedGameChoice choice = choices.front();
        choices.pop_front();
        return choice;
    }

    std::string errorLog() const
    {
        std::string text;
        for (const std::string& error : errors) text += (text.empty() ? "" : "; ") + error;
        return text;
    }

    int stopAfterChecks = -1;
    std::vector<std::string> statuses;
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    std::vector<std::pair<std::size_t, std::size_t>> bytes;
    std::deque<FailedGameChoice> choices;
    std::vector<std::string> asked;

private:
    int m_checks = 0;
};

} // namespace cb::test
