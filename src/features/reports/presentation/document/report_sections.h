#pragma once

#include "features/reports/domain/report_figures.h"

#include <QList>
#include <QString>
#include <QStringList>

// The report as blocks of rows of text in one language: what the CSV file writes and the PDF
// page draws, so both say the same. Amounts are plain numbers with two decimals ("1234.50"),
// counts whole numbers; labels come from the localization table of `language`.
namespace ReportSections {

struct Section {
    QString title;
    QStringList header; // empty for a block of label and value
    QList<QStringList> rows;
    // Columns holding numbers (aligned at the end).
    int firstNumberColumn = 1;
};

// The text of `key` in `language` (the key itself when the table has none).
QString label(const QString &language, const QString &key);
// "draft", "paid", ... worded; a status the table does not know stays as the record has it.
QString statusLabel(const QString &language, const QString &status);
// "cash", ... worded; "other" is the methods outside the four known ones.
QString methodLabel(const QString &language, const QString &method);
// "1234.50".
QString amount(double value);
// "15%", "7.5%".
QString rate(double percent);
// "09:00" for an hour, "5/1" for a day.
QString bucketLabel(const ReportFigures::Bucket &bucket);

// Sales, by status, payments received and issued, the net, the VAT summary, the top items by
// amount and by quantity, and the chart's figures, in that order.
QList<Section> build(const ReportFigures &figures, const QString &language);

} // namespace ReportSections
