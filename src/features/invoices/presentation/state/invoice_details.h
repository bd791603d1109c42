#pragma once

#include "data/models/invoice_model.h"
#include "features/payments/data/invoice_payments.h"
#include "presentation/record_screen_state.h"

#include <QColor>
#include <QVariantList>
#include <memory>
#include <optional>

class ApiService;
class PreferenceStore;

// The state of one invoice's details screen (`InvoiceDetails { id: screenState; recordId: ... }`).
// It fetches the invoice with a client of its own; a failed fetch is an error with a retry,
// never an invoice. Send, mark-as-paid and delete each use a further client of their own and
// report through the transient messages; a result that arrives after the screen has gone is
// dropped, but an accepted change still marks the invoices list stale. The document actions
// (print, share, save) render the invoice off the UI thread.
//
// With the invoice it loads every payment and shows what was paid towards it and what is left
// (InvoicePayments); payments that do not load leave those two out, the invoice still shows.
class InvoiceDetails : public RecordScreenState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit InvoiceDetails(QObject *parent = nullptr);
    ~InvoiceDetails() override;

    // What the screen shows of the loaded invoice (empty before): invoiceNumber, customerName,
    // customerPhone, customerEmail, dateText and dueDateText (the local day, "5/1/2026"), items
    // (maps of description, quantity, unitPrice, total), subtotal, taxRateText ("15.0"),
    // taxAmount, discount, total, status, isPaid, statusIcon, statusColor, editable (a draft),
    // takesPayment (neither paid nor cancelled), paidSoFar and outstanding once the payments
    // loaded, and notes only when present (an empty text counts as present).
    QVariantMap record() const override;
    bool hasRecord() const override { return m_invoice.has_value(); }

    const std::optional<InvoiceModel> &invoice() const { return m_invoice; }
    QString invoiceNumber() const { return m_invoice ? m_invoice->invoiceNumber : QString(); }
    QString customerName() const { return m_invoice ? m_invoice->customerName : QString(); }
    QString customerPhone() const {
        return m_invoice ? m_invoice->customerPhone.value_or(QString()) : QString();
    }
    QString customerEmail() const {
        return m_invoice ? m_invoice->customerEmail.value_or(QString()) : QString();
    }
    QString dateText() const;
    QString dueDateText() const;
    QVariantList items() const;
    QString taxRateText() const;
    double discount() const { return m_invoice ? m_invoice->discount : 0; }
    QString status() const { return m_invoice ? m_invoice->status : QString(); }
    bool isPaid() const { return status() == QLatin1String("paid"); }
    // A draft not sent yet is changed on this computer (its queued create); no payment is taken
    // for an invoice the back end does not know.
    bool editable() const { return status() == QLatin1String("draft"); }
    bool takesPayment() const {
        return m_invoice && !m_unsent && !isPaid() && status() != QLatin1String("cancelled");
    }
    // Made on this computer and not sent yet: shown from the sync queue; send and mark-paid wait
    // for the connection, deleting it removes its queue entry only.
    bool unsent() const { return m_unsent; }
    // What was paid towards the invoice and what is left; none when the payments did not load.
    const std::optional<InvoicePayments::Standing> &standing() const { return m_standing; }
    QString statusIcon() const { return statusIconFor(status()); }
    QColor statusColor() const { return statusColorFor(status()); }
    bool hasNotes() const { return m_invoice && m_invoice->notes.has_value(); }
    QString notes() const { return m_invoice ? m_invoice->notes.value_or(QString()) : QString(); }

    // The glyph (Material icon name) and the theme's colour of a status.
    static QString statusIconFor(const QString &status);
    static QColor statusColorFor(const QString &status);
    // An amount with exactly two decimals ("37.50"); the view adds the currency text.
    Q_INVOKABLE static QString amount(double value);

    // The screen's actions; each reports through the transient messages. Deleting is the
    // base's removeRecord().
    Q_INVOKABLE void sendInvoice() { handleSendInvoice(); }
    Q_INVOKABLE void markAsPaid() { handleMarkAsPaid(); }
    Q_INVOKABLE void printDocument() { handlePrint(); }
    Q_INVOKABLE void share() { handleShare(); }
    Q_INVOKABLE void download() { handleDownload(); }
    // The receipt on till paper (ReceiptDocument): printed through the print dialog, or saved as a
    // PDF where the save dialog says.
    Q_INVOKABLE void printReceipt() { handlePrintReceipt(); }
    Q_INVOKABLE void saveReceipt() { handleSaveReceipt(); }

    QCoro::Task<> handleSendInvoice();
    QCoro::Task<> handleMarkAsPaid();
    QCoro::Task<> handlePrint();
    QCoro::Task<> handleShare();
    QCoro::Task<> handleDownload();
    QCoro::Task<> handlePrintReceipt();
    QCoro::Task<> handleSaveReceipt();

    // The folders the document actions write into (tests point them elsewhere).
    void setDownloadFolderForTesting(QString folder) { m_downloadFolder = std::move(folder); }
    void setTemporaryFolderForTesting(QString folder) { m_temporaryFolder = std::move(folder); }
    // The receipt goes straight to this printer, without the dialog (tests print to a real queue).
    void setReceiptPrinterForTesting(QString printerName) { m_receiptPrinter = std::move(printerName); }
    // The file the last save or share wrote.
    QString lastWrittenFile() const { return m_lastWrittenFile; }

