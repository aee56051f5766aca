/*
 * Decides which folder the program writes to and which it only reads, and fills the first from the
 * second before a start. programFoldersFor() makes the choice from the texts it is given and a
 * look for the template on disk; programFolders() feeds it from the environment. Nothing is
 * cached: each path function works the folders out anew.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#ifndef CB_INSTALLED_DATA_RELATIVE
#define CB_INSTALLED_DATA_RELATIVE "../share/crownbook"
#endif

namespace cb {
namespace {

const QString TemplateName = QStringLiteral("crownb2t.db");
const QString SettingsName = QStringLiteral("crownb2.ini");
const QString LibraryName = QStringLiteral("crownb2.db");

QString executableFolder()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Without an application object (a plain test or tool main) the executable's own link
    // names the folder.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists()) return QFileInfo(self.symLinkTarget()).absolutePath();
    // Last resort where there is neither an application object nor a /proc link.
    return QDir::currentPath();
}

} // namespace

ProgramFolders programFoldersFor(const QString& home, const QString& executableFolder, const QString& dataHome)
{
    // A given home wins without a look for the template; a relative one is resolved against the
    // current directory.
    if (!home.isEmpty()) {
        const QString folder = QDir::cleanPath(QDir(home).absolutePath());
        return {folder, folder, false};
    }
    const QString own = QDir::cleanPath(executableFolder);
    // Tested before the installed place, so a build folder with its own template uses it even if
    // an installation lies beside it.
    if (QFileInfo::exists(QDir(own).filePath(TemplateName))) return {own, own, false};
    // With the default, /usr/bin becomes /usr/share/crownbook. An absolute path set at build time
    // is taken as it stands, because filePath() leaves absolute names alone.
    const QString installed = QDir::cleanPath(QDir(own).filePath(QStringLiteral(CB_INSTALLED_DATA_RELATIVE)));
    // An empty data home would otherwise make a folder relative to the current directory.
    if (!dataHome.isEmpty() && QFileInfo::exists(QDir(installed).filePath(TemplateName)))
        return {QDir::cleanPath(QDir(dataHome).filePath(QStringLiteral("Crownbook"))), installed, true};
    // Neither: the executable's folder, where the missing files are then reported.
    return {own, own, false};
}

ProgramFolders programFolders()
{
    return programFoldersFor(qEnvironmentVariable("CROWNBOOK_HOME"), executableFolder(),
                             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString programFolder()
{
    return programFolders().program;
}

QString programFile(const QString& name)
{
    return programFolder() + QLatin1Char('/') + name;
}

QString installationFolder()
{
    return programFolders().installation;
}

QString installationFile(const QString& name)
{
    return installationFolder() + QLatin1Char('/') + name;
}

std::optional<QString> prepareProgramFolder(const ProgramFolders& folders)
{
    QStringList problems;
    const QDir program(folders.program);
    if (folders.installed && !QDir().mkpath(folders.program))
        return QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(folders.program));
    // The export folder may exist or be impossible to make; the export then tells.
    program.mkdir(QStringLiteral("export"));
    // Where both folders are one, nothing is copied, so a missing library is not made from the
    // template here.
    if (!folders.installed) return std::nullopt;

    const QDir installation(folders.installation);
    const auto copyIfAbsent = [&](const QString& from, const QString& to) {
        const QString target = program.filePath(to);
        // QFile::copy() refuses to overwrite, so without this test every later start would report
        // the user's existing files as problems.
        if (QFileInfo::exists(target)) return;
        QFile source(installation.filePath(from));
        if (!source.copy(target)) {
            // Failures are gathered rather than returned, so one file's failure does not keep the
            // other from being tried.
            problems << QStringLiteral("%1 cannot be copied to %2: %3")
                            .arg(QDir::toNativeSeparators(source.fileName()), QDir::toNativeSeparators(target),
                                 source.errorString());
            return;
        }
        // The installed files are read-only; the user's copies are the user's to write.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    };
    copyIfAbsent(SettingsName, SettingsName);
    copyIfAbsent(TemplateName, LibraryName);
    if (problems.isEmpty()) return std::nullopt;
    return problems.join(QLatin1Char('\n'));
}

} // namespace cb
