#include "service/Operations.h"

#include <QByteArray>
#include <QString>
#include <cmath>

#include "host/Consiste.h"
#include "host/Criptografa.h"
#include "service/Calls.h"
#include "service/Encodings.h"
#include "service/OperatorRow.h"
#include "service/PasswordRules.h"
#include "service/PasswordState.h"
#include "store/Cp1252.h"
#include "store/Transaction.h"

namespace cs::service {
namespace {

// Runs the statements of an update in the data module's flat transaction
// (run once more on a new session when the store lost the last one before
// the commit was sent: calls::onLiveSession); on failure the transaction is
// rolled back and the failure leaves as service::Failure. A failure of the
// rollback itself leaves as it is. `committing` is set once the commit is sent.
template <class Work>
void inOneTransaction(TrdmControleSenha& rdm, Work&& work, bool* committing = nullptr) {
    try {
        calls::onLiveSession(rdm, [&] {
            try {
                rdm.StartTrans();
                work();
                if (committing != nullptr) *committing = true;
                rdm.CommitTrans();
            } catch (...) {
                const std::exception_ptr error = std::current_exception();
                rdm.RollbackTrans();
                throw failureOf(rdm, error);
            }
        });
    } catch (const Failure&) {
        throw;
    } catch (...) {
        throw failureOf(rdm, std::current_exception());  // the store could not be opened
    }
}

// A number of the policy row; one that is not finite reads as unset.
std::optional<double> finite(const Variant& v) {
    if (!v.isNumber() || !std::isfinite(v.asDouble())) return std::nullopt;
    return v.asDouble();
}

std::string numberText(double d) {
    return QString::number(d, 'g', 17).toStdString();
}

// A display-only column of the operator record (name, group text) that holds
// a character without an 8-bit form: read as the hexadecimal of its UTF-8
// bytes, that character becomes "?".
std::string displayText(TrdmControleSenha& rdm, const std::string& code, QStringView column) {
    store::Query& q = rdm.displayColumns;
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    q.open();
    const QString text =
        QString::fromUtf8(QByteArray::fromHex(QByteArray::fromStdString(q.fieldText(column))));
    q.close();
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        safe.append(cp1252::representable(QStringView(&c, 1)) ? c : QLatin1Char('?'));
    }
    return cp1252::fromUnicode(safe);
}

// Whether a stored encoding is the empty password's. A terminal without a
// site key cannot tell, and the digest check stands alone.
bool opensEmpty(TrdmControleSenha& rdm, const std::string& encoded) {
    const host::Criptografa* crypto = nullptr;
    try {
        crypto = &rdm.criptografa();
    } catch (const std::exception&) {
        return false;
    }
    return crypto->SenhaOK({}, encoded);
}

// Opens the history rows a repetition depth compares: the newest `depth`
// rows, through the index, for a whole depth; the whole history for any
// other, whose walk reads every row.
store::Query& openCompared(TrdmControleSenha& rdm, const std::string& code, double depth) {
    const bool whole = depth >= 1 && depth <= 1e6 && std::floor(depth) == depth;
    store::Query& q = whole ? rdm.newestPasswords : rdm.adqControlSenha;
    q.close();
    q.setParam(u"P_CDOPERADOR", Variant(code));
    if (whole) q.setParam(u"P_LIMITE", Variant(std::to_string(static_cast<std::int64_t>(depth))));
    q.open();
    return q;
}

}  // namespace

