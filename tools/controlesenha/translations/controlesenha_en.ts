<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>cs::cli::Care</name>
    <message>
        <source>%1 precisa de exatamente um caminho de arquivo</source>
        <translation>%1 needs exactly one file path</translation>
    </message>
    <message>
        <source>o armazenamento não é um arquivo SQLite</source>
        <translation>the store is not an SQLite file</translation>
    </message>
    <message>
        <source>%1 já existe: escolha um arquivo novo (nada foi gravado)</source>
        <translation>%1 exists already: choose a new file (nothing was written)</translation>
    </message>
    <message>
        <source>%1 não existe: nada foi alterado</source>
        <translation>%1 does not exist: nothing was changed</translation>
    </message>
    <message>
        <source>%1 não é um arquivo: nada foi alterado</source>
        <translation>%1 is not a file: nothing was changed</translation>
    </message>
    <message>
        <source>%1 não pode ser lido por este usuário: nada foi alterado</source>
        <translation>%1 cannot be read by this user: nothing was changed</translation>
    </message>
    <message>
        <source>%1 não é um banco SQLite, ou está danificado: nada foi alterado</source>
        <translation>%1 is not an SQLite database, or it is damaged: nothing was changed</translation>
    </message>
    <message>
        <source>%1 não é um armazenamento de senhas desta versão: nada foi alterado</source>
        <translation>%1 is not a password store of this version: nothing was changed</translation>
    </message>
    <message>
        <source>%1 é o próprio armazenamento: nada foi alterado</source>
        <translation>%1 is the store itself: nothing was changed</translation>
    </message>
    <message>
        <source>%1 não registra a chave do site: nada foi alterado</source>
        <translation>%1 records no site key: nothing was changed</translation>
    </message>
    <message>
        <source>%1 pertence a outra chave do site: nada foi alterado</source>
        <translation>%1 belongs to another site key: nothing was changed</translation>
    </message>
    <message>
        <source>%1 e mais %2</source>
        <translation>%1 and %2 more</translation>
    </message>
    <message>
        <source>O arquivo do armazenamento %1 tem modo %2: outros usuários podem lê-lo ou alterá-lo; corrija com: chmod 600 %1</source>
        <translation>The store file %1 has mode %2: other users may read or change it; fix it with: chmod 600 %1</translation>
    </message>
    <message>
        <source>A pasta do armazenamento %1 tem modo %2: outros usuários podem criar ou trocar arquivos nela; corrija com: chmod go-w %1</source>
        <translation>The store folder %1 has mode %2: other users may create or replace files in it; fix it with: chmod go-w %1</translation>
    </message>
    <message>
        <source>A pasta de configuração %1 tem modo %2: outros usuários podem trocar a chave do site nela; corrija com: chmod go-w %1</source>
        <translation>The configuration folder %1 has mode %2: other users may replace the site key in it; fix it with: chmod go-w %1</translation>
    </message>
    <message>
        <source>A chave do site %1 tem modo %2: outros usuários podem lê-la ou alterá-la; corrija com: chmod 600 %1</source>
        <translation>The site key %1 has mode %2: other users may read or change it; fix it with: chmod 600 %1</translation>
    </message>
    <message>
        <source>Não há chave do site em %1: copie-a de um terminal desta loja (modo 0600)</source>
        <translation>There is no site key at %1: copy it from a terminal of this shop (mode 0600)</translation>
    </message>
    <message>
        <source>A chave do site %1 não pode ser lida ou está malformada</source>
        <translation>The site key %1 cannot be read or is malformed</translation>
    </message>
    <message>
        <source>A verificação de integridade do armazenamento encontrou problemas: %1</source>
        <translation>The store&apos;s integrity check found problems: %1</translation>
    </message>
    <message>
        <source>O armazenamento não tem as tabelas do controle de senhas; crie-as com: controlesenha init</source>
        <translation>The store has no password-control tables; create them with: controlesenha init</translation>
    </message>
    <message>
        <source>O armazenamento foi criado por uma versão anterior; atualize-o com: controlesenha init</source>
        <translation>The store was made by an earlier version; bring it up to date with: controlesenha init</translation>
    </message>
    <message>
        <source>O armazenamento não registra a impressão digital da chave do site; registre-a com: controlesenha init</source>
        <translation>The store records no fingerprint of its site key; record it with: controlesenha init</translation>
    </message>
    <message>
        <source>A chave do site %1 não é a deste armazenamento: um terminal com ela não confere nenhuma senha</source>
        <translation>The site key %1 is not this store&apos;s: a terminal holding it checks no password</translation>
    </message>
    <message>
        <source>Operadores sem grupo principal (OPERGRUPOP.IDMENUPRINOP = &apos;S&apos;), com o controle de senha desligado por isso (%1): %2</source>
        <translation>Operators without a main group (OPERGRUPOP.IDMENUPRINOP = &apos;S&apos;), whose password control is off for that reason (%1): %2</translation>
    </message>
    <message>
        <source>Operadores sem filial (%1): %2</source>
        <translation>Operators without a branch (%1): %2</translation>
    </message>
    <message>
        <source>Não há política de senhas: nenhuma senha é controlada; defina-a com: controlesenha policy set</source>
        <translation>There is no password policy: no password is controlled; set it with: controlesenha policy set</translation>
    </message>
    <message>
        <source>A política não bloqueia o operador após senhas erradas; defina o limite com: controlesenha policy set --errors N</source>
        <translation>The policy never blocks an operator after wrong passwords; set the limit with: controlesenha policy set --errors N</translation>
    </message>
    <message>
        <source>A política não impede repetir senhas anteriores; defina a profundidade com: controlesenha policy set --depth N</source>
        <translation>The policy does not stop earlier passwords from being reused; set the depth with: controlesenha policy set --depth N</translation>
    </message>
    <message>
        <source>Operadores com a senha vencida (%1): %2</source>
        <translation>Operators whose password has expired (%1): %2</translation>
    </message>
    <message>
        <source>Operadores desativados que ainda têm filiais (%1): %2</source>
        <translation>Disabled operators still holding branches (%1): %2</translation>
    </message>
    <message>
        <source>o armazenamento %1 é PostgreSQL: copie-o com pg_dump e guarde também a chave do site %2, que não está no armazenamento</source>
        <translation>the store %1 is PostgreSQL: copy it with pg_dump, and keep the site key %2 as well, which is not in the store</translation>
    </message>
    <message>
        <source>o armazenamento %1 é alcançado por ODBC: copie-o com a ferramenta do próprio banco de dados e guarde também a chave do site %2</source>
        <translation>the store %1 is reached through ODBC: copy it with the database&apos;s own tool, and keep the site key %2 as well</translation>
    </message>
    <message>
        <source>Cópia gravada em %1: %2 operadores, %3 linhas de histórico, %4 eventos, %5 bytes.</source>
        <translation>Copy written to %1: %2 operators, %3 history rows, %4 events, %5 bytes.</translation>
    </message>
    <message>
        <source>o armazenamento %1 é PostgreSQL: restaure-o com pg_restore a partir de uma cópia feita com pg_dump</source>
        <translation>the store %1 is PostgreSQL: restore it with pg_restore from a copy made with pg_dump</translation>
    </message>
    <message>
        <source>o armazenamento %1 é alcançado por ODBC: restaure-o com a ferramenta do próprio banco de dados</source>
        <translation>the store %1 is reached through ODBC: restore it with the database&apos;s own tool</translation>
    </message>
    <message>
        <source>Armazenamento restaurado de %1: %2 operadores, %3 linhas de histórico, %4 eventos; o anterior foi guardado em %5.</source>
        <translation>Store restored from %1: %2 operators, %3 history rows, %4 events; the one it replaced was kept as %5.</translation>
    </message>
    <message>
        <source>doctor não recebe argumentos</source>
        <translation>doctor takes no arguments</translation>
    </message>
    <message>
        <source>não foi possível verificar o armazenamento: %1</source>
        <translation>the store could not be checked: %1</translation>
    </message>
    <message>
        <source>Nenhum problema encontrado.</source>
        <translation>No problem found.</translation>
    </message>
</context>
<context>
    <name>cs::cli::Help</name>
    <message>
        <source>Opções gerais, em qualquer posição:
  --store ENDEREÇO  o banco: sqlite:/caminho/arquivo.db,
                    postgresql://usuário@máquina/banco ou odbc:DSN
                    (sem ela, o da configuração do terminal)
  --json            JSON com nomes estáveis, para scripts
  --packet          o pacote de dados em JSON de antes, para quem já o lê
  --help, -h        esta ajuda; COMANDO --help: a do comando
  --version         a versão

Num terminal a saída é uma tabela para pessoas; num pipe, sem --json nem
--packet, a mesma saída de sempre (o pacote de dados, ou o JSON do comando).
Idioma: português; inglês quando LANG (ou LC_ALL, LC_MESSAGES) é inglês.
Status de saída: 0 feito; 1 recusado (veredito que não é OK, senha fora do
formato, troca recusada); 2 erro (uso, operador desconhecido, banco).</source>
        <translation>Global options, anywhere on the line:
  --store ADDRESS   the store: sqlite:/path/file.db,
                    postgresql://user@host/database or odbc:DSN
                    (without it, the terminal&apos;s configuration&apos;s)
  --json            JSON with stable names, for scripts
  --packet          the data-packet JSON of before, for those that read it
  --help, -h        this help; COMMAND --help: the command&apos;s
  --version         the version

At a terminal the output is a table for people; through a pipe, without
--json or --packet, the same output as always (the data packet, or the
command&apos;s JSON).
Language: Portuguese; English when LANG (or LC_ALL, LC_MESSAGES) is English.
Exit status: 0 done; 1 refused (a verdict that is not OK, a password outside
the picture, a change refused); 2 error (usage, unknown operator, store).</translation>
    </message>
    <message>
        <source>O formato da senha (--picture) tem no máximo 20 caracteres: um X por
