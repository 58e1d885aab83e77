<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
<context>
    <name>AlterarSenha</name>
    <message>
        <source>O texto digitado tem um caractere que não pode fazer parte de uma senha. O campo não foi alterado.</source>
        <translation>The text typed has a character that cannot be part of a password. The field was not changed.</translation>
    </message>
</context>
<context>
    <name>MessageBoxSink</name>
    <message>
        <source>Alterar Senha</source>
        <translation>Change Password</translation>
    </message>
</context>
<context>
    <name>TfrmAlterarSenha</name>
    <message>
        <source>Alterar Senha</source>
        <translation>Change Password</translation>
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
        <source>Senha Atual</source>
        <translation>Old Password</translation>
    </message>
    <message>
        <source>Nova Senha</source>
        <translation>New Password</translation>
    </message>
    <message>
        <source>Confirmar Senha</source>
        <translation>Confirmation</translation>
    </message>
</context>
<context>
    <name>cs::host::TouchKeyboard</name>
    <message>
        <source>Teclado</source>
        <translation>Keyboard</translation>
    </message>
    <message>
        <source>Maiúsculas desligadas</source>
        <translation>Capitals off</translation>
    </message>
    <message>
        <source>Próxima letra maiúscula</source>
        <translation>Next letter a capital</translation>
    </message>
    <message>
        <source>Maiúsculas travadas</source>
        <translation>Capitals locked</translation>
    </message>