Variant::Packet operatorRecord(TrdmControleSenha& rdm, const std::string& code,
                               const std::string& branch) {
    return calls::read(rdm, [&] {
        rdm.adqValoper.close();
        rdm.adqValoper.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.adqValoper.open();

        // The record goes straight into its packet, as the record set
        // cdsValOperador would encode it, and the set is given the packet.
        static const std::vector<store::FieldDef> fields = valOperadorFields();
        static const std::string header = store::PacketWriter::header(fields);
        store::PacketWriter record(fields, header);
        if (!rdm.adqValoper.eof()) {
            rdm.adqFiliOper.close();
            rdm.adqFiliOper.setParam(u"P_CDOPERADOR",
                                     Variant(rdm.adqValoper.fieldText(u"CDOPERADOR")));
            rdm.adqFiliOper.setParam(u"P_CDFILIAL", Variant(branch));
            rdm.adqFiliOper.open();
            // No branch named is no branch permitted, whatever rows the store holds.
            const Variant branches = rdm.adqFiliOper.field(u"NRFILIAL");
            const bool permitted =
                !host::EmptyString(branch) && !branches.isNull() && branches.asInt() > 0;

            for (const store::FieldDef& f : fields) {
                if (f.type == store::FieldType::DateTime) {
                    // As through its text value: whole seconds.
                    const Variant v = rdm.adqValoper.field(f.name);
                    v.isNull() ? record.null()
                               : record.number(datetime::toWholeSeconds(v.asDouble()));
                    continue;
                }
                std::string value;
                if (f.name == QLatin1String("HABILITADO")) {
                    value.assign(1, permitted ? 'S' : 'N');
                } else if (f.name == QLatin1String("IDOPERATIVO")) {
                    if (!permitted) {
                        record.null();
                        continue;
                    }
                    value = rdm.adqValoper.fieldText(u"IDOPERATIVO");
                    if (host::EmptyString(value)) value.assign(1, 'A');
                } else {
                    try {
                        value = rdm.adqValoper.fieldText(f.name);
                    } catch (const store::Error& e) {
                        const bool display = f.name == QLatin1String("NMOPERADOR") ||
                                             f.name == QLatin1String("DSSENHACAIXA");
                        if (e.kind() != store::Error::Kind::Encoding || !display) throw;
                        value = displayText(rdm, code, f.name);
                    }
                }
                if (f.size > 0 && value.size() > static_cast<std::size_t>(f.size)) {
                    value.resize(static_cast<std::size_t>(f.size));
                }
                record.string(value);
            }
            record.endRow();
            // Read whole: nothing of them need be kept once the call ends.
            rdm.adqFiliOper.close();
        }
        rdm.adqValoper.close();
        Variant packet(record.finish());
        rdm.cdsValOperador.setData(packet);
        return packet.asPacket();
    });
}

Variant::Packet passwordHistory(TrdmControleSenha& rdm, const std::string& code) {
    return calls::read(rdm, [&] {
        rdm.adqControlSenha.close();
        rdm.adqControlSenha.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.adqControlSenha.open();
        return rdm.dspControlSenha.data().asPacket();
    });
}

Variant::Packet comparedHistory(TrdmControleSenha& rdm, const std::string& code, double depth) {
    if (!(depth > 0)) return {};
    return calls::read(rdm, [&] {
        store::Query& q = openCompared(rdm, code, depth);
        Variant packet = store::Provider(q).data();
        q.close();
        return packet.asPacket();
    });
}

std::optional<std::string> mainGroupControl(TrdmControleSenha& rdm, const std::string& code) {
    return calls::retryingRead(rdm, [&]() -> std::optional<std::string> {
        rdm.adqGrupo_CtrlSen.close();
        rdm.adqGrupo_CtrlSen.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.adqGrupo_CtrlSen.open();
        if (rdm.adqGrupo_CtrlSen.eof()) return std::nullopt;
        std::string flag = rdm.adqGrupo_CtrlSen.fieldText(u"IDUTCTRSENOP");
        for (char& c : flag) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return flag;
    });
}

std::string mainGroupFlag(TrdmControleSenha& rdm, const std::string& code) {
    const std::optional<std::string> flag = mainGroupControl(rdm, code);
    return !flag || host::EmptyString(*flag) ? std::string("N") : *flag;
}

Verdict judgePicture(const std::string& picture, const std::string& password) {
    Verdict verdict;
    if (host::EmptyString(picture)) return verdict;
    const PictureDemands demands = readPicture(picture);
    verdict.upperCase = demands.upperCase;
    verdict.digits = demands.digits;
    verdict.minLength = demands.minLength;
    verdict.rule = firstPictureRefusal(demands, password);
    verdict.status = verdictStatus(verdict.rule);
    return verdict;
}

