#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

#include "store/ConnectionString.h"

namespace cs::store {

// What differs between the two stores, behind one small interface.
class BackendDriver {
public:
    virtual ~BackendDriver() = default;

    [[nodiscard]] virtual Backend backend() const noexcept = 0;
    // Adds and configures the Qt database before open; throws Error(Kind::Connection).
    virtual void configure(QSqlDatabase& db, const ConnectionString& cs,
                           bool createIfMissing) const = 0;
    // Asks the store itself, not a flag of ours, whether a transaction is open.
    [[nodiscard]] virtual bool inTransaction(const QSqlDatabase& db) const = 0;
    // False once the store has dropped the connection.
    [[nodiscard]] virtual bool alive(const QSqlDatabase& db) const = 0;
    [[nodiscard]] virtual QString beginStatement() const = 0;
    // The statement that sets a statement time-out in seconds (0: none), or empty
    // when the store has no such setting.
    [[nodiscard]] virtual QString timeoutStatement(int seconds) const = 0;
    // The driver's message cut to what is safe to show: no row values.
    [[nodiscard]] virtual QString cleanMessage(const QString& driverText) const = 0;

    [[nodiscard]] static std::unique_ptr<BackendDriver> make(Backend backend);
};

std::unique_ptr<BackendDriver> makeSqliteDriver();
std::unique_ptr<BackendDriver> makePostgresDriver();

}  // namespace cs::store
