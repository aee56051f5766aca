#pragma once

#include "childwindow.h"
#include "referencedata.h"

#include <vector>

namespace cb {

// One text field of a record editor, in hand-over order.
struct EditorField {
    const char* label;
    bool multiLine = false;
    int maxLength = 0; // 0 = no limit
};

// The names, captions and messages that tell the five reference list windows and their record
// editors apart; everything else they share.
struct ReferenceKind {
    ReferenceTable table;
    ChildKind child;
    // List window: window, data source and list names, its caption, and the noun of its
    // commands ("Edit Event", "Add Event", "Delete Event").
    const char* windowName;
    const char* sourceName;
    const char* listName;
    const char* caption;
    const char* noun;
    const char* inUseMessage;
    const char* confirmation;
    // Record editor: its name, the caption after the mode word, the text fields, and the
    // messages for a missing required field and a duplicate.
    const char* editorName;
    const char* editorCaption;
    std::vector<EditorField> fields;
    const char* missingMessage;
    const char* duplicateMessage;
};

const ReferenceKind& referenceKind(ReferenceTable table);
// The kind of a reference list child window; nullptr for the game window and the games list.
const ReferenceKind* referenceKindOf(ChildKind child);

} // namespace cb
