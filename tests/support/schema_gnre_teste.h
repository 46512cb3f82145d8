#pragma once
// The published GNRE batch schema (version 2.00), as the portal expects its files side by side.
#include <QString>

// The batch schema's file; its folder holds the groups it includes.
QString SchemaLoteGnre();
