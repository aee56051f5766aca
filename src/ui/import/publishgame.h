#pragma once

#include <QString>

namespace cb {

struct AppContext;
class GameDocument;

// File > "&Print..." (preview false) and "Print Pre&view..." of a game window: the printed pages
// of doc's game as the window shows it (PrintedPages::addGame: the information, the start
// diagram, the moves, the diagram of the position shown after its move), with the window's
// rotation, notation and colours. A game whose information cannot be read is reported under
// "Error!" and nothing is printed; so is a printer that cannot start ("The pages cannot be
// printed.").
void PrintGame(AppContext& context, const GameDocument& doc, bool monochrome, bool preview);

// Game > "&Export" > "&Web page...": a save dialog ("Export Web Page", web pages, all files;
// "game<N>.html" in the folder of the last page), then the web page of doc's game as the window
// shows it (writeGameWebPage), replaced whole or not at all. A failure is shown under
// "Error!"; success is said on the status line. Returns the path written, empty when none was.
QString ExportGameWebPage(AppContext& context, const GameDocument& doc);

} // namespace cb
