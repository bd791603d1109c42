#pragma once

#include <QString>
#include <exception>

// The textual form of any caught error: "Exception: ..." for plain errors, the transport
// error's own form, "Failure.kind(...)" for a failure, what() for other standard exceptions.
QString errorText(const std::exception_ptr &error);

// True when the error means that the back end could not be reached: a transport error of a
// connection or time-out kind, or any error whose text carries one of the connection patterns
// (so a failure re-worded as text is still recognised).
bool isConnectionError(const std::exception_ptr &error);

// What an editor shows when the back end accepted a record but this computer could not queue
// it (a full disk, a read-only or damaged store): the localized `saved_not_kept_locally` text
// with the error's own message (without "Exception: ") in place of "{error}".
QString savedButNotKeptText(const std::exception_ptr &error);

// The message of a failed action: the connection text for an unreachable back end (a refused
// connection or a time-out), the back end's own "message" or "error" from its answer, else the
// text of `fallbackKey`.
QString actionFailureText(const std::exception_ptr &error, const QString &fallbackKey);
