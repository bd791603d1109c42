#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Dates as ICU writes the "yMMMd" skeleton for the locale "ar" (its month names and digits),
// whatever language the interface is in. The date's own calendar fields are used.
class DateFormatter {
public:
    static QString formatDate(const QDateTime &date);
    static QString formatDate(const QDate &date);
    // The day in plain numbers, day/month/year without leading zeros: "5/1/2026" (the editors'
    // date fields and the details' date rows); empty for no day.
    static QString numericDay(const QDate &day);
    // Builds the format ahead of the first date shown: that takes ICU several milliseconds
    // (its locale data and pattern generator, once per process). Safe from any thread; the
    // format itself is used on the interface thread only.
    static void prepare();
    // prepare() on a pool thread, started once per process: a screen that shows dates calls it
    // as it begins to load, so that its first dates find the format built.
    static void prepareInBackground();
};

// Money in the "ar" currency pattern with the symbol "ر.س ": a right-to-left mark, "-" for
// negatives, Latin digits grouped by ",", "." and exactly two decimals, a no-break space, then the
// symbol (with its own trailing space). Fixed whatever language the interface is in.
class CurrencyFormatter {
public:
    static constexpr char16_t kSymbol[] = u"\u0631.\u0633 ";
    static QString format(double amount);
};

// The formatters for QML: Formatters.formatDate(date), Formatters.formatCurrency(amount).
class Formatters : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit Formatters(QObject *parent = nullptr);
    Q_INVOKABLE QString formatDate(const QDateTime &date) const { return DateFormatter::formatDate(date); }
    Q_INVOKABLE QString formatCurrency(double amount) const { return CurrencyFormatter::format(amount); }
    // The message key of an amount field holding `text` ("" when the text may stand).
    Q_INVOKABLE QString amountError(const QString &text) const;
};
