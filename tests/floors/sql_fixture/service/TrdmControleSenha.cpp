// The data module's own statement, word for word: the check lets it be.
TrdmControleSenha::TrdmControleSenha()
    : adqValoper(adcControleSenha, QStringLiteral("adqValoper"),
                 {
                     "SELECT",
                     "   OP.CDOPERADOR",
                     "FROM",
                     "   OPERADOR OP",
                 }),
      // Another statement in the same file is the store's to write.
      lockedOperatorRow(adcControleSenha, QStringLiteral("lockedOperatorRow"),
                        {"SELECT CDOPERADOR FROM OPERADOR FOR UPDATE"}) {}