Verdict judgePassword(TrdmControleSenha& rdm, const std::string& code, const std::string& password,
                      std::optional<std::string_view> current, const datetime::Clock& clock) {
    return calls::retryingRead(rdm, [&] {
        Verdict verdict;
        rdm.adqParamSenha.close();
        rdm.adqParamSenha.open();

        // A failing group lookup fails the verdict: it never turns control off.
        const bool control =
            rdm.adqParamSenhaIDUTCTRLSEN.asString() == "S" && mainGroupFlag(rdm, code) == "S";
        if (!control) return verdict;

        verdict = judgePicture(rdm.adqParamSenhaCDPICTSENHA.asString(), password);

        // The rules beyond the picture: "ERRO" to the exported verdict, the
        // rule and its figure to the form and the tool.
        const OperatorRules forOperator = operatorRulesOf(rdm, code);
        const RuleSettings& rules = forOperator.settings;
        const auto refuse = [&](RuleCode rule, std::int32_t limit) {
            verdict.status = verdictStatus(rule);
            verdict.rule = rule;
            verdict.limit = limit;
            return verdict;
        };
        std::optional<double> now;
        const auto storeTime = [&] {
            if (!now) now = storeNow(rdm, Actor{{}, {}, clock});
            return *now;
        };
        // Whatever is typed, an operator too soon after a change waits: said first.
        if (rules.minimumAgeHours && forOperator.lastOwnChange) {
            const std::int32_t left =
                hoursBeforeChange(rules.minimumAgeHours, forOperator.lastOwnChange, storeTime());
            if (left > 0) return refuse(RuleCode::TooSoon, left);
        }
        if (verdict.status != VerdictStatus::Accepted) return verdict;

        if (runRule(rules.longestRun, password) != RuleCode::Met) {
            return refuse(RuleCode::LongRun, *rules.longestRun);
        }
        if (sequenceRule(rules.longestSequence, password) != RuleCode::Met) {
            return refuse(RuleCode::LongSequence, *rules.longestSequence);
        }
        if (differenceRule(rules.leastDifferent, current, password) != RuleCode::Met) {
            return refuse(RuleCode::TooSimilar, *rules.leastDifferent);
        }
        if (rules.commonCheck &&
            commonRule(password, forOperator.personalWords) == RuleCode::Common) {
            return refuse(RuleCode::Common, 0);
        }

        const double depth = finite(rdm.adqParamSenhaNRALTSENHREP.value()).value_or(0);
        if (depth <= 0 && !rules.historyDays) return verdict;

        std::optional<std::string> inUse;
        rdm.operatorRow.close();
        rdm.operatorRow.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.operatorRow.open();
        if (!rdm.operatorRow.eof()) inUse = rdm.operatorRow.fieldText(u"CDSENHOPER");
        rdm.operatorRow.close();
        if (inUse) rdm.learnEncodingOf(*inUse);

        // One matcher for both walks: each encoding of the password made once.
        host::EncodingMatcher matcher(rdm.criptografa(), password);
        if (depth > 0) {
            // The walk reads no more than a whole depth of rows: the store
            // sends no more, however long the history.
            store::Query& compared = openCompared(rdm, code, depth);
            // The rows newest first; the query moves on only when the walk asks for another.
            bool first = true;
            const HistoryRows rows = [&]() -> std::optional<std::string> {
                if (!first) compared.next();
                first = false;
                if (compared.eof()) return std::nullopt;
                return compared.fieldText(u"CDSENHALT");
            };
            const RuleCode rule = historyRule(matcher, depth, inUse, rows);
            compared.close();
            if (rule == RuleCode::Repeated) {
                verdict.status = VerdictStatus::Repeated;
                verdict.rule = RuleCode::Repeated;
                verdict.depth = depth;
                return verdict;
            }
        }
        if (rules.historyDays) {
            const double since = storeTime() - *rules.historyDays;
            // Only the rows within the days: none, most often, however long the history.
            store::Query& all = rdm.recentPasswords;
            all.close();
            all.setParam(u"P_CDOPERADOR", Variant(code));
            all.setParam(u"P_DESDE", Variant(since));
            all.open();
            bool first = true;
            const DatedHistoryRows rows = [&]() -> std::optional<DatedHistoryRow> {
                if (!first) all.next();
                first = false;
                if (all.eof()) return std::nullopt;
                return DatedHistoryRow{all.fieldText(u"CDSENHALT"),
                                       all.field(u"DTALTSENHA").asDouble()};
            };
            const RuleCode rule = recentRule(matcher, inUse, rows, since);
            all.close();
            if (rule != RuleCode::Met) return refuse(rule, *rules.historyDays);
        }
        return verdict;
    });
}

