#pragma once

#include "core/errors/failures.h"
#include "features/invoices/domain/entities/invoice.h"
#include "invoice_cards_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

class GetInvoicesUseCase;

// The state of the invoices list: loading (possibly with the previous data or error while a
// reload runs), data (a list of invoices) or error (a Failure, or the text of another error).
// A page creates it (`InvoicesList { id: invoices }`); it starts its first load when the page
// has built it and is discarded with the page, so each visit fetches afresh.
class InvoicesList : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    // What the screen shows: "loading" (nothing yet), "error" or "data"; during a reload the
    // previous content stays.
    Q_PROPERTY(QString view READ view NOTIFY stateChanged)
    // True while a reload started by load() runs (the pull-to-refresh indicator).
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(InvoiceCardsModel *cards READ cards CONSTANT)

public:
    enum Status { Loading, Data, Error };
    Q_ENUM(Status)

    explicit InvoicesList(QObject *parent = nullptr);
    ~InvoicesList() override;

    void classBegin() override {}
    void componentComplete() override;

    // First load: loading, then data or error.
    QCoro::Task<> build();
    // Reload: loading with the previous content, then data or error. Ends when the reload ends.
    QCoro::Task<> reload();
    // For the screen's retry button and pull-to-refresh.
    Q_INVOKABLE void load();
    // Puts `invoice` in place of the one with its id, or first when there is none; the state
    // becomes data (an empty list stands in when there was no data).
    void upsertInvoice(const Invoice &invoice);

    Status status() const { return m_status; }
    QString view() const;
    bool refreshing() const { return m_reloads > 0; }
    // The current (or, while loading, the previous) data; empty when there is none.
    const QList<Invoice> &invoices() const { return m_cards.invoices(); }
    bool hasData() const { return m_hasData; }
    bool hasError() const { return m_hasError; }
    // The failure of the error state, when it was a Failure.
    std::optional<Failure> failure() const { return m_failure; }
    QString errorMessage() const { return m_errorMessage; }
    InvoiceCardsModel *cards() { return &m_cards; }

signals:
    void stateChanged();
    void refreshingChanged();

private:
    QCoro::Task<> fetch(bool keepPrevious);
    void setData(QList<Invoice> invoices);
    void setError(std::optional<Failure> failure, QString message);

    GetInvoicesUseCase *m_useCase = nullptr;
    InvoiceCardsModel m_cards;
    Status m_status = Loading;
    bool m_hasData = false;
    bool m_hasError = false;
    std::optional<Failure> m_failure;
    QString m_errorMessage;
    int m_reloads = 0;
};

// Who watches the invoices list: the list of the screen that shows it now, if any. The editor
// reaches that list through `invoicesListProvider` to put a saved invoice in and reload.
class InvoicesListWatch {
public:
    InvoicesList *list() const;
    void attach(InvoicesList *list);

private:
    QList<QPointer<InvoicesList>> m_lists;
};
