/*
 * Sets ChoiceSetting up for the receipt paper width, with a normaliser that turns any text but
 * "58" into "80".
 */
#include "receipt_paper_setting.h"

#include "features/settings/data/receipt_paper.h"

ReceiptPaperSetting::ReceiptPaperSetting(QObject *parent)
    : ChoiceSetting(
          ReceiptPapers::kKey,
          [](const QString &code) { return ReceiptPapers::code(ReceiptPapers::fromCode(code)); },
          QStringLiteral("receipt_paper_save_failed"), parent) {}

QStringList ReceiptPaperSetting::codes() {
    return {ReceiptPapers::code(ReceiptPaper::Mm80), ReceiptPapers::code(ReceiptPaper::Mm58)};
}

// "58" gives receipt_paper_58; an empty or unknown code gives receipt_paper_80.
QString ReceiptPaperSetting::nameKey(const QString &code) {
    return QStringLiteral("receipt_paper_") + ReceiptPapers::code(ReceiptPapers::fromCode(code));
}
