<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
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
</TS>
