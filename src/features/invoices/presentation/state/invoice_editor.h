#pragma once

#include <memory>

#include "data/models/customer_model.h"
#include "data/models/invoice_model.h"
#include "data/models/item_model.h"
#include "invoice_lines_model.h"
#include "presentation/screen_state.h"

#include <QCborMap>
#include <QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QVariantList>
#include <optional>

class ApiService;
class SyncService;

// The state of the invoice editor ("/add-invoice"): the customer, the two dates, the lines with
// their catalogue choices, tax rate, discount and notes, the sums, and the save. It loads the
// customers and the catalogue when the page has built it; the form is usable before they arrive.
//
// Sums are full reals, never rounded (only the page rounds for display): the tax is
// subtotal × (rate ÷ 100), the total subtotal + that − discount.
//
// A successful save emits `finished(true)`; the page closes itself with that result, which the
// invoices list awaits to reload.
class InvoiceEditor : public ScreenState {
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
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    static inline const QString kPaymentTerms = QStringLiteral("Net 30");
    static constexpr qint64 kDueDays = 30;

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
    bool saving() const { return m_saving; }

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
    // Runs _saveInvoice without waiting ("draft" or "sent").
    Q_INVOKABLE void saveInvoice(const QString &status);

    void _updateItem(int index, const InvoiceItem &line);
    void _onCatalogItemSelected(int index, std::optional<ItemModel> item);
    // The save; ends when it is done (tests await it).
    QCoro::Task<> _saveInvoice(QString status);

    // What a save sends and keeps, from the current state (public for tests).
    QCborMap creationPayload(const QString &status) const;
    InvoiceModel _buildVisibleInvoice(const QString &status, const QJsonObject &answer) const;
    // The queue's record id: the answer's top-level id, invoice_id or number, else the visible one's.
    static QString queueRecordId(const QJsonObject &answer, const InvoiceModel &visible);

    static QJsonObject _extractInvoicePayload(const QJsonObject &answer);
    QJsonArray _resolveInvoiceItems(const QJsonValue &value) const;
    InvoiceItem _itemFallbackAt(int index) const;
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
    void savingChanged();
    // The editor is done; the page closes with `result` (true after a save).
    void finished(const QVariant &result);

protected:
    QCoro::Task<> load() override;

private:
    QCoro::Task<> _loadCsvData();
    void setSaving(bool saving);
    bool validate();
    void showMessage(const QString &text, bool success);
    // A detached copy of the form (no screen, no load): a save that outlives its screen
    // finishes on it, so an invoice the back end created is still queued.
    std::unique_ptr<InvoiceEditor> formCopy() const;

    ApiService *m_api = nullptr;
    SyncService *m_sync = nullptr;
    QList<CustomerModel> m_customers;
    QList<ItemModel> m_catalogue;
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
    bool m_saving = false;
};
