#pragma once

#include "data/models/journal_entry_model.h"
#include "presentation/screen_state.h"

#include <QVariantList>
#include <optional>

// State of the journal entry details screen ("/journal-entries/:id"): loads the entry, tells
// whether its totals balance and deletes it. A failed load shows the error with a retry; no
// stand-in entry is ever shown.
class JournalEntryDetailsState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(QString entryNumber READ entryNumber NOTIFY entryChanged)
    Q_PROPERTY(QString status READ status NOTIFY entryChanged)
    // The local calendar day of the entry's date as day/month/year without leading zeros.
    Q_PROPERTY(QString dateText READ dateText NOTIFY entryChanged)
    Q_PROPERTY(QString description READ description NOTIFY entryChanged)
    Q_PROPERTY(bool hasReference READ hasReference NOTIFY entryChanged)
    Q_PROPERTY(QString reference READ reference NOTIFY entryChanged)
    Q_PROPERTY(bool hasNotes READ hasNotes NOTIFY entryChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY entryChanged)
    // One map per line: accountCode, accountName, debit, credit, debitText, creditText.
    Q_PROPERTY(QVariantList lines READ lines NOTIFY entryChanged)
    Q_PROPERTY(QString totalDebitText READ totalDebitText NOTIFY entryChanged)
    Q_PROPERTY(QString totalCreditText READ totalCreditText NOTIFY entryChanged)
    Q_PROPERTY(QString differenceText READ differenceText NOTIFY entryChanged)
    Q_PROPERTY(bool balanced READ balanced NOTIFY entryChanged)
    Q_PROPERTY(bool deleting READ deleting NOTIFY deletingChanged)

public:
    explicit JournalEntryDetailsState(QObject *parent = nullptr);

    QString entryId() const { return m_entryId; }
    void setEntryId(const QString &id);
    const std::optional<JournalEntryModel> &entry() const { return m_entry; }

    QString entryNumber() const { return m_entry ? m_entry->entryNumber : QString(); }
    QString status() const { return m_entry ? m_entry->status : QString(); }
    QString dateText() const;
    QString description() const { return m_entry ? m_entry->description : QString(); }
    bool hasReference() const { return m_entry && m_entry->reference; }
    QString reference() const { return hasReference() ? *m_entry->reference : QString(); }
    bool hasNotes() const { return m_entry && m_entry->notes; }
    QString notes() const { return hasNotes() ? *m_entry->notes : QString(); }
    QVariantList lines() const;
    QString totalDebitText() const;
    QString totalCreditText() const;
    QString differenceText() const;
    bool balanced() const;
    bool deleting() const { return m_deleting; }

    // Deletes the entry at the back end (after the page's confirmation); `deleted()` on success.
    Q_INVOKABLE void deleteEntry();
    QCoro::Task<> deleteEntryAndWait();

    // Totals balance when they are the same amount of money (rounded to cents); two zero
    // totals balance here.
    static bool isBalanced(double totalDebit, double totalCredit);
    // Day/month/year of the local calendar day, without leading zeros.
    static QString dayText(const QDateTime &date);

signals:
    void entryIdChanged();
    void entryChanged();
    void deletingChanged();
    void deleted();

protected:
    QCoro::Task<> load() override;

private:
    QString m_entryId;
    std::optional<JournalEntryModel> m_entry;
    bool m_deleting = false;
};
