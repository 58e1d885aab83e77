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
