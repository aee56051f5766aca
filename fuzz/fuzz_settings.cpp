// The settings file as a user may have edited it by hand: every key the program reads at
// start-up, and a write of one value that a second, equal write must leave as it is.
#include "settingsfile.h"
#include "silentprompter.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crownb2.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    cb::SilentPrompter prompter;
    cb::SettingsFile settings(path, prompter);
    static const char* const keys[][2] = {
        {"Settings", "Database"},       {"Settings", "Left"},         {"Settings", "Top"},
        {"Settings", "Width"},          {"Settings", "Height"},       {"Settings", "Windowstate"},
        {"Settings", "Sort"},           {"Settings", "Threshhold"},   {"Settings", "WordProcessor"},
        {"CheckerFont", "BlackMan"},    {"CheckerFont", "ApplyBorder"}, {"Settings", "PGN"},
    };
    for (const auto& key : keys) {
        const QString value = settings.ReadSetting(QString::fromLatin1(key[0]), QString::fromLatin1(key[1]), QString());
        (void)cb::numericValue(value);
    }
    // The writer matches section and key exactly (the reader does not), so a hand-written
    // "[settings]" may hide what was written; but a second write of the same value must change
    // nothing, and the file must stay readable.
    const QString marker = QStringLiteral("fuzz value");
    auto bytes = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    if (!settings.WriteSetting(QStringLiteral("Settings"), QStringLiteral("Threshhold"), marker)) return 0;
    const QByteArray once = bytes();
    if (!settings.WriteSetting(QStringLiteral("Settings"), QStringLiteral("Threshhold"), marker) || bytes() != once)
        std::abort();
    return 0;
}
