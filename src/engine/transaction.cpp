/*
 * Guards one database transaction: m_active tells whether it is open, so after commit() or
 * rollback() the destructor does nothing more.
 */
#include "transaction.h"

#include "database.h"

namespace cb {

Transaction::Transaction(Database& db, Kind kind)
    : m_db(db), m_active(kind == Kind::Write ? db.begin() : db.beginSnapshot())
{
}

Transaction::~Transaction()
{
    rollback();
}

bool Transaction::commit()
{
    if (!m_active) return false;
    if (m_db.commit()) {
        m_active = false;
        return true;
    }
    rollback();
    return false;
}

void Transaction::rollback()
{
    if (!m_active) return;
    m_active = false;
    m_db.rollback();
}

} // namespace cb
