/*
 * Unit tests for the sensitive-text detector, written as Qt data-driven tests: each `*_data` slot
 * fills a table of rows and the matching slot of the same name runs once per row. Rows pin down
 * the outcome and the exact edge of each rule: single-line hits, the Luhn checksum, which texts
 * can be a value, where a value may sit around its label, which lines deserve a second reading for
 * a card or an e-mail address, and the final selection with its order and duplicates. Nothing is
 * shared between slots, so they can run in any order.
 */
#include "capture/SensitiveTextDetector.h"

#include <QTest>

using namespace SensitiveTextDetector;

namespace {

// Builds a region with no other readings, from a rectangle given as x, y, width and height in the
// same fractional units the pairing rows use.
RecognizedTextRegion region(const QString &text, double x, double y, double w, double h)
{
    return {text, QRectF(x, y, w, h)};
}

// A line with other readings of it beside the first.
RecognizedTextRegion reread(const QString &text, const QStringList &rereadings, double x, double y)
{
    // Every reread region gets the same 0.3 by 0.02 rectangle, so rows that use it differ only by
    // their readings and their position.
    return {text, QRectF(x, y, 0.3, 0.02), rereadings};
}

} // namespace

// Registers the region type with Qt's meta-type system, which QTest needs before a region can be a
// column of a data table or be fetched back out of a row.
Q_DECLARE_METATYPE(RecognizedTextRegion)

