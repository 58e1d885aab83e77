#pragma once

#include <QtGlobal>

#include "store/Connection.h"
#include "store/StoreExport.h"

namespace cs::store {

// One transaction on a connection: begun when it is made, rolled back when
// it goes out of scope unless it was committed. It cannot be copied or
// moved, and a rollback is never run twice: after commit() or rollback() the
// destructor does nothing.
class CS_STORE_EXPORT Transaction {
public:
    struct JoinTag {};
    // The flat discipline of the data module: join the transaction open on
    // the connection, or begin one when none is. Whoever commits or rolls
    // back a joined transaction ends it for everyone who joined it.
    static constexpr JoinTag join{};

    // Begins a transaction; throws Error(Kind::Usage) when one is open.
    explicit Transaction(Connection& connection);
    Transaction(Connection& connection, JoinTag);
    // Rolls back unless committed or rolled back; never throws.
    ~Transaction();
    Q_DISABLE_COPY_MOVE(Transaction)

    void commit();
    void rollback();

    // Begun or joined, not yet ended here, and not ended by anyone else.
    [[nodiscard]] bool open() const noexcept;

private:
    enum class State { Open, Ended };

    Connection& connection_;
    quint64 serial_ = 0;
    State state_ = State::Open;
};

}  // namespace cs::store
