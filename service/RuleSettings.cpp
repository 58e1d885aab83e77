#include "service/RuleSettings.h"

#include <QByteArray>
#include <QString>
#include <algorithm>

#include "service/Blocklist.h"
#include "service/Calls.h"
#include "store/Cp1252.h"

namespace cs::service {
namespace {

// The name as the rule compares it: a character without an 8-bit form reads
// as "?" (never matching a password a terminal types) rather than failing
// the verdict.
std::string operatorNameOf(TrdmControleSenha& rdm, const std::string& code) {
    store::Query& q = rdm.operatorName;
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    q.open();
    std::string name;
    if (!q.eof()) {
        try {
            name = q.fieldText(u"NMOPERADOR");
        } catch (const store::Error& e) {
            if (e.kind() != store::Error::Kind::Encoding) throw;
        }
    }
    q.close();
    return name;
}

}  // namespace

RuleSettings ruleSettingsOf(TrdmControleSenha& rdm) {
    store::Query& q = rdm.ruleSettings;
    q.close();
    q.open();
    RuleSettings r;
    if (!q.eof()) {
        r.commonCheck = q.fieldText(u"IDLISTACOMUM") == "S";
        const auto limit = [&](QStringView column) -> std::optional<std::int32_t> {
            const Variant v = q.field(column);
            if (v.isNull() || !v.isNumber() || v.asInt() <= 0) return std::nullopt;
            return v.asInt();
        };
        r.longestRun = limit(u"NRMAXREPETE");
        r.longestSequence = limit(u"NRMAXSEQUEN");
    }
    q.close();
    return r;
}

std::vector<std::string> refusedWordsOf(TrdmControleSenha& rdm) {
    store::Query& q = rdm.refusedWords;
    q.close();
    std::vector<std::string> words;
    for (q.open(); !q.eof(); q.next()) {
        try {
            words.push_back(q.fieldText(u"DSPALAVRA"));
        } catch (const store::Error& e) {
            // Written by another program with a character no terminal types:
            // no password can hold it.
            if (e.kind() != store::Error::Kind::Encoding) throw;
        }
    }
    q.close();
    return words;
}

std::vector<std::string> personalWordsOf(TrdmControleSenha& rdm, const std::string& code) {
    std::vector<std::string> words = personalWords(code, operatorNameOf(rdm, code));
    for (std::string& w : refusedWordsOf(rdm)) words.push_back(loweredWord(w));
    return words;
}

void writeCommonCheck(TrdmControleSenha& rdm, bool on) {
    rdm.insertRuleSettings.execute();
    rdm.setCommonCheck.setParam(u"P_IDLISTACOMUM", Variant(std::string(on ? "S" : "N")));
    rdm.setCommonCheck.execute();
}

namespace {

void writeLimit(TrdmControleSenha& rdm, store::Command& command, QStringView param,
                std::int32_t limit) {
    rdm.insertRuleSettings.execute();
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

void startWithCommonCheck(TrdmControleSenha& rdm) {
    calls::write(rdm, [&](store::Transaction& transaction) {
        writeCommonCheck(rdm, true);
        transaction.commit();
    });
}

namespace {

bool changeRefusedWord(TrdmControleSenha& rdm, const std::string& word, bool adding,
                       const Actor& actor) {
    const std::string lowered = loweredWord(word);
    return calls::write(rdm, [&](store::Transaction& transaction) {
        const std::vector<std::string> words = refusedWordsOf(rdm);
        const bool there = std::find(words.begin(), words.end(), lowered) != words.end();
        if (there == adding) return false;
        store::Command& c = adding ? rdm.insertRefusedWord : rdm.deleteRefusedWord;
        c.setParam(u"P_DSPALAVRA", Variant(lowered));
        c.execute();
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
