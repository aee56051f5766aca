#include "naturalorder.h"

#include <QMetaType>

namespace cb {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The end of the run of digits that starts at i.
qsizetype digitsEnd(QStringView s, qsizetype i)
{
    while (i < s.size() && isDigit(s[i])) ++i;
    return i;
}

// Two runs of digits by the numbers they write: without their leading zeros, the longer is the
// larger, and runs of one length compare digit by digit. Runs of any length are read, so no
// number is too long.
int compareNumbers(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == QLatin1Char('0')) a = a.sliced(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0')) b = b.sliced(1);
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

int naturalCompare(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const qsizetype endA = digitsEnd(a, i);
            const qsizetype endB = digitsEnd(b, j);
            if (const int c = compareNumbers(a.sliced(i, endA - i), b.sliced(j, endB - j)); c != 0) return c;
            i = endA;
            j = endB;
            continue;
        }
        const char32_t x = a[i].toCaseFolded().unicode();
        const char32_t y = b[j].toCaseFolded().unicode();
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

int naturalCompare(const QVariantList& a, const QVariantList& b)
{
    for (qsizetype k = 0; k < a.size() && k < b.size(); ++k) {
        const QVariant& x = a[k];
        const QVariant& y = b[k];
        if (isNumber(x) && isNumber(y)) {
            if (x.typeId() == QMetaType::Double || y.typeId() == QMetaType::Double) {
                const double p = x.toDouble();
                const double q = y.toDouble();
                if (p != q) return p < q ? -1 : 1;
            } else if (const qlonglong p = x.toLongLong(), q = y.toLongLong(); p != q) {
                return p < q ? -1 : 1;
            }
            continue;
        }
        if (const int c = naturalCompare(x.toString(), y.toString()); c != 0) return c;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace cb
