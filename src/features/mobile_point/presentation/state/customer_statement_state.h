#pragma once

#include "data/models/customer_model.h"
#include "data/models/journal_model.h"
#include "presentation/screen_state.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The statement lines, in file order.
class JournalLinesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        DateRole = Qt::UserRole + 1, // QDateTime, formatted by the view
        DescriptionRole,
        DocumentRole,
        AmountTextRole, // "+12.50" for zero and more, "-5.00" for negative
        AmountNegativeRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setLines(QList<JournalModel> lines);
    const QList<JournalModel> &lines() const { return m_lines; }

private:
    QList<JournalModel> m_lines;
};

// State of the customer statement screen (a ScreenState: Loading, then Ready): finds the customer
// by number (or code) among the loaded customers and reads its lines from the statement file.
// A customer that cannot be found (or loaded) is Ready with `found` false.
class CustomerStatementState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int customerId READ customerId WRITE setCustomerId NOTIFY customerIdChanged)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString custName READ custName NOTIFY changed)
    Q_PROPERTY(QString custPhones READ custPhones NOTIFY changed)
    Q_PROPERTY(QString custAddress READ custAddress NOTIFY changed)
    Q_PROPERTY(QString custRemarks READ custRemarks NOTIFY changed)
    Q_PROPERTY(bool hasRemarks READ hasRemarks NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(bool balanceNegative READ balanceNegative NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
    Q_PROPERTY(QString clockText READ clockText NOTIFY changed)
    Q_PROPERTY(JournalLinesModel *lines READ lines CONSTANT)

public:
    explicit CustomerStatementState(QObject *parent = nullptr);

    int customerId() const { return m_customerId; }
    void setCustomerId(int id);
    bool isLoading() const { return phase() == Loading; }
    bool found() const { return m_customer.has_value(); }
    QString custName() const { return m_customer ? m_customer->custName() : QString(); }
    QString custPhones() const { return m_customer ? m_customer->custPhones() : QString(); }
    QString custAddress() const { return m_customer ? m_customer->custAddress() : QString(); }
    QString custRemarks() const {
        return m_customer ? m_customer->custRemarks().value_or(QString()) : QString();
    }
    bool hasRemarks() const { return m_customer && m_customer->custRemarks(); }
    QString balanceText() const;
    bool balanceNegative() const { return m_customer && m_customer->custBalance() < 0; }
    QString totalText() const;
    int lineCount() const { return m_model.rowCount(); }
    QString clockText() const { return m_clockText; }
    JournalLinesModel *lines() { return &m_model; }

    // The statement's total: every amount, added from the last line to the first.
    static double runningBalance(const QList<JournalModel> &lines);
    // The first customer whose number is `id` or whose code is its decimal text.
    static std::optional<CustomerModel> find(const QList<CustomerModel> &customers, qint64 id);
    // The statement file: the registry's statementJournalPathProvider when the state is made;
    // a test may point it elsewhere before the load.
    void setJournalPath(const QString &path) { m_journalPath = path; }
    QString journalPath() const { return m_journalPath; }

signals:
    void customerIdChanged();
    void changed();

protected:
    QCoro::Task<> load() override;

private:
    void touch();

    int m_customerId = 0;
    std::optional<CustomerModel> m_customer;
    JournalLinesModel m_model;
    QString m_clockText;
    QString m_journalPath;
};
