#pragma once

#include "core/registry/provider_registry.h"

#include <QString>

// Registry entries of the customers, items and statement screens.

// The statement file the statement screen reads: the one shipped with the application. Tests
// and benchmarks override it with a file of their own.
extern const Provider<QString> statementJournalPathProvider;
