#pragma once

namespace cb {

class Database;

// One transaction on the shared handle: begun by the constructor, rolled back by the
// destructor unless commit() succeeded first, so an early return or an error path can never
// leave it open. Not nestable: SQLite knows one transaction per connection.
class Transaction {
public:
    // Write takes the library's write lock at once (Database::begin); Snapshot only reads, one
    // consistent view for all its statements (Database::beginSnapshot).
    enum class Kind { Write, Snapshot };

    // db must outlive the guard.
    explicit Transaction(Database& db, Kind kind = Kind::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not be begun (db.lastError() tells why).
    bool ok() const { return m_active; }

    // Commits; on failure the transaction is rolled back and false returned.
    bool commit();
    void rollback();

private:
    Database& m_db;
    bool m_active = false;
};

} // namespace cb