</context>
<context>
    <name>msgPadrao</name>
    <message>
        <source>Senha atual informada está incorreta.</source>
        <translation>The current password given is wrong.</translation>
    </message>
    <message>
        <source>Operação bloqueada. Senha deve ser informada.</source>
        <translation>Operation blocked. The password must be given.</translation>
    </message>
    <message>
        <source>Confirmação da senha não coincide, digite novamente.</source>
        <translation>The confirmation does not match the password; type it again.</translation>
    </message>
    <message>
        <source>A senha deve ter no mínimo %S dígitos.</source>
        <translation>The password must have at least %S characters.</translation>
    </message>
    <message>
        <source>A nova senha não pode ser igual às %s senhas anteriores.</source>
        <translation>The new password cannot be the same as any of the %s previous passwords.</translation>
    </message>
    <message>
        <source>A nova senha não pode ser igual a última senha.</source>
        <translation>The new password cannot be the same as the last password.</translation>
    </message>
    <message>
        <source>A nova senha deve conter no minimo %s caracter(es) sendo %s letra(s) maiúscula(s) e %s número(s).</source>
        <translation>The new password must have at least %s character(s), of which %s capital letter(s) and %s digit(s).</translation>
    </message>
    <message>
        <source>Este é o seu primeiro acesso ao sistema. Favor alterar a senha de login.</source>
        <translation>This is your first access to the system. Please change your login password.</translation>
    </message>
    <message>
        <source>Acesso Bloqueado! Contate o administrador do sistema.</source>
        <translation>Access Blocked! Contact the system administrator.</translation>
    </message>
    <message>
        <source>Na próxima tentativa de login com uma senha incorreta, o acesso do operador será bloqueado.</source>
        <translation>At the next login attempt with a wrong password, the operator&apos;s access will be blocked.</translation>
    </message>
    <message>
        <source>Mínimo de %s caracteres</source>
        <translation>At least %s characters</translation>
    </message>
    <message>
        <source>%s letra(s) maiúscula(s)</source>
        <translation>%s capital letter(s)</translation>
    </message>
    <message>
        <source>%s número(s)</source>
        <translation>%s digit(s)</translation>
    </message>
    <message>
        <source>Diferente das %s últimas</source>
        <translation>Not one of the last %s</translation>
    </message>
    <message>
        <source>Diferente da última senha</source>
        <translation>Not the last password</translation>
    </message>
    <message>
        <source>Confirmação confere</source>
        <translation>Confirmation matches</translation>
    </message>
    <message>
        <source>A senha foi alterada em outro terminal enquanto esta alteração era confirmada. Nada foi gravado; informe a senha atual novamente.</source>
        <translation>The password was changed at another terminal while this change was being confirmed. Nothing was stored; type the current password again.</translation>
    </message>
    <message>
        <source>A chave de segurança deste terminal não pertence a este banco de senhas. Nenhuma senha pode ser conferida aqui; avise o administrador do sistema.</source>
        <translation>This terminal&apos;s site key does not belong to this password store. No password can be checked here; tell the system administrator.</translation>
    </message>
    <message>
        <source>Sua senha expira em %s dia(s).</source>
        <translation>Your password expires in %s day(s).</translation>
    </message>
    <message>
        <source>Sua senha expirou: cadastre uma nova.</source>
        <translation>Your password has expired: choose a new one.</translation>
    </message>
    <message>
        <source>Senha provisória: cadastre uma nova senha.</source>
        <translation>Temporary password: choose a new one.</translation>
    </message>
    <message>
        <source>Primeiro acesso: cadastre uma nova senha.</source>
        <translation>First access: choose a new password.</translation>
    </message>
    <message>
        <source>A nova senha tem, na posição %s, um caractere que o terminal não digita.</source>
        <translation>The new password has, at position %s, a character the terminal cannot type.</translation>
    </message>
    <message>
        <source>Operador %s não cadastrado.</source>
        <translation>Operator %s is not registered.</translation>
    </message>
    <message>
        <source>Senha bloqueada: chame o administrador.</source>
        <translation>Password blocked: call the administrator.</translation>
    </message>
    <message>
        <source>Operador desativado: chame o administrador.</source>
        <translation>Operator disabled: call the administrator.</translation>
    </message>
    <message>
        <source>Restam %s tentativa(s) antes do bloqueio.</source>
        <translation>%s attempt(s) left before the block.</translation>
    </message>
    <message>
        <source>Senha alterada com sucesso.</source>
        <translation>Password changed.</translation>
    </message>
    <message>
        <source>Sem uso: o formulário fecha em %s s.</source>
        <translation>Not in use: the form closes in %s s.</translation>
    </message>
    <message>
        <source>O código do operador não foi informado.</source>
        <translation>No operator code was given.</translation>
    </message>
    <message>
        <source>O banco de senhas não respondeu como esperado. Tente de novo; se continuar, avise o administrador do sistema.</source>
        <translation>The password store did not answer as expected. Try again; if it goes on, tell the system administrator.</translation>
    </message>
    <message>
        <source>O controle de senhas falhou. Avise o administrador do sistema.</source>
        <translation>Password control failed. Tell the system administrator.</translation>
    </message>
    <message>
        <source>A nova senha é comum demais ou contém o código, o nome do operador ou uma palavra proibida. Escolha outra.</source>
        <translation>The new password is too common, or holds the operator&apos;s code or name or a refused word. Choose another.</translation>
    </message>
    <message>
        <source>A nova senha não pode ter mais de %s caracteres iguais seguidos.</source>
        <translation>The new password may not have more than %s identical characters in a row.</translation>
    </message>
    <message>
        <source>A nova senha não pode ter uma sequência (como 1234 ou abcd) de mais de %s caracteres.</source>
        <translation>The new password may not have a sequence (such as 1234 or abcd) of more than %s characters.</translation>
    </message>
    <message>
        <source>Até %s iguais seguidos</source>
        <translation>At most %s alike in a row</translation>
    </message>
    <message>
        <source>Sequências de até %s</source>
        <translation>Sequences of at most %s</translation>
    </message>
    <message>
        <source>Não é senha comum</source>
        <translation>Not a common password</translation>
    </message>
    <message>
        <source>A nova senha deve ter pelo menos %s caractere(s) que a senha atual não tem.</source>
        <translation>The new password must hold at least %s character(s) that the current password does not.</translation>
    </message>
    <message>
        <source>A nova senha foi usada nos últimos %s dia(s). Escolha outra.</source>
        <translation>The new password was used in the last %s day(s). Choose another.</translation>
    </message>
    <message>
        <source>A senha foi alterada há pouco. Tente de novo em %s hora(s).</source>
        <translation>The password was changed a short while ago. Try again in %s hour(s).</translation>
    </message>
</context>
</TS>