signals:
    // A share is ready: the page shows the share dialog for `request` (a ShareRequest), and the
    // share completes when the dialog closes it.
    void shareRequested(QObject *request);

protected:
    QCoro::Task<> load() override;
    std::optional<Removal> removal() override;
    void clearRecord() override {
        m_invoice.reset();
        m_standing.reset();
        m_unsent = false;
    }

private:
    QString downloadFolder() const;
    QString temporaryFolder() const;
    // A change the back end answers with the invoice as it now holds it; on success the invoice
    // list is told, and the message of `doneKey` shows unless the screen has gone. True when
    // the back end accepted it and the screen is still there.
    QCoro::Task<bool> applyChange(QCoro::Task<QJsonObject> request, QString doneKey, QString failedKey);
    // True (with the message) when the invoice is not sent yet, so an action of the back end waits.
    bool waitsForConnection() const;
    // Renders `invoice` with the seller from the preferences (the tax QR code when it is
    // complete) and writes it into `folder`: `privately` as a new file of the user's only
    // (sharing), else replacing (saving). The file's path.
    static QCoro::Task<QString> writeDocument(PreferenceStore *preferences, InvoiceModel invoice,
                                              QString folder, bool privately);
    static QCoro::Task<bool> printWithSeller(PreferenceStore *preferences, InvoiceModel invoice);
    // The receipt with the seller and paper from the preferences, in the interface's language:
    // saved at `path`, or printed (on `printerName` without a dialog when given).
    static QCoro::Task<QString> saveReceiptAt(PreferenceStore *preferences, InvoiceModel invoice,
                                              QString path);
    static QCoro::Task<bool> printReceiptWith(PreferenceStore *preferences, InvoiceModel invoice,
                                              QString printerName);
    // The action's failure message (`key` with "{error}") around the reason.
    static QString documentFailure(const QString &key, const std::exception_ptr &error);
    // The messages of a print that ended: its failure, or "print_ready" unless it was cancelled.
    static void sayPrinted(const Captured<bool> &printed);

    std::optional<InvoiceModel> m_invoice;
    std::optional<InvoicePayments::Standing> m_standing;
    bool m_unsent = false;
    std::unique_ptr<ApiService> m_api;
    PreferenceStore *m_preferences;
    QString m_downloadFolder;
    QString m_temporaryFolder;
    QString m_receiptPrinter;
    QString m_lastWrittenFile;
};
