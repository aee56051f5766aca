#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace cb {

// The keys a games list can be sorted by, each naming columns of qryGamesList. Opening comes
// after the seven keys of the default sort order and is none of them: a list is sorted by
// it once the user asks (a click on the table's heading), and the sort order then holds it.
enum class SortKey { GameNumber, Black, White, Result, Date, Event, Site, Opening };

// One item of a sort order.
struct SortItem {
    SortKey key = SortKey::GameNumber;
    bool descending = false;
    friend bool operator==(const SortItem&, const SortItem&) = default;
};

// A sort order is one text: items separated and ended by ",", each the key's name,
// " - " and "Ascending" or "Descending" ("Date - Descending,Game # - Ascending,"). It is what
// the settings file keeps under [Settings] Sort.

// Every key ascending in the order Game #, Black, White, Result, Date, Event, Site.
QString defaultSortSpecification();

// "Game #", "Black", "White", "Result", "Date", "Event", "Site", "Opening".
QString sortKeyName(SortKey key);
// The key of a name, without regard to letter case; nothing for an unknown name.
std::optional<SortKey> sortKeyFromName(const QString& name);

// The items of a sort order, first to last. An item's key is the text before " - " (the whole
// item when there is none), blanks around it ignored; it is descending when it contains
// "Descending". Items naming an unknown key, and repeats of a key already given, are left
// out, so a hand-edited value loses only what cannot be used.
std::vector<SortItem> parseSortSpecification(const QString& specification);

// The sort order text of the items: each as "<key> - Ascending," or "<key> - Descending,".
QString sortSpecificationText(const std::vector<SortItem>& items);

// The sort order a games list works with: the stored value's usable items in the
// canonical form above, or the default when the value is empty or has no usable item.
QString usableSortSpecification(const QString& stored);

// The order-by clause of a sort order (GenerateSortSQL): " ORDER BY " and one term per
// usable item, joined by ","; a descending item's term ends in " desc". Names sort without
// regard to letter case. The clause ends with the game number: the items after Game # are
// left out, as no two games share a number, and a sort order without Game # gets it
// added, so that the order is total and the same at every read. A sort order without
// usable items gives the clause of the default. Built only from program constants.
QString orderByClause(const QString& specification);

// The items that clause sorts by, in order: the usable items up to and including the game
// number, which is added at the end when the sort order has none.
std::vector<SortItem> orderItems(const QString& specification);

} // namespace cb