caractere do tamanho mínimo, depois, em qualquer ordem, no máximo uma
etiqueta [Mn] (n letras maiúsculas A-Z, no mínimo) e uma [Nn] (n dígitos,
no mínimo). &quot;XXXXXXXX[M1][N1]&quot;: 8 caracteres, 1 maiúscula e 1 dígito.
&quot;XXXXXXXXXXXX&quot;: 12 caracteres, sem regra de composição. As etiquetas vão
em maiúsculas, uma após a outra, sem espaços; as contagens juntas não
passam do tamanho. Um formato fora disso é recusado com o motivo; os
formatos já gravados continuam valendo como sempre valeram.</source>
        <translation>The password picture (--picture) has at most 20 characters: one X per
character of the minimum length, then, in either order, at most one tag
[Mn] (at least n capitals A-Z) and one [Nn] (at least n digits).
&quot;XXXXXXXX[M1][N1]&quot;: 8 characters, 1 capital and 1 digit.
&quot;XXXXXXXXXXXX&quot;: 12 characters, no composition rule. Tags are written in
capitals, one after the other, without blanks; their counts together do
not exceed the length. Any other picture is refused with the reason;
pictures already stored keep the meaning they always had.</translation>
    </message>
    <message>
        <source>cria o banco e a chave do site, ou atualiza um banco antigo</source>
        <translation>creates the store and the site key, or updates an older store</translation>
    </message>
    <message>
        <source>Cria as tabelas e a chave do site quando faltam, atualiza um banco de
versão anterior e liga o banco à chave do site (a impressão digital
da chave fica no banco). --demo acrescenta os dados de demonstração
(operador DEMO).</source>
        <translation>Creates the tables and the site key when they are missing, brings a store
of an earlier version up to date and ties the store to the site key (the
key&apos;s fingerprint is kept in the store). --demo adds the demo data
(operator DEMO).</translation>
    </message>
    <message>
        <source>o cadastro do operador</source>
        <translation>the operator&apos;s record</translation>
    </message>
    <message>
        <source>o histórico de senhas do operador</source>
        <translation>the operator&apos;s password history</translation>
    </message>
    <message>
        <source>As trocas de senha do operador, a mais recente primeiro: a data e
quem trocou. Os valores gravados só saem com --packet ou num pipe.</source>
        <translation>The operator&apos;s password changes, newest first: the date and who made
the change. The stored values come out only with --packet or through a pipe.</translation>
    </message>
    <message>
        <source>a política de senhas: ver, explicar, mudar</source>
        <translation>the password policy: show, explain, change</translation>
    </message>
    <message>
        <source>a codificação das senhas no banco</source>
        <translation>the store&apos;s password encoding</translation>
    </message>
    <message>
        <source>show: a codificação atual, as já usadas e o resumo para a web.
set argon2id: daqui em diante as senhas são gravadas com Argon2id
(--memory em KiB, --time em passagens) e o tempo de uma codificação
aqui é mostrado; set hmac: de volta ao HMAC. Cada operador muda na
próxima troca; os valores antigos continuam valendo.</source>
        <translation>show: the current encoding, those used before and the web digest.
set argon2id: from now on passwords are stored under Argon2id (--memory
in KiB, --time in passes) and the time one encoding takes here is shown;
set hmac: back to HMAC. Each operator moves at its next change; earlier
values still open.</translation>
    </message>
    <message>
        <source>grava o arquivo de parâmetros local do terminal</source>
        <translation>writes the terminal&apos;s local parameter file</translation>
    </message>
    <message>
        <source>Grava o arquivo de parâmetros do terminal (PARAMETROSQEL.CDS, ou
--out CAMINHO) com a filial, o esquema e, se dado, o formato da senha,
que é conferido como em policy set.</source>
        <translation>Writes the terminal&apos;s parameter file (PARAMETROSQEL.CDS, or --out PATH)
with the branch, the schema and, when given, the password picture, which
is checked as policy set checks it.</translation>
    </message>
    <message>
        <source>julga uma senha pela política, sem gravar nada</source>
        <translation>judges a password by the policy, writing nothing</translation>
    </message>
    <message>
        <source>define uma senha provisória para o operador</source>
        <translation>sets a temporary password for the operator</translation>
    </message>
    <message>
        <source>Grava a senha lida (pedida duas vezes num terminal), julgada pelo
formato; --any grava mesmo fora dele (o registro diz). --generate
cria uma senha aleatória que cumpre o formato e a mostra uma vez.
Zera as tentativas erradas; o operador precisa trocá-la depois.</source>
        <translation>Stores the password read (asked for twice at a terminal), judged by the
picture; --any stores it even outside it (the trail says so). --generate
makes a random password that meets the picture and shows it once.
Clears the wrong attempts; the operator must then change it.</translation>
    </message>
    <message>
        <source>bloqueia a senha</source>
        <translation>blocks the password</translation>
    </message>
    <message>
        <source>Bloqueia a senha do operador: nenhuma troca até o desbloqueio.</source>
        <translation>Blocks the operator&apos;s password: no change until it is unblocked.</translation>
    </message>
    <message>
        <source>desbloqueia a senha, mantendo-a</source>
        <translation>unblocks the password, keeping it</translation>
    </message>
    <message>
        <source>Desbloqueia a senha do operador sem mudá-la; as tentativas erradas
recomeçam do zero.</source>
        <translation>Unblocks the operator&apos;s password without changing it; the wrong attempts
start again from zero.</translation>
    </message>
    <message>
        <source>a situação da senha do operador</source>
        <translation>the situation of the operator&apos;s password</translation>
    </message>
    <message>
        <source>A situação da senha: válida, vencendo, vencida, troca obrigatória ou
bloqueada, com os dias e as tentativas que restam.</source>
        <translation>The password&apos;s situation: valid, expiring, expired, must change or
blocked, with the days and the attempts left.</translation>
    </message>
    <message>
        <source>os operadores bloqueados</source>
        <translation>the blocked operators</translation>
    </message>
    <message>
        <source>Os operadores com a senha bloqueada, com os dias que restam.</source>
        <translation>The operators whose password is blocked, with their days left.</translation>
    </message>
    <message>
        <source>as senhas que vencem em breve, ou já venceram</source>
        <translation>the passwords that expire soon, or have expired</translation>
    </message>
    <message>
        <source>Os operadores cuja senha vence em até DIAS dias (sem --within, os
dias de aviso da política) ou já venceu, a troca mais antiga primeiro.</source>
        <translation>The operators whose password expires within DAYS days (without --within,
the policy&apos;s warning days) or has expired, the oldest change first.</translation>
    </message>
    <message>
        <source>troca a senha como o formulário troca</source>
        <translation>changes the password as the form does</translation>
    </message>
    <message>
        <source>Uma confirmação do formulário de troca: senha atual, nova e
confirmação (pedidas sem eco num terminal, ou três linhas da entrada).
As mensagens do formulário saem na saída padrão; status 1 se recusada
ou bloqueada.</source>
        <translation>One confirmation of the change form: current password, new one and
confirmation (asked for without echo at a terminal, or three lines of
input). The form&apos;s messages go to standard output; status 1 when refused
or blocked.</translation>
    </message>
    <message>
        <source>o registro de eventos, o mais recente primeiro</source>
        <translation>the event trail, newest first</translation>
    </message>
    <message>
        <source>Os eventos (trocas, recusas, senhas erradas, avisos, bloqueios,
redefinições, desbloqueios, mudanças da política), de um operador ou
de todos, desde a data dada, até N eventos. Nunca uma senha.</source>
        <translation>The events (changes, refusals, wrong passwords, warnings, blocks, resets,
unblocks, policy changes), of one operator or of all, since the given
date, up to N events. Never a password.</translation>
    </message>
    <message>
        <source>esta ajuda</source>
        <translation>this help</translation>
    </message>
    <message>
        <source>Sem COMANDO, a lista de comandos; com ele, a ajuda do comando.
O mesmo que controlesenha --help e controlesenha COMANDO --help.</source>
        <translation>Without COMMAND, the list of commands; with it, the command&apos;s help.
The same as controlesenha --help and controlesenha COMMAND --help.</translation>
    </message>
    <message>
        <source>uso:</source>
        <translation>usage:</translation>
    </message>
    <message>
        <source>uso: controlesenha [OPÇÕES] COMANDO [ARGUMENTOS]</source>
        <translation>usage: controlesenha [OPTIONS] COMMAND [ARGUMENTS]</translation>
    </message>
    <message>
        <source>Comandos:</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>controlesenha help COMANDO mostra a ajuda de um comando.</source>
        <translation>controlesenha help COMMAND shows the help of a command.</translation>
    </message>
    <message>
        <source>NOME</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>administra o controle de senhas dos terminais</source>
        <translation>administers the terminals&apos; password control</translation>
    </message>
    <message>
        <source>SINOPSE</source>
        <translation>SYNOPSIS</translation>
    </message>
    <message>
        <source>OPÇÕES</source>
        <translation>OPTIONS</translation>
    </message>
    <message>
        <source>COMANDOS</source>
        <translation>COMMANDS</translation>
    </message>
    <message>
        <source>FORMATO DA SENHA</source>
        <translation>PASSWORD PICTURE</translation>
    </message>
    <message>
        <source>lookup CÓDIGO [--branch FILIAL]</source>
        <translation>lookup CODE [--branch BRANCH]</translation>
    </message>
    <message>
        <source>Mostra o operador: código, nome, se pode usar a filial dada
(--branch FILIAL) e sua situação nela, se a senha está bloqueada,
a última troca e o último acesso. Nunca mostra a senha gravada.</source>
        <translation>Shows the operator: code, name, whether it may use the given branch
(--branch BRANCH) and its standing there, whether the password is blocked,
the last change and the last access. Never shows the stored password.</translation>
    </message>
    <message>
        <source>history CÓDIGO</source>
        <translation>history CODE</translation>
    </message>
    <message>
        <source>[administração] quantas senhas há em cada codificação</source>
        <translation>[administration] how many passwords are under each encoding</translation>
    </message>
    <message>
        <source>Comando de administração, para acompanhar uma mudança de codificação.
Conta operadores e linhas do histórico em cada codificação e custo, e
os resumos para a web de cada tipo. Só contagens: nenhum valor.</source>
        <translation>An administration command, to follow a change of encoding.
