#pragma once
// The money domain MOEDA, which money columns are declared with; created before any table that uses it.

// Creates the domain through Bdfb when the database doesn't have it yet.
void CriaDominioMoeda();
