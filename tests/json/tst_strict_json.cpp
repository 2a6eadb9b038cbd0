/*
 * Checks the StrictJson helpers that read and write JSON records. parseObject accepts only a
 * complete top-level object. The typed readers return an empty optional unless the member exists
 * with exactly the requested type, so a missing member and a wrong type look the same to the
 * caller. OrderedJsonObject writes members in insertion order and numbers in shortest form. A
 * non-finite number anywhere in a record, including in a nested object, makes the record invalid.
 */
#include "model/StrictJson.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace StrictJson;

class TestStrictJson : public QObject
{
    Q_OBJECT

private slots:
    void integerReading_data();
    void integerReading();
    void typedReadersRefuseOtherTypes();
    void writesMembersInOrder();
    void numberFormatting_data();
    void numberFormatting();
    void nonFiniteNumberMakesRecordInvalid();
    void parseObjectRefusesNonObjects();
};

// Each row gives the JSON, whether integer() should yield a value, and that value; a number counts
// as an integer whenever its value is whole, so 21.0 reads as 21 while 21.5, strings, booleans and
// null read as absent.
void TestStrictJson::integerReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("present");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("whole") << QByteArray(R"({"k":21})") << true << qint64(21);
    QTest::newRow("whole written with fraction") << QByteArray(R"({"k":21.0})") << true << qint64(21);
    QTest::newRow("negative") << QByteArray(R"({"k":-1})") << true << qint64(-1);
    QTest::newRow("fraction") << QByteArray(R"({"k":21.5})") << false << qint64(0);
    QTest::newRow("beyond 32 bits") << QByteArray(R"({"k":4294967296})") << true << qint64(4294967296LL);
    // 9007199254740993 is 2^53 + 1, which a double rounds to 9007199254740992, so this row passes
    // only if the reader keeps the digits exact instead of going through a double.
    QTest::newRow("2^53 + 1 exact") << QByteArray(R"({"k":9007199254740993})") << true << qint64(9007199254740993LL);
    QTest::newRow("string") << QByteArray(R"({"k":"21"})") << false << qint64(0);
    QTest::newRow("bool") << QByteArray(R"({"k":true})") << false << qint64(0);
    QTest::newRow("null") << QByteArray(R"({"k":null})") << false << qint64(0);
    QTest::newRow("missing") << QByteArray(R"({})") << false << qint64(0);
}

void TestStrictJson::integerReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, present);
    QFETCH(qint64, expected);
    const auto object = parseObject(json);
    // parseObject yields an empty optional on refusal, so this check must come before the
    // dereference below.
    QVERIFY(object);
    const auto value = integer(*object, "k");
    // Absent and wrong-typed members both give an empty optional; only the rows marked present go
    // on to compare the value.
    QCOMPARE(value.has_value(), present);
    if (present)
        QCOMPARE(*value, expected);
}

void TestStrictJson::typedReadersRefuseOtherTypes()
{
    // One member of each JSON type, so every reader can be tried against a member of the wrong
    // type; z holds an explicit null.
    const auto object = parseObject(R"({"s":"x","b":false,"n":1.5,"o":{},"a":[],"z":null})");
    QVERIFY(object);
    QCOMPARE(string(*object, "s"), std::optional<QString>("x"));
    QVERIFY(!string(*object, "b"));
    QVERIFY(!string(*object, "z"));
    QCOMPARE(boolean(*object, "b"), std::optional<bool>(false));
    QVERIFY(!boolean(*object, "n"));
    QCOMPARE(number(*object, "n"), std::optional<double>(1.5));
    QVERIFY(!number(*object, "s"));
    // Qualified because the local named object hides the reader function of the same name inside
    // this scope.
    QVERIFY(StrictJson::object(*object, "o"));
    QVERIFY(!StrictJson::object(*object, "a"));
    QVERIFY(array(*object, "a"));
    QVERIFY(isPresent(*object, "s"));
    // isPresent treats an explicit null like a missing key, so z is not present.
    QVERIFY(!isPresent(*object, "z"));
    QVERIFY(!isPresent(*object, "missing"));
}

void TestStrictJson::writesMembersInOrder()
{
    OrderedJsonObject inner;
    // insert returns the object itself, so calls chain, and a nested OrderedJsonObject can be
    // inserted as a value.
    inner.insert("z", 1).insert("a", true);
    OrderedJsonObject record;
    record.insert("key", "4").insert("command", false).insert("keyCode", 21).insert("inner", inner);
    record.insert("path", "a/b \"q\"");
    // The expected bytes show insertion order rather than key order: key, command, keyCode, inner
    // with z before a, then path, with the embedded quotes escaped.
    QCOMPARE(record.toJson(),
             QByteArray(R"({"key":"4","command":false,"keyCode":21,"inner":{"z":1,"a":true},"path":"a/b \"q\""})"));
    // Writing a key again replaces its value in place.
    record.insert("command", true);
    // Replacing command keeps it second; only the first two members are compared because the rest
    // are unchanged.
    QVERIFY(record.toJson().startsWith(R"({"key":"4","command":true,)"));
}

void TestStrictJson::numberFormatting_data()
{
    // formatNumber writes whole values with no decimal point, negative zero aside, and fractions
    // in their shortest form, such as 0.56 rather than a longer expansion.
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("whole") << 24.0 << QByteArray("24");
    QTest::newRow("negative whole") << -3.0 << QByteArray("-3");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("fraction") << 0.1 << QByteArray("0.1");
    QTest::newRow("shortest") << 0.56 << QByteArray("0.56");
}

void TestStrictJson::numberFormatting()
{
    QFETCH(double, value);
    QFETCH(QByteArray, expected);
    QCOMPARE(formatNumber(value), expected);
}

// Infinity makes the object invalid and its JSON empty; the invalid state carries into any object
// that holds it, and NaN counts the same.
void TestStrictJson::nonFiniteNumberMakesRecordInvalid()
{
    OrderedJsonObject inner;
    inner.insert("padding", std::numeric_limits<double>::infinity());
    QVERIFY(!inner.isValid());
    QVERIFY(inner.toJson().isEmpty());

    OrderedJsonObject outer;
    outer.insert("name", "x").insert("settings", inner);
    QVERIFY(!outer.isValid());

    OrderedJsonObject nan;
    // Wrapped in QJsonValue so the NaN is inserted as a JSON value like any other number.
    nan.insert("v", QJsonValue(std::nan("")));
    QVERIFY(!nan.isValid());
}

void TestStrictJson::parseObjectRefusesNonObjects()
{
    // Refused: an array, a bare string, a truncated object and empty input; only a complete object
    // is accepted.
    QVERIFY(!parseObject("[1]"));
    QVERIFY(!parseObject("\"x\""));
    QVERIFY(!parseObject("{\"a\":"));
    QVERIFY(!parseObject(""));
    QVERIFY(parseObject("{}"));
}

// No widgets are built here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestStrictJson)
#include "tst_strict_json.moc"
