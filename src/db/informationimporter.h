#pragma once

#include "playernames.h"
#include "servercopy.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>
#include <string>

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
    // The rows of new results, events and sites either go in at once, or (gatherRows) wait in
    // memory, once per text and in the order the texts came, until writeGathered(): a run of
    // saves on a server (GameWriter::gathers()) writes them in its flush before the games,
    // which find their keys there. db must outlive the importer.
    explicit InformationImporter(Database& db, bool gatherRows = false);
    ~InformationImporter();
    InformationImporter(const InformationImporter&) = delete;
    InformationImporter& operator=(const InformationImporter&) = delete;

    std::optional<QString> importInformation(GameDocument& doc, const std::string& sPlayer1,
                                             const std::string& sPlayer2, const std::string& sResult,
                                             const std::string& sDate, const std::string& sEvent,
                                             const std::string& sSite);
    std::optional<int> findOrAddPlayer(const QString& nameText);

    // Adds the gathered rows whose texts no row holds yet and forgets them; the engine's message
    // on a failure. Nothing to do without gatherRows.
    std::optional<QString> writeGathered();
    // Forgets the gathered rows unwritten.
    void dropGathered();

private:
    struct Reference {
        std::optional<QSqlQuery> find, add;
        QSet<QString> known; // descriptions that have their row (or wait for it)
        QStringList gathered; // with gatherRows: the texts whose rows wait, in order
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
    std::optional<QVariant> scalar(QSqlQuery& query, const QVariantList& values);
    // The first column of query's first row (Null when none), its second kept as the player name
    // of that key.
    std::optional<QVariant> playerRow(QSqlQuery& query, const QVariantList& values);
    bool writeGathered(Reference& reference, const char* table, const char* field, bool category);
    // Runs the statement of sql that statement keeps (preparing it on first use).
    bool run(std::optional<QSqlQuery>& statement, const QString& sql, const QVariantList& values);

    Database& m_db;
    bool m_gatherRows;
    std::optional<QSqlQuery> m_byInitial, m_byCommaName, m_byLastName, m_addPlayer;
    Reference m_results, m_events, m_sites;
    QHash<QString, int> m_players; // trimmed name text -> PlayerID
    PlayerNameCache m_names;
    // On a server: the connection new players are added through (see playerBeside).
    std::unique_ptr<SideConnection> m_side;
    bool m_sideTried = false;
};

} // namespace cb
