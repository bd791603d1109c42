#pragma once

#include "data/models/journal_entry_model.h"
#include "presentation/record_screen_state.h"

#include <QVariantList>
#include <optional>

// State of the journal entry details screen ("/journal-entries/:id"): loads the entry, tells
// whether its totals balance and deletes it. A failed load shows the error with a retry; no
// stand-in entry is ever shown. A reload (after the editor closed) keeps the entry shown.
class JournalEntryDetailsState : public RecordScreenState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit JournalEntryDetailsState(QObject *parent = nullptr);

    // What the screen shows of the loaded entry (empty before): id, entryNumber, status,
    // dateText (the local day as "5/1/2026"), description, lines (maps of accountCode,
    // accountName, debit, credit, debitText, creditText), totalDebitText, totalCreditText,
    // differenceText, balanced, and reference and notes only when present.
    QVariantMap record() const override;
    bool hasRecord() const override { return m_entry.has_value(); }
    const std::optional<JournalEntryModel> &entry() const { return m_entry; }
    bool balanced() const { return m_entry && isBalanced(m_entry->totalDebit, m_entry->totalCredit); }

    // Totals balance when they are the same amount of money (rounded to cents); two zero
    // totals balance here.
    static bool isBalanced(double totalDebit, double totalCredit);

protected:
    QCoro::Task<> load() override;
    std::optional<Removal> removal() override;
    void clearRecord() override { m_entry.reset(); }

private:
    std::optional<JournalEntryModel> m_entry;
};
