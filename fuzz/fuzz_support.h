#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// What every fuzz target shares: a quiet, fixed environment and a check that ends the run.
namespace FuzzSupport {

// Readers log the rows they leave out; thousands of lines a second would only slow the run.
// Fatal messages still end it.
inline void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

// Local times in a zone without daylight saving, as in the unit tests, so that a local time
// written and read again is the same instant.
inline void setUp() {
    qputenv("TZ", "Asia/Riyadh");
    qInstallMessageHandler(quietMessages);
}

// An invariant that does not hold: say which, and end the run as a crash (libFuzzer keeps the
// input).
[[noreturn]] inline void fail(const char *what, const QString &detail = QString()) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

inline void check(bool holds, const char *what, const QString &detail = QString()) {
    if (!holds)
        fail(what, detail);
}

// The input as the readers get it from a file or an answer: UTF-8 (invalid sequences become
// replacement characters, as QString::fromUtf8 makes them everywhere else).
inline QString text(const uint8_t *data, size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzSupport

#define TALLYVANE_FUZZ_INIT                                                                                  \
    extern "C" int LLVMFuzzerInitialize(int *, char ***) {                                                   \
        FuzzSupport::setUp();                                                                                \
        return 0;                                                                                            \
    }
