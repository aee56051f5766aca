#include "settingsfile.h"

#include "settingnumber.h"

#include "prompter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace cb {
namespace {

// One line of the file as stored: its bytes without the line break, and the break itself
// ("\n", "\r\n" or nothing for a last line without one). Lines the writer does not change
// go back byte for byte, whatever their encoding.
struct Line {
    QByteArray text;
    QByteArray end;
};

std::vector<Line> splitLines(const QByteArray& bytes)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        if (nl < 0) {
            // A last line may end in a carriage return alone: that belongs to no value.
            const bool cr = bytes.endsWith('\r');
            lines.push_back({bytes.mid(start, bytes.size() - start - (cr ? 1 : 0)), cr ? QByteArray("\r") : QByteArray()});
            break;
        }
        qsizetype stop = nl;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        lines.push_back({bytes.mid(start, stop - start), bytes.mid(stop, nl + 1 - stop)});
        start = nl + 1;
    }
    return lines;
}

// The break used for lines the writer adds: the file's own style, taken from its first line
// break; a file without any gets the platform's "\n".
QByteArray lineBreakOf(const std::vector<Line>& lines)
{
    for (const Line& l : lines) {
        if (!l.end.isEmpty() && l.end != "\r") return l.end;
    }
    return QByteArrayLiteral("\n");
}

// The line as text for comparisons. A byte-order mark at the start of the file (editors on
// other systems write one) belongs to no line; the writer keeps it among the bytes.
QString textOf(const Line& line)
{
    QString text = QString::fromUtf8(line.text);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

bool startsWithKey(const QString& line, const QString& keyEquals, Qt::CaseSensitivity cs)
{
    return line.size() >= keyEquals.size() &&
           QStringView(line).left(keyEquals.size()).compare(keyEquals, cs) == 0;
}

QString describe(const QString& error, const QString& path)
{
    return QStringLiteral("%1 (%2)").arg(error, QDir::toNativeSeparators(path));
}

std::optional<QByteArray> readAll(const QString& path, Prompter& prompter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter.error(describe(file.errorString(), path).toStdString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        prompter.error(describe(file.errorString(), path).toStdString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace

SettingsFile::SettingsFile(QString path, Prompter& prompter) : m_path(std::move(path)), m_prompter(prompter)
{
}

QString SettingsFile::ReadSetting(const QString& section, const QString& key,
                                  const QString& defaultValue) const
{
    const std::optional<QByteArray> bytes = readAll(m_path, m_prompter);
    if (!bytes) return defaultValue;
    return settingIn(*bytes, section, key, defaultValue);
}

QString settingIn(const QByteArray& bytes, const QString& section, const QString& key, const QString& defaultValue)
{

    const QString sectionLine = QLatin1Char('[') + section + QLatin1Char(']');
    const QString keyEquals = key + QLatin1Char('=');
    bool inSection = false;
    for (const Line& raw : splitLines(bytes)) {
        const QString line = textOf(raw);
        if (!inSection) {
            inSection = line.compare(sectionLine, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) break;
        if (startsWithKey(line, keyEquals, Qt::CaseInsensitive)) return line.mid(keyEquals.size());
    }
    return defaultValue;
}

bool SettingsFile::injectedFailure()
{
    return m_failAt > 0 && --m_failAt == 0;
}

bool SettingsFile::WriteSetting(const QString& section, const QString& key, const QString& value)
{
    // The file holds an entry as one line: a value with a line break in it (a file name may have
    // one) would put lines of its own into the file, entries or sections that hide the entries
    // after them.
    if (key.contains(QLatin1Char('\n')) || key.contains(QLatin1Char('\r')) ||
        value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
        m_prompter.error(
            describe(QStringLiteral("The setting %1 cannot hold a text with a line break").arg(key), m_path)
                .toStdString());
        return false;
    }
    const QString injected = QStringLiteral("Input/output error (injected)");
    if (injectedFailure()) {
        m_prompter.error(describe(injected, m_path).toStdString());
        return false;
    }
    const std::optional<QByteArray> bytes = readAll(m_path, m_prompter);
    if (!bytes) return false;
    const QByteArray out = withSetting(*bytes, section, key, value);
    // QSaveFile writes a temporary file beside the settings file and renames it over the
    // settings file only when everything was written, so a failure leaves the file as it was.
    QSaveFile file(m_path);
    QString why;
    // Left uncommitted, the temporary copy is removed when file goes.
    if (injectedFailure()) {
        why = injected; // making the temporary copy
    } else if (!file.open(QIODevice::WriteOnly)) {
        why = file.errorString();
    } else if (injectedFailure()) {
        why = injected; // writing it
    } else if (file.write(out) != out.size() || !file.flush()) {
        // The flush is where the bytes reach the disk, and may find it full: the save file's
        // own commit would not notice, and would put an empty copy in the settings file's place.
        why = file.errorString();
    } else if (injectedFailure()) {
        why = injected; // the rename
    } else if (!file.commit()) {
        // QSaveFile gives no description of its own when the final rename fails.
        why = QStringLiteral("The settings file could not be replaced by its new copy");
    }
    if (!why.isEmpty()) {
        m_prompter.error(describe(why, m_path).toStdString());
        return false;
    }
    return true;
}

QByteArray withSetting(const QByteArray& bytes, const QString& section, const QString& key, const QString& value)
{
    const std::vector<Line> lines = splitLines(bytes);
    const QByteArray br = lineBreakOf(lines);
    const QByteArray entry = (key + QLatin1Char('=') + value).toUtf8();
    const QString sectionLine = QLatin1Char('[') + section + QLatin1Char(']');
    const QString keyEquals = key + QLatin1Char('=');

    enum class State { BeforeSection, InSection, Done };
    State state = State::BeforeSection;
    QByteArray out;
    out.reserve(bytes.size() + entry.size() + sectionLine.size() + 4);
    // A last line without a break gets one when something is written after it.
    auto put = [&](const QByteArray& text, const QByteArray& end) {
        if (out.endsWith('\r'))
            out += '\n'; // a carriage return alone at the end becomes a whole CR LF
        else if (!out.isEmpty() && !out.endsWith('\n'))
            out += br;
        out += text;
        out += end;
    };

    for (const Line& raw : lines) {
        if (state == State::Done) {
            put(raw.text, raw.end);
            continue;
        }
        const QString line = textOf(raw);
        if (state == State::BeforeSection) {
            put(raw.text, raw.end);
            if (line == sectionLine) state = State::InSection;
            continue;
        }
        if (startsWithKey(line, keyEquals, Qt::CaseSensitive)) {
            put(entry, raw.end);
            state = State::Done;
        } else if (line.startsWith(QLatin1Char('['))) {
            put(entry, br);
            put(raw.text, raw.end);
            state = State::Done;
        } else {
            put(raw.text, raw.end);
        }
    }
    if (state == State::BeforeSection) put(sectionLine.toUtf8(), br);
    if (state != State::Done) put(entry, br);

    return out;
}

double numericValue(const QString& text)
{
    return settingNumber(text.toStdString());
}

} // namespace cb
