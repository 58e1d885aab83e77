/*
 * Backup, restore and the store check for the command-line tool. Each command reads the store's
 * address from the host settings first, so backup and restore can refuse PostgreSQL and ODBC
 * stores before anything is opened; only then is the store opened and the service routine run as
 * the administrator. The service's refusals (CopyRefused, RestoreRefused) become one translated
 * line thrown as UsageError, while a success is reported through showDone as a sentence and a JSON
 * object built from the same counts. The doctor gathers file findings without the store, then
 * store findings, and prints each finding as one line.
 */
#include <QFileInfo>
#include <QJsonObject>
#include <algorithm>
#include <optional>

#include "host/Geralqel.h"
#include "service/Administration.h"
#include "service/StoreCare.h"
#include "store/ConnectionString.h"
#include "store/Cp1252.h"
#include "store/Error.h"
#include "tools/controlesenha/Commands.h"
#include "tools/controlesenha/Output.h"
#include "tools/controlesenha/Text.h"

// The store's care: backup, restore and the health check (doctor).
namespace cs::cli {
namespace {

// Gives this file's texts their Tr::tr, under the Care text context the macro names.
struct Tr {
    CS_TOOL_TEXTS(cs::cli::Care)
};

// Marked noreturn so a caller may end a path with it and needs no return value after it.
[[noreturn]] void refuse(const QString& line) {
    throw UsageError(line.toStdString());
}

// The store the settings name, parsed without opening it.
store::ConnectionString storeAddress(const host::HostSettings& settings) {
    // The host routine returns the connection text in Windows-1252, so it is converted before
    // parsing. Nothing is opened here, which lets backup and restore refuse a backend without
    // touching it.
    return store::ConnectionString::parse(
        cp1252::toUnicode(host::_GetStringConexQel(settings, {})));
}

// The command's one file.
QString requirePath(const Context& ctx, const char* command) {
    // Exactly one operand, and not empty: none, two, or an empty string all end in the same
    // refusal naming the command.
    if (ctx.args.positional.size() != 1 || ctx.args.positional.front().isEmpty()) {
        refuse(
            Tr::tr("%1 precisa de exatamente um caminho de arquivo").arg(QLatin1String(command)));
    }
    return ctx.args.positional.front();
}

// Each copy problem gets its own sentence, naming the file involved where the sentence needs one.
QString copyRefusal(const store::CopyRefused& e) {
    const QString path = e.path();
    switch (e.problem()) {
        case store::CopyProblem::NotSqlite:
            return Tr::tr("o armazenamento não é um arquivo SQLite");
        case store::CopyProblem::TargetTaken:
            return Tr::tr("%1 já existe: escolha um arquivo novo (nada foi gravado)").arg(path);
        case store::CopyProblem::Missing:
            return Tr::tr("%1 não existe: nada foi alterado").arg(path);
        case store::CopyProblem::NotAFile:
            return Tr::tr("%1 não é um arquivo: nada foi alterado").arg(path);
        case store::CopyProblem::Unreadable:
            return Tr::tr("%1 não pode ser lido por este usuário: nada foi alterado").arg(path);
        case store::CopyProblem::NotDatabase:
            return Tr::tr("%1 não é um banco SQLite, ou está danificado: nada foi alterado")
                .arg(path);
        case store::CopyProblem::NotOurs:
            return Tr::tr("%1 não é um armazenamento de senhas desta versão: nada foi alterado")
                .arg(path);
        case store::CopyProblem::SameFile:
            return Tr::tr("%1 é o próprio armazenamento: nada foi alterado").arg(path);
    }
    // Reached only with a problem value none of the cases names; the exception's own text is used
    // then.
    return QString::fromUtf8(e.what());
}

// The path shown is the one the administrator gave, passed in by the caller.
QString restoreRefusal(const service::RestoreRefused& e, const QString& path) {
    switch (e.problem()) {
        case service::RestoreProblem::NoFingerprint:
            return Tr::tr("%1 não registra a chave do site: nada foi alterado").arg(path);
        case service::RestoreProblem::ForeignSiteKey:
            return Tr::tr("%1 pertence a outra chave do site: nada foi alterado").arg(path);
    }
    // The same fallback as in copyRefusal, for a value no case names.
    return QString::fromUtf8(e.what());
}

QJsonObject contentsJson(const store::StoreContents& c) {
    // The counts are widened to qint64 for QJsonValue; backup and restore share these JSON keys
    // and add their own file keys.
    return {{QStringLiteral("operators"), static_cast<qint64>(c.operators)},
            {QStringLiteral("history"), static_cast<qint64>(c.historyRows)},
            {QStringLiteral("events"), static_cast<qint64>(c.events)},
            {QStringLiteral("bytes"), static_cast<qint64>(c.bytes)}};
}

// ---- doctor ----

QString operatorList(const std::vector<std::string>& codes) {
    // At most ten codes are listed and the rest only counted. With 13 codes the line is the first
    // ten joined by ", ", then "e mais 3" in translation.
    constexpr std::size_t kShown = 10;
    QStringList shown;
    for (std::size_t i = 0; i < codes.size() && i < kShown; ++i) {
        // Operator codes are held as Windows-1252 bytes, hence the conversion.
        shown << cp1252::toUnicode(codes[i]);
    }
    QString text = shown.join(QStringLiteral(", "));
    if (codes.size() > kShown) {
        text = Tr::tr("%1 e mais %2").arg(text).arg(codes.size() - kShown);
    }
    return text;
}

QString modeText(int mode) {
    // Octal, padded to four digits: mode 384 becomes "600", then "0600"; mode 0755 becomes "0755".
    return QString::number(mode, 8).rightJustified(4, u'0');
}

// Every finding's words, in one place.
QString findingText(const service::Finding& f) {
    using service::FindingCode;
    // The number of operators the finding lists, used by the cases that name operators.
    const QString count = QString::number(f.operators.size());
    switch (f.code) {
        case FindingCode::StoreFileExposed:
            // The path fills both %1 placeholders, in the sentence and in the chmod line, and the
            // mode fills %2.
            return Tr::tr(
                       "O arquivo do armazenamento %1 tem modo %2: outros usuários podem lê-lo "
                       "ou alterá-lo; corrija com: chmod 600 %1")
                .arg(f.path, modeText(f.mode));
        case FindingCode::StoreFolderExposed:
            return Tr::tr(
                       "A pasta do armazenamento %1 tem modo %2: outros usuários podem criar ou "
                       "trocar arquivos nela; corrija com: chmod go-w %1")
                .arg(f.path, modeText(f.mode));
        case FindingCode::ConfigFolderExposed:
            return Tr::tr(
                       "A pasta de configuração %1 tem modo %2: outros usuários podem trocar a "
                       "chave do site nela; corrija com: chmod go-w %1")
                .arg(f.path, modeText(f.mode));
        case FindingCode::SiteKeyExposed:
            return Tr::tr(
                       "A chave do site %1 tem modo %2: outros usuários podem lê-la ou "
                       "alterá-la; corrija com: chmod 600 %1")
                .arg(f.path, modeText(f.mode));
        case FindingCode::SiteKeyMissing:
            return Tr::tr(
                       "Não há chave do site em %1: copie-a de um terminal desta loja (modo 0600)")
                .arg(f.path);
        case FindingCode::SiteKeyUnusable:
            return Tr::tr("A chave do site %1 não pode ser lida ou está malformada").arg(f.path);
        case FindingCode::IntegrityFault:
            // Each problem the integrity check reported, joined with "; ".
            return Tr::tr("A verificação de integridade do armazenamento encontrou problemas: %1")
                .arg(f.problems.join(QStringLiteral("; ")));
        case FindingCode::SchemaMissing:
            return Tr::tr(
                "O armazenamento não tem as tabelas do controle de senhas; crie-as com: "
                "controlesenha init");
        case FindingCode::SchemaOutdated:
            return Tr::tr(
                "O armazenamento foi criado por uma versão anterior; atualize-o com: "
                "controlesenha init");
        case FindingCode::NoFingerprint:
            return Tr::tr(
                "O armazenamento não registra a impressão digital da chave do site; "
                "registre-a com: controlesenha init");
        case FindingCode::ForeignSiteKey:
            return Tr::tr(
                       "A chave do site %1 não é a deste armazenamento: um terminal com ela não "
                       "confere nenhuma senha")
                .arg(f.path);
        case FindingCode::NoMainGroup:
            return Tr::tr(
                       "Operadores sem grupo principal (OPERGRUPOP.IDMENUPRINOP = 'S'), com o "
                       "controle de senha desligado por isso (%1): %2")
                .arg(count, operatorList(f.operators));
        case FindingCode::NoBranch:
            return Tr::tr("Operadores sem filial (%1): %2").arg(count, operatorList(f.operators));
        case FindingCode::NoPolicy:
            return Tr::tr(
                "Não há política de senhas: nenhuma senha é controlada; defina-a com: "
                "controlesenha policy set");
        case FindingCode::BlockingOff:
            return Tr::tr(
                "A política não bloqueia o operador após senhas erradas; defina o limite "
                "com: controlesenha policy set --errors N");
        case FindingCode::HistoryOff:
            return Tr::tr(
                "A política não impede repetir senhas anteriores; defina a profundidade "
                "com: controlesenha policy set --depth N");
        case FindingCode::PasswordExpired:
            return Tr::tr("Operadores com a senha vencida (%1): %2")
                .arg(count, operatorList(f.operators));
        case FindingCode::DisabledHoldsBranch:
            return Tr::tr("Operadores desativados que ainda têm filiais (%1): %2")
                .arg(count, operatorList(f.operators));
    }
    // A code none of the cases names gives an empty line.
    return {};
}

// The codes of the disabled operators.
std::vector<std::string> disabledOperators(service::TrdmControleSenha& rdm) {
    // Lists every operator as the administrator and keeps the codes whose password state is
    // Disabled, in the order the service returns them.
    std::vector<std::string> codes;
    for (const service::OperatorSummary& o :
         service::operators(rdm, service::Actor::administrator())) {
        if (o.situation.state == service::PasswordState::Disabled) codes.push_back(o.code);
    }
    return codes;
}

// The findings meaning the site key is missing or exposed, or sits in a folder others may write;
// any of them makes the doctor ask for store findings that do not rely on reading the key.
bool keyFinding(const service::Finding& f) {
    using service::FindingCode;
    return f.code == FindingCode::SiteKeyMissing || f.code == FindingCode::SiteKeyExposed ||
           f.code == FindingCode::ConfigFolderExposed;
}

}  // namespace

// A consistent copy of an SQLite store while terminals keep working.
int cmdBackup(Context& ctx) {
    // The operand is checked before the address, so a missing path is refused even for a
    // PostgreSQL store.
    const QString path = requirePath(ctx, "backup");
    const store::ConnectionString address = storeAddress(ctx.settings);
    const QString key = ctx.settings.siteKeyFile();
    // Only an SQLite store is copied here; the other backends are refused with the tool to use,
    // and the site key's file is named because the store does not hold it.
    if (address.backend == store::Backend::Postgres) {
        refuse(Tr::tr("o armazenamento %1 é PostgreSQL: copie-o com pg_dump e guarde também a "
                      "chave do site %2, que não está no armazenamento")
                   .arg(address.redacted(), key));
    }
    if (address.backend == store::Backend::Odbc) {
        refuse(
            Tr::tr("o armazenamento %1 é alcançado por ODBC: copie-o com a ferramenta do próprio "
                   "banco de dados e guarde também a chave do site %2")
                .arg(address.redacted(), key));
    }
    // Opened only after the backend checks have passed.
    Store s(ctx.settings, false);
    store::StoreContents contents;
    try {
        // A CopyRefused becomes one refusal line; any other exception passes up to run, which
        // reports it by its reason.
        contents = service::backupStore(s.rdm, path, service::Actor::administrator());
    } catch (const store::CopyRefused& e) {
        refuse(copyRefusal(e));
    }
    // Reported as an absolute path so the line says where the file is whatever the current folder.
    const QString file = QFileInfo(path).absoluteFilePath();
    QJsonObject json = contentsJson(contents);
    json.insert(QStringLiteral("file"), file);
    showDone(
        ctx,
        Tr::tr("Cópia gravada em %1: %2 operadores, %3 linhas de histórico, %4 eventos, %5 bytes.")
            .arg(file)
            .arg(contents.operators)
            .arg(contents.historyRows)
            .arg(contents.events)
            .arg(contents.bytes),
        json);
    return kOk;
}

// Puts a copy back in place of the store, keeping the store as it was.
int cmdRestore(Context& ctx) {
    // Same order as cmdBackup: path first, then the backend refusals, then the store opened.
    const QString path = requirePath(ctx, "restore");
    const store::ConnectionString address = storeAddress(ctx.settings);
    if (address.backend == store::Backend::Postgres) {
        refuse(Tr::tr("o armazenamento %1 é PostgreSQL: restaure-o com pg_restore a partir de uma "
                      "cópia feita com pg_dump")
                   .arg(address.redacted()));
    }
    if (address.backend == store::Backend::Odbc) {
        refuse(Tr::tr("o armazenamento %1 é alcançado por ODBC: restaure-o com a ferramenta do "
                      "próprio banco de dados")
                   .arg(address.redacted()));
    }
    Store s(ctx.settings, false);
    service::RestoreReport report;
    try {
        // Two kinds of refusal are caught: a problem with the file itself, and a copy whose site
        // key record is absent or belongs to another key.
        report = service::restoreStore(s.rdm, path, service::Actor::administrator());
    } catch (const store::CopyRefused& e) {
        refuse(copyRefusal(e));
    } catch (const service::RestoreRefused& e) {
        refuse(restoreRefusal(e, path));
    }
    const QString file = QFileInfo(path).absoluteFilePath();
    QJsonObject json = contentsJson(report.contents);
    json.insert(QStringLiteral("restoredFrom"), file);
    // keptAs is where the store as it was before the restore now lives; it appears in both the
    // JSON and the sentence.
    json.insert(QStringLiteral("keptAs"), report.keptAs);
    showDone(ctx,
             Tr::tr("Armazenamento restaurado de %1: %2 operadores, %3 linhas de histórico, %4 "
                    "eventos; o anterior foi guardado em %5.")
                 .arg(file)
                 .arg(report.contents.operators)
                 .arg(report.contents.historyRows)
                 .arg(report.contents.events)
                 .arg(report.keptAs),
             json);
    return kOk;
}

// One line per finding; 0 when there is none, 1 when there are, 2 when the
// store could not be checked.
int cmdDoctor(Context& ctx) {
    // Any operand is refused; options were already checked by run against the command's table
    // entry.
    if (!ctx.args.positional.isEmpty()) refuse(Tr::tr("doctor não recebe argumentos"));
    // Left empty when the store is not SQLite or its address cannot be parsed, so the file checks
    // then leave the store file out.
    std::optional<QString> sqlitePath;
    try {
        const store::ConnectionString address = storeAddress(ctx.settings);
        if (address.backend == store::Backend::Sqlite) sqlitePath = address.path;
    } catch (const std::exception&) {
        // A configuration others may change names no store: the findings
        // say why, and opening the store says it again below.
    }
    std::vector<service::Finding> findings = service::fileFindings(ctx.settings, sqlitePath);
    // True only when no finding says the key is missing or exposed.
    const bool keyReadable = std::none_of(findings.begin(), findings.end(), keyFinding);
    // Shared by the failure path and the normal end, so the findings are printed the same way in
    // both.
    const auto print = [&] {
        for (const service::Finding& f : findings) ctx.io.out << findingText(f) << '\n';
    };
    try {
        // Opened inside the try so a failure to connect lands in the catch below and yields kError
        // after the findings already gathered.
        service::TrdmControleSenha rdm(ctx.settings);
        rdm.adcControleSenha.setConnected(true);
        const service::Actor actor = service::Actor::administrator();
        for (service::Finding& f : service::storeFindings(rdm, keyReadable, actor)) {
            findings.push_back(std::move(f));
        }
        // The disabled-operator check reads the store's tables, so it runs only when no
        // SchemaMissing finding was found.
        const bool schema = std::none_of(findings.begin(), findings.end(), [](const auto& f) {
            return f.code == service::FindingCode::SchemaMissing;
        });
        if (schema) {
            // disabledHoldingBranches gives a finding only when it has one to report for the
            // disabled operators passed in.
            if (auto f = service::disabledHoldingBranches(rdm, disabledOperators(rdm))) {
                findings.push_back(std::move(*f));
            }
        }
    } catch (const std::exception& e) {
        // The findings gathered before the failure are still printed, and standard output is
        // flushed before the error line so the two appear in that order on one terminal.
        print();
        ctx.io.out.flush();
        ctx.io.err << "controlesenha: "
                   << Tr::tr("não foi possível verificar o armazenamento: %1")
                          .arg(QString::fromUtf8(e.what()).simplified())
                   << '\n';
        // kError marks a check that could not be finished, apart from kRefused, which marks
        // findings.
        return kError;
    }
    // Without findings, one line saying so and kOk; with any, every finding and kRefused.
    if (findings.empty()) {
        ctx.io.out << Tr::tr("Nenhum problema encontrado.") << '\n';
        return kOk;
    }
    print();
    return kRefused;
}

}  // namespace cs::cli
