/*
 * Holds all of the tool's help texts and lays them out three ways: the command list, one command's
 * page, and a roff man page. commandHelps builds the table of name, synopsis, one-line summary and
 * description each time it is called. Each layout builds it once and looks commands up by name in
 * it, in the order of the names the caller passes. The global-options and password-picture texts
 * are shared between the plain help and the man page. The version comes from CS_PROJECT_VERSION,
 * which the build must define or compilation stops.
 */
#include "tools/controlesenha/Help.h"

#include <QStringList>

#include "tools/controlesenha/Text.h"

#ifndef CS_PROJECT_VERSION
#error "CS_PROJECT_VERSION comes from the project's version in CMake"
#endif

namespace cs::cli {
namespace {

// The tr for every translatable text in this file, with cs::cli::Help given to the macro.
struct Tr {
    CS_TOOL_TEXTS(cs::cli::Help)
};

// Used both by the command list and, inside a no-fill block, by the man page's options section, so
// its space-aligned columns must read right in both.
QString globalOptions() {
    return Tr::tr(
        "Opções gerais, em qualquer posição:\n"
        "  --store ENDEREÇO  o banco: sqlite:/caminho/arquivo.db,\n"
        "                    postgresql://usuário@máquina/banco ou odbc:DSN\n"
        "                    (sem ela, o da configuração do terminal)\n"
        "  --json            JSON com nomes estáveis, para scripts\n"
        "  --packet          o pacote de dados em JSON de antes, para quem já o lê\n"
        "  --help, -h        esta ajuda; COMANDO --help: a do comando\n"
        "  --version         a versão\n"
        "\n"
        "Num terminal a saída é uma tabela para pessoas; num pipe, sem --json nem\n"
        "--packet, a mesma saída de sempre (o pacote de dados, ou o JSON do comando).\n"
        "Idioma: português; inglês quando LANG (ou LC_ALL, LC_MESSAGES) é inglês.\n"
        "Status de saída: 0 feito; 1 recusado (veredito que não é OK, senha fora do\n"
        "formato, troca recusada); 2 erro (uso, operador desconhecido, banco).");
}

// Shared by the policy entry, where it is appended after the description's blank line, and by the
// man page's last section.
QString pictureText() {
    return Tr::tr(
        "O formato da senha (--picture) tem no máximo 20 caracteres: um X por\n"
        "caractere do tamanho mínimo, depois, em qualquer ordem, no máximo uma\n"
        "etiqueta [Mn] (n letras maiúsculas A-Z, no mínimo) e uma [Nn] (n dígitos,\n"
        "no mínimo). \"XXXXXXXX[M1][N1]\": 8 caracteres, 1 maiúscula e 1 dígito.\n"
        "\"XXXXXXXXXXXX\": 12 caracteres, sem regra de composição. As etiquetas vão\n"
        "em maiúsculas, uma após a outra, sem espaços; as contagens juntas não\n"
        "passam do tamanho. Um formato fora disso é recusado com o motivo; os\n"
        "formatos já gravados continuam valendo como sempre valeram.");
}

}  // namespace

// Rebuilt on every call, with each tr applied as the list is made. Callers keep the returned list
// alive for as long as they hold pointers that findHelp returned into it.
QList<CommandHelp> commandHelps() {
    // Each entry is name, synopsis, summary and description. Names stay as QStringLiteral because
    // they are what the user types and what findHelp matches. Synopses with no translatable words
    // are QStringLiteral too.
    return {
        {QStringLiteral("init"), QStringLiteral("init [--demo]"),
         Tr::tr("cria o banco e a chave do site, ou atualiza um banco antigo"),
         Tr::tr("Cria as tabelas e a chave do site quando faltam, atualiza um banco de\n"
                "versão anterior e liga o banco à chave do site (a impressão digital\n"
                "da chave fica no banco). --demo acrescenta os dados de demonstração\n"
                "(operador DEMO).")},
        {QStringLiteral("lookup"), Tr::tr("lookup CÓDIGO [--branch FILIAL]"),
         Tr::tr("o cadastro do operador"),
         Tr::tr("Mostra o operador: código, nome, se pode usar a filial dada\n"
                "(--branch FILIAL) e sua situação nela, se a senha está bloqueada,\n"
                "a última troca e o último acesso. Nunca mostra a senha gravada.")},
        {QStringLiteral("history"), Tr::tr("history CÓDIGO"),
         Tr::tr("o histórico de senhas do operador"),
         Tr::tr("As trocas de senha do operador, a mais recente primeiro: a data e\n"
                "quem trocou. Os valores gravados só saem com --packet ou num pipe.")},
        {QStringLiteral("policy"),
         Tr::tr("policy\n"
                "policy explain [CÓDIGO]\n"
                "policy set [--control S|N] [--picture FORMATO] [--depth N]\n"
                "           [--errors N] [--expiry-days N] [--warn-days N]\n"
                "           [--idle-minutes N] [--web-digest md5|argon2id|none]\n"
                "           [--blocklist on|off] [--max-repeat N] [--max-sequence N]\n"
                "           [--min-different N] [--history-days N] [--min-age-hours N]\n"
                "policy words [list] | policy words add PALAVRA | policy words remove PALAVRA"),
         Tr::tr("a política de senhas: ver, explicar, mudar"),
         Tr::tr("policy mostra a política. policy explain CÓDIGO diz em palavras o que\n"
                "ela pede daquele operador (controle ligado ou não e por quê, tamanho,\n"
                "maiúsculas, dígitos, histórico, tentativas, validade, aviso, minutos\n"
                "ociosos, diferença da atual, histórico por dias, idade mínima); sem\n"
                "CÓDIGO, o que pede de quem tem o controle ligado.\n"
                "policy set muda o que for dado:\n"
                "  --control S|N      controle de senha ligado ou desligado\n"
                "  --picture FORMATO  o formato da senha (veja abaixo)\n"
                "  --depth N          quantas senhas antigas não podem voltar\n"
                "  --errors N         tentativas erradas até o bloqueio\n"
                "  --expiry-days N    dias de validade da senha\n"
                "  --warn-days N      dias de aviso antes de vencer\n"
                "  --idle-minutes N   minutos sem uso até o formulário fechar\n"
                "  --web-digest md5|argon2id|none  o que a troca grava para a web\n"
                "  --blocklist on|off recusa senhas comuns e o código ou o nome do operador\n"
                "  --max-repeat N     o máximo de caracteres iguais seguidos (0: sem limite)\n"
                "  --max-sequence N   a maior sequência, como 1234 ou abcd (0: sem limite)\n"
                "  --min-different N  caracteres da nova que a atual não tem (0: sem\n"
                "                     mínimo); julgado onde a senha atual é digitada:\n"
                "                     o formulário e change, não check nem o veredito\n"
                "  --history-days N   uma senha usada nos últimos N dias não volta,\n"
                "                     além das --depth últimas (0: desliga)\n"
                "  --min-age-hours N  horas depois de uma troca antes da próxima; o\n"
                "                     reset do administrador não espera (0: desliga)\n"
                "Os números vão de 0 a 999 (--history-days até 3650, --min-age-hours até\n"
                "8760); 0 desliga a regra.\n"
                "policy words: as palavras que o administrador proíbe em qualquer senha\n"
                "(o nome da loja, por exemplo), com a lista de senhas comuns ligada.\n\n") +
             pictureText()},
        {QStringLiteral("encoding"),
         QStringLiteral("encoding [show]\n"
                        "encoding set argon2id [--memory KiB] [--time N]\n"
                        "encoding set hmac"),
         Tr::tr("a codificação das senhas no banco"),
         Tr::tr("show: a codificação atual, as já usadas e o resumo para a web.\n"
                "set argon2id: daqui em diante as senhas são gravadas com Argon2id\n"
                "(--memory em KiB, --time em passagens) e o tempo de uma codificação\n"
                "aqui é mostrado; set hmac: de volta ao HMAC. Cada operador muda na\n"
                "próxima troca; os valores antigos continuam valendo.")},
        {QStringLiteral("digests"), QStringLiteral("digests"),
         Tr::tr("[administração] quantas senhas há em cada codificação"),
         Tr::tr("Comando de administração, para acompanhar uma mudança de codificação.\n"
                "Conta operadores e linhas do histórico em cada codificação e custo, e\n"
                "os resumos para a web de cada tipo. Só contagens: nenhum valor.")},
        {QStringLiteral("param-file"),
         Tr::tr("param-file --branch FILIAL --schema ESQUEMA [--picture FORMATO]\n"
                "           [--out CAMINHO]"),
         Tr::tr("grava o arquivo de parâmetros local do terminal"),
         Tr::tr("Grava o arquivo de parâmetros do terminal (PARAMETROSQEL.CDS, ou\n"
                "--out CAMINHO) com a filial, o esquema e, se dado, o formato da senha,\n"
                "que é conferido como em policy set.")},
        {QStringLiteral("check"), Tr::tr("check CÓDIGO"),
         Tr::tr("julga uma senha pela política, sem gravar nada"),
         Tr::tr("Lê uma senha (pedida sem eco num terminal, ou uma linha da entrada) e\n"
                "diz se a política a aceita e, se não, qual regra falhou. Status 1\n"
                "quando recusada. --json: status, capitals, digits, length, depth e rule\n"
                "(a regra que falhou: length, capitals, digits ou history).")},
        {QStringLiteral("reset"), Tr::tr("reset CÓDIGO [--any]\nreset CÓDIGO --generate"),
         Tr::tr("define uma senha provisória para o operador"),
         Tr::tr("Grava a senha lida (pedida duas vezes num terminal), julgada pelo\n"
                "formato; --any grava mesmo fora dele (o registro diz). --generate\n"
                "cria uma senha aleatória que cumpre o formato e a mostra uma vez.\n"
                "Zera as tentativas erradas; o operador precisa trocá-la depois.")},
        {QStringLiteral("block"), Tr::tr("block CÓDIGO"), Tr::tr("bloqueia a senha"),
         Tr::tr("Bloqueia a senha do operador: nenhuma troca até o desbloqueio.")},
        {QStringLiteral("unblock"), Tr::tr("unblock CÓDIGO"),
         Tr::tr("desbloqueia a senha, mantendo-a"),
         Tr::tr("Desbloqueia a senha do operador sem mudá-la; as tentativas erradas\n"
                "recomeçam do zero.")},
        {QStringLiteral("status"), Tr::tr("status CÓDIGO"),
         Tr::tr("a situação da senha do operador"),
         Tr::tr("A situação da senha: válida, vencendo, vencida, troca obrigatória ou\n"
                "bloqueada, com os dias e as tentativas que restam.")},
        {QStringLiteral("blocked"), QStringLiteral("blocked"), Tr::tr("os operadores bloqueados"),
         Tr::tr("Os operadores com a senha bloqueada, com os dias que restam.")},
        {QStringLiteral("expiring"), Tr::tr("expiring [--within DIAS]"),
         Tr::tr("as senhas que vencem em breve, ou já venceram"),
         Tr::tr("Os operadores cuja senha vence em até DIAS dias (sem --within, os\n"
                "dias de aviso da política) ou já venceu, a troca mais antiga primeiro.")},
        {QStringLiteral("change"), Tr::tr("change CÓDIGO"),
         Tr::tr("troca a senha como o formulário troca"),
         Tr::tr("Uma confirmação do formulário de troca: senha atual, nova e\n"
                "confirmação (pedidas sem eco num terminal, ou três linhas da entrada).\n"
                "As mensagens do formulário saem na saída padrão; status 1 se recusada\n"
                "ou bloqueada.")},
        {QStringLiteral("audit"), Tr::tr("audit [CÓDIGO] [--since AAAA-MM-DD] [--limit N]"),
         Tr::tr("o registro de eventos, o mais recente primeiro"),
         Tr::tr("Os eventos (trocas, recusas, senhas erradas, avisos, bloqueios,\n"
                "redefinições, desbloqueios, mudanças da política), de um operador ou\n"
                "de todos, desde a data dada, até N eventos. Nunca uma senha.")},
        {QStringLiteral("operator"),
         Tr::tr("operator add CÓDIGO --name NOME --group G [--branch F]... [--new-branch]\n"
                "         [--generate]\n"
                "operator list [--group G] [--branch F] [--state SITUAÇÃO]\n"
                "operator show CÓDIGO | operator rename CÓDIGO --name NOME\n"
                "operator disable CÓDIGO | operator enable CÓDIGO\n"
                "operator remove CÓDIGO --yes"),
         Tr::tr("inclui, lista, mostra, renomeia, desativa e remove operadores"),
         Tr::tr("add: inclui o operador com o grupo G como principal (o controle de senha\n"
                "do grupo passa a valer para ele), as filiais F (--branch repetido) e a\n"
                "primeira senha, lida da entrada (ou feita com --generate e mostrada uma\n"
                "vez); o operador precisa trocá-la no primeiro acesso. Uma filial que\n"
                "nenhum operador tem ainda pede --new-branch (contra erros de digitação).\n"
                "list: os operadores, filtrados por grupo, filial ou situação (valid,\n"
                "expiring, expired, blocked, must-change, disabled). show: grupos,\n"
                "filiais, situação, dias e tentativas que restam, última troca.\n"
                "disable: o operador não troca mais a senha e aparece como desativado;\n"
                "enable desfaz. remove: apaga o operador, seus grupos e filiais (só com\n"
                "--yes); o histórico e os eventos ficam para a auditoria.")},
        {QStringLiteral("group"),
         Tr::tr("group add ID --name NOME --control S|N\ngroup list\n"
                "group set ID --control S|N"),
         Tr::tr("os grupos de operadores e o controle de senha de cada um"),
         Tr::tr("add: inclui o grupo ID (um número). list: os grupos, com quantos\n"
                "operadores têm cada um como principal. set: liga (S) ou desliga (N) o\n"
                "controle de senha dos operadores que têm o grupo como principal; um set\n"
                "que não muda nada não grava evento.")},
        {QStringLiteral("branch"),
         Tr::tr("branch grant CÓDIGO F [--new-branch]\nbranch revoke CÓDIGO F"),
         Tr::tr("dá ou tira uma filial de um operador"),
         Tr::tr("grant: o operador passa a poder usar a filial F (--new-branch para uma\n"
                "filial que nenhum operador tem ainda). revoke: tira a filial.")},
        {QStringLiteral("import"),
         Tr::tr("import ARQUIVO.csv [--dry-run] [--passwords ARQUIVO] [--show-passwords]\n"
                "         [--new-branch]"),
         Tr::tr("inclui ou atualiza operadores a partir de um arquivo CSV"),
         Tr::tr("O arquivo: UTF-8, uma linha de cabeçalho com code, name, group e\n"
                "branches (em qualquer ordem), as filiais separadas por '|'. Todas as\n"
                "linhas são verificadas antes de qualquer gravação, e tudo é gravado numa\n"
                "só transação: uma linha errada não grava nada e diz o número da linha.\n"
                "Um operador que já existe fica como o arquivo diz (nome, grupo\n"
                "principal, filiais). As senhas provisórias dos novos vão uma vez para o\n"
                "arquivo de --passwords (criado com modo 0600; recusado se já existe) e\n"
                "só aparecem na tela com --show-passwords. Uma coluna de senhas ou\n"
                "resumos é recusada. --dry-run: o relatório, sem gravar nada.")},
        {QStringLiteral("export"), Tr::tr("export ARQUIVO.csv [--force]"),
         Tr::tr("grava os operadores, grupos e filiais num arquivo CSV"),
         Tr::tr("No formato que import lê (importá-lo de volta não muda nada), modo\n"
                "0600, nunca uma senha. Recusa um arquivo que já existe, salvo com\n"
                "--force.")},
        {QStringLiteral("backup"), Tr::tr("backup CAMINHO"),
         Tr::tr("uma cópia do banco SQLite, feita com os terminais em uso"),
         Tr::tr("Copia o banco SQLite inteiro, num só instante, para CAMINHO (um arquivo\n"
                "novo, modo 0600), enquanto os terminais continuam trabalhando, e diz o\n"
                "que copiou. Num banco PostgreSQL, use pg_dump (e guarde a chave do site,\n"
                "que não fica no banco).")},
        {QStringLiteral("restore"), Tr::tr("restore CAMINHO"),
         Tr::tr("põe de volta uma cópia feita por backup"),
         Tr::tr("Põe no lugar do banco SQLite a cópia CAMINHO, depois de guardar o banco\n"
                "como estava ao lado dele (o nome sai na saída). Recusa um arquivo que\n"
                "não é um banco nosso ou que é de outra chave do site.")},
        {QStringLiteral("doctor"), QStringLiteral("doctor"), Tr::tr("a saúde do banco"),
         Tr::tr("Uma linha por achado: integridade, versão do esquema, modos dos\n"
                "arquivos e pastas, a chave do site, operadores sem grupo principal ou\n"
                "sem filial, uma política que desliga o bloqueio ou o histórico, senhas\n"
                "vencidas, operadores desativados que ainda têm filiais. Status 0 nada\n"
                "achado, 1 achados, 2 não foi possível verificar.")},
        {QStringLiteral("help"), Tr::tr("help [COMANDO]"), Tr::tr("esta ajuda"),
         Tr::tr("Sem COMANDO, a lista de comandos; com ele, a ajuda do comando.\n"
                "O mesmo que controlesenha --help e controlesenha COMANDO --help.")},
    };
}

// A linear search that returns the first exact match, or nullptr for a name not in the list. The
// pointer points into helps, so it is valid only while that list lives.
const CommandHelp* findHelp(const QList<CommandHelp>& helps, const QString& name) {
    for (const CommandHelp& h : helps) {
        if (h.name == name) return &h;
    }
    return nullptr;
}

// usage is only the fallback synopsis for a name with no entry, and then no description follows.
// Example: history gives the translated uso:, then two spaces, controlesenha and history CÓDIGO,
// then a blank line and the description.
QString commandPage(const QString& name, const QString& usage) {
    const QList<CommandHelp> helps = commandHelps();
    const CommandHelp* h = findHelp(helps, name);
    QString page = Tr::tr("uso:") + u'\n';
    const QString synopsis = h != nullptr ? h->synopsis : usage;
    // Each synopsis line gets the program-name prefix on its own, so reset's two forms show as two
    // command lines.
    for (const QString& line : synopsis.split(u'\n')) {
        page += QStringLiteral("  controlesenha ") + line + u'\n';
    }
    // The description is added only when an entry was found; the blank line before it separates it
    // from the usage lines.
    if (h != nullptr) page += u'\n' + h->description + u'\n';
    return page;
}

// names fixes which commands are listed and in what order. A name with no entry is still listed,
// with an empty summary.
QString overview(const QStringList& names) {
    const QList<CommandHelp> helps = commandHelps();
    QString text = Tr::tr("uso: controlesenha [OPÇÕES] COMANDO [ARGUMENTOS]") + u"\n\n" +
                   Tr::tr("Comandos:") + u'\n';
    // The table is built once for the whole listing, and each name is looked up in it once.
    for (const QString& name : names) {
        const CommandHelp* h = findHelp(helps, name);
        // arg(name, -11) left-aligns the name in an 11-character field so the summaries line up. A
        // longer name is not cut and pushes its summary right. Example: init is padded with 7
        // spaces before the two-space gap.
        text +=
            QStringLiteral("  %1  %2\n").arg(name, -11).arg(h != nullptr ? h->summary : QString());
    }
    // The global options follow the command list, then a line that points to per-command help.
    text += u'\n' + globalOptions() + u"\n\n" +
            Tr::tr("controlesenha help COMANDO mostra a ajuda de um comando.") + u'\n';
    return text;
}

namespace {

// Text as roff reads it: a backslash doubled, a line that starts with a dot
// or a quote protected, a minus that is an option's a real hyphen-minus.
QString roff(const QString& text) {
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        // The backslash is replaced first: done after the minus, it would turn each \- just made
        // into \e-. \e prints roff's escape character, so a backslash in the text shows as itself.
        line.replace(u'\\', QStringLiteral("\\e"));
        // Every minus becomes \-, so --json is written \-\-json and roff prints hyphen-minus signs
        // rather than hyphens.
        line.replace(u'-', QStringLiteral("\\-"));
        // A line starting with a dot or a quote would be read as a roff request; the zero-width \&
        // in front keeps it as text.
        if (line.startsWith(u'.') || line.startsWith(u'\'')) line.prepend(QStringLiteral("\\&"));
        lines << line;
    }
    // The lines are joined again with the newlines that split removed, so the line count stays the
    // same.
    return lines.join(u'\n');
}

// Preformatted lines, kept as they are.
QString block(const QString& text) {
    // .nf turns filling off and .fi turns it back on, so line breaks and space-aligned columns
    // stay as written. The newline before .fi puts it on a line of its own.
    return QStringLiteral(".nf\n") + roff(text) + QStringLiteral("\n.fi\n");
}

}  // namespace

