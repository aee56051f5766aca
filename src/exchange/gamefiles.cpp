/*
 * Moves single games between a GameDocument and two outside forms: plain move text, read only, and
 * the Voltaris game file, read and written. Both imports parse the whole input first and then
 * replay it on the document as pairs of board clicks, so the document itself judges each move.
 * Writing goes the other way: the default file is read, the bytes are built in memory from the
 * game and that file's settings, and the target path is touched last. Failures come back as
 * message texts, and an import keeps what it had entered before one.
 */
#include "gamefiles.h"

#include "database.h"
#include "datenumber.h"
#include "gamedocument.h"
#include "gameexport.h"
#include "importinformation.h"
#include "outputfile.h"
#include "sessionflags.h"
#include "squares.h"
#include "textgame.h"
#include "voltarisgame.h"

#include <QDir>
#include <QFile>

#include <vector>

namespace cb {
namespace {

const std::string NotSpecifiedName = "Not Specified";

// Gives the interactive flag back however the import ends.
class NotInteractive {
public:
    // The old value is taken in the initializer list, before the body clears the flag. The flags
    // are held by reference, so they must outlive this object.
    explicit NotInteractive(SessionFlags& flags) : m_flags(flags), m_was(flags.interactive)
    {
        m_flags.interactive = false;
    }
    ~NotInteractive() { m_flags.interactive = m_was; }
    NotInteractive(const NotInteractive&) = delete;
    NotInteractive& operator=(const NotInteractive&) = delete;

private:
    SessionFlags& m_flags;
    bool m_was;
};

// A click on the board square of a library square; a byte that is no playable square is a
// click off the board and does nothing.
GameDocument::ClickResult clickLibrarySquare(GameDocument& doc, int librarySquare)
{
    // The test comes first so that indexFromLibrary is given only bytes that name a playable
    // square.
    if (standardFromLibrary(librarySquare) == 0) return GameDocument::ClickResult::Ignored;
    return doc.clickBoardSquare(indexFromLibrary(librarySquare));
}

std::string sideText(const std::string& name)
{
    // Blanks are trimmed for the comparison only; any other name is passed on as it was read.
    return trimBlanks(name) == NotSpecifiedName ? std::string() : name;
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

std::string enterTextGame(GameDocument& doc, SessionFlags& flags, std::string_view text)
{
    const TextGame game = readTextGame(text);
    // Returns before the guard is made and before any click, so the document is unchanged.
    if (game.end == TextGameEnd::NoStart) return textgame::NoStartMessage;

    NotInteractive quiet(flags);
    for (const TextGameMove& move : game.moves) {
        // Cleared for each move, because a flag left set by an accepted move would make a refused
        // one after it look made.
        flags.moveMade = 0;
        doc.clickBoardSquare(indexFromStandard(move.from));
        const GameDocument::ClickResult result = doc.clickBoardSquare(indexFromStandard(move.to));
        // Tested before the flag: a full list also leaves the move unmade, and would otherwise be
        // reported as an illegal move.
        if (result == GameDocument::ClickResult::RecordFull) return doc.lastError();
        if (flags.moveMade == 0) return textgame::IllegalMoveMessage;
    }
    // 0 stands for no unfinished move, as no square has that number.
    if (game.danglingFrom != 0) {
        flags.moveMade = 0;
        doc.clickBoardSquare(indexFromStandard(game.danglingFrom));
    }
    return textGameMessage(game.end);
}

std::string importVoltarisGame(Database& db, GameDocument& doc, const SessionFlags& flags,
                               std::string_view bytes, const QString& fileName)
{
    const VoltarisGame game = readVoltarisGame(bytes);
    // Without complete information this step is skipped and the moves that were read are still
    // entered.
    if (const std::optional<VoltarisInformation>& info = game.information) {
        if (const std::optional<QString> error =
                ImportInformation(db, doc, sideText(info->black), sideText(info->white), info->result, info->date,
                                  info->eventAndRound, std::string()))
            return error->toStdString();
    }
    for (const VoltarisMove& move : game.moves) {
        clickLibrarySquare(doc, move.from);
        // Only a full list ends the loop; moveMade is not consulted here, unlike in enterTextGame.
        if (clickLibrarySquare(doc, move.to) == GameDocument::ClickResult::RecordFull)
            return flags.interactive ? std::string() : doc.lastError();
    }
    if (game.complete()) return {};
    const std::string name = "The Voltaris game file \"" + shownPath(fileName).toStdString() + "\"";
    if (game.end == VoltarisEnd::TooManyMoves)
        return name + " holds more than " + std::to_string(voltaris::MaxMoves) +
               " moves, more than any game. The game holds the moves read before.";
    return name + " ends before " + game.missingPart() + ". The game holds what was read before that point.";
}

std::optional<QString> voltarisGameBytes(Database& db, const GameDocument& doc, std::string_view defaultFile,
                                         std::string& out)
{
    if (defaultFile.size() < voltaris::DefaultFileSize)
        return QStringLiteral("The default game file is shorter than %1 bytes.").arg(voltaris::DefaultFileSize);
    // The file has no place for a start position: the playing program plays every file from the
    // standard start, where the moves of a set-up game are not the game.
    if (doc.startSide() != StandardStartSide)
        return QStringLiteral("A game from a set-up position cannot be written as a Voltaris game file, which "
                              "always starts from the standard position.");
    // Passing false keeps the game's own result text instead of the fundamental result a PDN-style
    // export uses.
    GameExportInput input;
    if (std::optional<QString> error = gameExportInput(db, doc, false, input)) return error;

    // The separator is always written: "Open" and "3" give "Open - 3", and two empty texts give "
    // - ".
    VoltarisInformation information{input.blackName, input.whiteName, input.result, writtenDate(input.date),
                                    input.event + " - " + input.round};
    std::vector<VoltarisMove> moves;
    const GameTree& tree = doc.moves();
    // Entries count from 1, so the loop includes moveCount. With levels 1, 1, 2, 2, 1 the file
    // gets entries 1, 2 and 5.
    for (int e = 1; e <= tree.moveCount(); ++e) {
        if (tree.level(e) == 1) moves.push_back({tree.entry(e).from, tree.entry(e).to});
    }
    // The only assignment to out, so a returned message leaves the caller's string as it was.
    out = *writeVoltarisGame(information, moves, defaultFile);
    return std::nullopt;
}

std::optional<QString> writeVoltarisGameFile(Database& db, const GameDocument& doc, const QString& path,
                                             const QString& defaultPath)
{
    QFile defaults(defaultPath);
    if (!defaults.exists())
        return QStringLiteral("The default game file \"%1\" is missing, so no Voltaris game file can be written.")
            .arg(shownPath(defaultPath));
    if (!defaults.open(QIODevice::ReadOnly))
        return QStringLiteral("The default game file \"%1\" cannot be read: %2")
            .arg(shownPath(defaultPath), defaults.errorString());
    // Reads no further than the settings need; a longer file is accepted and its rest ignored,
    // while a short read is caught by the size test below.
    const QByteArray head = defaults.read(voltaris::DefaultFileSize);
    if (head.size() < static_cast<qsizetype>(voltaris::DefaultFileSize))
        return QStringLiteral("The default game file \"%1\" holds %2 bytes, fewer than the %3 a game file "
                              "takes its settings from, so no Voltaris game file can be written.")
            .arg(shownPath(defaultPath))
            .arg(head.size())
            .arg(voltaris::DefaultFileSize);

    std::string bytes;
    // The view points into head, which must stay alive and unchanged during this call.
    if (std::optional<QString> error =
            voltarisGameBytes(db, doc, std::string_view(head.constData(), static_cast<std::size_t>(head.size())),
                              bytes))
        return error;

    if (const std::optional<QString> problem = libraryOverwriteProblem(path, db.path())) return problem;
    if (const std::optional<QString> why = writeOutputFile(path, bytes))
        return QStringLiteral("The Voltaris game file \"%1\" cannot be written: %2.")
            .arg(shownPath(path), *why);
    return std::nullopt;
}

} // namespace cb
