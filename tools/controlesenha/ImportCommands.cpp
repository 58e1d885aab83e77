/*
 * Reads and writes the operator CSV for the import and export commands. cmdImport gets its rows
 * from readRows, which decodes the file as UTF-8, splits it with parseCsv, checks the header and
 * converts each field. It then runs service::importOperators once as a dry run, so a bad file is
 * refused before anything is written. Unless --dry-run is given, it opens a PasswordFile and runs
 * the import again for real, then writes the new operators' passwords and shows a listing with
 * counts. cmdExport lists the operators, writes the same columns through QSaveFile with owner-only
 * permissions and records the export.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringDecoder>
#include <cerrno>
#include <cstring>

#include "service/Administration.h"
#include "store/Cp1252.h"
#include "tools/controlesenha/AdminCommands.h"
#include "tools/controlesenha/Output.h"

// A file of operators in and out: comma-separated values (RFC 4180), UTF-8,
// a header row naming the columns code, name, group and branches (in any
// order), the branches of one operator split by '|'. The same form both
// ways, so that an export imported again changes nothing.
namespace cs::cli {
namespace {

struct Tr {
    CS_TOOL_TEXTS(cs::cli::Operators)
};

// Used by readRows to split and by cmdExport to join, so exported branches read back unchanged.
constexpr QChar kBranchSeparator = u'|';

// Every refusal in this file goes through here as a UsageError that carries the message.
[[noreturn]] void usage(const QString& line) {
    throw UsageError(line.toStdString());
}

// Store codes and names are CP1252 byte strings; this turns them into QString for output and CSV.
QString text(const std::string& eightBitText) {
    return cp1252::toUnicode(eightBitText);
}

struct Record {
    // Line numbers count every '\n', including those inside quoted fields, so a record after a
    // multi-line field starts further down.
    std::int32_t line = 0;  // where it starts
    QStringList fields;
};

// RFC 4180: fields split by commas, records by line ends ("\r\n" or "\n");
// a field in double quotes may hold commas, line ends and doubled quotes.
// Blank lines are skipped.
std::vector<Record> parseCsv(const QString& data) {
    std::vector<Record> records;
    Record current;
    QString field;
    // quoted is true inside open quotes; wasQuoted marks a field that began with a quote, after
    // which only a comma or a line end may follow.
    bool quoted = false;
    bool wasQuoted = false;
    std::int32_t line = 1;
    current.line = 1;
    const auto endField = [&] {
        current.fields << field;
        field.clear();
        wasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        // An empty line yields a single empty field, so it is dropped; a line holding only "" is
        // dropped the same way.
        const bool blank = current.fields.size() == 1 && current.fields.front().isEmpty();
        if (!blank) records.push_back(std::move(current));
        current = Record{};
        // line has already been advanced past the '\n', so the next record starts on the following
        // line.
        current.line = line;
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        const QChar c = data.at(i);
        if (quoted) {
            if (c == u'"') {
                // A doubled quote inside quotes is one literal quote: "a""b" gives a"b.
                if (i + 1 < data.size() && data.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    // Closing quote; anything but a comma or a line end after it is refused
                    // further down.
                    quoted = false;
                }
            } else {
                if (c == u'\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            // A quote may only open a field. Both ab"c and "a"" are refused.
            if (!field.isEmpty() || wasQuoted) {
                usage(Tr::tr("linha %1: aspas no meio de um campo").arg(current.line));
            }
            quoted = true;
            wasQuoted = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' && i + 1 < data.size() && data.at(i + 1) == u'\n') {
            continue;  // the "\n" ends the record
        } else if (c == u'\n') {
            ++line;
            endRecord();
        } else {
            if (wasQuoted) usage(Tr::tr("linha %1: texto depois das aspas de um campo").arg(line));
            field += c;
        }
    }
    // An unclosed quote is reported at the line where its record began.
    if (quoted) usage(Tr::tr("linha %1: aspas abertas até o fim do arquivo").arg(current.line));
    // Ends a last record that has no trailing line end. A file ending in '\n' leaves nothing
    // pending, so no extra record is made.
    if (!field.isEmpty() || !current.fields.isEmpty() || wasQuoted) endRecord();
    return records;
}

// A column that would carry a password, an encoding or a digest: the file
// is refused whole, before anything is read from it.
bool secretHeading(const QString& heading) {
    // Matched as lower-case substrings, so headings such as Password_Hash or SenhaNova are caught.
    static const char* const kSecret[] = {"password", "senha",   "digest", "hash",  "md5",
                                          "cdsenha",  "encoded", "phc",    "secret"};
    const QString h = heading.toLower();
    return std::ranges::any_of(kSecret,
                               [&](const char* s) { return h.contains(QLatin1String(s)); });
}

std::vector<service::ImportRow> readRows(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        usage(Tr::tr("não foi possível ler %1: %2").arg(echoed(path), f.errorString()));
    }
    // The size is checked before readAll, so an oversized file is never loaded.
    constexpr qint64 kLargest = 64 * 1024 * 1024;
    if (f.size() > kLargest) usage(Tr::tr("%1 passa de 64 MiB").arg(echoed(path)));
    QByteArray bytes = f.readAll();
    // A UTF-8 byte order mark is dropped so it does not become part of the first heading.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // One stateless decode of the whole buffer; hasError then reports any invalid sequence
    // anywhere in it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString data = utf8(bytes);
    if (utf8.hasError()) usage(Tr::tr("%1 não está em UTF-8").arg(echoed(path)));

    const std::vector<Record> records = parseCsv(data);
    if (records.empty())
        usage(Tr::tr("%1 está vazio: falta a linha de cabeçalho").arg(echoed(path)));
    const QStringList& header = records.front().fields;
    // Column index of each name in kColumns, or -1 when the header lacks it.
    int at[4] = {-1, -1, -1, -1};
    static const char* const kColumns[] = {"code", "name", "group", "branches"};
    // Headings are trimmed and compared case-insensitively, so " Code " matches code. Any unknown
    // heading refuses the whole file.
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString h = header.at(i).trimmed();
        if (secretHeading(h)) {
            usage(Tr::tr("linha 1: a coluna %1 parece levar senhas ou resumos; um arquivo de "
                         "operadores nunca leva segredos, e nada foi lido")
                      .arg(echoed(h)));
        }
        bool known = false;
        for (int k = 0; k < 4; ++k) {
            if (h.compare(QLatin1String(kColumns[k]), Qt::CaseInsensitive) != 0) continue;
            if (at[k] >= 0) usage(Tr::tr("linha 1: a coluna %1 aparece duas vezes").arg(echoed(h)));
            at[k] = static_cast<int>(i);
            known = true;
        }
        if (!known) {
            usage(Tr::tr("linha 1: coluna desconhecida %1; as colunas são code, name, group e "
                         "branches")
                      .arg(echoed(h)));
        }
    }
    // Only code, name and group are required. Without a branches column, every row gets no
    // branches.
    for (int k = 0; k < 3; ++k) {
        if (at[k] < 0) {
            usage(
                Tr::tr("linha 1: falta a coluna %1 no cabeçalho").arg(QLatin1String(kColumns[k])));
        }
    }

    std::vector<service::ImportRow> rows;
    // records is not empty here, so size() - 1 cannot underflow.
    rows.reserve(records.size() - 1);
    for (std::size_t r = 1; r < records.size(); ++r) {
        const Record& rec = records[r];
        // Each record must have exactly as many fields as the header, whether it is short or long.
        if (rec.fields.size() != header.size()) {
            usage(Tr::tr("linha %1: %2 campo(s), o cabeçalho tem %3")
                      .arg(rec.line)
                      .arg(rec.fields.size())
                      .arg(header.size()));
        }
        service::ImportRow row;
        row.line = rec.line;
        // Conversion errors from the field parsers are rethrown with the record's starting line in
        // front.
        try {
            row.entry.code = operatorCode(rec.fields.at(at[0]).trimmed());
            row.entry.name =
                admin::name(rec.fields.at(at[1]).trimmed(), service::kOperatorNameWidth);
            row.entry.group = admin::groupId(rec.fields.at(at[2]).trimmed());
            if (at[3] >= 0) {
                // Empty pieces are skipped, and duplicates are compared after branchCode and kept
                // once in first-seen order: 01||02|01 gives 01, 02.
                for (const QString& b :
                     rec.fields.at(at[3]).split(kBranchSeparator, Qt::SkipEmptyParts)) {
                    const std::string branch = admin::branchCode(b.trimmed());
                    if (std::ranges::find(row.entry.branches, branch) == row.entry.branches.end()) {
                        row.entry.branches.push_back(branch);
                    }
                }
            }
        } catch (const UsageError& e) {
            usage(Tr::tr("linha %1: %2").arg(rec.line).arg(QString::fromUtf8(e.what())));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The file for the first passwords: made now, empty and the owner's alone,
// so that the import is not run when it cannot be written; filled once the
// import is committed.
class PasswordFile {
public:
    // O_EXCL refuses an existing path and O_NOFOLLOW refuses a symlink. The umask may narrow the
    // creation mode, so fchmod sets 0600 outright.
    explicit PasswordFile(const QString& path) : path_(path) {
        const QByteArray name = QFile::encodeName(path);
        fd_ = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            usage(errno == EEXIST
                      ? Tr::tr("%1 já existe; as senhas vão para um arquivo novo").arg(echoed(path))
                      : Tr::tr("não foi possível criar %1: %2")
                            .arg(echoed(path), QString::fromLocal8Bit(std::strerror(errno))));
        }
        (void)::fchmod(fd_, 0600);
    }
    // Unless write finished, the file is removed, so a refused or failed import leaves no empty
    // password file behind.
    ~PasswordFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) QFile::remove(path_);
    }
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;

    // Loops over partial writes and retries on EINTR. A zero or failed write throws runtime_error,
    // which tells the user the database already holds the import.
    void write(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.constData() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                throw std::runtime_error(
                    Tr::tr("as senhas não puderam ser gravadas em %1; o que foi importado está no "
                           "banco: redefina as senhas dos novos operadores com 'reset --generate'")
                        .arg(echoed(path_))
                        .toStdString());
            }
            done += n;
        }
        (void)::fsync(fd_);
        // Set only after every byte is written; up to then the destructor deletes the file.
        kept_ = true;
    }

private:
    QString path_;
    int fd_ = -1;
    bool kept_ = false;
};

// Quotes a value only when it holds a comma, quote or line end, doubling inner quotes as parseCsv
// expects: a"b becomes "a""b".
QString csvField(const QString& value) {
    if (!value.contains(u',') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r')) {
        return value;
    }
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Joins the translated changed-field labels, then granted and revoked branches, for example "nome,
// +02, -03".
QString changesText(const service::ImportChange& c) {
    QStringList parts;
    if (c.renamed) parts << Tr::tr("nome");
    if (c.groupChanged) parts << Tr::tr("grupo");
    for (const std::string& b : c.granted) parts << u'+' + text(b);
    for (const std::string& b : c.revoked) parts << u'-' + text(b);
    return parts.join(QStringLiteral(", "));
}

}  // namespace

int cmdImport(Context& ctx) {
    const Args& a = ctx.args;
    if (a.positional.size() != 1) usage(Tr::tr("dê um arquivo CSV"));
    const bool dryRun = a.options.contains(QStringLiteral("--dry-run"));
    const bool showPasswords = a.options.contains(QStringLiteral("--show-passwords"));
    const QString passwordsPath = a.option(QStringLiteral("--passwords"));
    const std::vector<service::ImportRow> rows = readRows(a.positional.front());

    Store s(ctx.settings, false);
    const service::Actor actor = service::Actor::administrator();
    service::ImportOptions options{true, a.options.contains(QStringLiteral("--new-branch"))};
    // Checked first, as a dry run: new operators need somewhere for their
    // passwords before anything is written.
    service::ImportOutcome outcome = service::importOperators(s.rdm, rows, options, actor);
    // Refusals name the CSV line that the service reports.
    if (outcome.outcome.refused()) {
        usage(Tr::tr("linha %1: %2; nada foi gravado")
                  .arg(outcome.line)
                  .arg(admin::refusalText(outcome.outcome)));
    }
    const bool adds = std::ranges::any_of(outcome.changes, [](const service::ImportChange& c) {
        return c.kind == service::ImportChange::Kind::Added;
    });
    // Holds a PasswordFile only on a real run given --passwords.
    std::optional<PasswordFile> file;
    if (!dryRun) {
        // New operators need a destination for their provisional passwords; this check uses the
        // dry run's outcome, before anything is stored.
        if (adds && passwordsPath.isEmpty() && !showPasswords) {
            usage(
                Tr::tr("novos operadores recebem senhas provisórias: dê --passwords ARQUIVO "
                       "(ou --show-passwords); nada foi gravado"));
        }
        // The file is created before the real import, so a path that cannot be created stops the
        // command with nothing stored.
        if (!passwordsPath.isEmpty()) file.emplace(passwordsPath);
        // Same rows and options, now committing; the dry run's outcome is replaced.
        options.dryRun = false;
        outcome = service::importOperators(s.rdm, rows, options, actor);
        if (outcome.outcome.refused()) {
            usage(Tr::tr("linha %1: %2; nada foi gravado")
                      .arg(outcome.line)
                      .arg(admin::refusalText(outcome.outcome)));
        }
        if (file) {
            // Only Added changes are written, one code and password per row under a header line.
            QByteArray bytes = "code,password\n";
            for (const service::ImportChange& c : outcome.changes) {
                if (c.kind != service::ImportChange::Kind::Added) continue;
                bytes += csvField(text(c.code)).toUtf8() + ',' +
                         csvField(text(c.password)).toUtf8() + '\n';
            }
            file->write(bytes);
        }
    }

    // Fixed keys for non-table output; the labels below are translated for the table.
    const auto kindKey = [](service::ImportChange::Kind k) {
        switch (k) {
            case service::ImportChange::Kind::Added:
                return "added";
            case service::ImportChange::Kind::Changed:
                return "changed";
            case service::ImportChange::Kind::Same:
                break;
        }
        return "same";
    };
    const auto kindLabel = [](service::ImportChange::Kind k) {
        switch (k) {
            case service::ImportChange::Kind::Added:
                return Tr::tr("incluído");
            case service::ImportChange::Kind::Changed:
                return Tr::tr("alterado");
            case service::ImportChange::Kind::Same:
                break;
        }
        return Tr::tr("sem mudança");
    };
    Listing listing{{{QStringLiteral("line"), Tr::tr("Linha")},
                     {QStringLiteral("operator"), Tr::tr("Operador")},
                     {QStringLiteral("action"), Tr::tr("Ação")},
                     {QStringLiteral("changes"), Tr::tr("Mudanças")}},
                    {}};
    // Passwords are shown only when asked for and when the import really ran, since a dry run
    // creates none.
    const bool passwordColumn = showPasswords && !dryRun;
    if (passwordColumn) listing.columns << Column{QStringLiteral("password"), Tr::tr("Senha")};
    int counts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < outcome.changes.size(); ++i) {
        const service::ImportChange& c = outcome.changes[i];
        // counts is indexed by the integer value of Kind; the summary prints index 0 as added, 1
        // as changed and 2 as unchanged.
        ++counts[static_cast<int>(c.kind)];
        // Pairs the i-th change with the i-th parsed row to get its line.
        Row row{rows[i].line, text(c.code),
                ctx.output == OutputMode::Table ? kindLabel(c.kind)
                                                : QString::fromLatin1(kindKey(c.kind)),
                changesText(c)};
        if (passwordColumn) row << (c.password.empty() ? QVariant() : QVariant(text(c.password)));
        listing.rows << row;
    }
    show(ctx, listing);
    if (ctx.output == OutputMode::Table) {
        ctx.io.out << (dryRun ? Tr::tr("Simulação: %1 a incluir, %2 a alterar, %3 sem mudança; "
                                       "nada foi gravado.")
                              : Tr::tr("%1 incluído(s), %2 alterado(s), %3 sem mudança."))
                          .arg(counts[0])
                          .arg(counts[1])
                          .arg(counts[2])
                   << '\n';
        // Mentions the password file only when at least one operator was added.
        if (file && counts[0] > 0) {
            ctx.io.out
                << Tr::tr("Senhas provisórias gravadas em %1 (modo 0600).").arg(passwordsPath)
                << '\n';
        }
    }
    ctx.io.out.flush();
    return kOk;
}

int cmdExport(Context& ctx) {
    const Args& a = ctx.args;
    if (a.positional.size() != 1) usage(Tr::tr("dê o arquivo CSV a gravar"));
    const QString path = a.positional.front();
    const bool force = a.options.contains(QStringLiteral("--force"));
    // An existing file is replaced only with --force.
    if (QFileInfo::exists(path) && !force) {
        usage(Tr::tr("%1 já existe; --force o substitui").arg(echoed(path)));
    }
    Store s(ctx.settings, false);
    const std::vector<service::OperatorSummary> list =
        service::operators(s.rdm, service::Actor::administrator());
    // The header names the columns in the order readRows accepts, so the export can be imported
    // again.
    QByteArray bytes = "code,name,group,branches\n";
    for (const service::OperatorSummary& o : list) {
        QStringList branches;
        for (const std::string& b : o.branches) branches << text(b);
        bytes += csvField(text(o.code)).toUtf8() + ',' + csvField(text(o.name)).toUtf8() + ',' +
                 (o.mainGroup ? QByteArray::number(*o.mainGroup) : QByteArray()) + ',' +
                 csvField(branches.join(kBranchSeparator)).toUtf8() + '\n';
    }
    // Written whole or not at all, the owner's alone whatever the umask.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        usage(Tr::tr("não foi possível gravar %1: %2").arg(echoed(path), out.errorString()));
    }
    // Set before writing so the temporary file is already owner-only.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(bytes);
    if (!out.commit()) {
        usage(Tr::tr("não foi possível gravar %1: %2").arg(echoed(path), out.errorString()));
    }
    // Owner-only permissions are applied again to the committed path.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Recorded only after the commit succeeded, with the operator count and path.
    service::recordExport(s.rdm, list.size(), path, service::Actor::administrator());
    showDone(ctx, Tr::tr("%1 operador(es) exportado(s) para %2.").arg(list.size()).arg(path),
             {{QStringLiteral("file"), path},
              {QStringLiteral("operators"), static_cast<qint64>(list.size())}});
    return kOk;
}

}  // namespace cs::cli
