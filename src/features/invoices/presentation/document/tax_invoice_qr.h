#pragma once

#include "data/models/invoice_model.h"
#include "features/settings/data/seller_profile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <optional>
#include <vector>

// The QR code of a simplified tax invoice: a record of tag-length-value fields (tag and length
// one byte each, the value in UTF-8), Base64-encoded, as a QR symbol.
namespace TaxInvoiceQr {

enum Tag : quint8 { SellerName = 1, VatNumber = 2, TimeStamp = 3, InvoiceTotal = 4, VatTotal = 5 };

struct Field {
    quint8 tag = 0;
    QString value;
};

// The fields one after the other; nullopt when a value is longer than 255 bytes (its length
// would not fit in one byte).
std::optional<QByteArray> encodeTlv(const QList<Field> &fields);

// "2026-01-04T21:00:00Z": the invoice's date (the instant it carries) in UTC, to the second.
QString timeStamp(const QDateTime &dateTime);
// "1150.00": two decimals, a point, no grouping.
QString amountText(double amount);

// The five fields of an invoice sold by `seller`: name, VAT number, the invoice's date, its total
// with VAT and its VAT.
QList<Field> fields(const SellerProfile &seller, const InvoiceModel &invoice);
// The Base64 text the symbol holds; empty when the seller is not complete or a value is too long.
QByteArray payload(const SellerProfile &seller, const InvoiceModel &invoice);

// A QR symbol: `size` x `size` modules, row by row, true for dark.
struct Symbol {
    int size = 0;
    std::vector<bool> dark;
    bool isDark(int x, int y) const { return dark[size_t(y) * size_t(size) + size_t(x)]; }
    bool isNull() const { return size == 0; }
};
// The smallest symbol holding `text` as bytes at error correction level M; null when it cannot.
Symbol encode(const QByteArray &text);
// The dark modules as one outline, each module `module` wide, the symbol's corner at (0, 0)
// (runs of a row joined, so no seams between neighbours at any zoom).
QPainterPath outline(const Symbol &symbol, qreal module);

// Modules of light margin around the symbol that readers need.
constexpr int kQuietZone = 4;

} // namespace TaxInvoiceQr
