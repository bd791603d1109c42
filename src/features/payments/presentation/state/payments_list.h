#pragma once

#include "features/payments/domain/entities/payment.h"
#include "payment_cards_model.h"
#include "presentation/list_screen_state.h"

#include <QList>
#include <QVariantList>

class GetPaymentsUseCase;
class PaymentsLocalDataSource;

// The state of the payments tab. The first load shows Loading; `reload()` (retry,
// pull-to-refresh) keeps what is shown and raises `refreshing` until it ends; `markStale()`
// drops what is shown, goes back to Loading and loads afresh (after a payment was created or
// deleted elsewhere). Search: the payment number contains the text, both folded by
// foldForSearch, untrimmed; with the type filter and the day range.
class PaymentsList : public ListScreenState {
    Q_OBJECT
    QML_ELEMENT
    // "received", "issued" (every payment that is not received, as the cards show them) or empty:
    // both.
    Q_PROPERTY(QString typeFilter READ typeFilter WRITE setTypeFilter NOTIFY filtersChanged)
    // The filter's choices in order, each {value, key}: the type and its text's key.
    Q_PROPERTY(QVariantList typeChoices READ typeChoices CONSTANT)

public:
    explicit PaymentsList(QObject *parent = nullptr);
    ~PaymentsList() override;

    // The loaded payments (during a reload, the previous ones); empty in the error state.
    const QList<Payment> &payments() const { return m_cards.payments(); }
    // All loaded cards, unfiltered (the source of `items`).
    PaymentCardsModel *cards() { return &m_cards; }

    static bool matches(const QString &paymentNumber, const QString &search);
    // The name and the reader of the kept payments (the reports read them when offline).
    static QString keptListName() { return QStringLiteral("payments"); }
    static ListPage keptPage(const QStringList &rows);

    QString typeFilter() const { return m_typeFilter; }
    void setTypeFilter(const QString &type);
    static QVariantList typeChoices();
    // Whether a payment passes the type filter `type` (empty: every payment).
    static bool hasType(const Payment &payment, const QString &type);

protected:
    RowSearchText rowSearchText(int sourceRow) const override;
    QDateTime rowInstant(int sourceRow) const override;
    bool filtersAccept(int sourceRow) const override;
    bool ownFiltersSet() const override { return !m_typeFilter.isEmpty(); }
    void clearOwnFilters() override { m_typeFilter.clear(); }
    QCoro::Task<Result<ListPage>> fetch(int page) override;
    void showPage(int page, const ListPage &fetched, const QList<bool> &fresh) override;
    void clearRows() override;
    QString keptName() const override { return keptListName(); }
    QStringList keptRows() const override;
    KeptReader keptReader() const override { return &keptPage; }
    QCoro::Task<ListPage> withUnsent(ListPage kept) override;

private:
    // The columns of the table on wide windows and of the export.
    void declareColumns();
    GetPaymentsUseCase *m_useCase = nullptr;
    PaymentsLocalDataSource *m_local = nullptr;
    PaymentCardsModel m_cards;
    QString m_typeFilter;
};
