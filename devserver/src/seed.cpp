/*
 * Fills a store with a fixed set of demo data: two accounts, then clients, items, invoices,
 * payments and journal entries. The hand-written tables hold the texts and amounts, while ids,
 * phone numbers, quantities, statuses and dates are computed from a row or loop counter, so two
 * runs differ only in what depends on the clock. Invoices and payments take names and prices from
 * the client and item tables. No record passes through the builders of records.h, so derived
 * members such as totals are worked out here before the record goes to the store. Accounts are
 * separate from the records, and their passwords can be set again later without touching anything
 * else.
 */
#include "seed.h"

#include "auth.h"
#include "records.h"

#include <QDateTime>
#include <QJsonArray>

#include <cmath>

namespace devserver {

namespace {

// One login of kAccounts. It holds no password: seedAccounts and resetSeedPasswords take that as
// an argument and give the same one to both accounts.
struct SeedAccount {
    const char *username;
    const char *email;
    const char *name;
};
constexpr SeedAccount kAccounts[] = {
    {"demo", "demo@tallyvane.test", "Demo Operator"},
    {"demo2", "demo2@tallyvane.test", "Second Demo Operator"},
};

// A row of kClients. The position in the table decides the id, the phone number, the e-mail and
// the purchase date, so inserting a row in the middle shifts these for every client after it.
struct SeedClient {
    const char *name;
    const char *company; // nullptr: none
    const char *city;
    const char *address;
    // May be negative when the client is in credit, as in the row with -450.5; it is stored
    // unchanged as outstanding_balance.
    double balance;
    // Also decides last_purchase_date: the date is null unless this is above 0.
    double purchases;
    const char *notes;
};

// 32 clients, ids 1001..1032 in this order.
constexpr SeedClient kClients[] = {
    {"شركة التقنية الحديثة", "شركة التقنية الحديثة للتجارة", "الرياض", "شارع الملك فهد، حي السليمانية", 15000,
     125000, "عميل ممتاز، دائم الدفع في الوقت المحدد"},
    {"مؤسسة البناء المتقدم", "مؤسسة البناء المتقدم للمقاولات", "جدة", "طريق المدينة، حي الروضة", 2875, 48000,
     nullptr},
    {"Gulf Star Trading", "Gulf Star Trading Co.", "Dammam", "King Saud Street, Al Faisaliyah", 0, 36500,
     "Prefers invoices by e-mail"},
    {"محمد عبدالله العتيبي", nullptr, "الرياض", "حي النخيل، شارع الأمير سلطان", -450.5, 3200,
     "رصيد دائن من مرتجع"},
    {"Al Noor Pharmacy", "Al Noor Pharmacies", "Riyadh", "Olaya Street, Building 12", 7820.25, 91000,
     nullptr},
    {"مطعم الضيافة العربية", "مطاعم الضيافة", "مكة المكرمة", "العزيزية، شارع الحج", 1200, 15800, nullptr},
    {"Horizon Logistics", "Horizon Logistics LLC", "Jeddah", "Industrial Area, Phase 3", 0, 0, "New account"},
    {"سارة أحمد الزهراني", nullptr, "الطائف", "حي الشهداء الشمالية", 320, 1450, nullptr},
    {"Desert Rose Hotel", "Desert Rose Hospitality", "Al Khobar", "Corniche Road 44", 22950, 204000,
     "Monthly statement required"},
    {"شركة الأفق للإلكترونيات", "الأفق للإلكترونيات", "الدمام", "شارع الملك عبدالعزيز", 5600, 67000, nullptr},
    {"Blue Palm Cafe", nullptr, "Riyadh", "Tahlia Street", 95.75, 2300, nullptr},
    {"مكتبة المعرفة", "دار المعرفة للنشر", "المدينة المنورة", "شارع قباء", 0, 8900, "يدفع نقداً"},
    {"Falcon Auto Parts", "Falcon Auto Parts Est.", "Riyadh", "Exit 18, Service Road", 11340, 57200, nullptr},
    {"عبدالرحمن سعيد القحطاني", nullptr, "أبها", "حي المنسك", 780, 2600, nullptr},
    {"Green Valley Farms", "Green Valley Agricultural Co.", "Al Qassim", "Buraydah Farms Road", 4100, 39000,
     nullptr},
    {"مستوصف الشفاء", "مجمع الشفاء الطبي", "الرياض", "حي الملز، شارع الجامعة", 9875.5, 112000,
     "الدفع خلال 45 يوماً"},
    {"Crescent Printing", "Crescent Printing Press", "Jeddah", "Al Hamra District", 0, 12750, nullptr},
    {"نورة خالد الدوسري", nullptr, "الخبر", "حي العقربية", 150, 980, nullptr},
    {"Oasis Water Supplies", "Oasis Water Co.", "Riyadh", "Al Sulay Industrial", 3300, 27400, nullptr},
    {"شركة الرواد للتدريب", "الرواد للتدريب والتطوير", "جدة", "شارع التحلية", 6250, 44000, nullptr},
    {"Summit Consulting", "Summit Consulting Group", "Riyadh", "King Abdullah Financial District", 18000,
     150000, "Key account"},
    {"محلات الأمانة للأقمشة", "الأمانة للأقمشة", "مكة المكرمة", "سوق العتيبية", -1200, 7600, "دفعة مقدمة"},
    {"Coral Marine Services", "Coral Marine", "Yanbu", "Port Road", 2450, 19800, nullptr},
    {"فيصل ناصر الشمري", nullptr, "حائل", "حي النقرة", 0, 560, nullptr},
    {"Silverline Furniture", "Silverline Furniture Trading", "Dammam", "First Industrial City", 8700, 61000,
     nullptr},
    {"مخبز السنابل", "مخابز السنابل", "الرياض", "حي الروضة، شارع خالد بن الوليد", 410, 5300, nullptr},
    {"Atlas Engineering", "Atlas Engineering Consultants", "Jeddah", "Prince Sultan Street", 13500, 88000,
     nullptr},
    {"هند سليمان المطيري", nullptr, "بريدة", "حي الريان", 65.4, 720, nullptr},
    {"Northern Lights Electric", "Northern Lights Electrical", "Tabuk", "King Faisal Road", 5000, 23000,
     nullptr},
    {"شركة الصفوة للسياحة", "الصفوة للسفر والسياحة", "الرياض", "طريق الملك عبدالله", 3725, 31000, nullptr},
    {"Pearl Dental Clinic", "Pearl Dental", "Al Khobar", "Prince Turki Street", 0, 14200, nullptr},
    {"مؤسسة الوفاء للتموين", "الوفاء للتموين الغذائي", "جازان", "الكورنيش الجنوبي", 2100, 17500, nullptr},
};

// A row of kItems. Invoice lines reuse its name and price, so a changed price also changes the
// totals of the seeded invoices. The code serves as both record id and order key and has to be
// unique.
struct SeedItem {
    const char *code;
    const char *barcode;
    const char *name;
    double price;
    double qty;
    double vat; // < 0: no VAT rate
    const char *remarks;
    const char *attachment;
};

// Stock levels cover the colour thresholds: below or at 0, above 0 up to 10, above 10, fractional.
constexpr SeedItem kItems[] = {
    {"ITM-001", "6281000000011", "خدمة استشارات محاسبية", 500, 120, 15, nullptr, nullptr},
    {"ITM-002", "6281000000028", "تدقيق حسابات سنوي", 800, 10, 15, "يشمل تقرير المراجع", "audit-scope.pdf"},
    {"ITM-003", "6281000000035", "Laptop 14\" Business", 3450, 7, 15, nullptr, "laptop-datasheet.pdf"},
    {"ITM-004", "6281000000042", "Printer Paper A4 (box)", 95.5, 0, 15, "Out of stock until next shipment",
     nullptr},
    {"ITM-005", "6281000000059", "تمر سكري فاخر (كغ)", 42, 35.75, -1, "معفى من الضريبة", nullptr},
    {"ITM-006", "6281000000066", "Bookkeeping Course", 1200, 10.5, 0, nullptr, nullptr},
    {"ITM-007", "6281000000073", "كرسي مكتب مريح", 650, 3, 15, nullptr, "chair-photo.jpg"},
    {"ITM-008", "6281000000080", "Mineral Water 330ml (carton)", 18.25, -2, 15,
     "Negative stock: pending count", nullptr},
    {"ITM-009", "6281000000097", "أسمنت بورتلاندي (كيس)", 25, 540, 15, nullptr, nullptr},
    {"ITM-010", "6281000000103", "Software Licence (yearly)", 2200, 0.5, 15, nullptr, "licence-terms.pdf"},
    {"ITM-011", "6281000000110", "حليب طازج 1 لتر", 6.5, 10, -1, nullptr, nullptr},
    {"ITM-012", "6281000000127", "Network Cable Cat6 (m)", 3.75, 1250.25, 15, nullptr, ""},
    {"ITM-013", "6281000000134", "صيانة تكييف", 350, 0.25, 15, "خدمة ميدانية", nullptr},
    {"ITM-014", "6281000000141", "Medical Gloves (box of 100)", 32, 11, 0, nullptr, "gloves-certificate.pdf"},
};

// Lists of three pages of 20 (the last one short).
constexpr int kInvoiceCount = 45;
// Counts the hand-written items too: 14 rows in kItems plus 31 generated ones.
constexpr int kItemCount = 45;

// Rounds to two decimals, with halves going away from zero. Adding 0.15 or 1.15 as a factor leaves
// binary fractions that would otherwise show up as stray digits in the JSON.
double money(double amount) {
    return std::round(amount * 100.0) / 100.0;
}

// UTC text with milliseconds and a closing Z, such as 2030-05-01T07:30:00.000Z.
QString iso(const QDateTime &dt) {
    return dt.toUTC().toString(Qt::ISODateWithMs);
}

// Turns a nullptr from the tables into JSON null, so the member is still present in the record.
// Other text is read as UTF-8, which the Arabic strings need.
QJsonValue textOrNull(const char *text) {
    return text ? QJsonValue(QString::fromUtf8(text)) : QJsonValue();
}

// Takes the key from the record's own "id", which must be a string: toString() gives an empty text
// for a number or a missing member. Items have no "id" and are therefore stored with putRecord
// directly.
void put(Store &store, const QString &kind, const QJsonObject &record, const QString &order) {
    store.putRecord(kind, record.value("id").toString(), record, order);
}

} // namespace

void seedAccounts(Store &store, const QString &password) {
    for (const SeedAccount &a : kAccounts) {
        User user;
        user.username = a.username;
        user.email = a.email;
        user.name = a.name;
        // Has to come before addUser, because it fills in the salt, hash and iteration count that
        // are stored with the user.
        setUserPassword(user, password);
        store.addUser(user);
    }
}

// Looks each account up by username and replaces only its password data, so a changed name or
// e-mail survives. An account that is no longer in the store is skipped, not created again.
void resetSeedPasswords(Store &store, const QString &password) {
    for (const SeedAccount &a : kAccounts) {
        if (std::optional<User> user = store.findUser(a.username)) {
            setUserPassword(*user, password);
            store.setPassword(user->id, user->salt, user->hash, user->iterations);
        }
    }
}

// Writes the records kind by kind and finally moves the number counters past the seeded ids. It
// does not look at what the store already holds, and the ids are the same on every run.
void seedRecords(Store &store) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTime morning(7, 30);
    // Records are dated at 07:30 UTC some days back. Before that hour, today's 07:30 is still to
    // come, so the days count from yesterday: no seeded record is dated in the future (a record
    // made now would otherwise not be the newest).
    const QDate today = now.time() < morning ? now.date().addDays(-1) : now.date();
    // 07:30 UTC the given number of days before `today`. At 05:00 on 10 May `today` is 9 May, so
    // daysAgo(1) is 8 May at 07:30. The offsets passed below are all zero or more, which keeps the
    // dates out of the future.
    auto daysAgo = [&](int days) { return QDateTime(today.addDays(-days), morning, Qt::UTC); };

