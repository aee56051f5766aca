#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace cb {

QString programFolder()
{
    const QString home = qEnvironmentVariable("CROWNBOOK_HOME");
    if (!home.isEmpty()) return QDir::cleanPath(QDir(home).absolutePath());
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Without an application object (a plain test or tool main) the executable's own link
    // names the folder.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists()) return QFileInfo(self.symLinkTarget()).absolutePath();
    return QDir::currentPath();
}

QString programFile(const QString& name)
{
    return programFolder() + QLatin1Char('/') + name;
}

} // namespace cb
