#pragma once

#include "data/models/invoice_model.h"
#include "presentation/screen_state.h"

#include <QColor>
#include <QDateTime>
#include <QVariantList>
#include <exception>
#include <memory>
#include <optional>

class ApiService;
class PreferenceStore;

// The state of one invoice's details screen (`InvoiceDetails { id: screenState; invoiceId: ... }`).
// It fetches the invoice with a client of its own; a failed fetch is an error with a retry,
// never an invoice. Send, mark-as-paid and delete each use a further client of their own and
// report through the transient messages; a result that arrives after the screen has gone is
// dropped, but an accepted change still marks the invoices list stale. The document actions
// (print, share, save) render the invoice off the UI thread.
class InvoiceDetails : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString invoiceId READ invoiceId WRITE setInvoiceId NOTIFY invoiceIdChanged)
    Q_PROPERTY(bool hasInvoice READ hasInvoice NOTIFY invoiceChanged)
    Q_PROPERTY(QString invoiceNumber READ invoiceNumber NOTIFY invoiceChanged)
    Q_PROPERTY(QString customerName READ customerName NOTIFY invoiceChanged)
    Q_PROPERTY(QString customerPhone READ customerPhone NOTIFY invoiceChanged)
    Q_PROPERTY(QString customerEmail READ customerEmail NOTIFY invoiceChanged)
    // Day/month/year of the local calendar day, without leading zeros (5/1/2026).
    Q_PROPERTY(QString dateText READ dateText NOTIFY invoiceChanged)
    Q_PROPERTY(QString dueDateText READ dueDateText NOTIFY invoiceChanged)
    // The lines as maps: description, quantity, unitPrice, total.
    Q_PROPERTY(QVariantList items READ items NOTIFY invoiceChanged)
    Q_PROPERTY(double subtotal READ subtotal NOTIFY invoiceChanged)
    // The rate written as a real ("15.0", "7.5").
    Q_PROPERTY(QString taxRateText READ taxRateText NOTIFY invoiceChanged)
    Q_PROPERTY(double taxAmount READ taxAmount NOTIFY invoiceChanged)
    Q_PROPERTY(double discount READ discount NOTIFY invoiceChanged)
    Q_PROPERTY(double total READ total NOTIFY invoiceChanged)
    Q_PROPERTY(QString status READ status NOTIFY invoiceChanged)
    Q_PROPERTY(bool isPaid READ isPaid NOTIFY invoiceChanged)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY invoiceChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY invoiceChanged)
    // Notes present (an empty text counts as present) and their text.
    Q_PROPERTY(bool hasNotes READ hasNotes NOTIFY invoiceChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY invoiceChanged)

public:
    explicit InvoiceDetails(QObject *parent = nullptr);
    ~InvoiceDetails() override;

    QString invoiceId() const { return m_invoiceId; }
    void setInvoiceId(const QString &id);

    const std::optional<InvoiceModel> &invoice() const { return m_invoice; }
    bool hasInvoice() const { return m_invoice.has_value(); }
    QString invoiceNumber() const { return m_invoice ? m_invoice->invoiceNumber : QString(); }
    QString customerName() const { return m_invoice ? m_invoice->customerName : QString(); }
    QString customerPhone() const {
        return m_invoice ? m_invoice->customerPhone.value_or(QString()) : QString();
    }
    QString customerEmail() const {
        return m_invoice ? m_invoice->customerEmail.value_or(QString()) : QString();
    }
    QString dateText() const { return m_invoice ? dayMonthYear(m_invoice->date) : QString(); }
    QString dueDateText() const { return m_invoice ? dayMonthYear(m_invoice->dueDate) : QString(); }
    QVariantList items() const;
    double subtotal() const { return m_invoice ? m_invoice->subtotal : 0; }
    QString taxRateText() const;
    double taxAmount() const { return m_invoice ? m_invoice->taxAmount : 0; }
    double discount() const { return m_invoice ? m_invoice->discount : 0; }
    double total() const { return m_invoice ? m_invoice->total : 0; }
    QString status() const { return m_invoice ? m_invoice->status : QString(); }
    bool isPaid() const { return status() == QLatin1String("paid"); }
    QString statusIcon() const { return statusIconFor(status()); }
    QColor statusColor() const { return statusColorFor(status()); }
    bool hasNotes() const { return m_invoice && m_invoice->notes.has_value(); }
    QString notes() const { return m_invoice ? m_invoice->notes.value_or(QString()) : QString(); }

    // The glyph (Material icon name) and the colour of a status.
    static QString statusIconFor(const QString &status);
    static QColor statusColorFor(const QString &status);
    // "5/1/2026": the local calendar day of the instant.
    static QString dayMonthYear(const QDateTime &dateTime);
    // An amount with exactly two decimals ("37.50"); the view adds the currency text.
    Q_INVOKABLE static QString amount(double value);
    // The message of a failed action: the connection text for an unreachable back end, the back
    // end's own "message" or "error" from the client's error, else the fallback key's text.
    static QString userFriendlyErrorMessage(const std::exception_ptr &error, const QString &fallbackKey);

    // The screen's actions; each reports through the transient messages.
    Q_INVOKABLE void sendInvoice() { handleSendInvoice(); }
    Q_INVOKABLE void markAsPaid() { handleMarkAsPaid(); }
    // Deletes after the user confirmed; on success the screen asks to be left (`deleted`).
    Q_INVOKABLE void deleteInvoice() { handleDelete(); }
    Q_INVOKABLE void printDocument() { handlePrint(); }
    Q_INVOKABLE void share() { handleShare(); }
    Q_INVOKABLE void download() { handleDownload(); }

    QCoro::Task<> handleSendInvoice();
    QCoro::Task<> handleMarkAsPaid();
    QCoro::Task<> handleDelete();
    QCoro::Task<> handlePrint();
    QCoro::Task<> handleShare();
    QCoro::Task<> handleDownload();

    // The folders the document actions write into (tests point them elsewhere).
    void setDownloadFolderForTesting(QString folder) { m_downloadFolder = std::move(folder); }
    void setTemporaryFolderForTesting(QString folder) { m_temporaryFolder = std::move(folder); }
    // The file the last save or share wrote.
    QString lastWrittenFile() const { return m_lastWrittenFile; }

signals:
    void invoiceIdChanged();
    void invoiceChanged();
    // The invoice was deleted: the page leaves the screen.
    void deleted();
    // A share is ready: the page shows the share dialog for `request` (a ShareRequest), and the
    // share completes when the dialog closes it.
    void shareRequested(QObject *request);

protected:
    QCoro::Task<> load() override;

private:
    void setInvoice(std::optional<InvoiceModel> invoice);
    QString downloadFolder() const;
    QString temporaryFolder() const;
    // Renders `invoice` and writes it into `folder`: the file's path, or the failure's text.
    struct Written {
        QString path;
        QString error;
    };
    // With the seller from the preferences (the tax QR code when it is complete); `privately`
    // as a new file of the user's only (sharing), else replacing (saving).
    static QCoro::Task<Written> writeDocument(PreferenceStore *preferences, InvoiceModel invoice,
                                              QString folder, bool privately);
    // The action's failure message (`key` with "{error}") around the reason.
    static QString documentFailure(const QString &key, const QString &reason);

    QString m_invoiceId;
    std::optional<InvoiceModel> m_invoice;
    std::unique_ptr<ApiService> m_api;
    PreferenceStore *m_preferences;
    QString m_downloadFolder;
    QString m_temporaryFolder;
    QString m_lastWrittenFile;
};