    int index = 0;
    for (const SeedClient &c : kClients) {
        const QString id = QString::number(1001 + index);
        // `%` and `*` bind equally from left to right, so the phone term is (index * 1234567) %
        // 89999999. For index 31 that is 38271577, giving +966548271577. Every fourth client,
        // starting at index 3, has a null e-mail. The purchase date lies 3 to 58 days back: index
        // 13 gives 65 % 60 = 5, so 8 days.
        QJsonObject client{
            {"id", id},
            {"name", QString::fromUtf8(c.name)},
            {"phone_number",
             QString("+9665%1").arg(10000000 + index * 1234567 % 89999999, 8, 10, QChar('0'))},
            {"email", index % 4 == 3 ? QJsonValue() : QJsonValue(QString("client%1@example.sa").arg(id))},
            {"address", textOrNull(c.address)},
            {"city", textOrNull(c.city)},
            {"company", textOrNull(c.company)},
            {"total_purchases", c.purchases},
            {"outstanding_balance", c.balance},
            {"last_purchase_date",
             c.purchases > 0 ? QJsonValue(iso(daysAgo(3 + index * 5 % 60))) : QJsonValue()},
            {"notes", textOrNull(c.notes)},
        };
        // The id doubles as the order key. All ids have four digits, so comparing them as text
        // matches their numeric order.
        put(store, "clients", client, id);
        ++index;
    }