Counts operators and history rows under each encoding and cost, and the
web digests of each kind. Counts only: never a value.</translation>
    </message>
    <message>
        <source>param-file --branch FILIAL --schema ESQUEMA [--picture FORMATO]
           [--out CAMINHO]</source>
        <translation>param-file --branch BRANCH --schema SCHEMA [--picture PICTURE]
           [--out PATH]</translation>
    </message>
    <message>
        <source>check CÓDIGO</source>
        <translation>check CODE</translation>
    </message>
    <message>
        <source>Lê uma senha (pedida sem eco num terminal, ou uma linha da entrada) e
diz se a política a aceita e, se não, qual regra falhou. Status 1
quando recusada. --json: status, capitals, digits, length, depth e rule
(a regra que falhou: length, capitals, digits ou history).</source>
        <translation>Reads a password (asked for without echo at a terminal, or one line of
input) and says whether the policy accepts it and, if not, which rule
failed. Status 1 when refused. --json: status, capitals, digits, length,
depth and rule (the rule that failed: length, capitals, digits or history).</translation>
    </message>
    <message>
        <source>reset CÓDIGO [--any]
reset CÓDIGO --generate</source>
        <translation>reset CODE [--any]
reset CODE --generate</translation>
    </message>
    <message>
        <source>block CÓDIGO</source>
        <translation>block CODE</translation>
    </message>
    <message>
        <source>unblock CÓDIGO</source>
        <translation>unblock CODE</translation>
    </message>
    <message>
        <source>status CÓDIGO</source>
        <translation>status CODE</translation>
    </message>
    <message>
        <source>expiring [--within DIAS]</source>
        <translation>expiring [--within DAYS]</translation>
    </message>
    <message>
        <source>change CÓDIGO</source>
        <translation>change CODE</translation>
    </message>
    <message>
        <source>audit [CÓDIGO] [--since AAAA-MM-DD] [--limit N]</source>
        <translation>audit [CODE] [--since YYYY-MM-DD] [--limit N]</translation>
    </message>
    <message>
        <source>help [COMANDO]</source>
        <translation>help [COMMAND]</translation>
    </message>
    <message>
        <source>controlesenha [--store ENDEREÇO] [--json|--packet] COMANDO [ARGUMENTOS]
controlesenha --help | --version</source>
        <translation>controlesenha [--store ADDRESS] [--json|--packet] COMMAND [ARGUMENTS]
controlesenha --help | --version</translation>
    </message>
    <message>
        <source>backup CAMINHO</source>
        <translation>backup PATH</translation>
    </message>
    <message>
        <source>uma cópia do banco SQLite, feita com os terminais em uso</source>
        <translation>a copy of the SQLite store, taken while terminals work</translation>
    </message>
    <message>
        <source>Copia o banco SQLite inteiro, num só instante, para CAMINHO (um arquivo
novo, modo 0600), enquanto os terminais continuam trabalhando, e diz o
que copiou. Num banco PostgreSQL, use pg_dump (e guarde a chave do site,
que não fica no banco).</source>
        <translation>Copies the whole SQLite store, as of one moment, to PATH (a new file,
mode 0600) while the terminals keep working, and says what it copied.
For a PostgreSQL store use pg_dump (and keep the site key, which is not
in the store).</translation>
    </message>
    <message>
        <source>restore CAMINHO</source>
        <translation>restore PATH</translation>
    </message>
    <message>
        <source>põe de volta uma cópia feita por backup</source>
        <translation>puts back a copy made by backup</translation>
    </message>
    <message>
        <source>Põe no lugar do banco SQLite a cópia CAMINHO, depois de guardar o banco
como estava ao lado dele (o nome sai na saída). Recusa um arquivo que
não é um banco nosso ou que é de outra chave do site.</source>
        <translation>Puts the copy PATH in place of the SQLite store, after keeping the store
as it was beside it (its name is printed). Refuses a file that is not
one of our stores or belongs to another site key.</translation>
    </message>
    <message>
        <source>a saúde do banco</source>
        <translation>the store&apos;s health</translation>
    </message>
    <message>
        <source>Uma linha por achado: integridade, versão do esquema, modos dos
arquivos e pastas, a chave do site, operadores sem grupo principal ou
sem filial, uma política que desliga o bloqueio ou o histórico, senhas
vencidas, operadores desativados que ainda têm filiais. Status 0 nada
achado, 1 achados, 2 não foi possível verificar.</source>
        <translation>One line per finding: integrity, schema version, file and folder modes,
the site key, operators without a main group or a branch, a policy that
turns blocking or history off, expired passwords, disabled operators
that still hold branches. Status 0 nothing found, 1 findings, 2 could
not check.</translation>
    </message>
    <message>
        <source>operator add CÓDIGO --name NOME --group G [--branch F]... [--new-branch]
         [--generate]
operator list [--group G] [--branch F] [--state SITUAÇÃO]
operator show CÓDIGO | operator rename CÓDIGO --name NOME
operator disable CÓDIGO | operator enable CÓDIGO
operator remove CÓDIGO --yes</source>
        <translation>operator add CODE --name NAME --group G [--branch B]... [--new-branch]
         [--generate]
operator list [--group G] [--branch B] [--state STATE]
operator show CODE | operator rename CODE --name NAME
operator disable CODE | operator enable CODE
operator remove CODE --yes</translation>
    </message>
    <message>
        <source>inclui, lista, mostra, renomeia, desativa e remove operadores</source>
        <translation>adds, lists, shows, renames, disables and removes operators</translation>
    </message>
    <message>
        <source>add: inclui o operador com o grupo G como principal (o controle de senha
do grupo passa a valer para ele), as filiais F (--branch repetido) e a
primeira senha, lida da entrada (ou feita com --generate e mostrada uma
vez); o operador precisa trocá-la no primeiro acesso. Uma filial que
nenhum operador tem ainda pede --new-branch (contra erros de digitação).
list: os operadores, filtrados por grupo, filial ou situação (valid,
expiring, expired, blocked, must-change, disabled). show: grupos,
filiais, situação, dias e tentativas que restam, última troca.
disable: o operador não troca mais a senha e aparece como desativado;
enable desfaz. remove: apaga o operador, seus grupos e filiais (só com
--yes); o histórico e os eventos ficam para a auditoria.</source>
        <translation>add: adds the operator with group G as its main group (the group&apos;s password
control then holds for it), the branches B (--branch repeated) and the
first password, read from standard input (or made with --generate and
shown once); the operator must change it at the first access. A branch
that no operator holds yet needs --new-branch (against typing errors).
list: the operators, filtered by group, branch or state (valid, expiring,
expired, blocked, must-change, disabled). show: groups, branches, state,
days and attempts left, last change.
disable: the operator can no longer change the password and shows as
disabled; enable undoes it. remove: deletes the operator, its groups and
branches (only with --yes); history and events stay for the audit.</translation>
    </message>
    <message>
        <source>group add ID --name NOME --control S|N
group list
group set ID --control S|N</source>
        <translation>group add ID --name NAME --control S|N
group list
group set ID --control S|N</translation>
    </message>
    <message>
        <source>os grupos de operadores e o controle de senha de cada um</source>
        <translation>the operator groups and each one&apos;s password control</translation>
    </message>
    <message>
        <source>add: inclui o grupo ID (um número). list: os grupos, com quantos
operadores têm cada um como principal. set: liga (S) ou desliga (N) o
controle de senha dos operadores que têm o grupo como principal; um set
que não muda nada não grava evento.</source>
        <translation>add: adds the group ID (a number). list: the groups, with how many
operators have each as their main group. set: turns password control on
(S) or off (N) for the operators whose main group it is; a set that
changes nothing writes no event.</translation>
    </message>
    <message>
        <source>branch grant CÓDIGO F [--new-branch]
branch revoke CÓDIGO F</source>
        <translation>branch grant CODE B [--new-branch]
branch revoke CODE B</translation>
    </message>
    <message>
        <source>dá ou tira uma filial de um operador</source>
        <translation>grants or revokes an operator&apos;s branch</translation>
    </message>
    <message>
        <source>grant: o operador passa a poder usar a filial F (--new-branch para uma
filial que nenhum operador tem ainda). revoke: tira a filial.</source>
        <translation>grant: the operator may use branch B from now on (--new-branch for a
branch no operator holds yet). revoke: takes the branch away.</translation>
    </message>
    <message>
        <source>import ARQUIVO.csv [--dry-run] [--passwords ARQUIVO] [--show-passwords]
         [--new-branch]</source>
        <translation>import FILE.csv [--dry-run] [--passwords FILE] [--show-passwords]
         [--new-branch]</translation>
    </message>
    <message>
        <source>inclui ou atualiza operadores a partir de um arquivo CSV</source>
        <translation>adds or updates operators from a CSV file</translation>
    </message>
    <message>
        <source>O arquivo: UTF-8, uma linha de cabeçalho com code, name, group e
branches (em qualquer ordem), as filiais separadas por &apos;|&apos;. Todas as
linhas são verificadas antes de qualquer gravação, e tudo é gravado numa
só transação: uma linha errada não grava nada e diz o número da linha.
Um operador que já existe fica como o arquivo diz (nome, grupo
principal, filiais). As senhas provisórias dos novos vão uma vez para o
arquivo de --passwords (criado com modo 0600; recusado se já existe) e
só aparecem na tela com --show-passwords. Uma coluna de senhas ou
resumos é recusada. --dry-run: o relatório, sem gravar nada.</source>
        <translation>The file: UTF-8, a header line with code, name, group and branches (in
any order), branches separated by &apos;|&apos;. Every line is checked before
anything is written, and everything is written in one transaction: a bad
line writes nothing and names its line number. An existing operator
becomes what the file says (name, main group, branches). New operators&apos;
temporary passwords go once to the --passwords file (created with mode
0600; refused if it exists) and reach the screen only with
--show-passwords. A column of passwords or digests is refused.
--dry-run: the report, nothing written.</translation>
    </message>
    <message>
        <source>export ARQUIVO.csv [--force]</source>
        <translation>export FILE.csv [--force]</translation>
    </message>
    <message>
        <source>grava os operadores, grupos e filiais num arquivo CSV</source>
        <translation>writes the operators, groups and branches to a CSV file</translation>
    </message>
    <message>
        <source>No formato que import lê (importá-lo de volta não muda nada), modo
0600, nunca uma senha. Recusa um arquivo que já existe, salvo com
--force.</source>
        <translation>In the format import reads (importing it back changes nothing), mode
