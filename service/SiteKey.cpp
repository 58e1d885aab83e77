// The site key's fingerprint: recorded once per store, and every terminal
// checked against it.
#include "service/Calls.h"
#include "service/PasswordState.h"
#include "store/Cp1252.h"
#include "store/Schema.h"

namespace cs::service {

std::optional<std::string> storedFingerprint(TrdmControleSenha& rdm) {
    return calls::read(rdm, [&]() -> std::optional<std::string> {
        store::Query& q = rdm.siteKeyFingerprint;
        q.close();
        q.open();
        if (q.eof()) return std::nullopt;
        std::string fp = q.fieldText(u"DSIMPRESSAO");
        q.close();
        return fp;
    });
}

void recordFingerprint(TrdmControleSenha& rdm) {
    calls::write(rdm, [&](store::Transaction& transaction) {
        // This terminal's fingerprint is computed before the store is read, so a failure there
        // writes nothing.
        const std::string mine = rdm.criptografa().fingerprint();
        store::Query& q = rdm.siteKeyFingerprint;
        q.close();
        q.open();
        // When a fingerprint is already stored, a match returns with nothing written and nothing
        // committed, and a different one refuses this terminal.
        if (!q.eof()) {
            const std::string stored = q.fieldText(u"DSIMPRESSAO");
            q.close();
            if (stored != mine) throw ForeignSiteKey();
            return;
        }
        q.close();
        rdm.insertSiteKeyFingerprint.setParam(u"P_DSIMPRESSAO", Variant(mine));
        rdm.insertSiteKeyFingerprint.execute();
        // The commit comes only after the insert has run.
        transaction.commit();
    });
}

void verifySiteKey(TrdmControleSenha& rdm) {
    // The store's encodings as they are now: a form opened again on the same
    // connection encodes as the store says today.
    bool choiceRead = true;
    try {
        calls::read(rdm, [&] { rdm.loadEncodingChoice(); });
    } catch (const Failure&) {
        // An unreadable encoding choice is held back and raised only after the store has been
        // asked for its fingerprint. That way it passes through the schema check below, and an
        // outdated store is reported as such.
        choiceRead = false;
    }
    std::string mine;
    try {
        mine = rdm.criptografa().fingerprint();
    } catch (...) {
        // Whatever computing the fingerprint throws is turned into a Failure.
        throw failureOf(rdm, std::current_exception());
    }
    std::optional<std::string> stored;
    try {
        stored = storedFingerprint(rdm);
        if (!choiceRead) throw Failure::encodingsUnreadable();
    } catch (const Failure&) {
        bool outdated = false;
        try {
            // If the schema check itself fails, the store is taken as current and the original
            // failure is rethrown.
            outdated = store::needsMigration(rdm.adcControleSenha);
        } catch (...) {
        }
        if (!outdated) throw;
        throw Failure::outdatedStore(cp1252::fromUnicode(rdm.adcControleSenha.address()));
    }
    if (!stored) {
        throw Failure::storeWithoutFingerprint(cp1252::fromUnicode(rdm.adcControleSenha.address()));
    }
    // A stored fingerprint that differs from this terminal's means the site key does not belong to
    // this store.
    if (*stored != mine) throw ForeignSiteKey();
}

}  // namespace cs::service
