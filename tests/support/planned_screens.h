#pragma once

#include <QStringList>

// Screens the route table names that are not built yet: their routes show the placeholder page.
// Take a file off this list when its screen is built (the router test fails until then).
inline const QStringList kPlannedScreens = {};