0600, never a password. Refuses an existing file unless --force.</translation>
    </message>
    <message>
        <source>policy
policy explain [CÓDIGO]
policy set [--control S|N] [--picture FORMATO] [--depth N]
           [--errors N] [--expiry-days N] [--warn-days N]
           [--idle-minutes N] [--web-digest md5|argon2id|none]
           [--blocklist on|off] [--max-repeat N] [--max-sequence N]
           [--min-different N] [--history-days N] [--min-age-hours N]
policy words [list] | policy words add PALAVRA | policy words remove PALAVRA</source>
        <translation>policy
policy explain [CODE]
policy set [--control S|N] [--picture PICTURE] [--depth N]
           [--errors N] [--expiry-days N] [--warn-days N]
           [--idle-minutes N] [--web-digest md5|argon2id|none]
           [--blocklist on|off] [--max-repeat N] [--max-sequence N]
           [--min-different N] [--history-days N] [--min-age-hours N]
policy words [list] | policy words add WORD | policy words remove WORD</translation>
    </message>
    <message>
        <source>policy mostra a política. policy explain CÓDIGO diz em palavras o que
ela pede daquele operador (controle ligado ou não e por quê, tamanho,
maiúsculas, dígitos, histórico, tentativas, validade, aviso, minutos
ociosos, diferença da atual, histórico por dias, idade mínima); sem
CÓDIGO, o que pede de quem tem o controle ligado.
policy set muda o que for dado:
  --control S|N      controle de senha ligado ou desligado
  --picture FORMATO  o formato da senha (veja abaixo)
  --depth N          quantas senhas antigas não podem voltar
  --errors N         tentativas erradas até o bloqueio
  --expiry-days N    dias de validade da senha
  --warn-days N      dias de aviso antes de vencer
  --idle-minutes N   minutos sem uso até o formulário fechar
  --web-digest md5|argon2id|none  o que a troca grava para a web
  --blocklist on|off recusa senhas comuns e o código ou o nome do operador
  --max-repeat N     o máximo de caracteres iguais seguidos (0: sem limite)
  --max-sequence N   a maior sequência, como 1234 ou abcd (0: sem limite)
  --min-different N  caracteres da nova que a atual não tem (0: sem
                     mínimo); julgado onde a senha atual é digitada:
                     o formulário e change, não check nem o veredito
  --history-days N   uma senha usada nos últimos N dias não volta,
                     além das --depth últimas (0: desliga)
  --min-age-hours N  horas depois de uma troca antes da próxima; o
                     reset do administrador não espera (0: desliga)
Os números vão de 0 a 999 (--history-days até 3650, --min-age-hours até
8760); 0 desliga a regra.
policy words: as palavras que o administrador proíbe em qualquer senha
(o nome da loja, por exemplo), com a lista de senhas comuns ligada.

</source>
        <translation>policy shows the policy. policy explain CODE says in words what it asks
of that operator (control on or off and why, length, capitals, digits,
history, attempts, expiry, warning, idle minutes, difference from the
current one, history by days, minimum age); without CODE, what it asks of
those with control on.
policy set changes what is given:
  --control S|N      password control on or off
  --picture PICTURE  the password picture (see below)
  --depth N          how many earlier passwords may not come back
  --errors N         wrong attempts before the block
  --expiry-days N    days a password lasts
  --warn-days N      days of warning before it expires
  --idle-minutes N   minutes without use before the form closes
  --web-digest md5|argon2id|none  what a change stores for the web
  --blocklist on|off refuses common passwords and the operator&apos;s code or name
  --max-repeat N     the most equal characters in a row (0: no limit)
  --max-sequence N   the longest sequence, like 1234 or abcd (0: no limit)
  --min-different N  characters of the new one the current one lacks (0: no
                     minimum); judged where the current password is typed:
                     the form and change, not check nor the verdict
  --history-days N   a password used in the last N days may not come back,
                     besides the last --depth ones (0: off)
  --min-age-hours N  hours after a change before the next one; an
                     administrator&apos;s reset does not wait (0: off)
Numbers go from 0 to 999 (--history-days up to 3650, --min-age-hours up to
8760); 0 turns the rule off.
policy words: the words the administrator forbids in any password (the
shop&apos;s name, say), with the common-password list on.

</translation>
    </message>