// The sections come in this order: NOME, SINOPSE, OPÇÕES, COMANDOS, FORMATO DA SENHA. Their titles
// are translated like the rest.
QString manPage(const QStringList& names) {
    const QList<CommandHelp> helps = commandHelps();
    // .TH gives the page name, section 1, an empty date field, and a source field carrying the
    // version.
    QString page = QStringLiteral(".TH CONTROLESENHA 1 \"\" \"controlesenha %1\"\n")
                       .arg(QStringLiteral(CS_PROJECT_VERSION));
    // The name line goes through roff, so its dash is escaped like every other minus.
    page += QStringLiteral(".SH ") + Tr::tr("NOME") + u'\n' +
            roff(QStringLiteral("controlesenha - ") +
                 Tr::tr("administra o controle de senhas dos terminais")) +
            u'\n';
    page += QStringLiteral(".SH ") + Tr::tr("SINOPSE") + u'\n' +
            block(Tr::tr("controlesenha [--store ENDEREÇO] [--json|--packet] COMANDO "
                         "[ARGUMENTOS]\ncontrolesenha --help | --version"));
    // The same globalOptions text as the plain help, escaped and kept unfilled.
    page += QStringLiteral(".SH ") + Tr::tr("OPÇÕES") + u'\n' + block(globalOptions());
    page += QStringLiteral(".SH ") + Tr::tr("COMANDOS") + u'\n';
    // One .SS subsection per name, in the caller's order. A name without an entry gets only its
    // heading.
    for (const QString& name : names) {
        const CommandHelp* h = findHelp(helps, name);
        // The command name is escaped too, so param-file is written with \- in the page source.
        page += QStringLiteral(".SS ") + roff(name) + u'\n';
        if (h == nullptr) continue;
        // .PP starts a new paragraph between the synopsis block and the description block.
        page += block(h->synopsis) + QStringLiteral(".PP\n") + block(h->description);
    }
    // The picture rules close the page as their own section, the same text the policy help
    // appends.
    page += QStringLiteral(".SH ") + Tr::tr("FORMATO DA SENHA") + u'\n' + block(pictureText());
    return page;
}

// Adjacent string literals join at compile time, so CS_PROJECT_VERSION must expand to a string
// literal.
QString versionLine() {
    return QStringLiteral("controlesenha " CS_PROJECT_VERSION);
}

}  // namespace cs::cli
