#pragma once

#include "data/models/journal_entry_model.h"
#include "presentation/screen_state.h"

#include <QAbstractListModel>
#include <QCborMap>
#include <QDate>
#include <QJsonObject>

// The editor's lines with the texts of their amount fields: each line keeps what was typed into
// its own fields.
class JournalEntryLinesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { LineIdRole = Qt::UserRole + 1, AccountNameRole, DebitTextRole, CreditTextRole };
    Q_ENUM(Role)

    struct Row {
        JournalEntryLine line;
        QString debitText;
        QString creditText;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return m_rows; }
    void append(Row row);
    void remove(int index);
    void replace(int index, Row row);
    void reset(QList<Row> rows);

private:
    QList<Row> m_rows;
};

// State of the journal entry editor: add mode ("/journal-entries/add", two empty lines) or edit
// mode ("/journal-entries/edit/:id", loaded from the back end). Saving refuses an entry whose
// totals differ (in cents) or are zero, sends it, queues the back end's answer for the
// synchroniser and asks the page to leave (`finished()`).
class JournalEntryEditor : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY entryIdChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY formChanged)
    Q_PROPERTY(QString reference READ reference WRITE setReference NOTIFY formChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY formChanged)
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY formChanged)
    // The held date's local calendar day (day/month/year without leading zeros) and as a date.
    Q_PROPERTY(QString dateText READ dateText NOTIFY formChanged)
    Q_PROPERTY(JournalEntryLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY totalsChanged)
    Q_PROPERTY(QString totalDebitText READ totalDebitText NOTIFY totalsChanged)
    Q_PROPERTY(QString totalCreditText READ totalCreditText NOTIFY totalsChanged)
    Q_PROPERTY(QString differenceText READ differenceText NOTIFY totalsChanged)
    Q_PROPERTY(bool balanced READ isBalanced NOTIFY totalsChanged)

public:
    explicit JournalEntryEditor(QObject *parent = nullptr);

    QString entryId() const { return m_entryId; }
    void setEntryId(const QString &id);
    bool editMode() const { return !m_entryId.isEmpty(); }
    bool saving() const { return m_saving; }
    QString description() const { return m_description; }
    void setDescription(const QString &text);
    QString reference() const { return m_reference; }
    void setReference(const QString &text);
    QString notes() const { return m_notes; }
    void setNotes(const QString &text);
    QString descriptionError() const { return m_descriptionError; }
    QString dateText() const;
    QDate day() const { return m_date.toLocalTime().date(); }
    QDateTime date() const { return m_date; }
    JournalEntryLinesModel *lines() { return &m_lines; }
    int lineCount() const { return int(m_lines.rows().size()); }

    double totalDebit() const;
    double totalCredit() const;
    // The totals are the same amount of money (in cents) and the debit total is above zero.
    bool isBalanced() const;
    // Whether a line holds an amount that is not finite ("1e400"): its field says so, the save stops.
    bool amountsRefused() const;
    QString totalDebitText() const;
    QString totalCreditText() const;
    QString differenceText() const;

    Q_INVOKABLE void addLine();
    // Only while there are more than two lines.
    Q_INVOKABLE void removeLine(int index);
    // The account text becomes both the code and the name.
    Q_INVOKABLE void setAccount(int index, const QString &text);
    // The typed amount on one side; the other side becomes 0 and its field empty.
    Q_INVOKABLE void setDebitText(int index, const QString &text);
    Q_INVOKABLE void setCreditText(int index, const QString &text);
    // A day picked in the date picker: local midnight of that day.
    void pickDay(const QDate &day);
    Q_INVOKABLE void pickDate(int year, int month, int day) { pickDay(QDate(year, month, day)); }

    Q_INVOKABLE void save();
    QCoro::Task<> saveAndWait();
    // The body sent to the back end ("entry_number" only in add mode).
    QCborMap payload() const;

    // A typed amount: empty or unreadable text counts as 0.
    static double amountOf(const QString &text);
    // A field's starting text: the shortest form that reads back, ".0" after whole numbers,
    // empty for zero and less.
    static QString fieldText(double amount);

signals:
    void entryIdChanged();
    void savingChanged();
    void formChanged();
    void totalsChanged();
    // The page leaves: the entry was saved.
    void finished();

protected:
    QCoro::Task<> load() override;

private:
    void setLine(int index, JournalEntryLine line, std::optional<QString> debitText,
                 std::optional<QString> creditText);
    void setSaving(bool saving);

    QString m_entryId;
    bool m_saving = false;
    QString m_description;
    QString m_reference;
    QString m_notes;
    QString m_descriptionError;
    QDateTime m_date = QDateTime::currentDateTime();
    JournalEntryLinesModel m_lines;
};
