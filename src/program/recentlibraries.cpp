/*
 * Keeps a short list of libraries in numbered settings keys, with no copy in memory. add() and
 * remove() read the list through entries(), change it and hand it to store(), which lays it over
 * the keys again.
 */
#include "recentlibraries.h"

#include "settingsfile.h"

#include <QDir>
#include <QFileInfo>

namespace cb {
namespace {

const QString Section = QStringLiteral("Settings");

QString keyOf(int n)
{
    return QStringLiteral("Recent%1").arg(n);
}

// A server address (scheme://...) is compared as written; a file by its absolute, clean path.
QString normalised(const QString& library)
{
    if (library.contains(QLatin1String("://"))) return library.trimmed();
    // "/a/../b.db" and "/b.db" both become "/b.db"; symbolic links are not followed, so a linked
    // path counts as another library.
    return QDir::cleanPath(QFileInfo(library.trimmed()).absoluteFilePath());
}

} // namespace

QStringList RecentLibraries::entries() const
{
    QStringList list;
    for (int n = 1; n <= Count; ++n) {
        const QString entry = m_settings.ReadSetting(Section, keyOf(n), QString()).trimmed();
        if (entry.isEmpty()) continue;
        bool listed = false;
        for (const QString& earlier : list) listed = listed || sameLibrary(earlier, entry);
        if (!listed) list << entry;
    }
    return list;
}

bool RecentLibraries::sameLibrary(const QString& a, const QString& b)
{
    return normalised(a) == normalised(b);
}

bool RecentLibraries::add(const QString& library)
{
    if (library.trimmed().isEmpty()) return true;
    QStringList list = entries();
    list.removeIf([&](const QString& entry) { return sameLibrary(entry, library); });
    // A file goes in as an absolute path, so the entry still holds when the program starts in
    // another directory.
    list.prepend(library.contains(QLatin1String("://")) ? library.trimmed() : normalised(library));
    return store(list);
}

bool RecentLibraries::remove(const QString& library)
{
    QStringList list = entries();
    if (list.removeIf([&](const QString& entry) { return sameLibrary(entry, library); }) == 0) return true;
    return store(list);
}

bool RecentLibraries::store(const QStringList& list)
{
    // Only what changed is written: each write rewrites the whole settings file.
    for (int n = 1; n <= Count; ++n) {
        // Places past the list's end are blanked: two entries leave keys 3 and 4 empty. A fifth
        // entry, after add() on a full list, is never reached.
        const QString value = n <= list.size() ? list.at(n - 1) : QString();
        if (m_settings.ReadSetting(Section, keyOf(n), QString()) == value) continue;
        if (!m_settings.WriteSetting(Section, keyOf(n), value)) return false;
    }
    return true;
}

} // namespace cb
