/*
 * Carries a game's information between its document and the numbered slots of the record buffer,
 * one function for each direction. Both must agree on the slot numbers; the game number and the
 * not-specified player only go out and are not read back.
 */
#include "informationslots.h"

#include "appcontext.h"
#include "database.h"
#include "gamedocument.h"
#include "playernames.h"
#include "recordbuffer.h"

#include <QString>

#include <string>

namespace cb {

void fillInformationSlots(RecordBuffer& buffer, const GameDocument& document)
{
    const GameInformation& info = document.information();
    buffer[0] = document.gameNumber();
    buffer[1] = QString::fromStdString(info.event);
    buffer[2] = QString::fromStdString(info.site);
    buffer[3] = static_cast<int>(info.date);
    buffer[4] = QString::fromStdString(info.round);
    buffer[5] = info.black;
    buffer[6] = info.white;
    buffer[7] = QString::fromStdString(info.result);
    buffer[8] = QString::fromStdString(info.notes);
    buffer[9] = document.notSpecifiedPlayer();
}

void applyInformationSlots(AppContext& context, GameDocument& document)
{
    const RecordBuffer& buffer = context.buffer;
    const GameInformation& before = document.information();
    const auto text = [&](int slot) { return buffer[slot].toString().toStdString(); };
    // Prefers the name in the library. If none is found, an unchanged player keeps the old name,
    // while a changed one gets an empty name: going from 7 to 9 with the database closed must not
    // leave 7's name beside key 9.
    const auto nameOf = [&](int player, int oldPlayer, const std::string& oldName) {
        std::optional<QString> name;
        if (context.database.isOpen()) name = playerName(context.database, player);
        if (name && !name->isEmpty()) return name->toStdString();
        return player == oldPlayer ? oldName : std::string();
    };

    GameInformation next;
    next.event = text(1);
    next.site = text(2);
    next.date = buffer[3].toInt();
    next.round = text(4);
    next.black = buffer[5].toInt();
    next.white = buffer[6].toInt();
    next.result = text(7);
    next.notes = text(8);
    next.blackName = nameOf(next.black, before.black, before.blackName);
    next.whiteName = nameOf(next.white, before.white, before.whiteName);
    // Comes last because `before` refers to the document's own information, which the name lookups
    // still need.
    document.applyInformation(std::move(next));
}

} // namespace cb
