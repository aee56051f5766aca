/*
 * Resolves both paths with stat() and compares the files found.
 */
#include "samefile.h"

#include <QFile>

#include <sys/stat.h>

namespace cb {

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty()) return false;
    struct stat x {};
    struct stat y {};
    if (::stat(QFile::encodeName(a).constData(), &x) != 0 || ::stat(QFile::encodeName(b).constData(), &y) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must match.
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

} // namespace cb
