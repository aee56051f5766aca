#pragma once

#include <optional>
#include <string>

namespace cb {

// What a file dialog is asked for.
struct FileRequest {
    std::string title;
    // Qt-style name filter, for example "PDN Files (*.pdn *.pgn *.txt)"; several separated by ";;".
    std::string filter;
    std::string initialFolder;
    std::string fileName;   // preset file name, may be empty
};

// Every file dialog of the program goes through this interface (see Prompter for the reason).
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Asks for an existing file to open; nothing when the user cancels.
    virtual std::optional<std::string> openFile(const FileRequest& request) = 0;
};

} // namespace cb
