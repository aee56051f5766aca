// The settings file as a user may have edited it by hand: every key the program reads at
// start-up, and a write of one value that a second, equal write must leave as it is. The
// reading and writing run over the bytes (the file operations around them have tests of their
// own), so that a run is not bound by the disk.
#include "settingsfile.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    static const char* const keys[][2] = {
        {"Settings", "Database"},       {"Settings", "Left"},         {"Settings", "Top"},
        {"Settings", "Width"},          {"Settings", "Height"},       {"Settings", "Windowstate"},
        {"Settings", "Sort"},           {"Settings", "Threshhold"},   {"Settings", "WordProcessor"},
        {"CheckerFont", "BlackMan"},    {"CheckerFont", "ApplyBorder"}, {"Settings", "PGN"},
    };
    for (const auto& key : keys) {
        const QString value = cb::settingIn(bytes, QString::fromLatin1(key[0]), QString::fromLatin1(key[1]), QString());
        (void)cb::numericValue(value);
    }
    // The writer matches section and key exactly (the reader does not), so a hand-written
    // "[settings]" may hide what was written; but a second write of the same value must change
    // nothing.
    const QString section = QStringLiteral("Settings");
    const QString key = QStringLiteral("Threshhold");
    const QString marker = QStringLiteral("fuzz value");
    const QByteArray once = cb::withSetting(bytes, section, key, marker);
    if (cb::withSetting(once, section, key, marker) != once) std::abort();
    return 0;
}
