/*
 * Turns a seller and an invoice into a QR symbol that can be painted. payload() collects the
 * fields, packs them with encodeTlv and gives Base64 text; encode() has libqrencode build the
 * symbol from it, and outline() makes a path of its dark modules. A record that cannot be made
 * travels on as an empty text and then a null symbol, not as an exception.
 */
#include "tax_invoice_qr.h"

#include <qrencode.h>

#include <memory>

namespace TaxInvoiceQr {

std::optional<QByteArray> encodeTlv(const QList<Field> &fields) {
    QByteArray record;
    for (const Field &field : fields) {
        const QByteArray value = field.value.toUtf8();
        // Counts UTF-8 bytes, not characters: 128 Arabic letters take 256 bytes and are refused.
        if (value.size() > 255)
            return std::nullopt;
        // Tag 1 with the value "Shop" becomes the bytes 01 04 53 68 6F 70.
        record.append(char(field.tag));
        record.append(char(quint8(value.size())));
        record.append(value);
    }
    return record;
}

QString timeStamp(const QDateTime &dateTime) {
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QString amountText(double amount) {
    QString text = QString::number(amount, 'f', 2);
    // A tiny negative such as -0.001 rounds to "-0.00"; the sign goes.
    if (text == QLatin1String("-0.00"))
        text.remove(0, 1);
    return text;
}

QList<Field> fields(const SellerProfile &seller, const InvoiceModel &invoice) {
    return {{SellerName, seller.name},
            {VatNumber, seller.vatNumber},
            {TimeStamp, timeStamp(invoice.date)},
            {InvoiceTotal, amountText(invoice.total)},
            {VatTotal, amountText(invoice.taxAmount)}};
}

QByteArray payload(const SellerProfile &seller, const InvoiceModel &invoice) {
    if (!seller.complete())
        return {};
    const std::optional<QByteArray> record = encodeTlv(fields(seller, invoice));
    return record ? record->toBase64() : QByteArray();
}

Symbol encode(const QByteArray &text) {
    if (text.isEmpty())
        return {};
    // Base64 is plain ASCII; as 8-bit data it is taken byte for byte.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char *>(text.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return {};
    Symbol symbol;
    symbol.size = code->width;
    symbol.dark.resize(size_t(code->width) * size_t(code->width));
    // The lowest bit of libqrencode's module byte tells dark from light; the others describe the
    // module's role.
    for (size_t i = 0; i < symbol.dark.size(); ++i)
        symbol.dark[i] = (code->data[i] & 1) != 0;
    return symbol;
}

QPainterPath outline(const Symbol &symbol, qreal module) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < symbol.size; ++y) {
        for (int x = 0; x < symbol.size;) {
            if (!symbol.isDark(x, y)) {
                ++x;
                continue;
            }
            // A row of dark, dark, light, dark gives two rectangles: two modules wide at 0 and one
            // at 3.
            int end = x;
            while (end < symbol.size && symbol.isDark(end, y))
                ++end;
            path.addRect(QRectF(x * module, y * module, (end - x) * module, module));
            x = end;
        }
    }
    return path;
}

} // namespace TaxInvoiceQr