    index = 0;
    for (const SeedItem &i : kItems) {
        // Unlike iso(), this format writes no zone suffix, although the time is UTC. The first
        // item is 200 days old and each next one 7 days younger, down to 109 for the fourteenth.
        const QString stamp = daysAgo(200 - index * 7).toString("yyyy-MM-ddTHH:mm:ss.zzz");
        // A negative rate in the table becomes null, while 0 stays a real rate of zero: ITM-005
        // has no rate, ITM-006 has 0.
        QJsonObject item{
            {"ItmLicNbr", 1},
            {"ItmDataName", "main"},
            {"ItmPointID", 1},
            {"ItmRowID", index + 1},
            {"ItmID", i.code},
            {"ItmBarcode", i.barcode},
            {"ItmName", QString::fromUtf8(i.name)},
            {"ItmPrice", i.price},
            {"ItmQty", i.qty},
            {"ItmVATPctg", i.vat < 0 ? QJsonValue() : QJsonValue(i.vat)},
            {"ItmRemarks", textOrNull(i.remarks)},
            {"ItmAttFileName", textOrNull(i.attachment)},
            {"ItmCreatedBy", "admin"},
            {"ItmCreatedDateTime", stamp},
            {"ItmModifiedBy", "admin"},
            {"ItmModifiedDateTime", stamp},
        };
        store.putRecord("items", i.code, item, i.code);
        ++index;
    }
    // Generated items after the hand-written ones, so the catalogue spans three pages of 20.
    for (int n = index + 1; n <= kItemCount; ++n, ++index) {
        // n stays one ahead of index, so the first generated code is ITM-015, right after the last
        // hand-written one. Padding to three digits keeps text order equal to numeric order up to
        // 999.
        const QString code = QString("ITM-%1").arg(n, 3, 10, QChar('0'));
        const QString stamp = daysAgo(200 - index * 3).toString("yyyy-MM-ddTHH:mm:ss.zzz");
        const QString name =
            n % 2 == 0 ? QString::fromUtf8("صنف رقم %1").arg(n) : QString("Catalogue item %1").arg(n);
        // For n = 15 the barcode ends in 118785 (15 * 7919), the price is 58.75, the quantity 60
        // and the VAT rate 0, as for every multiple of 5. From n = 25 the quantity wraps: 100 % 97
        // = 3.
        QJsonObject item{
            {"ItmLicNbr", 1},
            {"ItmDataName", "main"},
            {"ItmPointID", 1},
            {"ItmRowID", index + 1},
            {"ItmID", code},
            {"ItmBarcode", QString("6281000%1").arg(n * 7919, 6, 10, QChar('0'))},
            {"ItmName", name},
            {"ItmPrice", money(10 + n * 3.25)},
            {"ItmQty", double(n * 4 % 97)},
            {"ItmVATPctg", n % 5 == 0 ? 0.0 : 15.0},
            {"ItmRemarks", QJsonValue()},
            {"ItmAttFileName", QJsonValue()},
            {"ItmCreatedBy", "admin"},
            {"ItmCreatedDateTime", stamp},
            {"ItmModifiedBy", "admin"},
            {"ItmModifiedDateTime", stamp},
        };
        store.putRecord("items", code, item, code);
    }