</context>
<context>
    <name>cs::cli::Operators</name>
    <message>
        <source>falta %1</source>
        <translation>missing %1</translation>
    </message>
    <message>
        <source>argumento a mais: %1</source>
        <translation>one argument too many: %1</translation>
    </message>
    <message>
        <source>o grupo é um número inteiro de 1 a 2147483647, não %1</source>
        <translation>the group is a whole number from 1 to 2147483647, not %1</translation>
    </message>
    <message>
        <source>o nome está vazio</source>
        <translation>the name is empty</translation>
    </message>
    <message>
        <source>o nome tem caracteres de controle</source>
        <translation>the name has control characters</translation>
    </message>
    <message>
        <source>o nome passa de %1 caracteres</source>
        <translation>the name is longer than %1 characters</translation>
    </message>
    <message>
        <source>o código da filial está vazio</source>
        <translation>the branch code is empty</translation>
    </message>
    <message>
        <source>o código da filial %1 passa de %2 caracteres</source>
        <translation>the branch code %1 is longer than %2 characters</translation>
    </message>
    <message>
        <source>o código da filial %1 não pode ter espaços, aspas, &apos;|&apos; ou &apos;;&apos;</source>
        <translation>the branch code %1 may not hold blanks, quotes, &apos;|&apos; or &apos;;&apos;</translation>
    </message>
    <message>
        <source>o código do operador</source>
        <translation>the operator code</translation>
    </message>
    <message>
        <source>falta --name NOME</source>
        <translation>missing --name NAME</translation>
    </message>
    <message>
        <source>falta --group GRUPO</source>
        <translation>missing --group GROUP</translation>
    </message>
    <message>
        <source>as duas senhas diferem; nada foi gravado</source>
        <translation>the two passwords differ; nothing was written</translation>
    </message>
    <message>
        <source>Operador %1 incluído; deve trocar a senha no primeiro acesso.</source>
        <translation>Operator %1 added; the password must be changed at the first access.</translation>
    </message>
    <message>
        <source>Operador %1 incluído. Senha provisória: %2 (deve ser trocada no primeiro acesso).</source>
        <translation>Operator %1 added. Temporary password: %2 (to be changed at the first access).</translation>
    </message>
    <message>
        <source>Operador</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Grupo</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Filiais</source>
        <translation>Branches</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Dias restantes</source>
        <translation>Days left</translation>
    </message>
    <message>
        <source>Tentativas restantes</source>
        <translation>Attempts left</translation>
    </message>
    <message>
        <source>Última troca</source>
        <translation>Last change</translation>
    </message>
    <message>
        <source>--state aceita valid, expiring, expired, blocked, must-change ou disabled, não %1</source>
        <translation>--state takes valid, expiring, expired, blocked, must-change or disabled, not %1</translation>
    </message>
    <message>
        <source>%1 (principal)</source>
        <translation>%1 (main)</translation>
    </message>
    <message>
        <source>Grupos</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>Operador %1 agora se chama %2.</source>
        <translation>Operator %1 is now named %2.</translation>
    </message>
    <message>
        <source>O operador %1 já se chamava %2.</source>
        <translation>Operator %1 was already named %2.</translation>
    </message>
    <message>
        <source>Operador %1 desativado.</source>
        <translation>Operator %1 disabled.</translation>
    </message>
    <message>
        <source>O operador %1 já estava desativado.</source>
        <translation>Operator %1 was already disabled.</translation>
    </message>
    <message>
        <source>Operador %1 reativado.</source>
        <translation>Operator %1 enabled.</translation>
    </message>
    <message>
        <source>O operador %1 já estava ativo.</source>
        <translation>Operator %1 was already enabled.</translation>
    </message>
    <message>
        <source>remover o operador %1 apaga seus grupos e filiais (o histórico e os eventos ficam); confirme com --yes</source>
        <translation>removing operator %1 deletes its groups and branches (its history and events stay); confirm with --yes</translation>
    </message>
    <message>
        <source>Operador %1 removido; seu histórico e seus eventos foram mantidos.</source>
        <translation>Operator %1 removed; its history and events were kept.</translation>
    </message>
    <message>
        <source>o número do grupo</source>
        <translation>the group number</translation>
    </message>
    <message>
        <source>falta --control S|N</source>
        <translation>missing --control S|N</translation>
    </message>
    <message>
        <source>Grupo %1 (%2) incluído, controle de senha %3.</source>
        <translation>Group %1 (%2) added, password control %3.</translation>
    </message>
    <message>
        <source>ligado</source>
        <translation>on</translation>
    </message>
    <message>
        <source>desligado</source>
        <translation>off</translation>
    </message>
    <message>
        <source>Controle de senha</source>
        <translation>Password control</translation>
    </message>
    <message>
        <source>Operadores</source>
        <translation>Operators</translation>
    </message>
    <message>
        <source>Grupo %1: controle de senha %2.</source>
        <translation>Group %1: password control %2.</translation>
    </message>
    <message>
        <source>O grupo %1 já estava com o controle de senha %2.</source>
        <translation>Group %1 already had password control %2.</translation>
    </message>
    <message>
        <source>%1 precisa de uma ação: %2</source>
        <translation>%1 needs an action: %2</translation>
    </message>
    <message>
        <source>ação desconhecida %1 para %2</source>
        <translation>unknown action %1 for %2</translation>
    </message>
    <message>
        <source>--control aceita S ou N, não %1</source>
        <translation>--control takes S or N, not %1</translation>
    </message>
    <message>
        <source>não existe o operador %1</source>
        <translation>there is no operator %1</translation>
    </message>
    <message>
        <source>o operador %1 já existe; nada foi gravado</source>
        <translation>operator %1 already exists; nothing was written</translation>
    </message>
    <message>
        <source>não existe o grupo %1; inclua-o com &apos;controlesenha group add&apos;</source>
        <translation>there is no group %1; add it with &apos;controlesenha group add&apos;</translation>
    </message>
    <message>
        <source>o grupo %1 já existe; nada foi gravado</source>
        <translation>group %1 already exists; nothing was written</translation>
    </message>
    <message>
        <source>nenhum operador tem a filial %1; confira o código ou inclua-a com --new-branch</source>
        <translation>no operator has branch %1; check the code or add it with --new-branch</translation>
    </message>
    <message>
        <source>o operador %1 aparece mais de uma vez</source>
        <translation>operator %1 appears more than once</translation>
    </message>
    <message>
        <source>a senha não atende à máscara (no mínimo %1 caracteres); nada foi gravado</source>
        <translation>the password does not meet the picture (at least %1 characters); nothing was written</translation>
    </message>
    <message>
        <source>a senha não atende à máscara (no mínimo %1 maiúscula(s) e %2 dígito(s)); nada foi gravado</source>
        <translation>the password does not meet the picture (at least %1 capital(s) and %2 digit(s)); nothing was written</translation>
    </message>
    <message>
        <source>uma senha vazia nunca é gravada; nada foi gravado</source>
        <translation>an empty password is never stored; nothing was written</translation>
    </message>
    <message>
        <source>a senha tem um caractere que nenhum terminal digita, na posição %1; nada foi gravado</source>
        <translation>the password has a character no terminal types, at position %1; nothing was written</translation>
    </message>
    <message>
        <source>desativado</source>
        <translation>disabled</translation>
    </message>
    <message>
        <source>bloqueada</source>
        <translation>blocked</translation>
    </message>
    <message>
        <source>troca obrigatória</source>
        <translation>must change</translation>
    </message>
    <message>
        <source>expirada</source>
        <translation>expired</translation>
    </message>
    <message>
        <source>expirando</source>
        <translation>expiring</translation>
    </message>
    <message>
        <source>válida</source>
        <translation>valid</translation>
    </message>
    <message>
        <source>a filial</source>
        <translation>the branch</translation>
    </message>
    <message>
        <source>O operador %1 agora tem a filial %2.</source>
        <translation>Operator %1 now has branch %2.</translation>
    </message>
    <message>
        <source>O operador %1 já tinha a filial %2.</source>
        <translation>Operator %1 already had branch %2.</translation>
    </message>
    <message>
        <source>O operador %1 não tem mais a filial %2.</source>
        <translation>Operator %1 no longer has branch %2.</translation>
    </message>
    <message>
        <source>O operador %1 não tinha a filial %2.</source>
        <translation>Operator %1 did not have branch %2.</translation>
    </message>
    <message>
        <source>linha %1: aspas no meio de um campo</source>
        <translation>line %1: a quote in the middle of a field</translation>
    </message>
    <message>
        <source>linha %1: texto depois das aspas de um campo</source>
        <translation>line %1: text after a field&apos;s closing quote</translation>
    </message>
    <message>
        <source>linha %1: aspas abertas até o fim do arquivo</source>
        <translation>line %1: a quote left open to the end of the file</translation>
    </message>
    <message>
        <source>não foi possível ler %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 passa de 64 MiB</source>
        <translation>%1 is larger than 64 MiB</translation>
    </message>
    <message>
        <source>%1 não está em UTF-8</source>
        <translation>%1 is not UTF-8</translation>
    </message>
    <message>
        <source>%1 está vazio: falta a linha de cabeçalho</source>
        <translation>%1 is empty: the header line is missing</translation>
    </message>
    <message>
        <source>linha 1: a coluna %1 parece levar senhas ou resumos; um arquivo de operadores nunca leva segredos, e nada foi lido</source>
        <translation>line 1: column %1 looks like passwords or digests; a file of operators never carries secrets, and nothing was read</translation>
    </message>
    <message>
        <source>linha 1: a coluna %1 aparece duas vezes</source>
        <translation>line 1: column %1 appears twice</translation>
    </message>
    <message>
        <source>linha 1: coluna desconhecida %1; as colunas são code, name, group e branches</source>
        <translation>line 1: unknown column %1; the columns are code, name, group and branches</translation>
    </message>
    <message>
        <source>linha 1: falta a coluna %1 no cabeçalho</source>
        <translation>line 1: the header lacks column %1</translation>
    </message>
    <message>
        <source>linha %1: %2 campo(s), o cabeçalho tem %3</source>
        <translation>line %1: %2 field(s), the header has %3</translation>
    </message>
    <message>
        <source>linha %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>%1 já existe; as senhas vão para um arquivo novo</source>
        <translation>%1 already exists; the passwords go to a new file</translation>
    </message>
    <message>
        <source>não foi possível criar %1: %2</source>
        <translation>cannot create %1: %2</translation>
    </message>
    <message>
        <source>as senhas não puderam ser gravadas em %1; o que foi importado está no banco: redefina as senhas dos novos operadores com &apos;reset --generate&apos;</source>
        <translation>the passwords could not be written to %1; what was imported is in the store: reset the new operators&apos; passwords with &apos;reset --generate&apos;</translation>
    </message>
    <message>
        <source>nome</source>
        <translation>name</translation>
    </message>
    <message>
        <source>grupo</source>
        <translation>group</translation>
    </message>
    <message>
        <source>dê um arquivo CSV</source>
        <translation>give one CSV file</translation>
    </message>
    <message>
        <source>linha %1: %2; nada foi gravado</source>
        <translation>line %1: %2; nothing was written</translation>
    </message>
    <message>
        <source>novos operadores recebem senhas provisórias: dê --passwords ARQUIVO (ou --show-passwords); nada foi gravado</source>
        <translation>new operators get temporary passwords: give --passwords FILE (or --show-passwords); nothing was written</translation>
    </message>
    <message>
        <source>incluído</source>
        <translation>added</translation>
    </message>
    <message>
        <source>alterado</source>
        <translation>changed</translation>
    </message>
    <message>
        <source>sem mudança</source>
        <translation>unchanged</translation>
    </message>
    <message>
        <source>Linha</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Ação</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Mudanças</source>
        <translation>Changes</translation>
    </message>
    <message>
        <source>Senha</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Simulação: %1 a incluir, %2 a alterar, %3 sem mudança; nada foi gravado.</source>
        <translation>Dry run: %1 to add, %2 to change, %3 unchanged; nothing was written.</translation>
    </message>
    <message>
        <source>%1 incluído(s), %2 alterado(s), %3 sem mudança.</source>
        <translation>%1 added, %2 changed, %3 unchanged.</translation>
    </message>
    <message>
        <source>Senhas provisórias gravadas em %1 (modo 0600).</source>
        <translation>Temporary passwords written to %1 (mode 0600).</translation>
    </message>
    <message>
        <source>dê o arquivo CSV a gravar</source>
        <translation>give the CSV file to write</translation>
    </message>
    <message>
        <source>%1 já existe; --force o substitui</source>
        <translation>%1 already exists; --force replaces it</translation>
    </message>
    <message>
        <source>não foi possível gravar %1: %2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>%1 operador(es) exportado(s) para %2.</source>
        <translation>%1 operator(s) exported to %2.</translation>
    </message>
</context>
<context>
    <name>cs::cli::Output</name>
    <message>
        <source>(nenhum)</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>sim</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>não</source>
        <translation>no</translation>
    </message>
    <message>
        <source>dd/MM/yyyy HH:mm</source>
        <translation>yyyy-MM-dd HH:mm</translation>
    </message>
    <message>
        <source>dd/MM/yyyy</source>
        <translation>yyyy-MM-dd</translation>
    </message>
</context>
<context>
    <name>cs::cli::Policy</name>
    <message>
        <source>a palavra deve ter de 1 a 60 caracteres Windows-1252, sem controles, não %1</source>
        <translation>a word takes 1 to 60 Windows-1252 characters without control characters, not %1</translation>
    </message>
    <message>
        <source>comando de palavras desconhecido %1; use add, remove ou list</source>
        <translation>unknown words command %1; use add, remove or list</translation>
    </message>
    <message>
        <source>policy words list não leva mais nada</source>
        <translation>policy words list takes nothing more</translation>
    </message>
    <message>
        <source>Palavra</source>
        <translation>Word</translation>
    </message>
    <message>
        <source>policy words %1 leva uma palavra</source>
        <translation>policy words %1 takes one word</translation>
    </message>
    <message>
        <source>Palavra %1 incluída.</source>
        <translation>Word %1 added.</translation>
    </message>
    <message>
        <source>A palavra %1 já estava na lista.</source>
        <translation>The word %1 was already on the list.</translation>
    </message>
    <message>
        <source>Palavra %1 retirada.</source>
        <translation>Word %1 removed.</translation>
    </message>
    <message>
        <source>A palavra %1 não estava na lista.</source>
        <translation>The word %1 was not on the list.</translation>
    </message>
    <message>
        <source>--blocklist leva on ou off, não %1</source>
        <translation>--blocklist takes on or off, not %1</translation>
    </message>
    <message>
        <source>%1 leva 0 (sem limite) ou um número inteiro de %2 a %3, não %4</source>
        <translation>%1 takes 0 (no limit) or a whole number from %2 to %3, not %4</translation>
    </message>
    <message>
        <source>a senha tem mais de %1 caracteres iguais seguidos</source>
        <translation>the password has more than %1 identical characters in a row</translation>
    </message>
    <message>
        <source>a senha tem uma sequência (como 1234 ou abcd) de mais de %1 caracteres</source>
        <translation>the password has a sequence (such as 1234 or abcd) of more than %1 characters</translation>
    </message>
    <message>
        <source>a senha é comum demais ou contém o código, o nome do operador ou uma palavra proibida</source>
        <translation>the password is too common, or holds the operator&apos;s code or name or a refused word</translation>
    </message>
    <message>
        <source>Diferença da senha atual: pelo menos %1 caractere(s) que ela não tem (na troca pelo formulário e por change).</source>
        <translation>Difference from the current password: at least %1 character(s) it does not hold (in a change through the form and through change).</translation>
    </message>
    <message>
        <source>Diferença da senha atual: nenhuma exigida além de não repeti-la.</source>
        <translation>Difference from the current password: none asked beyond not repeating it.</translation>
    </message>
    <message>
        <source>Histórico por tempo: uma senha usada nos últimos %1 dia(s) não volta.</source>
        <translation>History by time: a password used in the last %1 day(s) may not come back.</translation>
    </message>
    <message>
        <source>Histórico por tempo: nenhum.</source>
        <translation>History by time: none.</translation>
    </message>
    <message>
        <source>Idade mínima: o operador só troca de novo %1 hora(s) depois da última troca (o reset do administrador não espera).</source>
        <translation>Minimum age: the operator changes again only %1 hour(s) after the last change (an administrator&apos;s reset does not wait).</translation>
    </message>
    <message>
        <source>Idade mínima: nenhuma, a senha pode ser trocada a qualquer momento.</source>
        <translation>Minimum age: none, the password may be changed at any time.</translation>
    </message>
    <message>
        <source>a senha nova deve ter pelo menos %1 caractere(s) que a atual não tem</source>
        <translation>the new password must hold at least %1 character(s) the current one does not</translation>
    </message>
    <message>
        <source>a senha foi usada nos últimos %1 dia(s)</source>
        <translation>the password was used in the last %1 day(s)</translation>
    </message>
    <message>
        <source>a senha foi trocada há pouco; o operador pode trocá-la de novo em %1 hora(s)</source>
        <translation>the password was changed a short while ago; the operator may change it again in %1 hour(s)</translation>
    </message>
