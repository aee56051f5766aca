#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string_view>

class QFileDevice;

namespace cb {

// A file that the program writes out of a library (a Voltaris game file, a game's export, a
// PDN export), written whole or not at all: the bytes go to a temporary file in the same
// folder, which takes the file's place only once everything is written, so a write that fails
// (a full disk) leaves the old file as it was, or none, never an empty or partial file. A
// target that is no regular file (a FIFO, a device such as /dev/stdout) is written directly,
// since there is no file to keep.
//
// The library the export reads is never written over: a path that leads to its file (by
// another name, a hard link or a symbolic link, compared by device and inode) or to one of
// the engine's files beside it is refused before anything is written.
class OutputFile {
public:
    // library is the path of the library being read (a server address names no file).
    OutputFile(const QString& path, const QString& library);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Begins the writing; the reason when it cannot begin ("it is the library ... itself",
    // the system's message).
    std::optional<QString> open();
    // False once a write has failed (commit() then gives the reason).
    bool write(std::string_view bytes);
    // Puts the file in its place; the reason when anything failed, the old file then left as
    // it was. Without a commit the written bytes are dropped.
    std::optional<QString> commit();

private:
    QString m_path;
    QString m_library;
    std::unique_ptr<QFileDevice> m_file;
    bool m_direct = false;
    bool m_failed = false;
};

// Writes bytes as the file at path through an OutputFile; the reason when it was not written.
std::optional<QString> writeOutputFile(const QString& path, std::string_view bytes, const QString& library);

} // namespace cb
