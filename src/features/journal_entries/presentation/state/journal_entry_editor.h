#pragma once

#include "data/models/journal_entry_model.h"
#include "presentation/editor_state.h"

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

// State of the journal entry editor (an EditorState): add mode ("/journal-entries/add", two empty
// lines) or edit mode ("/journal-entries/edit/:id", loaded from the back end). Saving refuses an
// entry whose totals differ (in cents) or are zero. A new entry is created and its answer queued;
// an edit is sent as an update and the record's pending entry settled with the answer (an update
// whose answer was lost can be sent again, so it keeps the form).
class JournalEntryEditor : public EditorState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString entryId READ entryId WRITE setEntryId NOTIFY entryIdChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY entryIdChanged)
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
    // Where a new entry's queue record id is read from the back end's answer (EditorState::recordId).
    static inline const QList<QLatin1StringView> kRecordIdKeys{
        QLatin1StringView("id"), QLatin1StringView("entry_id"), QLatin1StringView("entry_number")};

    // What a save sends: the form's values, copied when the save starts.
    struct Form {
        QString entryId; // empty for a new entry
        QString description;
        QString reference;
        QString notes;
        QDateTime date;
        QList<JournalEntryLine> lines;
    };

    explicit JournalEntryEditor(QObject *parent = nullptr);

    QString entryId() const { return m_entryId; }
    void setEntryId(const QString &id);
    bool editMode() const { return !m_entryId.isEmpty(); }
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

    Form form() const;
    // The body sent to the back end ("entry_number" only in add mode), of a form and of the
    // current state.
    static QCborMap payloadOf(const Form &form);
    QCborMap payload() const { return payloadOf(form()); }

    // A typed amount: empty or unreadable text counts as 0.
    static double amountOf(const QString &text);
    // A field's starting text: the shortest form that reads back, ".0" after whole numbers,
    // empty for zero and less.
    static QString fieldText(double amount);

signals:
    void entryIdChanged();
    void formChanged();
    void totalsChanged();

protected:
    QCoro::Task<> load() override;
    // Not while the entry loads; a description, amounts that read, balanced totals
    // ("entry_not_balanced" otherwise).
    bool validate() override;
    std::unique_ptr<EditorSave> prepareSave() const override;
    QString savedText() const override;

private:
    void setLine(int index, JournalEntryLine line, std::optional<QString> debitText,
                 std::optional<QString> creditText);

    QString m_entryId;
    QString m_description;
    QString m_reference;
    QString m_notes;
    QString m_descriptionError;
    QDateTime m_date = QDateTime::currentDateTime();
    JournalEntryLinesModel m_lines;
};