    // Invoices: one line set per invoice, statuses cycling through every value.
    const char *statuses[] = {"paid", "sent", "overdue", "draft", "cancelled", "paid", "sent"};
    for (int n = 0; n < kInvoiceCount; ++n) {
        // The 32 here, and the 14 in the next two lines, are the lengths of kClients and kItems
        // and must follow them: too large a value reads past the table. Doubling n picks every
        // second client, starting over at n = 16.
        const SeedClient &c = kClients[n * 2 % 32];
        const SeedItem &a = kItems[n % 14];
        // Five rows further on with wrap-around, so the two lines of an invoice never name the
        // same item.
        const SeedItem &b = kItems[(n + 5) % 14];
        const int qa = 1 + n % 4;
        const int qb = 2 + n % 3;
        // Line totals need no rounding, since every price in kItems is a multiple of 0.25 and is
        // held exactly. A price such as 0.10 would call for money() here and in the subtotal.
        QJsonArray lines{
            QJsonObject{{"id", "1"},
                        {"description", QString::fromUtf8(a.name)},
                        {"quantity", qa},
                        {"unit_price", a.price},
                        {"total", qa * a.price}},
            QJsonObject{{"id", "2"},
                        {"description", QString::fromUtf8(b.name)},
                        {"quantity", qb},
                        {"unit_price", b.price},
                        {"total", qb * b.price}},
        };
        const double subtotal = qa * a.price + qb * b.price;
        // Taken off after tax: it lowers the total but not tax_amount. It applies to n = 1, 6, 11
        // and so on.
        const double discount = n % 5 == 1 ? 50.0 : 0.0;
        // Seven statuses, matching the modulus. Among the first 14 invoices n = 2 and n = 9 are
        // overdue: they are dated 62 and 69 days back and, with 30 days to pay, were due 32 and 39
        // days ago.
        const QString status = statuses[n % 7];
        // Overdue invoices are past due; the others fall due in the future or were settled.
        // The first 14 are hand-made; the generated ones after them are older than all of them.
        const QDateTime date = n >= 14                              ? daysAgo(80 + (n - 14) * 2)
                               : status == QLatin1String("overdue") ? daysAgo(60 + n)
                                                                    : daysAgo(n * 4);
        // Runs from inv-1001 to inv-1045. The suffix has to stay below the 1100 given to
        // nextNumber at the end, so raising kInvoiceCount far enough would run into the ids of new
        // records.
        const QString id = QString("inv-%1").arg(1001 + n);
        // Worked example for n = 1: 2 * 800 + 3 * 650 = 3550 subtotal, 532.50 tax, 50 discount and
        // 3550 * 1.15 - 50 = 4032.50 total. The year in invoice_number comes from the invoice's
        // own date, while the sequence n + 1 does not restart with a new year.
        QJsonObject invoice{
            {"id", id},
            {"invoice_number", QString("INV-%1-%2").arg(date.date().year()).arg(n + 1, 3, 10, QChar('0'))},
            {"customer_name", QString::fromUtf8(c.name)},
            {"customer_phone", QString("+9665%1").arg(50000000 + n * 731, 8, 10, QChar('0'))},
            {"customer_email",
             n % 3 == 0 ? QJsonValue() : QJsonValue(QString("billing%1@example.sa").arg(n))},
            {"date", iso(date)},
            {"due_date", iso(date.addDays(30))},
            {"items", lines},
            {"subtotal", subtotal},
            {"tax_rate", 15.0},
            {"tax_amount", money(subtotal * 0.15)},
            {"discount", discount},
            {"total", money(subtotal * 1.15 - discount)},
            {"status", status},
            {"notes", n % 2 == 0 ? QJsonValue(QString::fromUtf8("شكراً لتعاملكم")) : QJsonValue()},
            {"payment_terms",
             n % 2 == 0 ? QJsonValue(QString::fromUtf8("الدفع خلال 30 يوم")) : QJsonValue("Net 30")},
        };
        // The key is made from the stored date text, so lists sort by date and not by id.
        put(store, "invoices", invoice, orderKeyForDate(invoice["date"].toString()));
    }