</context>
<context>
    <name>cs::cli::Tool</name>
    <message>
        <source>o banco não pôde ser aberto, ou a conexão caiu</source>
        <translation>the store could not be reached, or its session was lost</translation>
    </message>
    <message>
        <source>o banco recusou um comando</source>
        <translation>the store refused a statement</translation>
    </message>
    <message>
        <source>o banco devolveu dados que não se leem</source>
        <translation>the store returned data that cannot be read</translation>
    </message>
    <message>
        <source>não se sabe se a gravação foi confirmada; confira antes de repetir</source>
        <translation>whether the write was committed is unknown; check before repeating it</translation>
    </message>
    <message>
        <source>o banco não é do controle de senhas, ou é de uma versão anterior</source>
        <translation>the store is not a password-control store, or is of an earlier version</translation>
    </message>
    <message>
        <source>a chave do site deste terminal não é a do banco</source>
        <translation>this terminal&apos;s site key is not the store&apos;s</translation>
    </message>
    <message>
        <source>a chave do site deste terminal não pode ser lida nem criada</source>
        <translation>this terminal&apos;s site key cannot be read or made</translation>
    </message>
    <message>
        <source>a configuração do terminal não pode ser lida</source>
        <translation>the terminal&apos;s configuration cannot be read</translation>
    </message>
    <message>
        <source>este terminal não calcula a codificação de senhas do banco</source>
        <translation>this terminal cannot compute the store&apos;s password encoding</translation>
    </message>
    <message>
        <source>a senha foi recusada</source>
        <translation>the password was refused</translation>
    </message>
    <message>
        <source>a configuração pedida foi recusada</source>
        <translation>the setting was refused</translation>
    </message>
    <message>
        <source>falha inesperada</source>
        <translation>unexpected failure</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>help aceita no máximo um comando</source>
        <translation>help takes at most one command</translation>
    </message>
    <message>
        <source>comando desconhecido %1; veja &apos;controlesenha --help&apos;</source>
        <translation>unknown command %1; see &apos;controlesenha --help&apos;</translation>
    </message>
    <message>
        <source>nenhum comando dado; veja &apos;controlesenha --help&apos;</source>
        <translation>no command given; see &apos;controlesenha --help&apos;</translation>
    </message>
    <message>
        <source>opção desconhecida %1 para %2</source>
        <translation>unknown option %1 for %2</translation>
    </message>
    <message>
        <source>dê exatamente um código de operador</source>
        <translation>give exactly one operator code</translation>
    </message>
    <message>
        <source>Senha atual: </source>
        <translation>Current password: </translation>
    </message>
    <message>
        <source>falta a senha atual na entrada padrão</source>
        <translation>no current password on standard input</translation>
    </message>
    <message>
        <source>a senha atual tem um caractere sem forma Windows-1252</source>
        <translation>the current password has a character that has no Windows-1252 form</translation>
    </message>
    <message>
        <source>a senha atual tem mais de 1024 bytes</source>
        <translation>the current password is longer than 1024 bytes</translation>
    </message>
    <message>
        <source>Nova senha: </source>
        <translation>New password: </translation>
    </message>
    <message>
        <source>falta a nova senha na entrada padrão</source>
        <translation>no new password on standard input</translation>
    </message>
    <message>
        <source>a nova senha tem um caractere sem forma Windows-1252</source>
        <translation>the new password has a character that has no Windows-1252 form</translation>
    </message>
    <message>
        <source>a nova senha tem mais de 1024 bytes</source>
        <translation>the new password is longer than 1024 bytes</translation>
    </message>
    <message>
        <source>Confirme a nova senha: </source>
        <translation>Confirm the new password: </translation>
    </message>
    <message>
        <source>falta a confirmação na entrada padrão</source>
        <translation>no confirmation on standard input</translation>
    </message>
    <message>
        <source>a confirmação tem um caractere sem forma Windows-1252</source>
        <translation>the confirmation has a character that has no Windows-1252 form</translation>
    </message>
    <message>
        <source>a confirmação tem mais de 1024 bytes</source>
        <translation>the confirmation is longer than 1024 bytes</translation>
    </message>
    <message>
        <source>Repita a nova senha: </source>
        <translation>Retype the new password: </translation>
    </message>
    <message>
        <source>falta a nova senha, repetida, na entrada padrão</source>
        <translation>no new password, typed again on standard input</translation>
    </message>
    <message>
        <source>a nova senha, repetida, tem um caractere sem forma Windows-1252</source>
        <translation>the new password, typed again has a character that has no Windows-1252 form</translation>
    </message>
    <message>
        <source>a nova senha, repetida, tem mais de 1024 bytes</source>
        <translation>the new password, typed again is longer than 1024 bytes</translation>
    </message>
    <message>
        <source>Senha: </source>
        <translation>Password: </translation>
    </message>
    <message>
        <source>falta a senha na entrada padrão</source>
        <translation>no password on standard input</translation>
    </message>
    <message>
        <source>a senha tem um caractere sem forma Windows-1252</source>
        <translation>the password has a character that has no Windows-1252 form</translation>
    </message>
    <message>
        <source>a senha tem mais de 1024 bytes</source>
        <translation>the password is longer than 1024 bytes</translation>
    </message>
    <message>
        <source>bloqueada</source>
        <translation>blocked</translation>
    </message>
    <message>
        <source>troca obrigatória</source>
        <translation>must change</translation>
    </message>
    <message>
        <source>vencida</source>
        <translation>expired</translation>
    </message>
    <message>
        <source>vencendo</source>
        <translation>expiring</translation>
    </message>
    <message>
        <source>válida</source>
        <translation>valid</translation>
    </message>
    <message>
        <source>troca</source>
        <translation>change</translation>
    </message>
    <message>
        <source>senha recusada</source>
        <translation>password refused</translation>
    </message>
    <message>
        <source>senha errada</source>
        <translation>wrong password</translation>
    </message>
    <message>
        <source>aviso</source>
        <translation>warning</translation>
    </message>
    <message>
        <source>bloqueio</source>
        <translation>block</translation>
    </message>
    <message>
        <source>redefinição</source>
        <translation>reset</translation>
    </message>
    <message>
        <source>desbloqueio</source>
        <translation>unblock</translation>
    </message>
    <message>
        <source>política mudada</source>
        <translation>policy changed</translation>
    </message>
    <message>
        <source>fechado sem uso</source>
        <translation>closed for want of use</translation>
    </message>
    <message>
        <source>ativa</source>
        <translation>active</translation>
    </message>
    <message>
        <source>Operador</source>
        <translation>Operator</translation>
    </message>
    <message>
        <source>Nome</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Permitido na filial</source>
        <translation>Permitted at the branch</translation>
    </message>
    <message>
        <source>Situação na filial</source>
        <translation>Standing at the branch</translation>
    </message>
    <message>
        <source>Senha</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Última troca</source>
        <translation>Last change</translation>
    </message>
    <message>
        <source>Último acesso</source>
        <translation>Last access</translation>
    </message>
    <message>
        <source>Trocada em</source>
        <translation>Replaced on</translation>
    </message>
    <message>
        <source>Como</source>
        <translation>How</translation>
    </message>
    <message>
        <source>Terminal</source>
        <translation>Terminal</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>User</translation>
    </message>
    <message>
        <source>--generate cria uma senha que cumpre o formato; --any não vai com ela</source>
        <translation>--generate makes a password that meets the picture; --any does not go with it</translation>
    </message>
    <message>
        <source>as duas novas senhas diferem; nada foi mudado</source>
        <translation>the two new passwords differ; nothing was changed</translation>
    </message>
    <message>
        <source>a senha provisória não pode ser feita: %1</source>
        <translation>no temporary password can be made: %1</translation>
    </message>
    <message>
        <source>a nova senha não cumpre o formato (pelo menos %1 caracteres); nada foi mudado (--any a grava mesmo assim)</source>
        <translation>the new password does not meet the picture (at least %1 characters); nothing was changed (--any sets it all the same)</translation>
    </message>
    <message>
        <source>a nova senha não cumpre o formato (pelo menos %1 maiúscula(s) e %2 dígito(s)); nada foi mudado (--any a grava mesmo assim)</source>
        <translation>the new password does not meet the picture (at least %1 capital(s) and %2 digit(s)); nothing was changed (--any sets it all the same)</translation>
    </message>
    <message>
        <source>a nova senha tem um caractere que nenhum terminal digita, na posição %1; nada foi mudado</source>
        <translation>the new password has a character no terminal types, at position %1; nothing was changed</translation>
    </message>
    <message>
        <source>uma senha vazia nunca é gravada; nada foi mudado</source>
        <translation>an empty password is never stored; nothing was changed</translation>
    </message>
    <message>
        <source>Senha provisória de %1: %2
O operador precisa trocá-la no próximo acesso.</source>
        <translation>Temporary password of %1: %2
