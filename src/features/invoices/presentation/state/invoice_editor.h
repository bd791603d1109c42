#pragma once

#include "data/models/customer_model.h"
#include "data/models/invoice_model.h"
#include "data/models/item_model.h"
#include "invoice_lines_model.h"
#include "presentation/editor_state.h"

#include <QCborMap>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QVariantList>
#include <optional>

// The state of the invoice editor ("/add-invoice"): the customer, the two dates, the lines with
// their catalogue choices, tax rate, discount and notes, the sums, and the save. It loads the
// customers and the catalogue when the page has built it; the form is usable before they arrive.
//
// Sums are full reals, never rounded (only the page rounds for display): the tax is
// subtotal × (rate ÷ 100), the total subtotal + that − discount.
//
// The save (an EditorState) creates the invoice with the status the button gave and queues the
// invoice as the answer shows it (`_buildVisibleInvoice`). The page closes with true once the back
// end holds it, which the invoices list awaits to reload.
//
// Two routes open it filled from an invoice the back end holds: `editId` ("/edit-invoice/:id", a
// draft) saves the whole invoice back with an update under that id (the same body as a create)
// and settles the invoice's queue entry with the answer; `duplicateOf`
// ("/duplicate-invoice/:source") starts a new invoice with the source's customer, lines, tax,
// discount, notes and terms, dated today. Lines are matched to the catalogue by description.
//
// A code typed or scanned (`addByCode`) finds its catalogue item by `ItmBarcode` or `ItmID` in a
// hash made when the catalogue arrives, so a scanner's burst adds its line at once: a new line
// (the first empty one when there is one), or one more on the line that has the item already.
class InvoiceEditor : public EditorState {
    Q_OBJECT
    QML_ELEMENT
    // {name, id} per loaded customer, in the loaded order.
    Q_PROPERTY(QVariantList customers READ customers NOTIFY choicesChanged)
    // {name, price} per catalogue item, in the loaded order.
    Q_PROPERTY(QVariantList catalogue READ catalogue NOTIFY choicesChanged)
    Q_PROPERTY(int customerIndex READ customerIndex NOTIFY customerChanged)
    Q_PROPERTY(QString customerName READ customerName NOTIFY customerChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY customerChanged)
    Q_PROPERTY(QString address READ address NOTIFY customerChanged)
    // The check of the customer drop-down: a text key ("field_required") or empty.
    Q_PROPERTY(QString customerError READ customerError NOTIFY customerChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(QDateTime invoiceDate READ invoiceDate WRITE setInvoiceDate NOTIFY datesChanged)
    Q_PROPERTY(QDateTime dueDate READ dueDate WRITE setDueDate NOTIFY datesChanged)
    // The local calendar day of each date as day/month/year without leading zeros.
    Q_PROPERTY(QString invoiceDateText READ invoiceDateText NOTIFY datesChanged)
    Q_PROPERTY(QString dueDateText READ dueDateText NOTIFY datesChanged)
    Q_PROPERTY(double taxRate READ taxRate NOTIFY totalsChanged)
    Q_PROPERTY(double discount READ discount NOTIFY totalsChanged)
    // The tax rate as a real ("15.0"), for the summary label and the field's first text.
    Q_PROPERTY(QString taxRateText READ taxRateText NOTIFY totalsChanged)
    // The tax rate or discount typed is not finite ("1e400"): its field says so, the save stops.
    Q_PROPERTY(bool amountsRefused READ amountsRefused NOTIFY totalsChanged)
    Q_PROPERTY(QString initialDiscountText READ initialDiscountText CONSTANT)
    Q_PROPERTY(double subtotal READ subtotal NOTIFY totalsChanged)
    Q_PROPERTY(double taxAmount READ taxAmount NOTIFY totalsChanged)
    Q_PROPERTY(double total READ total NOTIFY totalsChanged)
    Q_PROPERTY(InvoiceLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString editId READ editId WRITE setEditId NOTIFY sourceChanged)
    Q_PROPERTY(QString duplicateOf READ duplicateOf WRITE setDuplicateOf NOTIFY sourceChanged)
    Q_PROPERTY(bool editMode READ editMode NOTIFY sourceChanged)
    // The discount as a real ("0.0"), for the field's text once the form is filled.
    Q_PROPERTY(QString discountText READ discountText NOTIFY totalsChanged)
    // The code the last `addByCode` found no item for (as typed, trimmed); empty after a find.
    Q_PROPERTY(QString unknownCode READ unknownCode NOTIFY unknownCodeChanged)

public:
    static inline const QString kPaymentTerms = QStringLiteral("Net 30");
    static constexpr qint64 kDueDays = 30;
    // Where the queue's record id is read from the top level of the back end's answer
    // (EditorState::recordId); the visible invoice's id when none is there.
    static inline const QList<QLatin1StringView> kRecordIdKeys{
        QLatin1StringView("id"), QLatin1StringView("invoice_id"), QLatin1StringView("number")};

    // What a save sends and keeps: the form's values, copied when the save starts.
    struct Form {
        QString customerName;
        QString phone;
        QString address;
        QString notes;
        QDateTime invoiceDate;
        QDateTime dueDate;
        double taxRate = 0.0;
        double discount = 0.0;
        QList<InvoiceLinesModel::Line> lines;
        QString paymentTerms = kPaymentTerms;
        QString editId; // empty for a new invoice
        // The provisional number of an edited invoice made here and not sent yet; empty otherwise.
        QString unsentNumber;
    };

    explicit InvoiceEditor(QObject *parent = nullptr);
    ~InvoiceEditor() override;

    QVariantList customers() const;
    QVariantList catalogue() const;
    int customerIndex() const { return m_customerIndex; }
    QString customerName() const { return m_customerName; }
    QString phone() const { return m_phone; }
    QString address() const { return m_address; }
    QString customerError() const { return m_customerError; }
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    QDateTime invoiceDate() const { return m_invoiceDate; }
    QDateTime dueDate() const { return m_dueDate; }
    void setInvoiceDate(const QDateTime &date);
    void setDueDate(const QDateTime &date);
    QString invoiceDateText() const { return dayText(m_invoiceDate); }
    QString dueDateText() const { return dayText(m_dueDate); }
    double taxRate() const { return m_taxRate; }
    double discount() const { return m_discount; }
    QString taxRateText() const { return realText(m_taxRate); }
    bool amountsRefused() const { return m_taxRateRefused || m_discountRefused; }
    QString initialDiscountText() const { return realText(0.0); }
    InvoiceLinesModel *lines() { return &m_lines; }
    Form form() const;
    QString editId() const { return m_editId; }
    void setEditId(const QString &id);
    QString duplicateOf() const { return m_duplicateOf; }
    void setDuplicateOf(const QString &id);
    bool editMode() const { return !m_editId.isEmpty(); }
    QString discountText() const { return realText(m_discount); }
    QString unknownCode() const { return m_unknownCode; }
    // Fills the form from `invoice`: as it is (an edit) or as a new invoice dated now (a
    // duplicate). Lines whose description names a catalogue item show that item.
    void fillFrom(const InvoiceModel &invoice, bool duplicate);

    // The computed values, from the current state.
    double subtotal() const { return _subtotal(); }
    double taxAmount() const { return _taxAmount(); }
    double total() const { return _total(); }
    double _subtotal() const;
    double _taxAmount() const;
    double _total() const;

    // The page's actions.
    Q_INVOKABLE void chooseCustomer(int index);
    Q_INVOKABLE void _addItem();
    Q_INVOKABLE void _removeItem(int index);
    Q_INVOKABLE void setQuantityText(int index, const QString &text);
    // `catalogIndex` into `catalogue`; out of range is no item (nothing happens).
    Q_INVOKABLE void chooseCatalogItem(int index, int catalogIndex);
    Q_INVOKABLE void setTaxRateText(const QString &text);
    Q_INVOKABLE void setDiscountText(const QString &text);
    // Saves with that status ("draft" or "sent") without waiting.
    Q_INVOKABLE void saveInvoice(const QString &status);
    // The catalogue item of that barcode or code as a line; false (and `unknownCode`) when no
    // item has it. Emits `lineAdded` with the line's row.
    Q_INVOKABLE bool addByCode(const QString &code);
    Q_INVOKABLE void forgetUnknownCode();
    // The indices of the customers / catalogue items a picker's typed text matches, by the
    // customers' and items' list rules (name or code).
    Q_INVOKABLE QList<int> customerMatches(const QString &text) const;
    Q_INVOKABLE QList<int> catalogueMatches(const QString &text) const;
    // A code as it is looked up: no surrounding spaces, Arabic-Indic digits as Western ones,
    // letters in one case.
    static QString codeKey(const QString &code);

    void _updateItem(int index, const InvoiceItem &line);
    void _onCatalogItemSelected(int index, std::optional<ItemModel> item);
    // The save; ends when it is done (tests await it).
    QCoro::Task<> _saveInvoice(QString status);

    // What a save sends and keeps: of a form, and of the current state (public for tests).
    static QCborMap creationPayload(const Form &form, const QString &status);
    static InvoiceModel visibleInvoice(const Form &form, const QString &status, const QJsonObject &answer);
    QCborMap creationPayload(const QString &status) const { return creationPayload(form(), status); }
    InvoiceModel _buildVisibleInvoice(const QString &status, const QJsonObject &answer) const {
        return visibleInvoice(form(), status, answer);
    }

    static QJsonObject _extractInvoicePayload(const QJsonObject &answer);
    static QJsonArray _resolveInvoiceItems(const QJsonValue &value,
                                           const QList<InvoiceLinesModel::Line> &lines);
    static InvoiceItem _itemFallbackAt(const QList<InvoiceLinesModel::Line> &lines, int index);
    static QString _stringValue(const QJsonValue &value, const QString &fallback);
    static QJsonValue _nullableStringValue(const QJsonValue &value, const QString &fallback);
    static QString _resolveIsoDate(const QJsonValue &value, const QDateTime &date);
    static double _doubleValue(const QJsonValue &value, double fallback);
    static qint64 _intValue(const QJsonValue &value, qint64 fallback);
    static QJsonValue _firstNonEmptyString(const QList<std::optional<QString>> &texts);

    // Test seams: the lists as if loaded.
    void setChoices(QList<CustomerModel> customers, QList<ItemModel> catalogue);
    // A new line: id the time now in milliseconds, no description, quantity 1, prices 0.
    static InvoiceItem newLine();
    static QString dayText(const QDateTime &date);
    // A real written with at least one decimal: 15 → "15.0", 7.5 → "7.5".
    static QString realText(double value);

signals:
    void choicesChanged();
    void customerChanged();
    void notesChanged();
    void datesChanged();
    void totalsChanged();
    void sourceChanged();
    // The form was filled from an invoice: fields that keep their own text take it anew.
    void filled();
    void unknownCodeChanged();
    // A code added or counted the line at `row`.
    void lineAdded(int row);

protected:
    QCoro::Task<> load() override;
    // A customer and at least one line ("fill_required_fields" otherwise), amounts that read.
    bool validate() override;
    std::unique_ptr<EditorSave> prepareSave() const override;
    QString savedText() const override;
    // The connection wording, or "error_creating_invoice" and the back end's sentence.
    QString failureText(const std::exception_ptr &error) const override;

private:
    QCoro::Task<> _loadCsvData();
    QString sourceId() const { return m_editId.isEmpty() ? m_duplicateOf : m_editId; }
    // The customer is chosen or named; `customerError` says so.
    bool checkCustomer();

    QList<CustomerModel> m_customers;
    QList<ItemModel> m_catalogue;
    // codeKey(barcode or code) → index into m_catalogue; the first item holding a code keeps it.
    QHash<QString, int> m_codes;
    QString m_unknownCode;
    int m_customerIndex = -1;
    QString m_customerName;
    QString m_phone;
    QString m_address;
    QString m_customerError;
    bool m_taxRateRefused = false;
    bool m_discountRefused = false;
    QString m_notes;
    QDateTime m_invoiceDate;
    QDateTime m_dueDate;
    double m_taxRate = 15.0;
    double m_discount = 0.0;
    InvoiceLinesModel m_lines;
    // The status the next save sends.
    QString m_saveStatus = QStringLiteral("draft");
    QString m_paymentTerms = kPaymentTerms;
    QString m_editId;
    // The edited invoice waits in the queue, not sent yet, under this provisional number.
    QString m_unsentNumber;
    QString m_duplicateOf;
    // Why the form cannot be saved (a text key): the invoice to edit or copy did not load, or is
    // not a draft. Empty when it can.
    QString m_sourceRefusal;
};
