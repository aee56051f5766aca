#include "gamessort.h"

#include <algorithm>
#include <array>

namespace cb {
namespace {

struct KeyColumns {
    SortKey key;
    const char* name;
    // The sort term over the columns of qryGamesList.
    const char* term;
};

// In the order of SortKey, so that a key indexes its row. Names sort without regard to letter
// case, as people read them. Black and White sort by last name then first names; the view
// gives both as texts that are never Null, but a Null in either would make the whole key Null,
// so each side is guarded. A Null date sorts with the games that have none (0).
//
// Wrapping Date (and the game number after the first term, below) in COALESCE also keeps
// SQLite from walking an index of "Games" for the order: without statistics it would do so
// for such lists, reading the games in random order, several times slower than reading them
// in turn and sorting.
constexpr std::array<KeyColumns, 8> Keys{{
    {SortKey::GameNumber, "Game #", R"(COALESCE("GameID",0))"},
    {SortKey::Black, "Black", R"(lower(COALESCE("l1",'')||COALESCE("f1",'')))"},
    {SortKey::White, "White", R"(lower(COALESCE("l2",'')||COALESCE("f2",'')))"},
    {SortKey::Result, "Result", R"(lower("r"))"},
    {SortKey::Date, "Date", R"(COALESCE("Date",0))"},
    {SortKey::Event, "Event", R"(lower("e"))"},
    {SortKey::Site, "Site", R"(lower("s"))"},
    {SortKey::Opening, "Opening", R"(lower("o"))"},
}};

// The keys of the default specification: all but Opening.
constexpr std::size_t DefaultKeys = 7;

// As the first term the game number is the order in which the games are stored, which the
// engine reads without sorting.
constexpr const char* LeadingGameNumberTerm = R"("GameID")";

const KeyColumns& columnsOf(SortKey key)
{
    return Keys[static_cast<std::size_t>(key)];
}

const QString Separator = QStringLiteral(" - ");

} // namespace

QString defaultSortSpecification()
{
    std::vector<SortItem> items;
    for (std::size_t k = 0; k < DefaultKeys; ++k) items.push_back({Keys[k].key, false});
    return sortSpecificationText(items);
}

QString sortKeyName(SortKey key)
{
    return QString::fromLatin1(columnsOf(key).name);
}

std::optional<SortKey> sortKeyFromName(const QString& name)
{
    for (const KeyColumns& k : Keys)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k.key;
    return std::nullopt;
}

std::vector<SortItem> parseSortSpecification(const QString& specification)
{
    std::vector<SortItem> items;
    for (const QString& item : specification.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype separator = item.indexOf(Separator);
        const QString name = (separator < 0 ? item : item.left(separator)).trimmed();
        const std::optional<SortKey> key = sortKeyFromName(name);
        if (!key) continue;
        const bool repeated =
            std::any_of(items.begin(), items.end(), [&](const SortItem& i) { return i.key == *key; });
        if (repeated) continue;
        items.push_back({*key, item.contains(QStringLiteral("Descending"), Qt::CaseInsensitive)});
    }
    return items;
}

QString sortSpecificationText(const std::vector<SortItem>& items)
{
    QString text;
    for (const SortItem& item : items)
        text += sortKeyName(item.key) + Separator +
                (item.descending ? QStringLiteral("Descending") : QStringLiteral("Ascending")) +
                QLatin1Char(',');
    return text;
}

QString usableSortSpecification(const QString& stored)
{
    const std::vector<SortItem> items = parseSortSpecification(stored);
    return items.empty() ? defaultSortSpecification() : sortSpecificationText(items);
}

std::vector<SortItem> orderItems(const QString& specification)
{
    std::vector<SortItem> items = parseSortSpecification(specification);
    if (items.empty()) items = parseSortSpecification(defaultSortSpecification());
    // Without the game number, games equal in every key would come in whatever order the
    // engine finds them, which may differ between two reads of the same list.
    if (std::none_of(items.begin(), items.end(),
                     [](const SortItem& i) { return i.key == SortKey::GameNumber; }))
        items.push_back({SortKey::GameNumber, false});
    // No two games share a number, so the keys after it could never decide anything; the
    // engine would still work them out for every game it sorts.
    const auto number = std::find_if(items.begin(), items.end(),
                                     [](const SortItem& i) { return i.key == SortKey::GameNumber; });
    items.erase(number + 1, items.end());
    return items;
}

QString orderByClause(const QString& specification)
{
    QStringList terms;
    for (const SortItem& item : orderItems(specification)) {
        const bool leading = terms.isEmpty() && item.key == SortKey::GameNumber;
        terms << QString::fromLatin1(leading ? LeadingGameNumberTerm : columnsOf(item.key).term) +
                     (item.descending ? QStringLiteral(" desc") : QString());
    }
    return QStringLiteral(" ORDER BY ") + terms.join(QLatin1Char(','));
}

} // namespace cb
