#include "tools/controlesenha/DemoData.h"

#include <QVariant>

#include "host/Criptografa.h"
#include "store/Cp1252.h"
#include "store/DateTime.h"

namespace cs::cli {
namespace {

struct DemoOperator {
    const char* code;
    const char* name;
    const char* password;
    int mainGroup;
    int otherGroup;  // 0: none
    const char* branches[2];
    const char* oldPasswords[2];
};

// Group 1 has password control on; group 2 has it off.
constexpr DemoOperator kOperators[] = {
    {"DEMO", "Operador Demo", "Demo2024", 1, 0, {"001", nullptr}, {"Demo2023", "Demo2022"}},
    {"CAIXA2", "Caixa Dois", "Caixa123", 1, 0, {"002", nullptr}, {nullptr, nullptr}},
    {"GERENTE", "Gerente da Loja", "Gerente1", 2, 1, {"001", "002"}, {nullptr, nullptr}},
};

class Sql {
public:
    explicit Sql(store::Connection& c) : c_(c) {}

    // Runs one statement with positional values; returns the first column of
    // the first row, if any.
    Variant run(const QString& sql, const QVariantList& values = {}) {
        std::vector<Variant> bound;
        for (const QVariant& v : values) {
            bound.push_back(v.typeId() == QMetaType::Int
                                ? Variant(v.toInt())
                                : Variant(cp1252::fromUnicode(v.toString())));
        }
        return c_.scalar(sql, bound, QStringLiteral("demo data"));
    }
    bool exists(const QString& sql, const QVariantList& values) {
        const Variant n = run(sql, values);
        return n.isNumber() && n.asDouble() > 0;
    }

private:
    store::Connection& c_;
};

}  // namespace

bool addDemoData(service::TrdmControleSenha& rdm) {
    Sql sql(rdm.adcControleSenha);
    const host::Criptografa& crypto = rdm.criptografa();
    const QString now = datetime::toStoreText(datetime::now());
    bool added = false;

    rdm.StartTrans();
    try {
        if (!sql.exists(QStringLiteral("SELECT COUNT(*) FROM PARAMSENHA"), {})) {
            sql.run(QStringLiteral("INSERT INTO PARAMSENHA (NRDIASEXPSEN, NRDIASAVISO, "
                                   "NRALTSENHREP, CDPICTSENHA, NRERROSENHA, QTMINSISINA, "
                                   "IDUTCTRLSEN) VALUES (90, 5, 3, ?, 3, 10, 'S')"),
                    {QStringLiteral("XXXXXX[M1][N1]")});
            added = true;
        }
        const struct {
            int code;
            const char* name;
            const char* control;
        } groups[] = {{1, "Caixa", "S"}, {2, "Gerencia", "N"}};
        for (const auto& g : groups) {
            if (sql.exists(QStringLiteral("SELECT COUNT(*) FROM GRUPOPER WHERE CDGRUPOPER = ?"),
                           {g.code})) {
                continue;
            }
            sql.run(QStringLiteral("INSERT INTO GRUPOPER (CDGRUPOPER, NMGRUPOPER, DSSENHACAIXA, "
                                   "IDUTCTRSENOP) VALUES (?, ?, ?, ?)"),
                    {g.code, QString::fromLatin1(g.name), QStringLiteral("Senha de caixa"),
                     QString::fromLatin1(g.control)});
            added = true;
        }
        for (const DemoOperator& op : kOperators) {
            const QString code = QString::fromLatin1(op.code);
            if (sql.exists(QStringLiteral("SELECT COUNT(*) FROM OPERADOR WHERE CDOPERADOR = ?"),
                           {code})) {
                continue;
            }
            const std::string password = op.password;
            sql.run(QStringLiteral("INSERT INTO OPERADOR (CDOPERADOR, NMOPERADOR, CDSENHOPER, "
                                   "IDOPERATIVO, DTULTATUSENH, IDSTATUSENHA, DTULTACESOPER, "
                                   "IDATUOPERADOR, CDSENHAOPERWEB) "
                                   "VALUES (?, ?, ?, 'A', ?, 'A', ?, 'A', ?)"),
                    {code, QString::fromLatin1(op.name),
                     QString::fromLatin1(crypto.CriptoPlus(password)), now, now,
                     QString::fromLatin1(host::md5Hex(password))});
            sql.run(QStringLiteral("INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, IDMENUPRINOP) "
                                   "VALUES (?, ?, 'S')"),
                    {code, op.mainGroup});
            if (op.otherGroup != 0) {
                sql.run(QStringLiteral("INSERT INTO OPERGRUPOP (CDOPERADOR, CDGRUPOPER, "
                                       "IDMENUPRINOP) VALUES (?, ?, 'N')"),
                        {code, op.otherGroup});
            }
            for (const char* branch : op.branches) {
                if (branch == nullptr) continue;
                sql.run(QStringLiteral("INSERT INTO FILIOPER (CDOPERADOR, CDFILIAL) VALUES (?, ?)"),
                        {code, QString::fromLatin1(branch)});
            }
            // Older passwords, so that reusing one is refused.
            int daysAgo = 30;
            for (const char* old : op.oldPasswords) {
                if (old == nullptr) continue;
                sql.run(QStringLiteral("INSERT INTO CONTROLSENHA (CDOPERADOR, DTALTSENHA, "
                                       "CDSENHALT, IDATUCTRLSENHA) VALUES (?, ?, ?, 'I')"),
                        {code, datetime::toStoreText(datetime::now() - daysAgo),
                         QString::fromLatin1(crypto.CriptoPlus(old))});
                daysAgo += 30;
            }
            added = true;
        }
        rdm.CommitTrans();
    } catch (...) {
        rdm.RollbackTrans();
        throw;
    }
    return added;
}

}  // namespace cs::cli
