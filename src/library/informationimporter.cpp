#include "informationimporter.h"

#include "database.h"
#include "datetext.h"
#include "gamedocument.h"
#include "gamewriter.h"
#include "playernames.h"

#include <algorithm>

namespace cb {
namespace {

QString trimmedText(const std::string& text)
{
    return QString::fromStdString(text).trimmed();
}

// The comparisons of whole names that a "Players" row is matched by, written so that the
// engine finds the rows through the index on "Last Name" instead of reading every player:
//   substr(first names, 1, 1) || '.' || last name = I || '.' || L
// holds for a row whose last name is L and whose first names begin with I, and, when I is
// itself ".", for a row without first names whose last name is "." || L;
//   last name || ',' || first names = C
// holds for a row whose last name is the part of C before one of its commas and whose first
// names are the part after that comma. COALESCE makes Null first names compare as empty text.
const char* const ByInitial = R"sql("Last Name" = ? AND substr(COALESCE("First Name(s)", ''), 1, 1) = ?)sql";
const char* const ByEmptyFirstNames = R"sql("Last Name" = ? AND COALESCE("First Name(s)", '') = '')sql";
const char* const ByNames = R"sql("Last Name" = ? AND COALESCE("First Name(s)", '') = ?)sql";
// The same match of C as the comparisons above for every split at one of its commas, in one
// comparison the engine cannot find through the index: for a text of more than
// MostCommaSplits commas, whose comparisons together would be a statement too large for the
// engine (a broken tag of a game file).
const char* const ByWholeCommaName = R"sql("Last Name" || ',' || COALESCE("First Name(s)", '') = ?)sql";
constexpr qsizetype MostCommaSplits = 16;

// The lock that every client's additions of players take on a server (see playerBeside).
const QString PlayersLock = SharedRows::lockStatement(QStringLiteral("Players"));

} // namespace

InformationImporter::InformationImporter(Database& db, NewRows newRows)
    : m_db(db), m_newRows(newRows), m_gatherRows(newRows != NewRows::AtOnce), m_names(db), m_shared(db)
{
}

InformationImporter::~InformationImporter() = default;

std::optional<QVariant> InformationImporter::scalar(QSqlQuery& query, const QVariantList& values)
{
    if (!m_db.run(query, values)) return std::nullopt;
    QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

std::optional<QVariant> InformationImporter::playerRow(QSqlQuery& query, const QVariantList& values)
{
    if (!m_db.run(query, values)) return std::nullopt;
    QVariant key;
    if (query.next()) {
        key = query.value(0);
        m_names.remember(key.toInt(), query.value(1).toString());
    }
    query.finish();
    return key;
}

bool InformationImporter::run(std::optional<QSqlQuery>& statement, const QString& sql, const QVariantList& values)
{
    if (!statement) statement = m_db.prepare(sql);
    return statement && m_db.run(*statement, values);
}

QString InformationImporter::playerStatement(const QString& condition, bool add)
{
    const QString find = QStringLiteral(R"(SELECT "PlayerID", %1 AS "Name" FROM "Players" p WHERE %2 )"
                                        R"(ORDER BY "PlayerID" LIMIT 1)")
                             .arg(playerNameExpression(QStringLiteral("p")), condition);
    if (!add) return find;
    return QStringLiteral(R"sql(WITH found AS (%1), added AS (INSERT INTO "Players" ("Last Name", )sql"
                          R"sql("First Name(s)") SELECT ?, ? WHERE NOT EXISTS (SELECT 1 FROM found) )sql"
                          R"sql(RETURNING "PlayerID", %2) SELECT * FROM found UNION ALL SELECT * FROM added)sql")
        .arg(find, playerNameExpression(QStringLiteral(R"("Players")")));
}

// The key of the first "Players" row meeting condition (its values bound in order), Null when
// none does, nothing on an engine error. statement keeps the prepared statement of a condition
// that is always the same; a null pointer prepares it for this call only. With add (the last
// and first names of a new row), a server adds the row in the same statement when none meets
// the condition and gives its key: one round trip in place of two.
std::optional<QVariant> InformationImporter::firstPlayer(std::optional<QSqlQuery>& statement,
                                                         const QString& condition, QVariantList values,
                                                         const QVariantList& add)
{
    if (!statement) {
        statement = m_db.prepare(playerStatement(condition, !add.isEmpty()));
        if (!statement) return std::nullopt;
    }
    values += add;
    return playerRow(*statement, values);
}

// Clients of one server that add the same new player at once must not make two rows of it: a
// row added inside a client's long transaction (an import's batch) is seen by the others only
// once that commits. So a new player is looked up and added on a second connection, in a
// transaction of its own that takes a lock every client's additions of players take and
// commits at once (all sent together, one round trip): the next client to add that name waits
// for the lock no longer than that one statement and then finds the row. It commits without
// waiting for the disk; the commit of the games that name the player, later in the log, makes
// it durable with them. A run that fails keeps the players it added.
std::optional<QVariant> InformationImporter::playerBeside(const QString& condition, const QVariantList& values,
                                                          const QVariantList& add)
{
    const QString sql = playerStatement(condition, true);
    std::vector<QStringList> rows;
    std::optional<QString> failure = m_sideFailure;
    if (!failure) failure = receivePlayers();
    if (!failure) failure = m_side->run({{PlayersLock, {}}}, {{sql, values + add}}, rows);
    if (failure || rows.empty() || rows[0].size() < 2) {
        m_db.noteFailure(failure.value_or(QStringLiteral("The engine gave no key for the new row")), sql);
        return std::nullopt;
    }
    const int key = rows[0][0].toInt();
    m_names.remember(key, rows[0][1]);
    return key;
}

std::size_t InformationImporter::s_playersPerRoundTrip = PlayersPerRoundTrip;

// A waiting player's name is the one its row gets when none matches (playerNameExpression).
int InformationImporter::waitingPlayer(const QString& text, const QString& condition, const QVariantList& values,
                                       const QVariantList& add)
{
    const int key = -(m_firstProvisional + static_cast<int>(m_waiting.size()));
    m_waiting.push_back({text, {playerStatement(condition, true), values + add}});
    const QString last = add.value(0).toString();
    const QString first = add.value(1).toString();
    m_names.remember(key, (last.isEmpty() ? QStringLiteral("Not Specified") : last) +
                              (first.isEmpty() ? QString() : QLatin1Char(',') + first));
    if (m_waiting.size() - m_sentPlayers >= s_playersPerRoundTrip && !m_sideFailure) m_sideFailure = sendPlayers();
    return key;
}

// The waiting players are found or added as playerBeside does each, in groups of
// PlayersPerRoundTrip, one round trip and one transaction under the lock each: a statement sees
// the rows the ones before it added, so two texts that name one player get its one row, and
// another client waits for the lock no longer than one group. A group goes as soon as it is
// full, and the server works on it while the run goes on; its keys are read when the next
// group goes, or at writeGathered().
std::optional<QString> InformationImporter::sendPlayers()
{
    if (std::optional<QString> failure = receivePlayers()) return failure;
    const std::size_t first = m_sentPlayers;
    const std::size_t last = std::min(m_waiting.size(), first + s_playersPerRoundTrip);
    std::vector<SideConnection::Statement> statements;
    for (std::size_t i = first; i < last; ++i) statements.push_back(m_waiting[i].statement);
    if (std::optional<QString> failure = m_side->start({{PlayersLock, {}}}, statements)) {
        m_db.noteFailure(*failure, statements.front().sql);
        return failure;
    }
    m_sentPlayers = last;
    return std::nullopt;
}

std::optional<QString> InformationImporter::receivePlayers()
{
    if (!m_side || !m_side->started()) return std::nullopt;
    std::vector<QStringList> rows;
    const std::size_t first = m_playerKeys.size();
    std::optional<QString> failure = m_side->finish(rows);
    if (!failure && rows.size() != m_sentPlayers - first) failure = QStringLiteral("The engine gave no key for the new row");
    for (std::size_t i = 0; !failure && i < rows.size(); ++i) {
        if (rows[i].size() < 2) {
            failure = QStringLiteral("The engine gave no key for the new row");
            break;
        }
        const int key = rows[i][0].toInt();
        m_playerKeys.emplace_back(-(m_firstProvisional + static_cast<int>(first + i)), key);
        m_names.remember(key, rows[i][1]);
    }
    if (failure) m_db.noteFailure(*failure, m_waiting[first].statement.sql);
    return failure;
}

std::optional<QString> InformationImporter::sendWaitingPlayers()
{
    if (m_sideFailure) return m_sideFailure;
    while (m_sentPlayers < m_waiting.size()) {
        if (std::optional<QString> failure = sendPlayers()) return failure;
    }
    return std::nullopt;
}

std::optional<QString> InformationImporter::writeWaitingPlayers()
{
    if (std::optional<QString> failure = sendWaitingPlayers()) return failure;
    if (m_waiting.empty()) return std::nullopt;
    if (std::optional<QString> failure = receivePlayers()) return failure;
    if (std::optional<QString> failure = GameWriter::writeProvisionalPlayers(m_db, m_playerKeys)) return failure;
    for (std::size_t i = 0; i < m_waiting.size(); ++i) m_players.insert(m_waiting[i].text, m_playerKeys[i].second);
    forgetWaiting();
    return std::nullopt;
}

void InformationImporter::forgetWaiting()
{
    if (m_side && m_side->started()) {
        std::vector<QStringList> unread;
        m_side->finish(unread);
    }
    m_firstProvisional += static_cast<int>(m_waiting.size());
    m_waiting.clear();
    m_sentPlayers = 0;
    m_playerKeys.clear();
    m_sideFailure.reset();
}

bool InformationImporter::openSide()
{
    if (!m_sideTried) {
        m_sideTried = true;
        m_side = SideConnection::open(m_db.connection());
        std::vector<QStringList> none;
        if (m_side && m_side->run({}, {{QStringLiteral("SET synchronous_commit = off"), {}}}, none)) m_side.reset();
    }
    return m_side != nullptr;
}

std::optional<int> InformationImporter::findOrAddPlayer(const QString& nameText)
{
    const QString s = nameText.trimmed();
    if (const auto known = m_players.constFind(s); known != m_players.cend()) return *known;
    QString first;
    QString last;
    // The statement kept for the condition (none: prepared for this name only), the condition
    // and its values.
    std::optional<QSqlQuery> once;
    std::optional<QSqlQuery>* statement = &once;
    QString condition;
    QVariantList values;
    // "Last,First" matched as a whole against every split at one of its commas.
    auto byCommaName = [&](const QString& commaName) {
        if (commaName.count(QLatin1Char(',')) > MostCommaSplits) {
            condition = QLatin1String(ByWholeCommaName);
            values << commaName;
            return;
        }
        QStringList conditions;
        for (qsizetype comma = commaName.indexOf(QLatin1Char(',')); comma >= 0;
             comma = commaName.indexOf(QLatin1Char(','), comma + 1)) {
            conditions << QLatin1Char('(') + QLatin1String(ByNames) + QLatin1Char(')');
            values << commaName.left(comma) << commaName.mid(comma + 1);
        }
        if (conditions.size() == 1) statement = &m_byCommaName;
        condition = conditions.join(QStringLiteral(" OR "));
    };
    if (s.size() > 1 && s[1] == QLatin1Char('.') && !s.mid(2).trimmed().isEmpty()) {
        first = s.left(1).trimmed();
        last = s.mid(2).trimmed();
        if (first == QLatin1String(".")) {
            condition = QStringLiteral("(%1) OR (%2)").arg(QLatin1String(ByInitial), QLatin1String(ByEmptyFirstNames));
            values = {last, first, first + last};
        } else {
            statement = &m_byInitial;
            condition = QLatin1String(ByInitial);
            values = {last, first};
        }
    } else if (const qsizetype comma = s.indexOf(QLatin1Char(','));
               comma > 0 && !s.left(comma).trimmed().isEmpty()) {
        last = s.left(comma).trimmed();
        first = s.mid(comma + 1).trimmed();
        byCommaName(last + QLatin1Char(',') + first);
    } else if (const qsizetype blank = s.lastIndexOf(QLatin1Char(' ')); blank > 0 && comma < 0) {
        first = s.left(blank).trimmed();
        last = s.mid(blank + 1).trimmed();
        byCommaName(last + QLatin1Char(',') + first);
    } else {
        last = s;
        statement = &m_byLastName;
        condition = QLatin1String(ByEmptyFirstNames);
        values = {last};
    }
    const QVariantList newRow{last, first.isEmpty() ? QVariant() : QVariant(first)};
    if (m_db.onServer() && openSide() && m_newRows == NewRows::GatheredWithPlayers) {
        const int key = waitingPlayer(s, condition, values, newRow);
        m_players.insert(s, key);
        return key;
    }
    const std::optional<QVariant> found =
        m_side ? playerBeside(condition, values, newRow)
               : firstPlayer(*statement, condition, values, m_db.onServer() ? newRow : QVariantList());
    if (!found) return std::nullopt;
    if (!found->isNull()) {
        m_players.insert(s, found->toInt());
        return found->toInt();
    }
    if (m_db.onServer()) {
        m_db.noteFailure(QStringLiteral("The engine gave no key for the new row"), QStringLiteral("INSERT INTO \"Players\""));
        return std::nullopt;
    }

    const QString add = QStringLiteral(R"sql(INSERT INTO "Players" ("Last Name", "First Name(s)") VALUES (?, ?))sql");
    if (!run(m_addPlayer, add, newRow)) return std::nullopt;
    const QVariant key = m_addPlayer->lastInsertId();
    m_addPlayer->finish();
    if (!key.isValid()) {
        m_db.noteFailure(QStringLiteral("The engine gave no key for the new row"), add);
        return std::nullopt;
    }
    const int added = key.toInt();
    m_players.insert(s, added);
    return added;
}

// One side's player: unchanged for an empty text, else the matched or added player.
bool InformationImporter::importPlayer(const std::string& text, int& player, std::string& name)
{
    const QString s = trimmedText(text);
    if (s.isEmpty()) return true;
    const std::optional<int> id = findOrAddPlayer(s);
    if (!id) return false;
    const std::optional<QString> found = m_names.name(*id);
    if (!found) return false;
    player = *id;
    name = found->toStdString();
    return true;
}

// Runs insert (text bound to its one placeholder) unless a row of table holds text in field
// already. False on an engine error.
bool InformationImporter::ensureRow(Reference& reference, const char* table, const char* field,
                                    const QString& text, const QString& insert)
{
    if (reference.known.contains(text)) return true;
    if (m_gatherRows) {
        reference.known.insert(text);
        reference.gathered << text;
        return true;
    }
    if (!reference.find) {
        reference.find = m_db.prepare(
            QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1")
                .arg(quotedName(QLatin1String(table)), quotedName(QLatin1String(field))));
        if (!reference.find) return false;
    }
    if (m_db.onServer()) {
        // Another client may add the same text at once: the row is found or added under the
        // lock every client's additions to the table take.
        QStringList columns{QLatin1String(field)};
        QVariantList values{text};
        if (QLatin1String(table) == QLatin1String("Results")) {
            columns << QStringLiteral("Category");
            values << 1;
        }
        if (!m_shared.findOrAdd({QLatin1String(table), QLatin1String(table).chopped(1) + QStringLiteral("ID"),
                                 quotedName(QLatin1String(field)) + QStringLiteral(" = ?"), {text}, columns, values}))
            return false;
        reference.known.insert(text);
        return true;
    }
    const std::optional<QVariant> found = scalar(*reference.find, {text});
    if (!found || (found->isNull() && !run(reference.add, insert, {text}))) return false;
    if (reference.add) reference.add->finish();
    reference.known.insert(text);
    return true;
}

std::optional<QString> InformationImporter::writeGathered()
{
    if (std::optional<QString> failure = startWritingGathered()) return failure;
    return finishWritingGathered();
}

// The server finds or adds the last players while the rows of the texts, and the caller's,
// are written.
std::optional<QString> InformationImporter::startWritingGathered()
{
    if (std::optional<QString> failure = sendWaitingPlayers()) {
        dropGathered();
        return failure;
    }
    const bool written = writeGathered(m_results, "Results", "Result Description", true) &&
                         writeGathered(m_events, "Events", "Event Description", false) &&
                         writeGathered(m_sites, "Sites", "Site Description", false);
    if (!written) {
        dropGathered();
        return m_db.lastError();
    }
    return std::nullopt;
}

std::optional<QString> InformationImporter::finishWritingGathered()
{
    if (std::optional<QString> failure = writeWaitingPlayers()) {
        dropGathered();
        return failure;
    }
    return std::nullopt;
}

// The texts go in groups, each one statement that adds, in the texts' order, the rows of those
// that no row holds (another client may have added one meanwhile); VALUES names its columns
// column1 (the text) and column2 (its place).
bool InformationImporter::writeGathered(Reference& reference, const char* table, const char* field, bool category)
{
    constexpr int TextsPerStatement = 256;
    const QString t = quotedName(QLatin1String(table));
    const QString f = quotedName(QLatin1String(field));
    for (qsizetype first = 0; first < reference.gathered.size(); first += TextsPerStatement) {
        const QStringList texts = reference.gathered.mid(first, TextsPerStatement);
        QStringList rows;
        for (qsizetype i = 0; i < texts.size(); ++i) rows << QStringLiteral("(?, %1)").arg(i);
        const QString sql =
            QStringLiteral("INSERT INTO %1 (%2%3) SELECT v.column1%4 FROM (VALUES %5) AS v WHERE NOT EXISTS "
                           "(SELECT 1 FROM %1 r WHERE r.%2 = v.column1) ORDER BY v.column2")
                .arg(t, f, category ? QStringLiteral(R"(, "Category")") : QString(),
                     category ? QStringLiteral(", 1") : QString(), rows.join(QStringLiteral(", ")));
        QVariantList values;
        for (const QString& text : texts) values << text;
        // On a server under the lock of the table's additions, committed at once: a second
        // client's flush then finds these rows instead of adding its own.
        if (!m_shared.write(QLatin1String(table), sql, values)) return false;
    }
    reference.gathered.clear();
    return true;
}

void InformationImporter::dropGathered()
{
    for (const WaitingPlayer& player : m_waiting) m_players.remove(player.text);
    forgetWaiting();
    for (Reference* reference : {&m_results, &m_events, &m_sites}) {
        for (const QString& text : std::as_const(reference->gathered)) reference->known.remove(text);
        reference->gathered.clear();
    }
}

std::optional<QString> InformationImporter::importInformation(
    GameDocument& doc, const std::string& sPlayer1, const std::string& sPlayer2, const std::string& sResult,
    const std::string& sDate, const std::string& sEvent, const std::string& sSite)
{
    GameInformation info = doc.information();
    if (!importPlayer(sPlayer1, info.black, info.blackName) ||
        !importPlayer(sPlayer2, info.white, info.whiteName))
        return m_db.lastError();

    if (const QString result = trimmedText(sResult); !result.isEmpty()) {
        if (!ensureRow(
                m_results, "Results", "Result Description", result,
                QStringLiteral(R"(INSERT INTO "Results" ("Result Description", "Category") VALUES (?, 1))")))
            return m_db.lastError();
        info.result = result.toStdString();
    }

    info.date = dateNumberFromText(sDate);

    QString event = QString::fromStdString(sEvent);
    if (const qsizetype dash = event.indexOf(QLatin1String(" - ")); dash >= 0) {
        info.round = event.mid(dash + 3).trimmed().toStdString();
        event.truncate(dash);
    }
    event = event.trimmed();
    if (!event.isEmpty()) {
        if (!ensureRow(m_events, "Events", "Event Description", event,
                       QStringLiteral(R"(INSERT INTO "Events" ("Event Description") VALUES (?))")))
            return m_db.lastError();
        info.event = event.toStdString();
    }

    if (const QString site = trimmedText(sSite); !site.isEmpty()) {
        if (!ensureRow(m_sites, "Sites", "Site Description", site,
                       QStringLiteral(R"(INSERT INTO "Sites" ("Site Description") VALUES (?))")))
            return m_db.lastError();
        info.site = site.toStdString();
    }

    doc.applyInformation(std::move(info));
    return std::nullopt;
}

} // namespace cb
