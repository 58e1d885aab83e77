// A host routine that writes its own SQL: the check must name it.
void leak(Connection& c) {
    c.execute("SELECT 1 FOR UPDATE");
}
