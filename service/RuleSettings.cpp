/*
 * Reads and writes the password rules kept beside the policy row, and the words the administrator
 * refuses, through queries and commands held on the data module. Each reader closes and reopens
 * its query, so every call starts from fresh rows, and leaves the query closed. The limit and
 * check writers run insertRuleSettings before their update and rely on the caller's transaction.
 * The refused-word changes and startWithCommonCheck open write calls of their own. A limit is kept
 * only when it is positive; zero, null or a non-number reads as the rule being off.
 */
#include "service/RuleSettings.h"

#include <QByteArray>
#include <QString>
#include <algorithm>

#include "service/Blocklist.h"
#include "service/Calls.h"
#include "store/Cp1252.h"

namespace cs::service {
namespace {

// A text column that another program may have written with a character
// without an 8-bit form: read as empty (never matching a password a
// terminal types) rather than failing the verdict.
std::string eightBitOrEmpty(store::Query& q, QStringView column) {
    // Only an encoding error is swallowed; any other store error still propagates.
    try {
        return q.fieldText(column);
    } catch (const store::Error& e) {
        if (e.kind() != store::Error::Kind::Encoding) throw;
        return {};
    }
}

std::optional<std::int32_t> limitOf(const Variant& v) {
    // NRMAXREPETE of 0, -3 or null gives no limit, so the rule is off; 4 gives 4.
    if (v.isNull() || !v.isNumber() || v.asInt() <= 0) return std::nullopt;
    return v.asInt();
}

void readLimits(store::Query& q, RuleSettings& r) {
    // Only the exact text "S" turns the check on; any other value leaves it off.
    r.commonCheck = q.fieldText(u"IDLISTACOMUM") == "S";
    r.longestRun = limitOf(q.field(u"NRMAXREPETE"));
    r.longestSequence = limitOf(q.field(u"NRMAXSEQUEN"));
    r.leastDifferent = limitOf(q.field(u"NRDIFERSENHA"));
    r.historyDays = limitOf(q.field(u"NRDIASHIST"));
    r.minimumAgeHours = limitOf(q.field(u"NRHORASMIN"));
}

}  // namespace

RuleSettings ruleSettingsOf(TrdmControleSenha& rdm) {
    store::Query& q = rdm.ruleSettings;
    q.close();
    q.open();
    RuleSettings r;
    // With no row, every member keeps its default, so every rule is off.
    if (!q.eof()) readLimits(q, r);
    q.close();
    return r;
}

std::vector<std::string> refusedWordsOf(TrdmControleSenha& rdm) {
    store::Query& q = rdm.refusedWords;
    q.close();
    std::vector<std::string> words;
    for (q.open(); !q.eof(); q.next()) {
        std::string w = eightBitOrEmpty(q, u"DSPALAVRA");
        if (!w.empty()) words.push_back(std::move(w));
    }
    q.close();
    return words;
}

OperatorRules operatorRulesOf(TrdmControleSenha& rdm, const std::string& code) {
    store::Query& q = rdm.operatorRules;
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    OperatorRules r;
    q.open();
    if (!q.eof()) {
        readLimits(q, r.settings);
        const Variant last = q.field(u"DTULTTROCA");
        // lastOwnChange stays empty unless a minimum age is set and the date column is not null.
        if (r.settings.minimumAgeHours && !last.isNull()) r.lastOwnChange = last.asDouble();
    }
    // commonCheck can only be true when a row was read, so the name below comes from a live row.
    // The loop starts at that same row, so its word counts too.
    if (r.settings.commonCheck) {
        r.personalWords = personalWords(code, eightBitOrEmpty(q, u"NMOPERADOR"));
        for (; !q.eof(); q.next()) {
            const std::string w = eightBitOrEmpty(q, u"DSPALAVRA");
            // Refused words are lower-cased here as the rule takes them; refusedWordsOf returns
            // them as stored.
            if (!w.empty()) r.personalWords.push_back(loweredWord(w));
        }
    }
    q.close();
    return r;
}

void writeCommonCheck(TrdmControleSenha& rdm, bool on) {
    // The row is made first so that the update that follows always has a row to change.
    rdm.insertRuleSettings.execute();
    rdm.setCommonCheck.setParam(u"P_IDLISTACOMUM", Variant(std::string(on ? "S" : "N")));
    rdm.setCommonCheck.execute();
}

namespace {

void writeLimit(TrdmControleSenha& rdm, store::Command& command, QStringView param,
                std::int32_t limit) {
    rdm.insertRuleSettings.execute();
    // A limit of 0 or less is stored as null, which limitOf reads back as off; 12 is stored as the
    // text "12".
    command.setParam(param, limit > 0 ? Variant(std::to_string(limit)) : Variant::null());
    command.execute();
}

}  // namespace

void writeLongestRun(TrdmControleSenha& rdm, std::int32_t limit) {
    writeLimit(rdm, rdm.setLongestRun, u"P_NRMAXREPETE", limit);
}

void writeLongestSequence(TrdmControleSenha& rdm, std::int32_t limit) {
    writeLimit(rdm, rdm.setLongestSequence, u"P_NRMAXSEQUEN", limit);
}

void writeLeastDifferent(TrdmControleSenha& rdm, std::int32_t limit) {
    writeLimit(rdm, rdm.setLeastDifferent, u"P_NRDIFERSENHA", limit);
}

void writeHistoryDays(TrdmControleSenha& rdm, std::int32_t limit) {
    writeLimit(rdm, rdm.setHistoryDays, u"P_NRDIASHIST", limit);
}

void writeMinimumAge(TrdmControleSenha& rdm, std::int32_t limit) {
    writeLimit(rdm, rdm.setMinimumAge, u"P_NRHORASMIN", limit);
}

void startWithCommonCheck(TrdmControleSenha& rdm) {
    // This is its own write call, and the check is kept only by the explicit commit.
    calls::write(rdm, [&](store::Transaction& transaction) {
        writeCommonCheck(rdm, true);
        transaction.commit();
    });
}

namespace {

bool changeRefusedWord(TrdmControleSenha& rdm, const std::string& word, bool adding,
                       const Actor& actor) {
    // Lowering the word before both the lookup and the write makes "Senha" and "senha" one word.
    const std::string lowered = loweredWord(word);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        // The list is read inside the same transaction as the write, so the presence check and the
        // change see the same rows.
        const std::vector<std::string> words = refusedWordsOf(rdm);
        const bool there = std::find(words.begin(), words.end(), lowered) != words.end();
        // Adding a word already there, or removing one that is absent, returns false with no write
        // and no event.
        if (there == adding) return false;
        store::Command& c = adding ? rdm.insertRefusedWord : rdm.deleteRefusedWord;
        c.setParam(u"P_DSPALAVRA", Variant(lowered));
        c.execute();
        // The event carries no operator; its detail reads, for example, "PALAVRASENHA+=senha".
        calls::appendEvent(rdm, std::nullopt, EventKind::PolicyChanged,
                           std::string(adding ? "PALAVRASENHA+=" : "PALAVRASENHA-=") + lowered,
                           actor, storeNow(rdm, actor));
        transaction.commit();
        return true;
    });
}

}  // namespace

bool addRefusedWord(TrdmControleSenha& rdm, const std::string& word, const Actor& actor) {
    return changeRefusedWord(rdm, word, true, actor);
}

bool removeRefusedWord(TrdmControleSenha& rdm, const std::string& word, const Actor& actor) {
    return changeRefusedWord(rdm, word, false, actor);
}

std::vector<std::string> readRefusedWords(TrdmControleSenha& rdm) {
    return calls::read(rdm, [&] { return refusedWordsOf(rdm); });
}

}  // namespace cs::service
