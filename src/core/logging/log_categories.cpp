/*
 * Defines the logging categories with the names that filter rules match.
 */
#include "log_categories.h"

Q_LOGGING_CATEGORY(lcApi, "tallyvane.api")
Q_LOGGING_CATEGORY(lcSync, "tallyvane.sync")
Q_LOGGING_CATEGORY(lcDb, "tallyvane.db")
Q_LOGGING_CATEGORY(lcAuth, "tallyvane.auth")
Q_LOGGING_CATEGORY(lcUi, "tallyvane.ui")
