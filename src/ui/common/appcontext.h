#pragma once

namespace cb {

class BoardPictures;
class Database;
class FilePicker;
class Prompter;
class RecordBuffer;
class SettingsFile;
struct SessionFlags;
class WindowHost;

// What every window of the program shares, handed to each window when it is made. None of
// it is owned here: the program's main() (or a test) owns the objects, which live until
// every window is gone.
struct AppContext {
    Prompter& prompter;
    FilePicker& filePicker;
    SettingsFile& settings;
    Database& database;      // the one open library; its path() is the database path
    RecordBuffer& buffer;    // slots 0..9, cancelled flag, menu selection code
    SessionFlags& flags;     // interactive and move-made flags
    BoardPictures& pictures; // the eight square pictures, loaded at start-up
    // The main window, set by it when it is made (a widget test may set a host of its own);
    // nullptr while there is none.
    WindowHost* host = nullptr;
};

} // namespace cb
