/*
 * Reads back whether a password write took effect after its session was lost during the commit. It
 * retries a reconnect and read every 200 ms for up to 10 seconds, and returns whether the row
 * holds that value and moment. It rethrows the original failure when the store was reached, and
 * throws commit-unknown once the window runs out.
 */
#include "service/Calls.h"

#include <QElapsedTimer>
#include <QThread>
#include <cmath>

namespace cs::service::calls {

bool passwordStoredDespite(TrdmControleSenha& rdm, const Failure& failure, const std::string& code,
                           const std::string& encoded, datetime::DayCount moment) {
    store::Connection& connection = rdm.adcControleSenha;
    if (connection.connected()) return false;
    // Long enough for a standby to be promoted; each try is bounded by the
    // address's connect_timeout.
    constexpr qint64 kWindowMs = 10000;
    constexpr unsigned long kPauseMs = 200;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            connection.setConnected(true);
            store::CursorScope cursor(connection);
            store::Query& q = rdm.operatorPasswordMark;
            q.close();
            q.setParam(u"P_CDOPERADOR", Variant(code));
            q.open();
            bool stored = false;
            if (!q.eof()) {
                const Variant at = q.field(u"DTULTATUSENH");
                // The store keeps milliseconds.
                stored = q.fieldText(u"CDSENHOPER") == encoded && !at.isNull() &&
                         std::abs(at.asDouble() - moment) * 86400000.0 < 1.0;
            }
            q.close();
            return stored;
        } catch (...) {
            if (connection.connected()) throw failure;  // reached, but the read failed
        }
        if (waited.elapsed() >= kWindowMs) {
            throw Failure::commitUnknown(failure);
        }
        QThread::msleep(kPauseMs);
    }
}

}  // namespace cs::service::calls
