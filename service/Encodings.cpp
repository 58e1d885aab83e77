/*
 * Reads and changes the store's encoding and web digest choices, and encodes new passwords under
 * them. setEncoding checks a requested Argon2id cost with one trial hash. In one write transaction
 * it then reuses or adds a scheme version, makes it current and appends a policy event, and
 * afterwards reloads the cached choice. encodeNewPassword takes the web digest from the choice
 * cached in rdm, so it follows the last load. writeWebDigestKind and writeSaltedDigest run inside
 * a transaction the caller holds, and digestReport counts the stored values per scheme and per web
 * digest.
 */
#include "service/Encodings.h"

#include <algorithm>

#include "service/Calls.h"

namespace cs::service {
namespace {

// For example "m=65536 t=3 p=4".
std::string costText(const host::Argon2Cost& c) {
    return "m=" + std::to_string(c.memoryKiB) + " t=" + std::to_string(c.time) +
           " p=" + std::to_string(c.parallelism);
}

// The row of choices, made when the store has none; inside a transaction.
void ensureChoicesRow(TrdmControleSenha& rdm) {
    rdm.loadEncodingChoice();
    // The load comes first, so the row is inserted only when the store has none.
    if (!rdm.encodingChoice()->stored) rdm.insertPasswordChoices.execute();
}

std::vector<SchemeCount> countsOf(store::Query& q, const EncodingChoice& choice) {
    std::vector<SchemeCount> out;
    q.close();
    q.open();
    for (; !q.eof(); q.next()) {
        const std::string mark = q.fieldText(u"NRVERSAO");
        const Variant n = q.field(u"NRVALORES");
        SchemeCount c;
        // A null count reads as 0.
        c.count = n.isNull() ? 0 : n.asInt();
        // "-" counts operators without a password and "0" the HMAC encoding; any other mark is a
        // version number.
        if (mark == "-") {
            c.scheme = "none";
        } else if (mark == "0") {
            c.scheme = "hmac";
        } else {
            // The mark is wrapped as "$A", the mark and 17 filler characters, and its version read
            // through markedVersion. A version missing from the store's schemes counts as
            // "unknown".
            const int version =
                host::Criptografa::markedVersion("$A" + mark + std::string(17, 'A'));
            const auto found =
                std::find_if(choice.schemes.begin(), choice.schemes.end(),
                             [&](const host::EncodingScheme& e) { return e.version == version; });
            if (found == choice.schemes.end()) {
                c.scheme = "unknown";
            } else {
                c.scheme = "argon2id";
                c.costed = *found;
            }
        }
        out.push_back(std::move(c));
    }
    q.close();
    return out;
}

}  // namespace

EncodingChoice readEncodingChoice(TrdmControleSenha& rdm) {
    return calls::read(rdm, [&] {
        rdm.loadEncodingChoice();
        return *rdm.encodingChoice();
    });
}

EncodingSet setEncoding(TrdmControleSenha& rdm, const std::optional<host::Argon2Cost>& cost,
                        const Actor& actor) {
    if (cost) {
        if (!host::argon2Available()) {
            throw Failure::argon2Missing("the store's encoding");
        }
        // Refused parameters are told now, not at the first password.
        try {
            (void)host::argon2idRaw({}, std::string(16, '\0'), *cost, 13);
        } catch (const std::exception& e) {
            throw Failure::costRefused(e);
        }
    }
    // write may run this lambda twice when the session is lost before the commit, so everything it
    // uses is read again inside it.
    const EncodingSet result = calls::write(rdm, [&](store::Transaction& transaction) {
        ensureChoicesRow(rdm);
        // Loaded again, since ensureChoicesRow may just have inserted the row.
        rdm.loadEncodingChoice();
        const EncodingChoice choice = *rdm.encodingChoice();
        EncodingSet set;
        std::string detail = "encoding=hmac";
        if (cost) {
            const auto same =
                std::find_if(choice.schemes.begin(), choice.schemes.end(),
                             [&](const host::EncodingScheme& e) { return e.cost == *cost; });
            // An equal cost takes its old version again, so no scheme is recorded twice.
            if (same != choice.schemes.end()) {
                set.version = same->version;
            } else {
                // The next version is one past the highest recorded: versions 1 and 3 give 4, and
                // none gives 1. Gaps are not filled.
                int highest = 0;
                for (const host::EncodingScheme& e : choice.schemes) {
                    highest = std::max(highest, e.version);
                }
                // This is checked before the insert, so a store at kMaxVersion records nothing.
                if (highest >= host::Criptografa::kMaxVersion) {
                    throw Failure::versionsUsedUp(host::Criptografa::kMaxVersion);
                }
                set.version = highest + 1;
                store::Command& ins = rdm.insertEncodingScheme;
                ins.setParam(u"P_NRVERSAO", Variant(std::to_string(set.version)));
                ins.setParam(u"P_NRMEMORIA", Variant(std::to_string(cost->memoryKiB)));
                ins.setParam(u"P_NRTEMPO", Variant(std::to_string(cost->time)));
                ins.setParam(u"P_NRPARALELO", Variant(std::to_string(cost->parallelism)));
                ins.execute();
            }
            detail = "encoding=argon2id v" + std::to_string(set.version) + " " + costText(*cost);
        }
        set.changed = set.version != choice.current;
        // Returning without a commit lets the transaction roll back, so nothing of this run stays.
        if (!set.changed) return set;  // nothing written, nothing recorded
        rdm.setCurrentEncoding.setParam(u"P_NRVERSAOATUAL", Variant(std::to_string(set.version)));
        rdm.setCurrentEncoding.execute();
        // No operator code: the event is stored with a null operator.
        calls::appendEvent(rdm, std::nullopt, EventKind::PolicyChanged, detail, actor,
                           storeNow(rdm, actor));
        transaction.commit();
        return set;
    });
    // The reload runs after the commit, so later encodeNewPassword calls see the new current
    // version.
    calls::read(rdm, [&] { rdm.loadEncodingChoice(); });
    return result;
}

void writeWebDigestKind(TrdmControleSenha& rdm, WebDigest kind) {
    // Only argon2id needs the library; md5 and none are always accepted.
    if (kind == WebDigest::Argon2id && !host::argon2Available()) {
        throw Failure::argon2Missing("the web digest");
    }
    // There is no calls::write here, so the caller's transaction carries both statements.
    ensureChoicesRow(rdm);
    rdm.setWebDigestKind.setParam(u"P_TPSENHAWEB", Variant(webDigestText(kind)));
    rdm.setWebDigestKind.execute();
}

NewPassword encodeNewPassword(TrdmControleSenha& rdm, const std::string& password) {
    NewPassword out;
    try {
        out.encoded = rdm.criptografa().CriptoPlus(password);
        const std::optional<EncodingChoice>& choice = rdm.encodingChoice();
        // When no choice has been loaded, the web digest defaults to MD5.
        switch (choice ? choice->web : WebDigest::Md5) {
            case WebDigest::Md5:
                out.md5 = host::md5Hex(password);
                break;
            case WebDigest::Argon2id:
                out.phc = host::argon2idPhc(
                    password, choice->currentCost().value_or(host::kDefaultArgon2Cost));
                break;
            case WebDigest::None:
                break;
        }
    } catch (const Failure&) {
        throw;
    } catch (...) {
        // Any other exception leaves converted to a Failure by failureOf.
        throw failureOf(rdm, std::current_exception());
    }
    return out;
}

void writeSaltedDigest(TrdmControleSenha& rdm, const std::string& code,
                       const std::optional<std::string>& phc) {
    // A store made before the table has no salted digest to keep in step.
    if (!rdm.encodingChoice()) return;
    rdm.deleteWebDigest.setParam(u"P_CDOPERADOR", Variant(code));
    // The delete always runs. With no phc it alone clears the digest, as when the web digest moves
    // from argon2id to md5 or none.
    rdm.deleteWebDigest.execute();
    if (!phc) return;
    rdm.insertWebDigest.setParam(u"P_CDOPERADOR", Variant(code));
    rdm.insertWebDigest.setParam(u"P_DSSENHAWEB", Variant(*phc));
    rdm.insertWebDigest.execute();
}

DigestReport digestReport(TrdmControleSenha& rdm) {
    return calls::read(rdm, [&] {
        DigestReport r;
        rdm.loadEncodingChoice();
        r.choice = *rdm.encodingChoice();
        r.operators = countsOf(rdm.operatorEncodingCounts, r.choice);
        r.history = countsOf(rdm.historyEncodingCounts, r.choice);
        store::Query& q = rdm.webDigestCounts;
        q.close();
        q.open();
        const auto number = [&](QStringView name) {
            const Variant v = q.field(name);
            // A null count reads as 0.
            return v.isNull() ? 0 : v.asInt();
        };
        r.md5 = number(u"NRMD5");
        r.argon2id = number(u"NRARGON2");
        // The operators without a web digest are the rest: 120 operators, 80 with MD5 and 30 with
        // Argon2id leave 10.
        r.withoutWebDigest = number(u"NROPERADORES") - r.md5 - r.argon2id;
        q.close();
        return r;
    });
}

}  // namespace cs::service
