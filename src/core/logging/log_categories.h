#pragma once

#include <QLoggingCategory>

// One logging category per area. Failures dropped on purpose are logged at warning level, so a
// run leaves a trace of them. A log line never carries a token, a password or a request body:
// log the kind of failure and its text (the API client's texts are redacted).
Q_DECLARE_LOGGING_CATEGORY(lcApi)  // tallyvane.api: the back-end client
Q_DECLARE_LOGGING_CATEGORY(lcSync) // tallyvane.sync: the synchroniser
Q_DECLARE_LOGGING_CATEGORY(lcDb)   // tallyvane.db: the local store
Q_DECLARE_LOGGING_CATEGORY(lcAuth) // tallyvane.auth: sign-in, sign-out, secure storage
Q_DECLARE_LOGGING_CATEGORY(lcUi)   // tallyvane.ui: screens and their state holders
