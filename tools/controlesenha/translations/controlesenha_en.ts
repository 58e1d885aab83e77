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
</TS>