    const char *methods[] = {"cash", "bank_transfer", "check", "credit_card"};
    const char *suppliers[] = {"شركة الكهرباء السعودية", "Office Depot Arabia", "مؤسسة النقل السريع"};
    for (int n = 0; n < 10; ++n) {
        // Two received payments, then one issued: n = 2, 5 and 8 are issued.
        const bool received = n % 3 != 2;
        const QString method = methods[n % 4];
        const QString id = QString("pay-%1").arg(1001 + n);
        const QDateTime date = daysAgo(n * 3 + 1);
        // The type decides which party is set: a received payment has a customer, reference and
        // invoice_id with a null supplier, an issued one the reverse. Likewise bank_account is set
        // only for bank transfers and check_number only for checks, so n = 2 gets CHK-4502.
        QJsonObject payment{
            {"id", id},
            {"payment_number", QString("PAY-%1-%2").arg(date.date().year()).arg(n + 1, 3, 10, QChar('0'))},
            {"type", received ? "received" : "issued"},
            {"amount", received ? 1150.0 + n * 420.5 : 780.0 + n * 15},
            {"date", iso(date)},
            {"customer_name", received ? QJsonValue(QString::fromUtf8(kClients[n].name)) : QJsonValue()},
            {"supplier_name", received ? QJsonValue() : QJsonValue(QString::fromUtf8(suppliers[n % 3]))},
            {"reference",
             received ? QJsonValue(QString("INV-%1-%2").arg(date.date().year()).arg(n + 1, 3, 10, QChar('0')))
                      : QJsonValue()},
            {"payment_method", method},
            {"bank_account",
             method == "bank_transfer" ? QJsonValue("SA03 8000 0000 6080 1016 7519") : QJsonValue()},
            {"check_number", method == "check" ? QJsonValue(QString("CHK-%1").arg(4500 + n)) : QJsonValue()},
            {"notes", n == 0 ? QJsonValue(QString::fromUtf8("دفعة كاملة")) : QJsonValue()},
            {"status", "completed"},
            {"invoice_id", received ? QJsonValue(QString("inv-%1").arg(1001 + n)) : QJsonValue()},
        };
        put(store, "payments", payment, orderKeyForDate(payment["date"].toString()));
    }