void storePassword(TrdmControleSenha& rdm, const PasswordUpdate& u) {
    // The caller sends encodings: the empty password is told by its digest,
    // and by its encoding under this terminal's key where it holds one.
    const bool emptyDigest = QByteArray::fromStdString(u.webDigest).toLower() ==
                             QByteArray::fromStdString(host::md5Hex({})).toLower();
    if (u.newEncoded.empty() || emptyDigest || opensEmpty(rdm, u.newEncoded)) {
        throw EmptyPassword();
    }
    bool committing = false;
    try {
        inOneTransaction(
            rdm,
            [&] {
                // A disabled operator's password stays as it is.
                const std::optional<OperatorState> row = lockOperator(rdm, u.operatorCode);
                if (row && row->disabled) throw Failure::operatorDisabled(u.operatorCode);
                // The caller's digest is now the operator's only one: a
                // salted one of the replaced password would still open it.
                writePasswordRow(rdm,
                                 {u.operatorCode, u.newEncoded, Variant(u.webDigest), std::nullopt,
                                  u.replacedEncoded, u.rowMoment, u.historyMoment});
            },
            &committing);
    } catch (const Failure& f) {
        // The commit's answer lost with the session: the store is asked.
        if (!committing ||
            !calls::passwordStoredDespite(rdm, f, u.operatorCode, u.newEncoded, u.rowMoment)) {
            throw;
        }
    }
}

void blockPassword(TrdmControleSenha& rdm, const std::string& code) {
    inOneTransaction(rdm, [&] {
        rdm.acmBloqueiaSenha.setParam(u"P_CDOPERADOR", Variant(code));
        rdm.acmBloqueiaSenha.execute();
    });
}

Policy readPolicy(TrdmControleSenha& rdm) {
    return calls::read(rdm, [&] {
        rdm.adqParamSenha.close();
        rdm.adqParamSenha.open();
        Policy p;
        if (rdm.adqParamSenha.eof()) return p;
        p.present = true;
        p.controlFlag = rdm.adqParamSenhaIDUTCTRLSEN.asString();
        p.picture = rdm.adqParamSenhaCDPICTSENHA.asString();
        p.depth = finite(rdm.adqParamSenhaNRALTSENHREP.value()).value_or(0);
        p.errorLimit = finite(rdm.adqParamSenhaNRERROSENHA.value());
        p.expiryDays = finite(rdm.adqParamSenhaNRDIASEXPSEN.value());
        p.warningDays = finite(rdm.adqParamSenhaNRDIASAVISO.value());
        p.idleMinutes = finite(rdm.adqParamSenhaQTMINSISINA.value());
        p.rules = ruleSettingsOf(rdm);
        p.refusedWords = refusedWordsOf(rdm);
        return p;
    });
}

Variant::Packet policyPacket(TrdmControleSenha& rdm) {
    return calls::read(rdm, [&] {
        rdm.adqParamSenha.close();
        rdm.adqParamSenha.open();
        // Row by row rather than through the provider: a number that is not
        // finite travels as null, as it reads everywhere else.
        store::DataPacket packet;
        packet.fields = rdm.adqParamSenha.fieldDefs();
        for (; !rdm.adqParamSenha.eof(); rdm.adqParamSenha.next()) {
            std::vector<Variant>& row = packet.rows.emplace_back();
            for (std::size_t i = 0; i < packet.fields.size(); ++i) {
                Variant v = rdm.adqParamSenha.fieldAt(i);
                if (v.isNumber() && !std::isfinite(v.asDouble())) v = Variant::null();
                row.push_back(std::move(v));
            }
        }
        return packet.encode();
    });
}

