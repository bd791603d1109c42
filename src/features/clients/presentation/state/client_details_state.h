#pragma once

#include "data/models/client_model.h"
#include "features/invoices/domain/receivables.h"
#include "presentation/record_screen_state.h"

#include <QVariantList>
#include <QVariantMap>
#include <optional>

// State of the client details screen ("/client-details/:id"): loads the client and dials it.
// A failed load shows the error with a retry; no stand-in client is ever shown. A client is not
// deleted here.
//
// Once the client is shown, what it owes: every page of the invoices (the queued ones merged in,
// as the invoices list shows them) and of the payments, aged by Receivables for the client's
// name. Its own phase and retry, so a failure there leaves the client shown. Choosing a bucket
// lists its invoices.
class ClientDetailsState : public RecordScreenState {
    Q_OBJECT
    QML_ELEMENT
    // The letter of the header's disc: the name's first unit in upper case, "?" when empty.
    Q_PROPERTY(QString initial READ initial NOTIFY recordChanged)
    // True while a call is being handed to the desktop.
    Q_PROPERTY(bool calling READ calling NOTIFY callingChanged)
    Q_PROPERTY(AgeingPhase ageingPhase READ ageingPhase NOTIFY ageingChanged)
    // The five buckets in order: { bucket, key (of the label), amount, count }.
    Q_PROPERTY(QVariantList buckets READ buckets NOTIFY ageingChanged)
    Q_PROPERTY(double owedTotal READ owedTotal NOTIFY ageingChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY ageingChanged)
    // The bucket whose invoices are listed, -1 for none.
    Q_PROPERTY(int selectedBucket READ selectedBucket NOTIFY selectionChanged)
    // Its invoices, oldest due first: { id, invoiceNumber, dueText, outstanding }.
    Q_PROPERTY(QVariantList selectedInvoices READ selectedInvoices NOTIFY selectionChanged)

public:
    enum AgeingPhase { AgeingLoading, AgeingFailed, AgeingReady };
    Q_ENUM(AgeingPhase)

    explicit ClientDetailsState(QObject *parent = nullptr);

    // The client's fields by JSON-free names (id, name, phoneNumber, email, address, city,
    // company, totalPurchases, outstandingBalance, lastPurchaseText, notes); absent ones are
    // left out. Empty before the first successful load.
    QVariantMap record() const override;
    bool hasRecord() const override { return m_client.has_value(); }
    QString initial() const;
    bool calling() const { return m_calling; }
    const std::optional<ClientModel> &model() const { return m_client; }

    // Dials the number through the desktop's "tel" handler; "cannot_make_call" when there is none.
    Q_INVOKABLE void makePhoneCall(const QString &phoneNumber);
    QCoro::Task<> makePhoneCallAndWait(QString phoneNumber);

    // The number as dialled: every character that is neither an ASCII digit nor "+" removed.
    static QString dialText(const QString &phoneNumber);
    static QString initialOf(const QString &name);

    AgeingPhase ageingPhase() const { return m_ageingPhase; }
    const Receivables::Ageing &ageing() const { return m_ageing; }
    QVariantList buckets() const;
    double owedTotal() const { return m_ageing.total; }
    int openCount() const { return int(m_ageing.invoices.size()); }
    int selectedBucket() const { return m_selectedBucket; }
    QVariantList selectedInvoices() const;
    // Lists the bucket's invoices; the bucket listed already, or one without invoices, closes the list.
    Q_INVOKABLE void selectBucket(int bucket);
    // Loads the invoices and payments again (the client stays).
    Q_INVOKABLE void retryAgeing();
    QCoro::Task<> loadAgeing();

signals:
    void callingChanged();
    void ageingChanged();
    void selectionChanged();

protected:
    QCoro::Task<> load() override;
    void clearRecord() override { m_client.reset(); }

private:
    void setAgeing(AgeingPhase phase, Receivables::Ageing ageing);

    std::optional<ClientModel> m_client;
    bool m_calling = false;
    AgeingPhase m_ageingPhase = AgeingLoading;
    Receivables::Ageing m_ageing;
    int m_selectedBucket = -1;
    int m_ageingGeneration = 0;
};
