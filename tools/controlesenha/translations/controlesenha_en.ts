<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pt_BR">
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
        <source>a senha é comum demais ou contém o código, o nome do operador ou uma palavra proibida</source>
        <translation>the password is too common, or holds the operator&apos;s code or name or a refused word</translation>
    </message>
    <message>
        <source>a palavra deve ter de 1 a 60 caracteres Windows-1252, sem controles, não %1</source>
        <translation>a word takes 1 to 60 Windows-1252 characters without control characters, not %1</translation>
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
</context>
</TS>
