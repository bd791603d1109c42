#pragma once

#include "data/models/customer_model.h"
#include "features/invoices/domain/receivables.h"
#include "presentation/list_screen_state.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The loaded customer cards, in loaded order.
class CustomerListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        CustIdRole = Qt::UserRole + 1,
        CustNameRole,
        CustPhonesRole,
        CustAddressRole,
        CustRemarksRole,
        HasRemarksRole,
        BalanceTextRole,       // two decimals, without the currency
        BalanceNegativeRole,   // red badge
        StatementLocationRole, // the route of the customer's statement
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCustomers(QList<CustomerModel> customers);
    void appendCustomers(const QList<CustomerModel> &customers);
    // Every row's figures changed (what the customers owe came).
    void refreshRows();
    const QList<CustomerModel> &customers() const { return m_customers; }

private:
    QList<CustomerModel> m_customers;
};

// State of the customers list screen: loads the customers on the first show and on retry, and
// shows those matching the search text (applied 250 ms after the last keystroke).
//
// The table also shows what each customer owes, aged as client details ages it (Receivables by
// the customer's name): every invoice and payment is loaded once the customers are Ready, and
// only while the page shows the table (`tableShown`), so the cards cost no request; offline the
// kept invoices and payments stand in. Until the figures come, or when they could not be loaded
// (logged), those cells show a dash.
class CustomersListState : public ListScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Local time of the last change, for the title bar.
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockTextChanged)
    // Set by the page: the rows are shown as a table.
    Q_PROPERTY(bool tableShown READ tableShown WRITE setTableShown NOTIFY tableShownChanged)
    // The owed columns have their figures.
    Q_PROPERTY(bool ageingReady READ ageingReady NOTIFY ageingChanged)

public:
    static constexpr int kDebounceMs = 250;

    explicit CustomersListState(QObject *parent = nullptr);

    QString clockText() const { return m_clockText; }
    // The loaded customers, unfiltered (the source of `items`).
    CustomerListModel *customers() { return &m_model; }

    // Whether the customer's number, name, address or remarks contain `query`, or a query of
    // telephone characters is in the customer's telephones (blanks and dashes ignored); all folded
    // by foldForSearch, not trimmed; every customer matches an empty query. Codes are not searched.
    static bool matches(const CustomerModel &customer, const QString &query);
    static RowSearchText searchTextOf(const CustomerModel &customer);
    // The customers that match `query`, in their order.
    static QList<CustomerModel> filter(const QList<CustomerModel> &customers, const QString &query);

    // The name and the reader of the kept customers (the editors offer them when offline).
    static QString keptListName() { return QStringLiteral("customers"); }
    static ListPage keptPage(const QStringList &rows);

    bool tableShown() const { return m_tableShown; }
    void setTableShown(bool shown);
    bool ageingReady() const { return m_ageingReady; }
    // What the customer of a source row owes in a bucket (-1: in all), nothing until the figures
    // came. The shown text: two decimals, or a dash.
    std::optional<double> owed(int sourceRow, int bucket) const;
    QString owedText(int sourceRow, int bucket) const;
    static QString noFigureText() { return QStringLiteral("—"); }

signals:
    void clockTextChanged();
    void tableShownChanged();
    void ageingChanged();

protected:
    RowSearchText rowSearchText(int sourceRow) const override;
    QCoro::Task<Result<ListPage>> fetch(int page) override;
    void showPage(int page, const ListPage &fetched, const QList<bool> &fresh) override;
    void clearRows() override;
    QString keptName() const override { return keptListName(); }
    QStringList keptRows() const override;
    KeptReader keptReader() const override { return &keptPage; }

private:
    // The columns of the table on wide windows and of the export.
    void declareColumns();
    void touch();
    // Loads the figures when the table is shown over Ready rows and this load has none yet.
    void loadAgeingIfShown();
    QCoro::Task<> loadAgeing();
    void setAgeing(bool ready, QHash<QString, Receivables::Ageing> ageing);

    CustomerListModel m_model;
    QString m_clockText;
    bool m_tableShown = false;
    // The figures of this load of the customers were asked for (a reload asks again).
    bool m_ageingAsked = false;
    bool m_ageingReady = false;
    int m_ageingGeneration = 0;
    QHash<QString, Receivables::Ageing> m_ageing;
};
