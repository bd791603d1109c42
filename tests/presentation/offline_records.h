#pragma once

// The records the offline fault matrix types, made the same from a seed and an index by the test
// and by its driver, so the test can compare what the back end holds field by field.

#include "data/models/customer_model.h"
#include "data/models/item_model.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace OfflineRecords {

struct Typed {
    bool invoice = true;
    QString marker;   // the invoice's notes, the payment's reference: unique to the record
    int customer = 0; // into customers()
    int item = 0;     // into catalogue()
    int quantity = 1;
    int amount = 1; // payments, whole riyals
    QString method; // payments
};

inline QList<CustomerModel> customers() {
    return {CustomerModel({.custID = 1001, .custName = QStringLiteral("مؤسسة الريان")}),
            CustomerModel({.custID = 1002, .custName = QStringLiteral("Blue Harbor Trading")}),
            CustomerModel({.custID = 1003, .custName = QStringLiteral("شركة النخلة")})};
}

inline QList<ItemModel> catalogue() {
    return {
        ItemModel(
            {.itmID = QStringLiteral("ITM-001"), .itmName = QStringLiteral("قهوة عربية"), .itmPrice = 25}),
        ItemModel(
            {.itmID = QStringLiteral("ITM-002"), .itmName = QStringLiteral("Paper cups"), .itmPrice = 7.5}),
        ItemModel({.itmID = QStringLiteral("ITM-003"), .itmName = QStringLiteral("تمر"), .itmPrice = 40})};
}

// A small mix from the seed: invoices and payments alternate unevenly.
inline Typed typed(quint32 seed, int index) {
    const quint32 h = (seed ^ quint32(index) * 2654435761u) * 2246822519u;
    Typed t;
    t.invoice = (h >> 3) % 5 < 3;
    t.marker = QStringLiteral("fm-%1-%2").arg(seed).arg(index);
    t.customer = int((h >> 7) % 3);
    t.item = int((h >> 11) % 3);
    t.quantity = 1 + int((h >> 15) % 9);
    t.amount = 1 + int((h >> 19) % 500);
    static const char *const methods[] = {"cash", "bank_transfer", "check", "credit_card"};
    t.method = QString::fromLatin1(methods[(h >> 23) % 4]);
    return t;
}

} // namespace OfflineRecords
