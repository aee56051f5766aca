#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>
#include <sys/statvfs.h>

namespace cb::test {

// A full disk for real: a small tmpfs mounted on a folder for the test's lifetime. Mounting
// needs the right to (root in the machine's own namespace); without it the test says why it
// cannot run (skipped()).
class TinyDisk {
public:
    TinyDisk(const QString& folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.c_str()) == 0)
            m_mounted = true;
        else
            m_skipped = "a small tmpfs cannot be mounted to stand for a full disk (" +
                        std::string(std::strerror(errno)) + "; the test needs to run as root)";
    }
    ~TinyDisk()
    {
        if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    TinyDisk(const TinyDisk&) = delete;
    TinyDisk& operator=(const TinyDisk&) = delete;

    const std::string& skipped() const { return m_skipped; }
    QString file(const QString& name) const { return QDir(m_folder).filePath(name); }

    // Fills what room is left with a file of its own; false when the disk does not end full.
    bool fill(const QString& name = QStringLiteral("filler")) const
    {
        QFile filler(file(name));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        struct statvfs room {};
        return ::statvfs(QFile::encodeName(m_folder).constData(), &room) == 0 && room.f_bavail == 0;
    }

private:
    QString m_folder;
    bool m_mounted = false;
    std::string m_skipped;
};

} // namespace cb::test
