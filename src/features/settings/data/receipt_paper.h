#pragma once

#include <QCoroTask>
#include <QString>

class PreferenceStore;

// The width of the receipt paper the till's printer takes: 80 mm (72 mm printed) or 58 mm (48 mm
// printed). Kept with the application's preferences as "80" or "58"; nothing stored, or anything
// else, is 80 mm. The invoice's receipt and the day-end summary are laid out for it.
enum class ReceiptPaper { Mm80, Mm58 };

namespace ReceiptPapers {

inline const QString kKey = QStringLiteral("receipt_paper_width");

QString code(ReceiptPaper paper);
ReceiptPaper fromCode(const QString &code);

// The paper's width and the part of it a printer reaches, in millimetres.
qreal widthMm(ReceiptPaper paper);
qreal printableMm(ReceiptPaper paper);

// Through the preference store; throw AppException when it cannot be read or written.
QCoro::Task<ReceiptPaper> read(PreferenceStore *store);
QCoro::Task<> write(PreferenceStore *store, ReceiptPaper paper);
// The paper chosen in the settings of the current registry; 80 mm (with a warning) when the
// preferences cannot be read, as a slip on the wider paper still prints.
QCoro::Task<ReceiptPaper> chosen();

} // namespace ReceiptPapers
