#include "capture/SensitiveTextDetector.h"

#include "model/AnnotationElement.h"
#include "model/UnitGeometry.h"

#include <QTextBoundaryFinder>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace SensitiveTextDetector {

namespace {

constexpr double kMinimumLineHeight = 0.001;
constexpr double kSameLineOverlap = 0.32;
constexpr double kRightGapMin = -0.02;
constexpr double kRightGapMax = 0.38;
constexpr double kBelowGapMin = -0.02;
constexpr double kBelowGapMax = 0.12;
constexpr double kLeftEdgeOffsetBelow = 0.2;
constexpr double kMinimumArea = 0.0001;
constexpr double kDuplicateOverlap = 0.72;

const QString kMaskCharacters = QStringLiteral("\u2022\u25CF*\u00D7xX");

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// A pattern compiled once, on first use; null when it does not compile.
class Pattern
{
public:
    explicit Pattern(const QString &source, uint32_t flags = 0)
    {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        m_pattern.reset(icu::RegexPattern::compile(toIcu(source), flags, parseError, status));
        if (U_FAILURE(status))
            m_pattern.reset();
    }

    bool isValid() const { return bool(m_pattern); }

    // A matcher over `input`, which must outlive it; null when the pattern is unusable.
    std::unique_ptr<icu::RegexMatcher> matcher(const icu::UnicodeString &input) const
    {
        if (!m_pattern)
            return nullptr;
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> m(m_pattern->matcher(input, status));
        if (U_FAILURE(status))
            return nullptr;
        return m;
    }

