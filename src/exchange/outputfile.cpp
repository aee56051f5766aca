#include "outputfile.h"

#include "samefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace cb {
std::optional<QString> libraryOverwriteProblem(const QString& path, const QString& library)
{
    if (library.isEmpty()) return std::nullopt;
    const QString shown = QDir::toNativeSeparators(path);
    if (sameFile(path, library))
        return QStringLiteral("%1 is the library being read: choose another file.").arg(shown);
    const QString libraryFile = QFileInfo(library).canonicalFilePath();
    if (libraryFile.isEmpty()) return std::nullopt;
    const QFileInfo info(path);
    const QString named = QDir(info.absolutePath()).canonicalPath() + QLatin1Char('/') + info.fileName();
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString file = libraryFile + QLatin1String(suffix);
        if (named == file || sameFile(path, file))
            return QStringLiteral(
                       "%1 is a file that the engine of the library being read keeps beside it: choose "
                       "another file.")
                .arg(shown);
    }
    return std::nullopt;
}

OutputFile::OutputFile(const QString& path) : m_path(path) {}

OutputFile::~OutputFile() = default;

std::optional<QString> OutputFile::open()
{
    const QFileInfo target(m_path);
    m_direct = target.exists() && !target.isFile() && !target.isDir();
    if (m_direct)
        m_file = std::make_unique<QFile>(m_path);
    else
        m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly)) {
        const QString why = m_file->errorString();
        m_file.reset();
        return why;
    }
    return std::nullopt;
}

bool OutputFile::write(std::string_view bytes)
{
    if (!m_file || m_failed) return false;
    const qint64 size = static_cast<qint64>(bytes.size());
    m_failed = m_file->write(bytes.data(), size) != size;
    return !m_failed;
}

std::optional<QString> OutputFile::commit()
{
    if (!m_file) return QStringLiteral("it was not opened");
    // The buffered bytes reach the file here, which may fail (a full disk); the save file's own
    // commit does not notice that and would put the short copy in the file's place.
    errno = 0;
    const bool flushed = !m_failed && m_file->error() == QFileDevice::NoError && m_file->flush();
    const int flushError = errno;
    bool written = flushed;
    if (m_direct)
        m_file->close();
    else if (written)
        written = static_cast<QSaveFile&>(*m_file).commit();
    QString why = written ? QString() : m_file->errorString();
    // An uncommitted save file goes with its temporary file.
    m_file.reset();
    if (written) return std::nullopt;
    // The file device does not always keep the system's reason, and the save file gives none
    // when the renaming fails.
    if (why.isEmpty() || why == QLatin1String("Unknown error"))
        why = flushed           ? QStringLiteral("the written copy could not take the file's place")
              : flushError != 0 ? QString::fromLocal8Bit(std::strerror(flushError))
                                : QStringLiteral("it could not be written whole");
    return why;
}

std::optional<QString> writeOutputFile(const QString& path, std::string_view bytes)
{
    OutputFile file(path);
    if (std::optional<QString> problem = file.open()) return problem;
    file.write(bytes);
    return file.commit();
}

} // namespace cb
