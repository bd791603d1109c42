// The tax QR code's pieces without a document: the tag-length-value record and its Base64, the
// time stamp and amounts, the seller's checks and storage, the QR symbol.
#include "core/errors/app_exception.h"
#include "features/invoices/presentation/document/tax_invoice_qr.h"
#include "features/settings/data/seller_profile.h"
#include "memory_preference_store.h"
#include "test_support.h"

#include <QTimeZone>

using TaxInvoiceQr::Field;

// Checks the stages between the seller's typed details and the drawn symbol: normalized and check
// vet the seller, payload builds the Base64 record, encode turns that text into modules and
// outline turns the modules into a path. A slot ending in _data supplies rows to the slot of the
// same name, which reads them with QFETCH, so column names and types must match in both.
class TestTaxInvoiceQr : public QObject {
    Q_OBJECT

private slots:
    void encodesTheRecord_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<int>("nameBytes");
        QTest::addColumn<QByteArray>("base64");
        QTest::newRow("latin")
            << "Bobs Records"
            << "310122393500003"
            << "2022-04-25T15:30:00Z"
            << "1000.00"
            << "150.00" << 12
            << QByteArray("AQxCb2JzIFJlY29yZHMCDzMxMDEyMjM5MzUwMDAwMwMUMjAyMi0wNC0yNVQxNTozMDowMFoE"
                          "BzEwMDAuMDAFBjE1MC4wMA==");
        // 11 Arabic letters of two bytes each and a space: the length counts bytes, not letters.
        QTest::newRow("arabic")
            << QStringLiteral("شركة التقنية") << "300000000000003"
            << "2026-01-04T21:00:00Z"
            << "119.38"
            << "6.88" << 23
            << QByteArray("ARfYtNix2YPYqSDYp9mE2KrZgtmG2YrYqQIPMzAwMDAwMDAwMDAwMDAzAxQyMDI2LTAxLTA0"
                          "VDIxOjAwOjAwWgQGMTE5LjM4BQQ2Ljg4");
    }
    void encodesTheRecord() {
        QFETCH(QString, name);
        QFETCH(QString, vat);
        QFETCH(QString, time);
        QFETCH(QString, total);
        QFETCH(QString, tax);
        QFETCH(int, nameBytes);
        QFETCH(QByteArray, base64);
        const std::optional<QByteArray> record =
            TaxInvoiceQr::encodeTlv({{1, name}, {2, vat}, {3, time}, {4, total}, {5, tax}});
        QVERIFY(record);
        // at() returns char, which is signed on many platforms, so bytes are cast to quint8 before
        // they are compared; a length of 255 would otherwise read as -1.
        QCOMPARE(quint8(record->at(0)), quint8(1));
        QCOMPARE(quint8(record->at(1)), quint8(nameBytes));
        QCOMPARE(record->mid(2, nameBytes), name.toUtf8());
        QCOMPARE(quint8(record->at(2 + nameBytes)), quint8(2));
        QCOMPARE(quint8(record->at(3 + nameBytes)), quint8(15));
        QCOMPARE(record->size(), 5 * 2 + nameBytes + 15 + time.size() + total.size() + tax.size());
        QCOMPARE(record->toBase64(), base64);
    }

    void lengthsUpTo255Bytes_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fits");
        // An empty value is still written, as its tag and a zero length.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("255 ascii") << QString(255, u'a') << true;
        QTest::newRow("256 ascii") << QString(256, u'a') << false;
        // 127 × 2 + 1 = 255 bytes just fits one length byte, while 128 × 2 = 256 in the next row
        // does not, though both strings hold 128 characters.
        QTest::newRow("127 arabic + 1") << QString(127, QChar(0x0634)) + u'a' << true;
        QTest::newRow("128 arabic") << QString(128, QChar(0x0634)) << false;
    }
    void lengthsUpTo255Bytes() {
        QFETCH(QString, value);
        QFETCH(bool, fits);
        const std::optional<QByteArray> record =
            TaxInvoiceQr::encodeTlv({{1, value}, {2, QStringLiteral("x")}});
        QCOMPARE(record.has_value(), fits);
        if (fits) {
            QCOMPARE(quint8(record->at(1)), quint8(value.toUtf8().size()));
            QCOMPARE(record->right(3), QByteArray("\x02\x01x", 3));
        }
        // The seller check refuses what the record cannot hold.
        const SellerProfile::Checks checks = SellerProfile::check({value, QString()});
        // An empty message means the name passed, so both limits must move together; an empty name
        // passes here too, and payload is what turns it away.
        QCOMPARE(checks.name.isEmpty(), fits);
    }

    void timeStampAndAmounts() {
        // Local midnight of 5 January in Riyadh is 21:00 UTC the day before.
        QCOMPARE(TaxInvoiceQr::timeStamp(QDateTime(QDate(2026, 1, 4), QTime(21, 0), Qt::UTC)),
                 "2026-01-04T21:00:00Z");
        QCOMPARE(TaxInvoiceQr::timeStamp(QDateTime(QDate(2026, 1, 5), QTime(0, 0, 7), QTimeZone(3 * 3600))),
                 "2026-01-04T21:00:07Z");
        QCOMPARE(TaxInvoiceQr::amountText(1000), "1000.00");
        // 119.375 has an exact binary form, so this is a true tie at the third decimal and it goes
        // up to 119.38.
        QCOMPARE(TaxInvoiceQr::amountText(119.375), "119.38");
        QCOMPARE(TaxInvoiceQr::amountText(1234567.5), "1234567.50");
        // A value that rounds to zero loses its minus sign; -25 below keeps it.
        QCOMPARE(TaxInvoiceQr::amountText(-0.001), "0.00");
        QCOMPARE(TaxInvoiceQr::amountText(-25), "-25.00");
    }

    void payloadNeedsBothSellerValues() {
        InvoiceModel invoice;
        invoice.date = QDateTime(QDate(2026, 1, 4), QTime(21, 0), Qt::UTC);
        invoice.total = 115;
        invoice.taxAmount = 15;
        // payload reports a seller it cannot encode by an empty result: no values, one of the two
        // missing, or a name over the 255-byte limit.
        QVERIFY(TaxInvoiceQr::payload({}, invoice).isEmpty());
        QVERIFY(TaxInvoiceQr::payload({QStringLiteral("Acme"), QString()}, invoice).isEmpty());
        QVERIFY(TaxInvoiceQr::payload({QString(), QStringLiteral("300000000000003")}, invoice).isEmpty());
        QVERIFY(TaxInvoiceQr::payload({QString(300, u'a'), QStringLiteral("300000000000003")}, invoice)
                    .isEmpty());
        const QByteArray payload =
            TaxInvoiceQr::payload({QStringLiteral("Acme"), "300000000000003"}, invoice);
        // The literal is split after each pair of header bytes because a hex escape takes in every
        // hex digit that follows: \x04 joined to Acme would swallow the A. The lengths are 4, 15
        // (0x0f), 20 (0x14), 6 and 5.
        QCOMPARE(QByteArray::fromBase64(payload), QByteArray("\x01\x04"
                                                             "Acme"
                                                             "\x02\x0f"
                                                             "300000000000003"
                                                             "\x03\x14"
                                                             "2026-01-04T21:00:00Z"
                                                             "\x04\x06"
                                                             "115.00"
                                                             "\x05\x05"
                                                             "15.00"));
    }

    void vatNumberChecks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "310122393500003"
                               << "310122393500003" << true;
        QTest::newRow("spaces") << " 310 122 393 500 003 "
                                << "310122393500003" << true;
        // normalized turns both Arabic digit sets into ASCII, so check sees one form of the
        // number.
        QTest::newRow("arabic-indic digits")
            << QStringLiteral("٣١٠١٢٢٣٩٣٥٠٠٠٠٣") << "310122393500003" << true;
        QTest::newRow("extended digits") << QStringLiteral("۳۱۰۱۲۲۳۹۳۵۰۰۰۰۳") << "310122393500003" << true;
        // An empty number is valid for the seller's settings, though payload yields nothing
        // without one.
        QTest::newRow("empty clears") << ""
                                      << "" << true;
        QTest::newRow("14 digits") << "31012239350003"
                                   << "31012239350003" << false;
        QTest::newRow("16 digits") << "3101223935000003"
                                   << "3101223935000003" << false;
        QTest::newRow("starts with 2") << "210122393500003"
                                       << "210122393500003" << false;
        QTest::newRow("ends with 4") << "310122393500004"
                                     << "310122393500004" << false;
        QTest::newRow("letter") << "31012239350000A3"
                                << "31012239350000A3" << false;
        // This text has 15 characters and starts and ends with 3, so it is refused for the dash
        // alone; the letter row above is also one character too long.
        QTest::newRow("dash") << "3101223935-0003"
                              << "3101223935-0003" << false;
    }
    void vatNumberChecks() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(bool, valid);
        // normalized cleans and check judges: a wrong number is kept as typed apart from spaces
        // and digit forms, and only check reports it.
        const SellerProfile profile = SellerProfile::normalized(QStringLiteral("  Acme  "), typed);
        QCOMPARE(profile.name, "Acme");
        QCOMPARE(profile.vatNumber, kept);
        const SellerProfile::Checks checks = SellerProfile::check(profile);
        QCOMPARE(checks.name, QString());
        QCOMPARE(checks.vatNumber, valid ? QString() : QStringLiteral("vat_number_invalid"));
    }

    void storedInThePreferences() {
        MemoryPreferenceStore store;
        // A store without the two keys reads as an empty profile; a failing store below must
        // throw, so that it is not taken for a seller without details.
        QCOMPARE(TestSupport::finish(SellerProfile::read(&store)), SellerProfile{});
        const SellerProfile seller{QStringLiteral("مؤسسة النخيل"), QStringLiteral("300000000000003")};
        TestSupport::finish(SellerProfile::write(&store, seller));
        QCOMPARE(store.values.value("seller_name"), seller.name);
        QCOMPARE(store.values.value("seller_vat_number"), seller.vatNumber);
        QCOMPARE(TestSupport::finish(SellerProfile::read(&store)), seller);
        store.failReads = true;
        QVERIFY_THROWS_EXCEPTION(AppException, TestSupport::finish(SellerProfile::read(&store)));
    }

    void symbolHoldsTheText() {
        const QByteArray text = TaxInvoiceQr::payload({QString(255, QChar(u'a')), "300000000000003"}, {});
        const TaxInvoiceQr::Symbol symbol = TaxInvoiceQr::encode(text);
        QVERIFY(!symbol.isNull());
        QCOMPARE((symbol.size - 17) % 4, 0); // 21, 25, ... modules
        // The finder pattern's corner modules.
        QVERIFY(symbol.isDark(0, 0));
        // QR symbols carry finder patterns in three corners, not in the bottom right. Module (7,
        // 7) lies in the light separator just outside the first 7 × 7 pattern, whose indices run
        // from 0 to 6.
        QVERIFY(symbol.isDark(symbol.size - 1, 0));
        QVERIFY(symbol.isDark(0, symbol.size - 1));
        QVERIFY(!symbol.isDark(7, 7));
        const QPainterPath path = TaxInvoiceQr::outline(symbol, 2);
        // The outline starts at the origin with no quiet zone, so any margin has to come from the
        // caller. The three finder patterns stretch the bounds to the full size whatever the data
        // modules are.
        QCOMPARE(path.boundingRect(), QRectF(0, 0, symbol.size * 2, symbol.size * 2));
        // No text gives a null symbol, so the empty result of payload carries through to no
        // symbol.
        QVERIFY(TaxInvoiceQr::encode({}).isNull());
    }
};

TALLYVANE_TEST_MAIN(TestTaxInvoiceQr)
#include "tst_tax_invoice_qr.moc"