    bool search(const QString &text) const
    {
        const icu::UnicodeString input = toIcu(text);
        auto m = matcher(input);
        if (!m)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        const bool found = m->find(status);
        return U_SUCCESS(status) && found;
    }

private:
    std::unique_ptr<icu::RegexPattern> m_pattern;
};

// An address: a local part, an "@" and a domain with a top-level part. The
// local part is any run of characters without a blank or an "@": a local
// part may hold !#$%&'*+-/=?^_`{|}~ unquoted, and a digit or letter of it
// right before the "@" misread as a bracket or a question mark ("user1"
// read as "user]") leaves the address an address all the same.
const Pattern &emailPattern()
{
    static const Pattern pattern(QStringLiteral("[^\\s@]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}"));
    return pattern;
}

// An address whose "@" was misread: a local part and a lower-case domain
// with, where the "@" belongs, one character that is neither a local part's
// nor a domain's (read as "(", "[", "<"...) or a "G" or "Q", the capitals an
// "@" is most often read as.
const Pattern &misreadEmailPattern()
{
    static const Pattern pattern(
        QStringLiteral("[A-Za-z0-9._%+\\-]*[A-Za-z0-9](?:[^\\sA-Za-z0-9.!#$%&'*+/=?^_`{|}~\\-@]|[GQ])"
                       "[a-z0-9\\-]+(?:\\.[a-z0-9\\-]+)*\\.[a-z]{2,}\\b"));
    return pattern;
}

// An address read with a blank after its "@" (the letter after it read
// apart), or with commas where its domain has full stops (the full stop of a
// small bitmap font). A blank before the "@" is left out: "@name" after a
// word is a mention.
const Pattern &blurredEmailPattern()
{
    static const Pattern pattern(
        QStringLiteral("[^\\s@]+@ ?[A-Za-z0-9\\-]+(?:[.,][A-Za-z0-9\\-]+)*[.,][A-Za-z]{2,}\\b"));
    return pattern;
}

const Pattern &cardPattern()
{
    static const Pattern pattern(QStringLiteral("(?:\\d[ -]?){13,19}"));
    return pattern;
}

// Groups of digits with one separator between two: a space or hyphen, or a
// full stop, colon or comma (the blank between two groups of small digits
// read as a mark); or a single group (the blanks lost).
const Pattern &digitGroupsPattern()
{
    static const Pattern pattern(QStringLiteral("\\d+(?:[ \\-.:,]\\d+)*"));
    return pattern;
}

const Pattern &ibanPattern()
{
    static const Pattern pattern(QStringLiteral("\\b[A-Z]{2}[0-9]{2}(?:[ -]?[A-Z0-9]){11,30}\\b"));
    return pattern;
}

const Pattern &tokenPattern()
{
    static const Pattern pattern(QStringLiteral("\\b(?:") + tokenPrefixes().join(QLatin1Char('|'))
                                     + QStringLiteral(")-[A-Za-z0-9_\\-]{12,}\\b"),
                                 UREGEX_CASE_INSENSITIVE);
    return pattern;
}

// The first code point of a user-perceived character.
char32_t firstCodePoint(QStringView character)
{
    if (character.isEmpty())
        return 0;
    if (character.size() >= 2 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
        return QChar::surrogateToUcs4(character[0], character[1]);
    return character[0].unicode();
}

// The user-perceived characters (grapheme clusters) of a text.
QList<QStringView> characters(const QString &text)
{
    QList<QStringView> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype next = finder.toNextBoundary();
        if (next <= start)
            next = text.size();
        result.append(QStringView(text).mid(start, next - start));
        start = next;
    }
    return result;
}

bool isNumeric(QStringView character)
{
    return u_getIntPropertyValue(UChar32(firstCodePoint(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLetter(QStringView character)
{
    return u_hasBinaryProperty(UChar32(firstCodePoint(character)), UCHAR_ALPHABETIC);
}

bool isWhiteSpace(QStringView character)
{
    return u_isUWhiteSpace(UChar32(firstCodePoint(character)));
}

// Removes Unicode White_Space at both ends.
QString trimmed(const QString &text)
{
    auto codePointAt = [&](qsizetype i, int *length) -> char32_t {
        if (i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) {
            *length = 2;
            return QChar::surrogateToUcs4(text[i], text[i + 1]);
        }
        *length = 1;
        return text[i].unicode();
    };
    qsizetype begin = 0;
    while (begin < text.size()) {
        int length = 1;
        if (!u_isUWhiteSpace(UChar32(codePointAt(begin, &length))))
            break;
        begin += length;
    }
    qsizetype end = text.size();
    while (end > begin) {
        qsizetype i = end - 1;
        if (i > begin && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            --i;
        int length = 1;
        if (!u_isUWhiteSpace(UChar32(codePointAt(i, &length))))
            break;
        end = i;
    }
    return text.mid(begin, end - begin);
}

qsizetype characterCount(const QString &text)
{
    return characters(text).size();
}

// How many of the text's characters are digits.
qsizetype digitCount(const QString &text)
{
    const QList<QStringView> chars = characters(text);
    return std::count_if(chars.begin(), chars.end(), isNumeric);
}

} // namespace

const QStringList &tokenPrefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("sk"),   QStringLiteral("pk"),   QStringLiteral("rk"),   QStringLiteral("xoxb"),
        QStringLiteral("xoxp"), QStringLiteral("xoxa"), QStringLiteral("xoxs"), QStringLiteral("glpat"),
    };
    return prefixes;
}

const QStringList &labelKeywords()
{
    static const QStringList keywords = {
        QStringLiteral("password"),       QStringLiteral("passcode"),        QStringLiteral("pass phrase"),
        QStringLiteral("pwd"),            QStringLiteral("secret"),          QStringLiteral("token"),
        QStringLiteral("api key"),        QStringLiteral("access key"),      QStringLiteral("auth code"),
        QStringLiteral("bearer"),         QStringLiteral("otp"),             QStringLiteral("2fa"),
        QStringLiteral("card number"),    QStringLiteral("credit card"),     QStringLiteral("debit card"),
        QStringLiteral("payment card"),   QStringLiteral("expiry"),          QStringLiteral("expiration date"),
        QStringLiteral("exp date"),       QStringLiteral("cvv"),             QStringLiteral("cvc"),
        QStringLiteral("security code"),  QStringLiteral("account number"),  QStringLiteral("sort code"),
        QStringLiteral("routing number"), QStringLiteral("iban"),            QStringLiteral("ssn"),
        QStringLiteral("national insurance"),
    };
    return keywords;
}

bool containsEmail(const QString &text)
{
    return emailPattern().search(text);
}

bool containsTokenLikeValue(const QString &text)
{
    return tokenPattern().search(text);
}

bool containsIBAN(const QString &text)
{
    return ibanPattern().search(text.toUpper());
}

bool passesLuhn(const QString &digits)
{
    QList<int> values;
    const QList<QStringView> chars = characters(digits);
    for (QStringView c : chars) {
        const double value = u_getNumericValue(UChar32(firstCodePoint(c)));
        if (value == U_NO_NUMERIC_VALUE || value < 0 || value != std::floor(value))
            return false;
        values.append(int(value));
    }
    if (values.size() < 13)
        return false;
    int sum = 0;
    bool doubled = false;
    for (auto it = values.crbegin(); it != values.crend(); ++it) {
        int value = *it;
        if (doubled) {
            value *= 2;
            if (value > 9)
                value -= 9;
        }
        sum += value;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

bool containsPaymentCardNumber(const QString &text)
{
    const icu::UnicodeString input = toIcu(text);
    auto m = cardPattern().matcher(input);
    if (!m)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    while (m->find(status) && U_SUCCESS(status)) {
        const icu::UnicodeString group = m->group(status);
        if (U_FAILURE(status))
            return false;
        QString digits;
        for (QStringView c : characters(fromIcu(group))) {
            if (isNumeric(c))
                digits += c;
        }
        const qsizetype count = characterCount(digits);
        if (count >= 13 && count <= 19 && passesLuhn(digits))
            return true;
    }
    return false;
}

namespace {

// The text with the letters a small digit is most often read as ("O", "D"
// or "C" for 0, "I" or "l" for 1, "S" for 5, "B" for 8...) put back as digits,
// in words made of nothing else (and of digits and the marks between
// groups): "6011 ODDS 9013" becomes "6011 0005 9013". Each character is
// replaced by one, so positions stay those of the text.
QString withLookalikeDigits(const QString &text)
{
    static const QString letters = QStringLiteral("OoDQCIl|ZASGbBgq");
    static const QString digits = QStringLiteral("0000011124566899");
    QString result = text;
    qsizetype start = 0;
    while (start < result.size()) {
        qsizetype end = start;
        while (end < result.size() && !result[end].isSpace())
            ++end;
        bool onlyDigitsAndLookalikes = end > start;
        for (qsizetype i = start; i < end && onlyDigitsAndLookalikes; ++i) {
            const QChar c = result[i];
            onlyDigitsAndLookalikes = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || letters.contains(c)
                || QStringLiteral(".:,-").contains(c);
        }
        if (onlyDigitsAndLookalikes)
            for (qsizetype i = start; i < end; ++i)
                if (const qsizetype at = letters.indexOf(result[i]); at >= 0)
                    result[i] = digits[at];
        start = end + 1;
    }
    return result;
}

} // namespace

bool looksLikeMisreadCardNumber(const QString &text)
{
    // Looked for with lookalike letters read as the digits they stand for;
    // at least eight digits of the run must have been read as digits.
    const QString read = withLookalikeDigits(text);
    const icu::UnicodeString input = toIcu(read);
    auto m = digitGroupsPattern().matcher(input);
    if (!m)
        return false;
    // Groups separated by marks other than blanks and hyphens count only
    // when each holds three digits or more, as a card's groups do: dates,
    // times, versions and amounts have shorter ones.
    auto grouped = [](const QString &run) {
        qsizetype digits = 0;
        qsizetype shortest = run.size();
        qsizetype group = 0;
        bool marked = false;
        for (QStringView c : characters(run)) {
            if (isNumeric(c)) {
                ++digits;
                ++group;
                continue;
            }
            marked = marked || (c != QLatin1String(" ") && c != QLatin1String("-"));
            shortest = std::min(shortest, group);
            group = 0;
        }
        shortest = std::min(shortest, group);
        return digits >= 12 && digits <= 20 && (!marked || shortest >= 3);
    };
    UErrorCode status = U_ZERO_ERROR;
    bool found = false;
    while (!found && m->find(status) && U_SUCCESS(status)) {
        const int32_t begin = m->start(status);
        const int32_t end = m->end(status);
        if (U_FAILURE(status))
            return false;
        found = grouped(read.mid(begin, end - begin)) && digitCount(text.mid(begin, end - begin)) >= 8;
    }
    return found && !containsPaymentCardNumber(text);
}

bool looksLikeMisreadEmail(const QString &text)
{
    return (misreadEmailPattern().search(text) || blurredEmailPattern().search(text)) && !containsEmail(text);
}

bool deservesSecondLook(const QString &text)
{
    return looksLikeMisreadCardNumber(text) || looksLikeMisreadEmail(text);
}

bool isSensitiveLabel(const QString &text)
{
    QString folded = text.toLower();
    folded.replace(QLatin1Char(':'), QLatin1Char(' '));
    folded.replace(QLatin1Char('_'), QLatin1Char(' '));
    folded = trimmed(folded);
    for (const QString &keyword : labelKeywords()) {
        if (folded.contains(keyword))
            return true;
    }
    return false;
}

namespace {

// A value sensitive by itself, whatever stands beside it.
bool showsValue(const QString &text)
{
    return containsPaymentCardNumber(text) || containsEmail(text) || containsIBAN(text) || containsTokenLikeValue(text);
}

} // namespace

bool looksSensitive(const QString &text)
{
    const QString value = trimmed(text);
    if (characterCount(value) < 3)
        return false;
    return showsValue(value) || isSensitiveLabel(value.toLower());
}

bool looksLikeSensitiveValueCandidate(const QString &text)
{
    const QString value = trimmed(text);
    const QList<QStringView> chars = characters(value);
    if (chars.size() < 2)
        return false;
    if (looksSensitive(value))
        return true;
    const auto masks = std::count_if(chars.begin(), chars.end(),
                                     [](QStringView c) { return c.size() == 1 && kMaskCharacters.contains(c[0]); });
    if (masks >= 3)
        return true;
    if (std::count_if(chars.begin(), chars.end(), isNumeric) >= 3)
        return true;
    QList<QStringView> compact;
    for (QStringView c : chars) {
        if (!isWhiteSpace(c))
            compact.append(c);
    }
    const bool hasSeparator = value.contains(QLatin1Char('-')) || value.contains(QLatin1Char('_'))
        || value.contains(QLatin1Char('/'));
    if (compact.size() < 5)
        return false;
    if (hasSeparator)
        return true;
    return std::all_of(compact.begin(), compact.end(), [](QStringView c) {
        return isLetter(c) || isNumeric(c) || c == QLatin1String(".") || c == QLatin1String("@");
    });
}

bool isLikelyValue(const RecognizedTextRegion &candidate, const RecognizedTextRegion &label)
{
    if (!looksLikeSensitiveValueCandidate(candidate.text))
        return false;
    const QRectF c = UnitGeometry::standardized(candidate.rect);
    const QRectF l = UnitGeometry::standardized(label.rect);
    const double overlap = std::max(0.0, std::min(l.bottom(), c.bottom()) - std::max(l.top(), c.top()));
    const double ratio = overlap / std::max(std::min(l.height(), c.height()), kMinimumLineHeight);
    const bool sameLine = ratio > kSameLineOverlap;
    const double rightGap = c.left() - l.right();
    const bool toTheRight = sameLine && rightGap >= kRightGapMin && rightGap <= kRightGapMax;
    const double belowGap = c.top() - l.bottom();
    const bool below = belowGap >= kBelowGapMin && belowGap <= kBelowGapMax
        && std::abs(c.left() - l.left()) <= kLeftEdgeOffsetBelow;
    return toTheRight || below;
}

QRectF intersection(const QRectF &a, const QRectF &b)
{
    const double left = std::max(a.left(), b.left());
    const double top = std::max(a.top(), b.top());
    const double right = std::min(a.right(), b.right());
    const double bottom = std::min(a.bottom(), b.bottom());
    if (right < left || bottom < top)
        return QRectF();
    return QRectF(left, top, right - left, bottom - top);
}

double areaRatio(const QRectF &rect, const QRectF &reference)
{
    if (rect.isNull() || rect.isEmpty())
        return 0;
    return std::max(rect.width() * rect.height(), 0.0)
        / std::max(reference.width() * reference.height(), kMinimumArea);
}

namespace {

// Another reading of a line as the digits it shows: letters a small digit
// is read as put back as digits (withLookalikeDigits) and a full stop, colon
// or comma between two digits read as the blank it stands for (the blank
// between two groups of small digits comes back as such a mark:
// "4111.1111.11111111", "A242 4242 4242 4242"). Empty unless eight of its
// digits were read as digits.
QString asDigitsRead(const QString &reading)
{
    if (digitCount(reading) < 8)
        return {};
    QString result = withLookalikeDigits(reading);
    for (qsizetype i = 1; i + 1 < result.size(); ++i)
        if (QStringLiteral(".:,").contains(result[i]) && result[i - 1].isDigit() && result[i + 1].isDigit())
            result[i] = QLatin1Char(' ');
    return result;
}

} // namespace

QList<RecognizedTextRegion> sensitiveTextRegions(const QList<RecognizedTextRegion> &recognized)
{
    // A card number, e-mail address, IBAN or token a line's first reading
    // missed and another reading of it found stands for the line; a card
    // number read with letters for some of its digits or marks for the
    // blanks between its groups is taken as the digits and blanks they stand
    // for.
    QList<RecognizedTextRegion> regions = recognized;
    for (RecognizedTextRegion &region : regions) {
        if (region.rereadings.isEmpty() || showsValue(region.text))
            continue;
        for (const QString &reading : std::as_const(region.rereadings)) {
            if (showsValue(reading)) {
                region.text = reading;
                break;
            }
            if (const QString digits = asDigitsRead(reading); containsPaymentCardNumber(digits)) {
                region.text = digits;
                break;
            }
        }
    }
    QList<RecognizedTextRegion> result;
    auto add = [&result](const RecognizedTextRegion &region) {
        for (const RecognizedTextRegion &existing : std::as_const(result)) {
            if (existing.text == region.text
                && areaRatio(intersection(existing.rect, region.rect), region.rect) > kDuplicateOverlap)
                return;
        }
        result.append(region);
    };
    for (const RecognizedTextRegion &region : regions) {
        if (looksSensitive(region.text))
            add(region);
    }
    for (const RecognizedTextRegion &label : regions) {
        if (!isSensitiveLabel(label.text))
            continue;
        add(label);
        for (const RecognizedTextRegion &candidate : regions) {
            if (exactlyEqual(candidate.rect, label.rect))
                continue;
            if (isLikelyValue(candidate, label))
                add(candidate);
        }
    }
    return result;
}

} // namespace SensitiveTextDetector