void changePolicy(TrdmControleSenha& rdm, const PolicyChange& change, const Actor& actor) {
    std::string detail;
    const auto describe = [&](const char* column, const std::optional<std::string>& value) {
        if (!value) return;
        if (!detail.empty()) detail += ' ';
        detail += std::string(column) + "=" + *value;
    };
    const auto number = [](const std::optional<double>& d) -> std::optional<std::string> {
        if (!d) return std::nullopt;
        return numberText(*d);
    };
    const std::optional<std::string> depth = number(change.depth);
    const std::optional<std::string> errorLimit = number(change.errorLimit);
    const std::optional<std::string> expiryDays = number(change.expiryDays);
    const std::optional<std::string> warningDays = number(change.warningDays);
    const std::optional<std::string> idleMinutes = number(change.idleMinutes);
    describe("IDUTCTRLSEN", change.controlFlag);
    describe("CDPICTSENHA", change.picture);
    describe("NRALTSENHREP", depth);
    describe("NRERROSENHA", errorLimit);
    describe("NRDIASEXPSEN", expiryDays);
    describe("NRDIASAVISO", warningDays);
    describe("QTMINSISINA", idleMinutes);
    if (change.webDigest) describe("TPSENHAWEB", std::string(webDigestText(*change.webDigest)));
    if (change.commonCheck) describe("IDLISTACOMUM", std::string(*change.commonCheck ? "S" : "N"));
    if (change.longestRun) describe("NRMAXREPETE", std::to_string(*change.longestRun));
    if (change.longestSequence) describe("NRMAXSEQUEN", std::to_string(*change.longestSequence));
    if (change.leastDifferent) describe("NRDIFERSENHA", std::to_string(*change.leastDifferent));
    if (change.historyDays) describe("NRDIASHIST", std::to_string(*change.historyDays));
    if (change.minimumAgeHours) describe("NRHORASMIN", std::to_string(*change.minimumAgeHours));

    calls::write(rdm, [&](store::Transaction& transaction) {
        rdm.policyRowCount.close();
        rdm.policyRowCount.open();
        const Variant rows = rdm.policyRowCount.field(u"NRLINHAS");
        rdm.policyRowCount.close();
        // The service reads the first row; every row is kept alike.
        if (rows.isNull() || rows.asInt() == 0) rdm.insertPolicyRow.execute();
        const auto set = [](store::Command& command, QStringView param,
                            const std::optional<std::string>& value) {
            if (!value) return;
            command.setParam(param, Variant(*value));
            command.execute();
        };
        set(rdm.setPolicyControl, u"P_IDUTCTRLSEN", change.controlFlag);
        set(rdm.setPolicyPicture, u"P_CDPICTSENHA", change.picture);
        set(rdm.setPolicyDepth, u"P_NRALTSENHREP", depth);
        set(rdm.setPolicyErrorLimit, u"P_NRERROSENHA", errorLimit);
        set(rdm.setPolicyExpiryDays, u"P_NRDIASEXPSEN", expiryDays);
        set(rdm.setPolicyWarningDays, u"P_NRDIASAVISO", warningDays);
        set(rdm.setPolicyIdleMinutes, u"P_QTMINSISINA", idleMinutes);
        if (change.webDigest) writeWebDigestKind(rdm, *change.webDigest);
        if (change.commonCheck) writeCommonCheck(rdm, *change.commonCheck);
        if (change.longestRun) writeLongestRun(rdm, *change.longestRun);
        if (change.longestSequence) writeLongestSequence(rdm, *change.longestSequence);
        if (change.leastDifferent) writeLeastDifferent(rdm, *change.leastDifferent);
        if (change.historyDays) writeHistoryDays(rdm, *change.historyDays);
        if (change.minimumAgeHours) writeMinimumAge(rdm, *change.minimumAgeHours);
        calls::appendEvent(rdm, std::nullopt, EventKind::PolicyChanged, detail.substr(0, 100),
                           actor, storeNow(rdm, actor));
        transaction.commit();
    });
    if (change.webDigest) calls::read(rdm, [&] { rdm.loadEncodingChoice(); });
}

}  // namespace cs::service