    // One side of a booking; in the rows below either debit or credit is 0.
    struct SeedLine {
        const char *code;
        const char *name;
        double debit;
        double credit;
    };
    // An initializer_list does not own its elements. The arrays behind `lines` live as long as
    // `entries` only because the entries are brace-initialised in place; a constructor taking the
    // list, or a later assignment, would leave it dangling.
    struct SeedEntry {
        const char *description;
        const char *reference;
        std::initializer_list<SeedLine> lines;
    };
    // Debits and credits must be equal within each entry, as in the first: 5750 = 5000 + 750. The
    // loop below adds up only the debits.
    const SeedEntry entries[] = {
        {"إثبات مبيعات نقدية",
         "INV-001",
         {{"1101", "الصندوق", 5750, 0},
          {"4101", "المبيعات", 0, 5000},
          {"2201", "ضريبة القيمة المضافة", 0, 750}}},
        {"Office rent for the month",
         nullptr,
         {{"5201", "Rent Expense", 4000, 0}, {"1102", "Bank", 0, 4000}}},
        {"سداد فاتورة الكهرباء",
         "PAY-003",
         {{"5301", "مصروف الكهرباء", 795.5, 0}, {"1101", "الصندوق", 0, 795.5}}},
        {"Depreciation of equipment",
         "DEP-Q1",
         {{"5401", "Depreciation Expense", 1250, 0}, {"1502", "Accumulated Depreciation", 0, 1250}}},
    };
    int e = 0;
    for (const SeedEntry &entry : entries) {
        QJsonArray lines;
        double total = 0;
        int l = 0;
        for (const SeedLine &line : entry.lines) {
            // Line ids start again at 1 in every entry, as l is declared inside the loop and
            // raised before use.
            lines.append(QJsonObject{{"id", QString::number(++l)},
                                     {"account_code", line.code},
                                     {"account_name", QString::fromUtf8(line.name)},
                                     {"debit", line.debit},
                                     {"credit", line.credit},
                                     {"description", QJsonValue()}});
            // Only debits are summed, and the result is stored as both total_debit and
            // total_credit; an unbalanced entry in the table would go unnoticed.
            total += line.debit;
        }
        const QString id = QString("je-%1").arg(1001 + e);
        // The entries are dated 2, 11, 20 and 29 days back. Only the last one (e == 3) is a draft,
        // so both statuses occur.
        QJsonObject record{
            {"id", id},
            {"entry_number", QString("JE-%1").arg(1001 + e)},
            {"date", iso(daysAgo(e * 9 + 2))},
            {"description", QString::fromUtf8(entry.description)},
            {"lines", lines},
            {"total_debit", total},
            {"total_credit", total},
            {"reference", textOrNull(entry.reference)},
            {"status", e == 3 ? "draft" : "posted"},
            {"notes", e == 0 ? QJsonValue(QString::fromUtf8("قيد آلي من نقطة البيع")) : QJsonValue()},
        };
        put(store, "journal_entries", record, orderKeyForDate(record["date"].toString()));
        ++e;
    }
    // New records continue after the seed numbers.
    for (const char *counter : {"invoices", "payments", "journal_entries"})
        store.nextNumber(counter, 1100);
}

} // namespace devserver
