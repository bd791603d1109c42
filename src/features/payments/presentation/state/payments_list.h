#pragma once

#include "features/payments/domain/entities/payment.h"
#include "payment_cards_model.h"
#include "presentation/list_screen_state.h"

#include <QList>

class GetPaymentsUseCase;

// The state of the payments tab. The first load shows Loading; `reload()` (retry,
// pull-to-refresh) keeps what is shown and raises `refreshing` until it ends; `markStale()`
// drops what is shown, goes back to Loading and loads afresh (after a payment was created or
// deleted elsewhere). Search: the payment number contains the text, case-insensitive, untrimmed.
class PaymentsList : public ListScreenState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PaymentsList(QObject *parent = nullptr);
    ~PaymentsList() override;

    // The loaded payments (during a reload, the previous ones); empty in the error state.
    const QList<Payment> &payments() const { return m_cards.payments(); }

    static bool matches(const QString &paymentNumber, const QString &search);
    // The name and the reader of the kept payments (the reports read them when offline).
    static QString keptListName() { return QStringLiteral("payments"); }
    static ListPage keptPage(const QStringList &rows);

protected:
    bool acceptsRow(int sourceRow, const QString &search) const override;
    QCoro::Task<Result<ListPage>> fetch(int page) override;
    void showPage(int page, const ListPage &fetched, const QList<bool> &fresh) override;
    void clearRows() override;
    QString keptName() const override { return keptListName(); }
    QStringList keptRows() const override;
    KeptReader keptReader() const override { return &keptPage; }

private:
    // The columns of the table on wide windows and of the export.
    void declareColumns();
    GetPaymentsUseCase *m_useCase = nullptr;
    PaymentCardsModel m_cards;
};
