#pragma once

#include "data/models/customer_model.h"
#include "features/payments/data/invoice_payments.h"
#include "presentation/editor_state.h"

#include <QCborMap>
#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The form of a new payment (an EditorState). The page binds its fields to the texts here; hidden
// fields (the supplier of a received payment, the bank account of a cash payment) keep their
// texts and are sent. A save creates the payment, queues the back end's answer and marks the
// payments list stale. The customers offered are every page of the back end's list, loaded when
// the page has built the editor; none is chosen until the user picks one.
//
// Against an invoice (`invoiceId`, "/invoice-payment/:invoice"): the editor loads the invoice and
// the payments towards it and starts as a received payment from its customer of the outstanding
// amount, with the invoice number as reference; the payment names the invoice (`invoice_id`).
// When the back end has accepted a payment that leaves nothing outstanding (InvoicePayments),
// the invoice is marked paid with one update of its status, and its queue entry settled; a part
// payment leaves the invoice as it is.
class PaymentEditor : public EditorState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString paymentType MEMBER m_paymentType NOTIFY changed)
    Q_PROPERTY(QString paymentMethod MEMBER m_paymentMethod NOTIFY changed)
    Q_PROPERTY(QString amountText MEMBER m_amountText NOTIFY changed)
    Q_PROPERTY(QString customerName MEMBER m_customerName NOTIFY changed)
    Q_PROPERTY(QString supplierName MEMBER m_supplierName NOTIFY changed)
    Q_PROPERTY(QString reference MEMBER m_reference NOTIFY changed)
    Q_PROPERTY(QString bankAccount MEMBER m_bankAccount NOTIFY changed)
    Q_PROPERTY(QString checkNumber MEMBER m_checkNumber NOTIFY changed)
    Q_PROPERTY(QString notes MEMBER m_notes NOTIFY changed)
    // The held date (local); starts as the moment the screen opened.
    Q_PROPERTY(QDateTime date READ date NOTIFY changed)
    // The held local day, for the date picker.
    Q_PROPERTY(QDate day READ day NOTIFY changed)
    // Day/month/year in plain numbers: 5/1/2026.
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    // The picker's range: 1 January 2020 to 1 January 2030.
    Q_PROPERTY(QDate firstDay READ firstDay CONSTANT)
    Q_PROPERTY(QDate lastDay READ lastDay CONSTANT)
    // One entry per loaded customer: "name (id)".
    Q_PROPERTY(QStringList customerLabels READ customerLabels NOTIFY customersChanged)
    Q_PROPERTY(int selectedCustomer READ selectedCustomer NOTIFY changed)
    // Set by a save with an empty amount (the field shows `field_required`).
    Q_PROPERTY(bool amountMissing READ amountMissing NOTIFY changed)
    // The amount spells a value that is not finite ("1e400", "inf"): refused with the field's message.
    Q_PROPERTY(bool amountNotFinite READ amountNotFinite NOTIFY changed)
    Q_PROPERTY(QString invoiceId READ invoiceId WRITE setInvoiceId NOTIFY invoiceChanged)
    // The number of the invoice paid, once loaded.
    Q_PROPERTY(QString invoiceNumber READ invoiceNumber NOTIFY invoiceChanged)

public:
    // Where the queue's record id is read from the back end's answer (EditorState::recordId).
    static inline const QList<QLatin1StringView> kRecordIdKeys{
        QLatin1StringView("id"), QLatin1StringView("payment_id"), QLatin1StringView("number")};

    explicit PaymentEditor(QObject *parent = nullptr);
    ~PaymentEditor() override;

    // Tests built outside QML load the customers themselves.
    QCoro::Task<> loadCustomers() { return reloadAndWait(); }

    QDateTime date() const { return m_date; }
    QDate day() const { return m_date.date(); }
    QString dateText() const;
    static QDate firstDay() { return QDate(2020, 1, 1); }
    static QDate lastDay() { return QDate(2030, 1, 1); }
    QStringList customerLabels() const;
    const QList<CustomerModel> &customers() const { return m_customers; }
    int selectedCustomer() const { return m_selectedCustomer; }
    bool amountMissing() const { return m_amountMissing; }
    bool amountNotFinite() const;
    QString invoiceId() const { return m_invoiceId; }
    void setInvoiceId(const QString &id);
    QString invoiceNumber() const { return m_invoiceNumber; }
    // What was left to pay on the invoice when the editor loaded it.
    std::optional<double> outstanding() const { return m_outstanding; }

    // A picked day: its local midnight replaces the held date. Days outside the picker's range
    // or invalid ones (31 February) are ignored.
    Q_INVOKABLE void pickDay(QDate day);
    Q_INVOKABLE void pickDayParts(int year, int month, int day) { pickDay(QDate(year, month, day)); }
    // The day the picker starts at: the held day, brought into the picker's range (a clock
    // after 1 January 2030 starts it at its last day).
    Q_INVOKABLE QDate pickerStartDay() const;
    // The same as [year, month, day].
    Q_INVOKABLE QVariantList pickerStartParts() const;
    // The customer at `index` of the loaded list fills the customer name and replaces the
    // reference with its balance; -1 clears the choice only.
    Q_INVOKABLE void selectCustomer(int index);

    struct Form {
        QString type;
        QString amountText;
        QDateTime date;
        QString paymentMethod;
        QString customerName;
        QString supplierName;
        QString reference;
        QString bankAccount;
        QString checkNumber;
        QString notes;
        QString invoiceId;
        std::optional<double> outstanding; // of the invoice, when paying one
    };
    // The request body: type, amount, date (UTC), payment_method, status "completed", then each
    // non-empty text exactly as typed, then invoice_id when paying an invoice. An amount that is
    // not a decimal number raises.
    static QCborMap payload(const Form &form);

signals:
    void changed();
    void customersChanged();
    void invoiceChanged();

protected:
    QCoro::Task<> load() override;
    bool validate() override;
    std::unique_ptr<EditorSave> prepareSave() const override;
    QString savedText() const override;
    // "Error: " and the reason, the connection wording included.
    QString failureText(const std::exception_ptr &error) const override;

private:
    Form form() const;
    void fillFromInvoice(const InvoiceModel &invoice, std::optional<InvoicePayments::Standing> standing);

    QString m_paymentType = QStringLiteral("received");
    QString m_paymentMethod = QStringLiteral("cash");
    QString m_amountText;
    QString m_customerName;
    QString m_supplierName;
    QString m_reference;
    QString m_bankAccount;
    QString m_checkNumber;
    QString m_notes;
    QDateTime m_date = QDateTime::currentDateTime();
    QList<CustomerModel> m_customers;
    int m_selectedCustomer = -1;
    bool m_amountMissing = false;
    QString m_invoiceId;
    QString m_invoiceNumber;
    std::optional<double> m_outstanding;
};
