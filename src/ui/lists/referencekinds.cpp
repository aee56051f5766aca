/*
 * Holds one fixed table that drives the reference list windows and their editors, and two lookups
 * into it. One lookup goes by the table being edited and always yields an entry; the other goes by
 * the kind of child window and may yield none. Both hand out entries of the same static table,
 * which callers may keep but not change.
 */
#include "referencekinds.h"

#include <array>

namespace cb {
namespace {

// Built on the first call and kept until the program ends, so references and pointers into it stay
// valid.
const std::array<ReferenceKind, 5>& kinds()
{
    // Entries are filled by position, so their order must follow the members of ReferenceKind; two
    // swapped strings would still compile. The order of the fields matters as well, since editors
    // address them by index: frmResult reads the description as text(0). Results lists one text
    // field although its message asks for two values, because frmResult adds the meaning as a
    // combo box. The marker limit of 2 characters has to agree with the wording of its message.
    static const std::array<ReferenceKind, 5> table{{
        {ReferenceTable::Events,
         ChildKind::Events,
         "frmEvents",
         "datEvents",
         "DBlstEvents",
         "Events",
         "Event",
         "You cannot delete this event information as it is used in one or more games!",
         "Are you sure you want to delete the currently selected event?",
         "frmEvent",
         "Event Information",
         {{"Description:"}, {"Comments:", true}},
         "All events must have a description!",
         "An event with this name already exists!"},
        {ReferenceTable::Markers,
         ChildKind::Markers,
         "frmMarkers",
         "datMarkers",
         "DBlstMarkers",
         "Markers",
         "Marker",
         "You cannot delete this marker information as it is used in one or more games!",
         "Are you sure you want to delete the currently selected marker?",
         "frmMarker",
         "Marker Information",
         {{"Characters", false, 2}, {"Description"}},
         "All markers must have 1 or 2 characters!",
         "A marker with these characters already exists!"},
        {ReferenceTable::Players,
         ChildKind::Players,
         "frmPlayers",
         "datPlayers",
         "DBlstPlayers",
         "Players",
         "Player",
         "You cannot delete this player information as it is used in one or more games!",
         "Are you sure you want to delete the currently selected player?",
         "frmPlayer",
         "Player Information",
         {{"Last Name:"},
          {"First Name(s):"},
          {"Country:"},
          {"Date of Birth:"},
          {"Comments:", true},
          {"Photo:"}},
         "All players must have a last name!",
         "A player with this name already exists!"},
        {ReferenceTable::Results,
         ChildKind::Results,
         "frmResults",
         "datResults",
         "DBlstResults",
         "Results",
         "Result",
         "You cannot delete this result information as it is used in one or more games!",
         "Are you sure you want to delete the currently selected result?",
         "frmResult",
         "Result Information",
         {{"Description:"}},
         "All results must have a description and a meaning!",
         "A result with this description already exists!"},
        {ReferenceTable::Sites,
         ChildKind::Sites,
         "frmSites",
         "datSites",
         "DBlstSites",
         "Sites",
         "Site",
         "You cannot delete this site information as it is used in one or more games!",
         "Are you sure you want to delete the currently selected site?",
         "frmSite",
         "Site Information",
         {{"Description:"}},
         "All sites must have a description!",
         "A site with this name already exists!"},
    }};
    return table;
}

} // namespace

// Searches in table order; with five entries a linear scan is enough.
const ReferenceKind& referenceKind(ReferenceTable table)
{
    for (const ReferenceKind& k : kinds())
        if (k.table == table) return k;
    // Gives the reference something to bind to when no entry matches. A table value without an
    // entry of its own would therefore appear as Events.
    return kinds().front();
}

// Returns a pointer, unlike referenceKind(), because a child window without a reference list is a
// normal case. Callers must test for null.
const ReferenceKind* referenceKindOf(ChildKind child)
{
    for (const ReferenceKind& k : kinds())
        if (k.child == child) return &k;
    return nullptr;
}

} // namespace cb
