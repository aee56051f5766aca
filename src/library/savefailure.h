#pragma once

#include <QString>

namespace cb {

// Why a game was not saved.
struct SaveFailure {
    enum class Kind {
        // The game cannot be stored as it stands (its record would not hold it, or the library
        // has no game number left that the position index can hold). Nothing was written.
        Refused,
        // The engine reported an error; message is the engine's own text. The transaction
        // has been rolled back.
        Engine,
    };
    Kind kind = Kind::Engine;
    QString message;
};

} // namespace cb
