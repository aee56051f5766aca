#pragma once

#include <QString>
#include <QStringList>

namespace cb {

class SettingsFile;

// The libraries opened last, most recent first, as the File menu lists them: at most four,
// kept under [Settings] Recent1 to Recent4 (a library file's full path, or a server address).
// The same library is listed once, however its path was written.
class RecentLibraries {
public:
    static constexpr int Count = 4;

    // settings is not owned and must outlive the object.
    explicit RecentLibraries(SettingsFile& settings) : m_settings(settings) {}

    // The entries as stored, most recent first; empty keys are passed over.
    QStringList entries() const;
    // Puts the library first, taking it out of its old place; the oldest falls off a full list.
    // False when a write failed (the settings file has reported it).
    bool add(const QString& library);
    // Takes the library off the list; nothing happens when it is not on it.
    bool remove(const QString& library);

    // True when both name the same library: the same absolute file path, or the same address.
    static bool sameLibrary(const QString& a, const QString& b);

private:
    bool store(const QStringList& entries);

    SettingsFile& m_settings;
};

} // namespace cb
