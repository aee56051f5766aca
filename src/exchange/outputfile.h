#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string_view>

class QFileDevice;

namespace cb {

// Why path must not be written while the library at library is read (a server address names
// no file): it leads to the library's own file, by another name, a hard link or a symbolic
// link (compared by device and inode), or it names one of the files the library's engine keeps
// beside it, also while that does not exist. The sentence says so ("L.db is the library being
// read: choose another file."); nothing otherwise.
std::optional<QString> libraryOverwriteProblem(const QString& path, const QString& library);

// A file that the program writes out of a library (a Voltaris game file, a game's export, a
// PDN export), written whole or not at all: the bytes go to a temporary file in the same
// folder, which takes the file's place only once everything is written, so a write that fails
// (a full disk) leaves the old file as it was, or none, never an empty or partial file. A
// target that is no regular file (a FIFO, a device such as /dev/stdout) is written directly,
// since there is no file to keep. The caller first makes sure that path is not the library
// being read (libraryOverwriteProblem).
class OutputFile {
public:
    explicit OutputFile(const QString& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Begins the writing; the system's reason when it cannot begin.
    std::optional<QString> open();
    // False once a write has failed (commit() then gives the reason).
    bool write(std::string_view bytes);
    // The device the bytes go to, for a writer that takes one (a PDF writer, a page writer);
    // open() first. A write that failed there is found by commit(). The device goes with the
    // commit, so a writer of its own ends before it.
    QFileDevice* device() const { return m_file.get(); }
    // Puts the file in its place; the reason when anything failed, the old file then left as
    // it was. Without a commit the written bytes are dropped.
    std::optional<QString> commit();

private:
    QString m_path;
    std::unique_ptr<QFileDevice> m_file;
    bool m_direct = false;
    bool m_failed = false;
};

// Writes bytes as the file at path through an OutputFile; the reason when it was not written.
std::optional<QString> writeOutputFile(const QString& path, std::string_view bytes);

} // namespace cb
