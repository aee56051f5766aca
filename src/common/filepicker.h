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
    std::string fileName; // preset file name, may be empty
    // A check box shown with the dialog: its caption (none when empty) and the state it starts in.
    std::string checkBox;
    bool checked = false;
    // A button beside Open that chooses something other than a file (its caption; none when
    // empty), such as a library on a server.
    std::string otherButton;
    // A save dialog asks before an existing file is chosen, unless the caller asks its own
    // question before it replaces the file.
    bool confirmOverwrite = true;
};

// A file chosen in a dialog with a check box, and the state the user left the box in.
struct FileChoice {
    std::string path;
    bool checked = false;
    bool other = false; // the request's other button was chosen, not a file
};

// The parts of a server library's address, asked for in a small connection dialog: each as the
// user typed it, empty when not given (the port then the server's default). There is no field
// for a password: the program never stores one.
struct ServerRequest {
    std::string title;
    std::string host;
    std::string port;
    std::string database;
    std::string user;
};

// Every file dialog of the program goes through this interface (see Prompter for the reason).
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Asks for an existing file to open; nothing when the user cancels.
    virtual std::optional<std::string> openFile(const FileRequest& request) = 0;
    // The same with the request's check box. Without one of its own, a picker asks openFile and
    // leaves the box as it starts.
    virtual std::optional<FileChoice> openFileWithCheckBox(const FileRequest& request)
    {
        std::optional<std::string> path = openFile(request);
        if (!path) return std::nullopt;
        return FileChoice{std::move(*path), request.checked};
    }
    // Asks for an existing file to open or for the request's other button; nothing when the
    // user cancels. Without a button of its own, a picker asks openFile.
    virtual std::optional<FileChoice> openFileOrOther(const FileRequest& request)
    {
        std::optional<std::string> path = openFile(request);
        if (!path) return std::nullopt;
        return FileChoice{std::move(*path), request.checked, false};
    }
    // Asks for the address of a server library, the dialog's fields starting as request has
    // them; nothing when the user cancels (or the picker has no such dialog).
    virtual std::optional<ServerRequest> serverLibrary(const ServerRequest& request)
    {
        (void)request;
        return std::nullopt;
    }
    // Asks for a file to write, new or existing (the dialog asks before an existing file is
    // replaced, unless request.confirmOverwrite is false); nothing when the user cancels. A picker that
    // cannot save gives nothing.
    virtual std::optional<std::string> saveFile(const FileRequest& request)
    {
        (void)request;
        return std::nullopt;
    }
    // Asks for a file to write or for the request's other button, as openFileOrOther does for a
    // file to open. Without a button of its own, a picker asks saveFile.
    virtual std::optional<FileChoice> saveFileOrOther(const FileRequest& request)
    {
        std::optional<std::string> path = saveFile(request);
        if (!path) return std::nullopt;
        return FileChoice{std::move(*path), false, false};
    }
};

} // namespace cb
