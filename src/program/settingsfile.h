#pragma once

#include <QByteArray>
#include <QString>

namespace cb {

class Prompter;

// The settings file crownb2.ini: sections "[Name]" followed by lines key=value.
// ReadSetting matches section and key without regard to case and returns the first match;
// WriteSetting matches them exactly, replaces the entry, inserts it before the next section
// or appends it (with the section when that is missing). A write goes to a temporary file
// first, which then replaces the settings file in one rename, so a failure leaves the file
// intact. File errors show their own description under "Error!" through the prompter.
class SettingsFile {
public:
    // Neither argument is owned; both must outlive the object.
    SettingsFile(QString path, Prompter& prompter);

    const QString& path() const { return m_path; }

    // The value, or defaultValue when the key is absent or the file cannot be read.
    QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue) const;

    // Returns false (after showing the error) when the file could not be written, or when the
    // key or the value holds a line break, which a line of the file cannot; the file is then
    // unchanged.
    bool WriteSetting(const QString& section, const QString& key, const QString& value);

    // A seam for tests of failed writes: the n-th file operation of the writes from now (the
    // reading of the file, the making of the temporary copy, its writing, the rename over the
    // file) fails as if the system had refused it; 0 turns it off. True while that operation
    // has not come yet.
    void failFileOperationAt(int n) { m_failAt = n; }
    bool failurePending() const { return m_failAt > 0; }

private:
    bool injectedFailure();

    QString m_path;
    Prompter& m_prompter;
    int m_failAt = 0; // the seam: operations to go until one fails, 0 off
};

// The reading and the writing of SettingsFile over the file's bytes: the value of a key (or
// defaultValue), and the bytes with the entry replaced, inserted or appended.
QString settingIn(const QByteArray& bytes, const QString& section, const QString& key, const QString& defaultValue);
QByteArray withSetting(const QByteArray& bytes, const QString& section, const QString& key, const QString& value);

// The numeric value of a setting text (settingNumber): the number written at its start, 0 when
// it does not start with a number ("12abc" gives 12, "0.5" 0.5, "abc" 0, "" 0).
double numericValue(const QString& text);

} // namespace cb
