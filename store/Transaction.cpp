#include "store/Transaction.h"

namespace cs::store {

Transaction::Transaction(Connection& connection) : connection_(connection) {
    if (connection_.inTransaction()) {
        throw Error(Error::Kind::Usage,
                    QStringLiteral("a transaction is already open on this connection"));
    }
    serial_ = connection_.beginTransaction();
}

Transaction::Transaction(Connection& connection, JoinTag) : connection_(connection) {
    serial_ = connection_.inTransaction() ? connection_.transactionSerial()
                                          : connection_.beginTransaction();
}

Transaction::~Transaction() {
    if (!open()) return;
    try {
        connection_.rollbackTransaction();
    } catch (...) {
        // A connection that cannot roll back has lost the transaction with
        // the session; nothing of it was committed.
    }
}

bool Transaction::open() const noexcept {
    return state_ == State::Open && connection_.transactionSerial() == serial_ &&
           connection_.inTransaction();
}

void Transaction::commit() {
    if (!open()) {
        throw Error(Error::Kind::Usage, QStringLiteral("the transaction is no longer open"));
    }
    state_ = State::Ended;
    try {
        connection_.commitTransaction();
    } catch (...) {
        // A commit the store refused (SQLite, at a deferred constraint) can
        // leave the transaction open, holding the write lock against every
        // other terminal and refusing this connection's next transaction.
        if (connection_.transactionSerial() == serial_ && connection_.inTransaction()) {
            try {
                connection_.rollbackTransaction();
            } catch (...) {
                // The commit's failure is the one to report.
            }
        }
        throw;
    }
}

void Transaction::rollback() {
    if (!open()) {
        state_ = State::Ended;
        return;
    }
    state_ = State::Ended;
    connection_.rollbackTransaction();
}

}  // namespace cs::store