class SensitiveTextTest : public QObject
{
    Q_OBJECT

private slots:
    // Single-line test: every rule with a hit and a near miss.
    void looksSensitive_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("two characters") << "ab" << false;
        QTest::newRow("label alone") << "Password:" << true;
        QTest::newRow("label in snake case") << "api_key" << true;
        // A hit on "footprint" shows that a keyword is found inside a longer word and not only as
        // a whole word, while "passphrase" on its own is no hit.
        QTest::newRow("keyword inside a word") << "footprint" << true;
        QTest::newRow("passphrase in one word") << "passphrase" << false;
        QTest::newRow("plain words") << "hello world" << false;
        QTest::newRow("e-mail") << "write to maria.lopez@example.com today" << true;
        // An address needs a dot somewhere after its "@", so a bare host name such as "localhost"
        // is no hit.
        QTest::newRow("e-mail without a dot after @") << "maria@localhost" << false;
        // Read from a list of addresses: the digit before the "@" of "user1"
        // and "user19" read as "]" and "?".
        QTest::newRow("e-mail with a question mark before @") << "balance userl?@example.com 4" << true;
        QTest::newRow("e-mail with a bracket before @") << "balance user]@example.com 41" << true;
        QTest::newRow("e-mail with a bracket for its local part") << "to ]@example.com" << true;
        // The "@" needs something in front of it: a "]" standing as the whole local part counts,
        // but a blank before the "@" does not.
        QTest::newRow("@ and a domain alone") << "ping @example.com" << false;
        QTest::newRow("@ alone") << "meet @ 10 in room 4" << false;
        QTest::newRow("card, Luhn passes") << "4111 1111 1111 1111" << true;
        QTest::newRow("card with hyphens") << "4111-1111-1111-1111" << true;
        QTest::newRow("card, one digit changed") << "4111 1111 1111 1112" << false;
        // Twelve digits are never taken as a card, even where a checksum over them would pass.
        QTest::newRow("12 digits never a card") << "4111 1111 1111" << false;
        // Full-width digits count as digits, so this row is the same sixteen-digit number as the
        // hyphen and space rows above.
        QTest::newRow("card in full-width digits") << QString::fromUtf8("４１１１１１１１１１１１１１１１") << true;
        // 25 digits: only the first 19 are tested (they fail), though the last 16 alone pass.
        QTest::newRow("25 digits, first 19 fail") << "1000000004111111111111111" << false;
        // The two 25-digit rows differ only in their ninth digit, so the outcome follows the
        // leading 19-digit window alone and not the trailing sixteen.
        QTest::newRow("25 digits, first 19 pass") << "1000000084111111111111111" << true;
        // After the "sk-" prefix, "abcdefghijkl" is 12 characters and passes; the next row drops
        // one character to 11 and fails.
        QTest::newRow("token, 12 characters") << "key sk-abcdefghijkl" << true;
        QTest::newRow("token, 11 characters") << "key sk-abcdefghijk" << false;
        // The prefix is matched without regard to case.
        QTest::newRow("token prefix in capitals") << "XOXB-1234567890AB" << true;
        QTest::newRow("token glpat") << "glpat-aB3_dE6-gH9jK" << true;
        // "mask-" ends in "sk-", but a prefix preceded by letters of the same word is not a token.
        QTest::newRow("token inside a word") << "mask-abcdefghijklm" << false;
        QTest::newRow("IBAN") << "DE89 3704 0044 0532 0130 00" << true;
        QTest::newRow("IBAN in lower case") << "de89370400440532013000" << true;
        // Fourteen characters with the blanks removed are too few for this IBAN to count.
        QTest::newRow("IBAN too short") << "DE89 3704 0044 05" << false;
    }

    void looksSensitive()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        // Calls the detector through its namespace, even though the using-directive above would
        // let the short name resolve too.
        QCOMPARE(SensitiveTextDetector::looksSensitive(text), expected);
    }

    void luhn_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("expected");
        QTest::newRow("valid 16") << "4111111111111111" << true;
        QTest::newRow("invalid 16") << "4111111111111112" << false;
        QTest::newRow("valid 13") << "4222222222222" << true;
        // Twelve digits fail even though they form a valid-looking prefix, so thirteen is the
        // shortest length that can pass.
        QTest::newRow("12 digits") << "411111111111" << false;
        QTest::newRow("a letter among digits") << "41111111111111a1" << false;
        // Worked example: from the right, 8 is left as it is and the 1 before it is doubled to 2,
        // giving a sum of 10, a multiple of 10, so the row passes; doubling the rightmost digit
        // instead would give 16 + 1 = 17 and fail.
        QTest::newRow("rightmost digit not doubled") << "0000000000018" << true;
        // Arabic-Indic digits are read by their digit values, so this is the same number as "valid
        // 16".
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٤١١١١١١١١١١١١١١١") << true;
        // "½" is a numeric character, but it has no whole digit value, so the row fails rather
        // than adding some amount to the sum.
        QTest::newRow("a fraction has no whole value") << QString::fromUtf8("411111111111111½") << false;
    }

    void luhn()
    {
        QFETCH(QString, digits);
        QFETCH(bool, expected);
        QCOMPARE(passesLuhn(digits), expected);
    }

    void valueCandidate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one character") << "x" << false;
        // Three identical "x" characters are enough to count as a masked value.
        QTest::newRow("three x") << "xxx" << true;
        QTest::newRow("three bullets") << QString::fromUtf8("•••") << true;
        QTest::newRow("three asterisks") << "***" << true;
        // Two mask dots are too few; three bullets or asterisks above pass.
        QTest::newRow("two masks") << QString::fromUtf8("●●") << false;
        // Three digits anywhere in the text are enough, even with letters between them.
        QTest::newRow("three digits") << "1a2b3" << true;
        QTest::newRow("Arabic-Indic numerals") << QString::fromUtf8("٣٤٥") << true;
        QTest::newRow("two digits") << "12" << false;
        QTest::newRow("hi there") << "hi there" << true;
        // Commas between single letters do not make a value, even with nine characters in all.
        QTest::newRow("commas") << "a,b,c,d,e" << false;
        QTest::newRow("separator, 4 compact") << "ab-c" << false;
        // With a hyphen, four characters fail and five pass; a slash or dots and an "@" also pass
        // at five or more.
        QTest::newRow("separator, 5 compact") << "ab-cd" << true;
        QTest::newRow("slash") << "ab/cd" << true;
        QTest::newRow("dots and at") << "me.you@x" << true;
        // Four user-perceived characters, five code points.
        QTest::newRow("combining accent counts once") << QString::fromUtf8("a\u0301bcd") << false;
        // Five user-perceived characters, one of them carrying a combining accent, pass, so the
        // length is counted in graphemes and not in code points.
        QTest::newRow("five with an accent") << QString::fromUtf8("a\u0301bcde") << true;
        // A text that is a hit by the single-line rules is a value candidate by itself.
        QTest::newRow("sensitive by itself") << "Password" << true;
    }

    void valueCandidate()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(looksLikeSensitiveValueCandidate(text), expected);
    }

    // Pairing geometry. Boundaries are built so that the differences the rule
    // computes are exactly the double of 0.32 / 0.38 / 0.12: a label whose
    // right (or bottom) edge is 0, and an overlap of 0.125 over a height of
    // 0.390625 (0.125 / 0.390625 rounds to 0.32 itself).
    void pairing_data()
    {
        QTest::addColumn<RecognizedTextRegion>("candidate");
        QTest::addColumn<RecognizedTextRegion>("label");
        QTest::addColumn<bool>("expected");
        // The label's right edge is at x = 0, so a candidate's x is the horizontal gap directly,
        // and a negative x is an overlap.
        const RecognizedTextRegion label = region("Password:", -0.25, 0.25, 0.25, 0.0625);
        QTest::newRow("right, gap 0.05") << region("abcd1234", 0.05, 0.25, 0.25, 0.0625) << label << true;
        QTest::newRow("right, gap exactly 0.38") << region("abcd1234", 0.38, 0.25, 0.25, 0.0625) << label << true;
        // A gap of 0.38 is the largest that still pairs; 0.39 is past it.
        QTest::newRow("right, gap 0.39") << region("abcd1234", 0.39, 0.25, 0.25, 0.0625) << label << false;
        QTest::newRow("right, overlapping by 0.02") << region("abcd1234", -0.02, 0.25, 0.25, 0.0625) << label << true;
        // The candidate may start up to 0.02 inside the label but not 0.03.
        QTest::newRow("right, overlapping by 0.03") << region("abcd1234", -0.03, 0.25, 0.25, 0.0625) << label << false;
        // The geometry is the same as the first row, but the text is no value candidate, so no
        // pairing.
        QTest::newRow("right, not a value") << region("a,b,c,d,e", 0.05, 0.25, 0.25, 0.0625) << label << false;

        // The label spans y from 0 to 0.390625, so its height is the denominator of the same-line
        // overlap ratio.
        const RecognizedTextRegion tall = region("Password:", -0.25, 0, 0.25, 0.390625);
        // Trace: the candidate spans 0.265625 to 0.65625, so the overlap is 0.390625 − 0.265625 =
        // 0.125, and 0.125 / 0.390625 = 0.32, which does not pass; the ratio must be strictly
        // above 0.32.
        QTest::newRow("same line, ratio exactly 0.32")
            << region("abcd1234", 0.05, 0.265625, 0.25, 0.390625) << tall << false;
        // Moving the candidate up by 1/1024 raises the overlap to 0.1259765625, a ratio just above
        // 0.32.
        QTest::newRow("same line, ratio just above 0.32")
            << region("abcd1234", 0.05, 0.265625 - 0.0009765625, 0.25, 0.390625) << tall << true;

        // The label's bottom edge is at y = 0 and its left edge at x = 0, so a candidate's y is
        // the vertical gap and its x is the indent.
        const RecognizedTextRegion above = region("Password:", 0, -0.0625, 0.25, 0.0625);
        QTest::newRow("below, gap 0.01, indent 0.15") << region("abcd1234", 0.15, 0.01, 0.25, 0.0625) << above << true;
        // An indent of 0.25 is too far; 0.2 exactly, in the next row, still pairs.
        QTest::newRow("below, indent 0.25") << region("abcd1234", 0.25, 0.01, 0.25, 0.0625) << above << false;
        QTest::newRow("below, indent exactly 0.2") << region("abcd1234", 0.2, 0.01, 0.25, 0.0625) << above << true;
        QTest::newRow("below, gap exactly 0.12") << region("abcd1234", 0, 0.12, 0.25, 0.0625) << above << true;
        // A vertical gap of 0.12 is the largest that still pairs; 0.13 fails.
        QTest::newRow("below, gap 0.13") << region("abcd1234", 0, 0.13, 0.25, 0.0625) << above << false;
        // A value below may start up to 0.02 inside the label's bottom edge.
        QTest::newRow("below, overlapping by 0.02") << region("abcd1234", 0, -0.02, 0.25, 0.0625) << above << true;
    }

    void pairing()
    {
        QFETCH(RecognizedTextRegion, candidate);
        QFETCH(RecognizedTextRegion, label);
        QFETCH(bool, expected);
        // The argument order is the candidate first and then the label.
        QCOMPARE(isLikelyValue(candidate, label), expected);
    }

    // Which lines are read a second time: digits grouped as a card's that
    // fail the checksum, and nothing that is a card already or too far from one.
    void misreadCardNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // A blank read as a digit leaves groups of 4, 9 and 4 that fail the checksum, so the line
        // is read again.
        QTest::newRow("the blank between two groups read as a digit") << "Card 4111 111121111 1111" << true;
        QTest::newRow("the same, further along") << "4111 111111211 1111" << true;
        QTest::newRow("one digit misread") << "4111 1111 1111 1112" << true;
        QTest::newRow("hyphens") << "4111-1111-1111-1112" << true;
        QTest::newRow("one digit lost") << "4111 111 1111 1111" << true;
        // Twenty digits still qualify, and 21 in the row below do not; 11 digits are also too few.
        QTest::newRow("20 digits") << "41111 11111 11111 11112" << true;
        // A line that already holds a card passing the checksum is not read again, even if another
        // number on it fails.
        QTest::newRow("a card already") << "Card 4111 1111 1111 1111" << false;
        QTest::newRow("a card already, beside a misread") << "4111 1111 1111 1111 / 4111 1111 1111 1112" << false;
        QTest::newRow("11 digits") << "411 1111 1112" << false;
        QTest::newRow("21 digits") << "41111 11111 11111 111112" << false;
        // Small digits read with the blanks between their groups lost or
        // read as marks.
        QTest::newRow("two groups") << "41111111 11111112" << true;
        QTest::newRow("one run without groups") << "4111111111111112" << true;
        // Blanks lost and one digit added still qualify, as do full stops, colons or commas
        // between the groups.
        QTest::newRow("the blanks lost, one more digit") << "Card 41111111711111111" << true;
        QTest::newRow("the blanks read as full stops") << "\u2018ard 4111.1117.117111111" << true;
        QTest::newRow("full stops and a colon") << "Card 4111.1111.1111:1111" << true;
        QTest::newRow("commas") << "4111,1111,1111,1112" << true;
        // Small digits read as the letters they look like.
        QTest::newRow("zeros read as letters") << "Disc 6011 ODDS 9013 9424" << true;
        QTest::newRow("zeros read as C") << "Disc 6011 COCO 9013 9424." << true;
        QTest::newRow("fours read as A") << "Visa A242 4242 4242 4242" << true;
        // Only a few characters here read as digits, so there are too few for a card.
        QTest::newRow("too few digits read as digits") << "ID OBOI SOBB 1234 567" << false;
        QTest::newRow("words beside a number") << "Order 1234 5678 90 is Good" << false;
        QTest::newRow("no digit read at all") << "Cord anda" << false;
        // Dates, times, network addresses, amounts, a two-digit group and double blanks are
        // grouped in ways a card never is, so none of them qualifies.
        QTest::newRow("a date and time") << "Saved 2026-12-16 00:22:40.123" << false;
        QTest::newRow("an address and port") << "Listening on 10.0.12.7:8080 since 2026.12.16" << false;
        QTest::newRow("an amount") << "Total 1,234,567,890,123.45" << false;
        QTest::newRow("a short group between full stops") << "4111.11.1111.1111" << false;
        QTest::newRow("two spaces between groups") << "4111  1111  1111  1112" << false;
        QTest::newRow("words and a few digits") << "Changes saved at 12 34 56" << false;
        // An empty line gives no digits and never qualifies.
        QTest::newRow("empty") << "" << false;
    }

    void misreadCardNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        // Each row checks only whether a line would be read again, not what the second reading
        // finds.
        QCOMPARE(looksLikeMisreadCardNumber(text), expected);
    }

    // Which lines are read a second time for an e-mail address: a local
    // part and a domain with the "@" misread,
    // and nothing that is an address already, a plain domain, a URL or a
    // word.
    void misreadEmail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // A "G", "Q", "(" or "©" where the "@" should be, between a local part and a dotted
        // domain, makes the line worth a second reading.
        QTest::newRow("@ read as G") << "Email: jane.doeGexample.com" << true;
        QTest::newRow("@ read as Q") << "jane.doeQexample.co.uk" << true;
        QTest::newRow("@ read as a bracket") << "write to user1(example.com today" << true;
        QTest::newRow("@ read as a copyright sign") << "user1\u00A9example.com" << true;
        // Commas read for the full stops of the local part or the domain also qualify, as does a
        // blank after the "@".
        QTest::newRow("commas for full stops") << "Mail from jane,doe@example,com" << true;
        QTest::newRow("a comma before the top-level part") << "jane.doe@example,com" << true;
        QTest::newRow("a blank after the @") << "jane.doe@ example.com" << true;
        // An "@" at the start of a word, with no local part before it, is a mention and not a
        // misread address.
        QTest::newRow("a mention after a word") << "ping @jane.doe, see you" << false;
        QTest::newRow("an address already") << "Email: jane.doe@example.com" << false;
        // A real address anywhere on the line keeps the whole line from being read again.
        QTest::newRow("an address beside a misread one") << "a@b.io / jane.doeGexample.com" << false;
        QTest::newRow("a plain domain") << "see example.com for more" << false;
        QTest::newRow("a URL") << "https://www.example.com/docs/index.html" << false;
        // URLs are excluded even where a path segment begins with a capital that could be taken
        // for a misread "@".
        QTest::newRow("a URL with a path in capitals") << "https://example.com/Docs/Guide.html" << false;
        QTest::newRow("a file name") << "main.cpp" << false;
        QTest::newRow("a capital other than G or Q") << "MyApp.config.json" << false;
        // A "G" followed by a domain in capitals, or a domain with no dot after it, does not
        // qualify.
        QTest::newRow("G before a domain in capitals") << "jane.doeGEXAMPLE.COM" << false;
        QTest::newRow("a handle without a domain") << "ping @jane in chat" << false;
        QTest::newRow("no top-level part") << "jane.doeGlocalhost" << false;
        QTest::newRow("empty") << "" << false;
    }

    void misreadEmail()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(looksLikeMisreadEmail(text), expected);
        // Every row in this table expects the general second-look test to agree with the e-mail
        // test, so none of these lines is picked for a card either.
        QCOMPARE(deservesSecondLook(text), expected);
    }

    void selection_data()
    {
        QTest::addColumn<QList<RecognizedTextRegion>>("regions");
        QTest::addColumn<QStringList>("expected");
        // No regions gives an empty selection.
        QTest::newRow("empty") << QList<RecognizedTextRegion>{} << QStringList{};
        QTest::newRow("nothing sensitive")
            << QList<RecognizedTextRegion>{region("import os", 0, 0, 0.2, 0.02), region("hi", 0, 0.1, 0.1, 0.02)}
            << QStringList{};
        // The label is found by both passes and listed once; its value follows it.
        QTest::newRow("label and value to the right")
            << QList<RecognizedTextRegion>{region("hello", 0.5, 0.5, 0.1, 0.02),
                                           region("Password:", 0.1, 0.2, 0.1, 0.02),
                                           region("hunter2x", 0.25, 0.2, 0.1, 0.02)}
            << QStringList{"Password:", "hunter2x"};
        QTest::newRow("label without a value")
            << QList<RecognizedTextRegion>{region("Password:", 0.1, 0.2, 0.1, 0.02),
                                           region("abcd1234", 0.6, 0.2, 0.1, 0.02)}
            << QStringList{"Password:"};
        // Single-line hits first, then each label with its values, in recognition order.
        QTest::newRow("order of adding")
            << QList<RecognizedTextRegion>{region("Card number", 0.1, 0.1, 0.1, 0.02),
                                           region("4111 1111 1111 1111", 0.1, 0.13, 0.2, 0.02),
                                           region("a@b.io", 0.1, 0.8, 0.1, 0.02)}
            << QStringList{"Card number", "4111 1111 1111 1111", "a@b.io"};
        QTest::newRow("same text nearly same place listed once")
            << QList<RecognizedTextRegion>{region("a@b.io", 0.1, 0.1, 0.2, 0.02),
                                           region("a@b.io", 0.101, 0.1, 0.2, 0.02)}
            << QStringList{"a@b.io"};
        QTest::newRow("same text at two places listed twice")
            << QList<RecognizedTextRegion>{region("a@b.io", 0.1, 0.1, 0.2, 0.02),
                                           region("a@b.io", 0.1, 0.6, 0.2, 0.02)}
            << QStringList{"a@b.io", "a@b.io"};
        // Trace: "abcd1234" is 0.05 right of "secret" on its line, and also 0.04 below "token"
        // with an indent of 0.15, so it pairs with both labels but is listed only once.
        QTest::newRow("a value of two labels listed once")
            << QList<RecognizedTextRegion>{region("token", 0.1, 0.1, 0.1, 0.02),
                                           region("secret", 0.1, 0.16, 0.1, 0.02),
                                           region("abcd1234", 0.25, 0.16, 0.1, 0.02)}
            << QStringList{"token", "secret", "abcd1234"};
        // Two lines too short to matter, whatever their neighbours.
        // A line whose first reading missed the card number it shows is
        // taken as the reading that found it; other readings of lines found
        // already, or that find no card, change nothing.
        QTest::newRow("a card found by another reading")
            << QList<RecognizedTextRegion>{region("Email: a@b.io", 0.1, 0.1, 0.3, 0.02),
                                           reread("Card 4111 111121111 1111",
                                                  {"Card 4111 111121111 11111", "Card 4111 1111 1111 1111"}, 0.1, 0.15)}
            << QStringList{"Email: a@b.io", "Card 4111 1111 1111 1111"};
        QTest::newRow("a card read with its ones run together")
            << QList<RecognizedTextRegion>{reread("\u2018ard 4111.1117.117111111",
                                                  {"ard 41111111171111111", "\u2018ord 411111111111 1111"}, 0.1, 0.15)}
            << QStringList{"\u2018ord 411111111111 1111"};
        QTest::newRow("a card read with full stops for its blanks")
            << QList<RecognizedTextRegion>{reread("\u2018ard 4111.177117.1111. 11117",
                                                  {"ard 4111111117111 1111", "\u2018ard 4111.1111.11111111"}, 0.1, 0.15)}
            << QStringList{"\u2018ard 4111 1111 11111111"};
        QTest::newRow("a card read with letters for some of its digits")
            << QList<RecognizedTextRegion>{reread("isc. A242 A242 A2A2 A242",
                                                  {"isa APA? ADA? ADAP ADAP", "lisa A2A2 4242 4242 4242"}, 0.1, 0.15)}
            << QStringList{"lisa 4242 4242 4242 4242"};
        QTest::newRow("letters alone never make a card")
            << QList<RecognizedTextRegion>{reread("Code A2A2 A2A2 A2A2 A242", {"Code AZAZ AZAZ AZAZ 424"}, 0.1, 0.15)}
            << QStringList{};
        // Full stops between the groups and a failing checksum in every reading give nothing to
        // select.
        QTest::newRow("a number read with full stops that fails the checksum")
            << QList<RecognizedTextRegion>{reread("Build 1234.5678.9012.3456", {"Build 1234.5678.9012.3457"}, 0.1, 0.15)}
            << QStringList{};
        QTest::newRow("an e-mail address read with commas, then found")
            << QList<RecognizedTextRegion>{reread("Mail from jane,doe@example,com",
                                                  {"Nail from jane,doe@example,com", "Mail from jane,doe@example.com"},
                                                  0.1, 0.15)}
            << QStringList{"Mail from jane,doe@example.com"};
        // Readings of a line with no card and no address select nothing.
        QTest::newRow("an ordinary line read again finds nothing")
            << QList<RecognizedTextRegion>{reread("Hello world, ordinary text here",
                                                  {"Hello world,ordinary text here", "lello world, ordinary text here"},
                                                  0.1, 0.15)}
            << QStringList{};
        QTest::newRow("no reading finds a card")
            << QList<RecognizedTextRegion>{reread("Card 4111 111121111 1111", {"Card 4111 1111 1111 1112"}, 0.1, 0.15)}
            << QStringList{};
        // When the first reading is already a card, it is kept and the rereadings are not used.
        QTest::newRow("the first reading is a card already")
            << QList<RecognizedTextRegion>{reread("4111 1111 1111 1111", {"4222 2222 2222 2"}, 0.1, 0.15)}
            << QStringList{"4111 1111 1111 1111"};
        QTest::newRow("an e-mail address found by another reading")
            << QList<RecognizedTextRegion>{reread("Email: jane.doeGexample.com",
                                                  {"Email: jane.doeGexample.corn", "Email: jane.doe@example.com"}, 0.1,
                                                  0.15)}
            << QStringList{"Email: jane.doe@example.com"};
        QTest::newRow("no reading finds an e-mail address")
            << QList<RecognizedTextRegion>{reread("see example.com", {"see exarnple.com", "See example.com"}, 0.1, 0.15)}
            << QStringList{};
        // "ab" has two characters and is no value even 0.05 to the right of "pwd", so only "pwd"
        // is listed.
        QTest::newRow("short texts never selected")
            << QList<RecognizedTextRegion>{region("pwd", 0.1, 0.1, 0.1, 0.02), region("ab", 0.25, 0.1, 0.1, 0.02)}
            << QStringList{"pwd"};
    }

    void selection()
    {
        QFETCH(QList<RecognizedTextRegion>, regions);
        QFETCH(QStringList, expected);
        QStringList texts;
        // Only the texts are compared, in order, so each row checks both which regions are
        // selected and the order they come out in.
        for (const RecognizedTextRegion &r : sensitiveTextRegions(regions))
            texts << r.text;
        QCOMPARE(texts, expected);
    }

    void areaRatioOfIntersections()
    {
        // Rectangles that only share an edge, or that lie apart, intersect with zero area.
        QCOMPARE(areaRatio(intersection(QRectF(0, 0, 0.5, 0.5), QRectF(0.5, 0, 0.5, 0.5)), QRectF(0, 0, 1, 1)), 0.0);
        QCOMPARE(areaRatio(intersection(QRectF(0, 0, 0.5, 0.5), QRectF(0.6, 0, 0.5, 0.5)), QRectF(0, 0, 1, 1)), 0.0);
        // Trace: an area of 0.25 × 0.5 = 0.125 over a reference of 0.5 × 0.5 = 0.25 gives 0.5.
        QCOMPARE(areaRatio(QRectF(0, 0, 0.25, 0.5), QRectF(0, 0, 0.5, 0.5)), 0.5);
        // The reference's area never counts below 0.0001.
        QCOMPARE(areaRatio(QRectF(0, 0, 0.001, 0.001), QRectF(0, 0, 0.001, 0.001)), 0.01);
    }

    void vocabulary()
    {
        // Pins the keyword count and the two ends of the list, so adding, removing or reordering
        // keywords shows up here.
        QCOMPARE(labelKeywords().size(), 28);
        QCOMPARE(labelKeywords().first(), QStringLiteral("password"));
        QCOMPARE(labelKeywords().last(), QStringLiteral("national insurance"));
        // The prefixes are compared as a whole list, order included.
        QCOMPARE(tokenPrefixes(), (QStringList{"sk", "pk", "rk", "xoxb", "xoxp", "xoxa", "xoxs", "glpat"}));
    }
};

// Runs the slots without creating an application object, since the detector needs none.
QTEST_APPLESS_MAIN(SensitiveTextTest)
#include "tst_sensitive_text.moc"
