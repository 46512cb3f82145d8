#pragma once
// Key generators for tests that empty their tables and name the keys they expect: each test starts with
// every generator at its column's highest key, as a database whose tables were just emptied would have it.

// Every key generator back at its column's highest key (the next key is that plus one).
void RecomecaGeradoresTeste();
// Registers RecomecaGeradoresTeste at the start of every test of the binary; for a static initialiser.
bool RecomecaGeradoresACadaTeste();
