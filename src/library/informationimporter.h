#pragma once

#include "playernames.h"
#include "servercopy.h"
#include "sharedrows.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cb {

class Database;
class GameDocument;

// ImportInformation and findOrAddPlayer (importinformation.h, where their rules are written)
// for a run of imported games: the statements are prepared once and every lookup is an
// indexed one ("Last Name", the descriptions), so a game's information costs the same however
// many players, events and sites the library holds. The rows it adds go through statements
// prepared once as well: a file of many events and players adds thousands of rows.
//
// It also remembers what it has found or added (the player of each name text, the player
// names, the descriptions that have their row), so it may only live while nothing but itself
// changes the reference tables: one import run, or one call. Within that time a remembered
// answer is the one the lookup would give again, because rows are only added, and a new row
// always gets a key above every row that matched before.
class InformationImporter {
public:
    // When the rows of new results, events, sites and players go in.
    //   AtOnce                each as its text first comes.
    //   Gathered              the rows of new results, events and sites wait in memory, once
    //                         per text and in the order the texts came, until writeGathered():
    //                         a run of saves on a server (GameWriter::gathers()) writes them in
    //                         its flush before the games, which find their keys there. Players
    //                         are found or added at once, so every game has its players' keys
    //                         as it is imported (a run that compares games by them needs that).
    //   GatheredWithPlayers   the same, and on a server a name text that the run has not met
    //                         is not looked up at once: it gets a provisional key (below zero)
    //                         and waits as well. The waiting players are found or added in
    //                         groups, in the order their texts came (a group goes to the
    //                         server as soon as it is full, and the rest with
    //                         writeGathered()), and writeGathered() writes the key
    //                         each provisional key stands for into the session's table of
    //                         GameWriter::ProvisionalPlayers, which the games' rows are then
    //                         written through. The games' player names are then those of the
    //                         rows a new player would get ("Smith,John").
    enum class NewRows { AtOnce, Gathered, GatheredWithPlayers };

    // db must outlive the importer.
    explicit InformationImporter(Database& db, NewRows newRows = NewRows::AtOnce);
    ~InformationImporter();
    InformationImporter(const InformationImporter&) = delete;
    InformationImporter& operator=(const InformationImporter&) = delete;

    std::optional<QString> importInformation(GameDocument& doc, const std::string& sPlayer1,
                                             const std::string& sPlayer2, const std::string& sResult,
                                             const std::string& sDate, const std::string& sEvent,
                                             const std::string& sSite);
    std::optional<int> findOrAddPlayer(const QString& nameText);

    // On a server, the new players a run looks up in one round trip (GatheredWithPlayers): a
    // group goes as soon as that many wait. 0 puts back PlayersPerRoundTrip (the tests send
    // smaller groups).
    static constexpr std::size_t PlayersPerRoundTrip = 512;
    static void setPlayersPerRoundTrip(std::size_t players)
    {
        s_playersPerRoundTrip = players > 0 ? players : PlayersPerRoundTrip;
    }

    // Adds the gathered rows whose texts no row holds yet and forgets them; the engine's message
    // on a failure. Nothing to do with NewRows::AtOnce.
    std::optional<QString> writeGathered();
    // writeGathered() in two halves, for a caller that writes rows of its own between them: the
    // first sends the waiting players to the server, where they are found or added meanwhile,
    // and adds the rows of the texts; the second waits for the players' keys and writes them.
    std::optional<QString> startWritingGathered();
    std::optional<QString> finishWritingGathered();
    // Forgets the gathered rows unwritten.
    void dropGathered();

private:
    struct Reference {
        std::optional<QSqlQuery> find, add;
        QSet<QString> known; // descriptions that have their row (or wait for it)
        QStringList gathered; // unless NewRows::AtOnce: the texts whose rows wait, in order
    };

    bool importPlayer(const std::string& text, int& player, std::string& name);
    bool ensureRow(Reference& reference, const char* table, const char* field, const QString& text,
                   const QString& insert);
    // The statement finding the first player that meets condition, with add also adding one
    // (its last and first names bound after the condition's values) when none does.
    static QString playerStatement(const QString& condition, bool add);
    std::optional<QVariant> firstPlayer(std::optional<QSqlQuery>& statement, const QString& condition,
                                        QVariantList values, const QVariantList& add);
    std::optional<QVariant> playerBeside(const QString& condition, const QVariantList& values,
                                         const QVariantList& add);
    // The provisional key of a player that waits for writeGathered().
    int waitingPlayer(const QString& text, const QString& condition, const QVariantList& values,
                      const QVariantList& add);
    std::optional<QString> writeWaitingPlayers();
    // Sends the waiting players that have not gone yet.
    std::optional<QString> sendWaitingPlayers();
    // Sends the next group of waiting players (reading the keys of the one before it first);
    // reads the keys of the group on its way, if any.
    std::optional<QString> sendPlayers();
    std::optional<QString> receivePlayers();
    // Forgets the waiting players (their provisional keys are never given again).
    void forgetWaiting();
    bool openSide();
    std::optional<QVariant> scalar(QSqlQuery& query, const QVariantList& values);
    // The first column of query's first row (Null when none), its second kept as the player name
    // of that key.
    std::optional<QVariant> playerRow(QSqlQuery& query, const QVariantList& values);
    bool writeGathered(Reference& reference, const char* table, const char* field, bool category);
    // Runs the statement of sql that statement keeps (preparing it on first use).
    bool run(std::optional<QSqlQuery>& statement, const QString& sql, const QVariantList& values);

    static std::size_t s_playersPerRoundTrip;

    Database& m_db;
    NewRows m_newRows;
    bool m_gatherRows;
    std::optional<QSqlQuery> m_byInitial, m_byCommaName, m_byLastName, m_addPlayer;
    Reference m_results, m_events, m_sites;
    QHash<QString, int> m_players; // trimmed name text -> PlayerID
    PlayerNameCache m_names;
    // The results, events and sites found or added (sharedrows.h).
    SharedRows m_shared;
    // On a server: the connection new players are added through (see playerBeside).
    std::unique_ptr<SideConnection> m_side;
    bool m_sideTried = false;
    // With NewRows::GatheredWithPlayers: the players waiting, in the order their texts came,
    // each with its text and its statement (playerStatement with add, and its values); the
    // provisional key of m_waiting[i] is -(m_firstProvisional + i).
    struct WaitingPlayer {
        QString text;
        SideConnection::Statement statement;
    };
    std::vector<WaitingPlayer> m_waiting;
    int m_firstProvisional = 1;
    // The waiting players sent to the server so far, and the keys read back for them (each
    // provisional key with its player's key, in the order of m_waiting); a group's failure,
    // which writeGathered() then reports.
    std::size_t m_sentPlayers = 0;
    std::vector<std::pair<int, int>> m_playerKeys;
    std::optional<QString> m_sideFailure;
};

} // namespace cb