The operator must change it at the next access.</translation>
    </message>
    <message>
        <source>Senha de %1 redefinida; o operador precisa trocá-la no próximo acesso.</source>
        <translation>Password of %1 reset; the operator must change it at the next access.</translation>
    </message>
    <message>
        <source>Situação da senha</source>
        <translation>Password state</translation>
    </message>
    <message>
        <source>Dias até vencer</source>
        <translation>Days left</translation>
    </message>
    <message>
        <source>Tentativas restantes</source>
        <translation>Attempts left</translation>
    </message>
    <message>
        <source>a senha do operador está bloqueada</source>
        <translation>the operator&apos;s password is blocked</translation>
    </message>
    <message>
        <source>o formulário não abriu</source>
        <translation>the form did not open</translation>
    </message>
    <message>
        <source>a troca falhou</source>
        <translation>the change failed</translation>
    </message>
    <message>
        <source>o formato está vazio; escreva um X por caractere, como XXXXXXXX[M1][N1]</source>
        <translation>the picture is empty; write one X per character, as XXXXXXXX[M1][N1]</translation>
    </message>
    <message>
        <source>o formato tem um espaço ou caractere de controle na posição %1; escreva-o sem espaços</source>
        <translation>the picture has a blank or control character at position %1; write it without blanks</translation>
    </message>
    <message>
        <source>o tamanho se escreve com um X por caractere, não com o número %1: XXXXXXXX pede 8 caracteres</source>
        <translation>the length is written as one X per character, not as the number %1: XXXXXXXX asks for 8 characters</translation>
    </message>
    <message>
        <source>o formato começa por uma etiqueta; o tamanho, um X por caractere, vem antes dela, como XXXXXXXX[M1][N1]</source>
        <translation>the picture starts with a tag; the length, one X per character, comes before it, as XXXXXXXX[M1][N1]</translation>
    </message>
    <message>
        <source>o tamanho se escreve só com X; &apos;%1&apos; na posição %2 não vale</source>
        <translation>the length is written with X only; &apos;%1&apos; at position %2 is not one</translation>
    </message>
    <message>
        <source>a etiqueta %1 vai em maiúsculas: [Mn] pede maiúsculas, [Nn] dígitos</source>
        <translation>the tag %1 is written in capitals: [Mn] asks for capitals, [Nn] for digits</translation>
    </message>
    <message>
        <source>a etiqueta %1 não existe; há só [Mn] (maiúsculas) e [Nn] (dígitos)</source>
        <translation>there is no tag %1; there are only [Mn] (capitals) and [Nn] (digits)</translation>
    </message>
    <message>
        <source>uma etiqueta dentro de outra em %1 (posição %2); feche cada uma com ] antes da próxima</source>
        <translation>a tag inside another at %1 (position %2); close each with ] before the next</translation>
    </message>
    <message>
        <source>a etiqueta %1 não se fecha com ]</source>
        <translation>the tag %1 is not closed with ]</translation>
    </message>
    <message>
        <source>um ] sem etiqueta na posição %1</source>
        <translation>a ] outside any tag at position %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; depois das etiquetas (posição %2): o tamanho vem antes delas, e depois só etiquetas</source>
        <translation>&apos;%1&apos; after the tags (position %2): the length comes before them, and only tags after</translation>
    </message>
    <message>
        <source>a etiqueta %1 não tem contagem; escreva, por exemplo, [M1]</source>
        <translation>the tag %1 has no count; write, for example, [M1]</translation>
    </message>
    <message>
        <source>a etiqueta %1 tem algo além de dígitos depois da letra; uma contagem por etiqueta, como [M1][N1]</source>
        <translation>the tag %1 holds more than digits after its letter; one count per tag, as [M1][N1]</translation>
    </message>
    <message>
        <source>a etiqueta %1 repete uma anterior; cada uma vai uma vez só</source>
        <translation>the tag %1 repeats an earlier one; each goes once only</translation>
    </message>
    <message>
        <source>a etiqueta %1 pede mais caracteres do que o tamanho, %2</source>
        <translation>the tag %1 asks for more characters than the length, %2</translation>
    </message>
    <message>
        <source>as etiquetas %1 pedem juntas mais caracteres do que o tamanho, %2</source>
        <translation>the tags %1 together ask for more characters than the length, %2</translation>
    </message>
    <message>
        <source>Senha aceita pela política.</source>
        <translation>Password accepted by the policy.</translation>
    </message>
    <message>
        <source>Senha aceita: o controle de senha está desligado para este operador, nenhuma regra se aplica.</source>
        <translation>Password accepted: password control is off for this operator, no rule applies.</translation>
    </message>
    <message>
        <source>Senha recusada: tem menos que o mínimo de %1 caracteres.</source>
        <translation>Password refused: it is shorter than the minimum of %1 characters.</translation>
    </message>
    <message>
        <source>Senha recusada: pede pelo menos %1 letra(s) maiúscula(s), de A a Z.</source>
        <translation>Password refused: at least %1 capital letter(s), A to Z, are needed.</translation>
    </message>
    <message>
        <source>Senha recusada: pede pelo menos %1 dígito(s).</source>
        <translation>Password refused: at least %1 digit(s) are needed.</translation>
    </message>
    <message>
        <source>Senha recusada: é igual a uma das %1 últimas senhas do operador.</source>
        <translation>Password refused: it is one of the operator&apos;s last %1 passwords.</translation>
    </message>
    <message>
        <source>Sem veredito: a política não pôde ser lida.</source>
        <translation>No verdict: the policy could not be read.</translation>
    </message>
    <message>
        <source>Controle de senha ligado: a política e o grupo principal do operador o ligam.</source>
        <translation>Password control on: the policy and the operator&apos;s main group turn it on.</translation>
    </message>
    <message>
        <source>Controle de senha desligado: o banco não tem a política (crie-a com policy set).</source>
        <translation>Password control off: the store has no policy (make one with policy set).</translation>
    </message>
    <message>
        <source>Controle de senha desligado: a política o desliga (--control N).</source>
        <translation>Password control off: the policy turns it off (--control N).</translation>
    </message>
    <message>
        <source>Controle de senha desligado para este operador: ele não tem grupo principal.</source>
        <translation>Password control off for this operator: it has no main group.</translation>
    </message>
    <message>
        <source>Controle de senha desligado para este operador: o grupo principal dele não liga o controle.</source>
        <translation>Password control off for this operator: its main group does not turn control on.</translation>
    </message>
    <message>
        <source>Controle de senha ligado pela política para os operadores cujo grupo principal o liga; desligado para os demais e para quem não tem grupo principal.</source>
        <translation>Password control on by the policy for the operators whose main group turns it on; off for the others and for those without a main group.</translation>
    </message>
    <message>
        <source>Tamanho mínimo: %1 caracteres.</source>
        <translation>Minimum length: %1 characters.</translation>
    </message>
    <message>
        <source>Tamanho mínimo: nenhum.</source>
        <translation>Minimum length: none.</translation>
    </message>
    <message>
        <source>Letras maiúsculas, de A a Z: pelo menos %1.</source>
        <translation>Capital letters, A to Z: at least %1.</translation>
    </message>
    <message>
        <source>Letras maiúsculas: nenhuma exigida.</source>
        <translation>Capital letters: none needed.</translation>
    </message>
    <message>
        <source>Dígitos: pelo menos %1.</source>
        <translation>Digits: at least %1.</translation>
    </message>
    <message>
        <source>Dígitos: nenhum exigido.</source>
        <translation>Digits: none needed.</translation>
    </message>
    <message>
        <source>O formato gravado, %1, tem uma contagem que não se lê: toda senha nova é recusada até corrigi-lo.</source>
        <translation>The stored picture, %1, has a count that cannot be read: every new password is refused until it is corrected.</translation>
    </message>
    <message>
        <source>Histórico: não pode repetir nenhuma das %1 últimas senhas.</source>
        <translation>History: none of the last %1 passwords may be used again.</translation>
    </message>
    <message>
        <source>Histórico: nenhum, senhas antigas podem voltar.</source>
        <translation>History: none, earlier passwords may come back.</translation>
    </message>
    <message>
        <source>Regras da nova senha (tamanho, maiúsculas, dígitos, histórico): nenhuma se aplica.</source>
        <translation>Rules of a new password (length, capitals, digits, history): none applies.</translation>
    </message>
    <message>
        <source>Bloqueio depois de %1 tentativas erradas.</source>
        <translation>Blocked after %1 wrong attempts.</translation>
    </message>
    <message>
        <source>Nunca bloqueia por tentativas erradas.</source>
        <translation>Never blocked for wrong attempts.</translation>
    </message>
    <message>
        <source>A senha vale %1 dias.</source>
        <translation>A password lasts %1 days.</translation>
    </message>
    <message>
        <source>A senha nunca vence.</source>
        <translation>A password never expires.</translation>
    </message>
    <message>
        <source>Aviso %1 dias antes de vencer.</source>
        <translation>Warning %1 days before it expires.</translation>
    </message>
    <message>
        <source>Sem aviso antes de vencer.</source>
        <translation>No warning before it expires.</translation>
    </message>
    <message>
        <source>O formulário fecha depois de %1 minutos sem uso.</source>
        <translation>The form closes after %1 minutes without use.</translation>
    </message>
    <message>
        <source>O formulário nunca fecha sozinho.</source>
        <translation>The form never closes by itself.</translation>
    </message>
    <message>
        <source>Situação</source>
        <translation>State</translation>
    </message>
    <message>
        <source>blocked não aceita código de operador</source>
        <translation>blocked takes no operator code</translation>
    </message>
    <message>
        <source>expiring não aceita código de operador</source>
        <translation>expiring takes no operator code</translation>
    </message>
    <message>
        <source>--within aceita um número inteiro de dias de 0 a 3650, não %1</source>
        <translation>--within takes a whole number of days from 0 to 3650, not %1</translation>
    </message>
    <message>
        <source>dê no máximo um código de operador</source>
        <translation>give at most one operator code</translation>
    </message>
    <message>
        <source>--since aceita uma data como AAAA-MM-DD, não %1</source>
        <translation>--since takes a date as YYYY-MM-DD, not %1</translation>
    </message>
    <message>
        <source>--limit aceita um número inteiro de 1 ou mais, não %1</source>
        <translation>--limit takes a whole number of 1 or more, not %1</translation>
    </message>
    <message>
        <source>Nº</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Quando</source>
        <translation>When</translation>
    </message>
    <message>
        <source>Evento</source>
        <translation>Event</translation>
    </message>
    <message>
        <source>Detalhe</source>
        <translation>Detail</translation>
    </message>
    <message>
        <source>--control aceita S ou N, não %1</source>
        <translation>--control takes S or N, not %1</translation>
    </message>
    <message>
        <source>sem conferir repetição</source>
        <translation>no repetition check</translation>
    </message>
    <message>
        <source>nunca bloqueia</source>
        <translation>never block</translation>
    </message>
    <message>
        <source>nunca vence</source>
        <translation>never expire</translation>
    </message>
    <message>
        <source>sem aviso</source>
        <translation>no warning</translation>
    </message>
    <message>
        <source>nunca fecha</source>
        <translation>never close</translation>
    </message>
    <message>
        <source>--web-digest aceita md5, argon2id ou none, não %1</source>
        <translation>--web-digest takes md5, argon2id or none, not %1</translation>
    </message>
    <message>
        <source>a chave do site deste terminal não pertence a este banco: copie site.key de um dos terminais dele para %1 (modo 0600)</source>
        <translation>this terminal&apos;s site key does not belong to this store: copy site.key from one of its terminals to %1 (mode 0600)</translation>
    </message>
    <message>
        <source>argon2id v%1 (%2 KiB, %3 passagens)</source>
        <translation>argon2id v%1 (%2 KiB, %3 passes)</translation>
    </message>
    <message>
        <source>Codificação atual</source>
        <translation>Current encoding</translation>
    </message>
    <message>
        <source>Codificações com custo no banco</source>
        <translation>Costed encodings in the store</translation>
    </message>
    <message>
        <source>Resumo para a web</source>
        <translation>Web digest</translation>
    </message>
    <message>
        <source>Mudou</source>
        <translation>Changed</translation>
    </message>
    <message>
        <source>Milissegundos por codificação</source>
        <translation>Milliseconds per encoding</translation>
    </message>
    <message>
        <source>o banco %1 já tem uma chave do site e este terminal não tem nenhuma: copie site.key de um dos terminais dele para %2 (modo 0600)</source>
        <translation>the store %1 already has a site key and this terminal holds none: copy site.key from one of its terminals to %2 (mode 0600)</translation>
    </message>
    <message>
        <source>o banco %1 tem operadores mas nenhuma impressão digital da chave do site: copie site.key de um dos terminais dele para %2 (modo 0600) e rode init de novo</source>
        <translation>the store %1 holds operators but no fingerprint of its site key: copy site.key from one of its terminals to %2 (mode 0600), then run init again</translation>
    </message>
    <message>
        <source>Banco %1 criado.</source>
        <translation>Store %1 created.</translation>
    </message>
    <message>
        <source>Banco %1 atualizado.</source>
        <translation>Store %1 updated.</translation>
    </message>
    <message>
        <source>Banco %1 já estava em dia.</source>
        <translation>Store %1 was already up to date.</translation>
    </message>
    <message>
        <source>Chave do site criada em %1 (guarde uma cópia).</source>
        <translation>Site key created in %1 (keep a copy).</translation>
    </message>
    <message>
        <source>Chave do site presente em %1.</source>
        <translation>Site key present in %1.</translation>
    </message>
    <message>
        <source>Dados de demonstração acrescentados.</source>
        <translation>Demo data added.</translation>
    </message>
    <message>
        <source>Dados de demonstração já presentes.</source>
        <translation>Demo data already present.</translation>
    </message>
    <message>
        <source>policy explain aceita no máximo um código de operador</source>
        <translation>policy explain takes at most one operator code</translation>
    </message>
    <message>
        <source>Operador %1:</source>
        <translation>Operator %1:</translation>
    </message>
    <message>
        <source>O banco não tem política de senhas; crie-a com policy set.</source>
        <translation>The store has no password policy; make one with policy set.</translation>
    </message>
    <message>
        <source>Controle de senha</source>
        <translation>Password control</translation>
    </message>
    <message>
        <source>Formato da senha</source>
        <translation>Password picture</translation>
    </message>
    <message>
        <source>Senhas no histórico</source>
        <translation>Passwords in the history</translation>
    </message>
    <message>
        <source>Tentativas até o bloqueio</source>
        <translation>Attempts before the block</translation>
    </message>
    <message>
        <source>Validade (dias)</source>
        <translation>Expiry (days)</translation>
    </message>
    <message>
        <source>Aviso (dias antes)</source>
        <translation>Warning (days before)</translation>
    </message>
    <message>
        <source>Minutos sem uso até fechar</source>
        <translation>Idle minutes before closing</translation>
    </message>
    <message>
        <source>comando de policy desconhecido %1</source>
        <translation>unknown policy command %1</translation>
    </message>
    <message>
        <source>encoding show não aceita mais nada</source>
        <translation>encoding show takes nothing more</translation>
    </message>
    <message>
        <source>comando de encoding desconhecido %1; use show ou set</source>
        <translation>unknown encoding command %1; use show or set</translation>
    </message>
    <message>
        <source>encoding set aceita argon2id ou hmac</source>
        <translation>encoding set takes argon2id or hmac</translation>
    </message>
    <message>
        <source>encoding set hmac não aceita custo</source>
        <translation>encoding set hmac takes no cost</translation>
    </message>
    <message>
        <source>encoding set aceita argon2id ou hmac, não %1</source>
        <translation>encoding set takes argon2id or hmac, not %1</translation>
    </message>
    <message>
        <source>digests não aceita argumento</source>
        <translation>digests takes no argument</translation>
    </message>
    <message>
        <source>Onde</source>
        <translation>Where</translation>
    </message>
    <message>
        <source>Codificação</source>
        <translation>Encoding</translation>
    </message>
    <message>
        <source>Quantos</source>
        <translation>How many</translation>
    </message>
    <message>
        <source>operadores</source>
        <translation>operators</translation>
    </message>
    <message>
        <source>histórico</source>
        <translation>history</translation>
    </message>
    <message>
        <source>resumo para a web</source>
        <translation>web digest</translation>
    </message>
    <message>
        <source>nenhum</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Codificação atual: %1; resumo para a web: %2.</source>
        <translation>Current encoding: %1; web digest: %2.</translation>
    </message>
    <message>
        <source>param-file precisa de --branch e --schema</source>
        <translation>param-file needs --branch and --schema</translation>
    </message>
    <message>
        <source>os valores do arquivo de parâmetros têm no máximo 20 caracteres Windows-1252</source>
        <translation>parameter values take at most 20 Windows-1252 characters</translation>
    </message>
    <message>
        <source>Arquivo de parâmetros gravado em %1.</source>
        <translation>Parameter file written to %1.</translation>
    </message>
    <message>
        <source>a opção %1 precisa de um valor</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>a opção %1 aceita um número inteiro de 0 a 999 (0: %2), não %3</source>
        <translation>%1 takes a whole number from 0 to 999 (0: %2), not %3</translation>
    </message>
    <message>
        <source>o banco %1 não tem as tabelas do controle de senhas; crie-as com &apos;controlesenha init&apos;</source>
        <translation>the store %1 has no password-control tables; create them with &apos;controlesenha init&apos;</translation>
    </message>
    <message>
        <source>a chave do site deste terminal não pertence a este banco; copie a chave de um dos terminais dele para %1 (modo 0600)</source>
        <translation>this terminal&apos;s site key does not belong to this store; copy the site key of one of its terminals to %1 (mode 0600)</translation>
    </message>
    <message>
        <source>o código do operador tem um caractere sem forma Windows-1252</source>
        <translation>the operator code has a character without a Windows-1252 form</translation>
    </message>
    <message>
        <source>o código do operador está vazio</source>
        <translation>the operator code is empty</translation>
    </message>
    <message>
        <source>o código do operador %1 não pode ter espaços, aspas nem ponto e vírgula</source>
        <translation>the operator code %1 may not hold blanks, quotes or semicolons</translation>
    </message>
    <message>
        <source>o código do operador %1 tem mais de 12 caracteres</source>
        <translation>the operator code %1 is longer than 12 characters</translation>
    </message>
    <message>
        <source>não há operador %1</source>
        <translation>there is no operator %1</translation>
    </message>
    <message>
        <source>o valor de %1 tem um caractere sem forma Windows-1252</source>
        <translation>%1 has a character without a Windows-1252 form</translation>
    </message>
    <message>
        <source>a opção %1 aceita no máximo 20 caracteres Windows-1252, não %2</source>
        <translation>%1 takes at most 20 Windows-1252 characters, not %2</translation>
    </message>
    <message>
        <source>a opção %1 aceita um número inteiro de %2 a %3, não %4</source>
        <translation>%1 takes a whole number from %2 to %3, not %4</translation>
    </message>
    <message>
        <source>ativo</source>
        <translation>active</translation>
    </message>
    <message>
        <source>inativo</source>
        <translation>inactive</translation>
    </message>
    <message>
        <source>o formato tem mais de %1 caracteres</source>
        <translation>the picture is longer than %1 characters</translation>
    </message>
    <message>
        <source>Operador %1 bloqueado.</source>
        <translation>Operator %1 blocked.</translation>
    </message>
    <message>
        <source>O operador %1 já estava bloqueado; nada mudou.</source>
        <translation>Operator %1 was already blocked; nothing changed.</translation>
    </message>
    <message>
        <source>Operador %1 desbloqueado.</source>
        <translation>Operator %1 unblocked.</translation>
    </message>
    <message>
        <source>O operador %1 não estava bloqueado; nada mudou.</source>
        <translation>Operator %1 was already unblocked; nothing changed.</translation>
    </message>
    <message>
        <source>o operador está desativado</source>
        <translation>the operator is disabled</translation>
    </message>
    <message>
        <source>Senha recusada: %1.</source>
        <translation>Password refused: %1.</translation>
    </message>
    <message>
        <source>policy set precisa de --control, --picture, --depth, --errors, --expiry-days, --warn-days, --idle-minutes, --web-digest, --blocklist, --max-repeat, --max-sequence, --min-different, --history-days ou --min-age-hours</source>
        <translation>policy set needs --control, --picture, --depth, --errors, --expiry-days, --warn-days, --idle-minutes, --web-digest, --blocklist, --max-repeat, --max-sequence, --min-different, --history-days or --min-age-hours</translation>
    </message>
</context>
</TS>
