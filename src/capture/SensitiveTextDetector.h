#pragma once

#include "platform/TextRecognizer.h"

#include <QList>
#include <QRectF>
#include <QString>

// Decides which recognised lines show something that should not be shared:
// e-mail addresses, payment-card numbers, access tokens, IBANs, labels such
// as "Password:" and the values written beside or under such labels.
// Pure and synchronous; the regular expressions are compiled once and may be
// used from any thread.
//
// "Trimmed" means Unicode White_Space removed at both ends; character counts
// are counts of user-perceived characters (grapheme clusters).
namespace SensitiveTextDetector {

// The lines to cover, in the order they were chosen (single-line hits first,
// then each label with its values), without near-duplicates. A line whose
// text holds no card number or e-mail address but one of whose rereadings
// does is taken as that rereading.
QList<RecognizedTextRegion> sensitiveTextRegions(const QList<RecognizedTextRegion> &regions);

// A line that is sensitive by itself: an e-mail address, a card number, an
// access token, an IBAN or a label.
bool looksSensitive(const QString &text);
// A label such as "Password:", "api_key" or "Card number".
bool isSensitiveLabel(const QString &text);
bool containsEmail(const QString &text);
// A run of 13 to 19 digits (single spaces or hyphens between them allowed)
// that passes the Luhn checksum.
bool containsPaymentCardNumber(const QString &text);
bool passesLuhn(const QString &digits);
// A line that holds no card number but a run of 12 to 20 digits (a card's
// 13 to 19, give or take one) in groups with single spaces or hyphens
// between them, or in one group: a digit may have been misread, the blank
// between two groups read as one more or lost. Small digits also come back
// with a full stop, colon or comma for that blank: groups of three digits or
// more with such marks between them count as well (dates, times and amounts
// have shorter groups). Letters a small digit is read as ("ODDS" for
// "0005") count as those digits in words made of nothing else, as long as
// eight digits of the run were read as digits. Such a line is worth a
// second reading (TextRecognizer::SecondLook).
bool looksLikeMisreadCardNumber(const QString &text);
// A token shaped as an e-mail address whose "@" or full stops were
// misread, in a line that holds no e-mail address: a local part and a
// lower-case domain with a symbol, a "G" or a "Q" where the "@" belongs; or
// an "@" with a blank after it, or with commas for the full stops of its
// domain (a small bitmap font's full stop). Such a line is worth a second
// reading; only an address found in it is covered.
bool looksLikeMisreadEmail(const QString &text);
// Either of the two above: the lines smart redaction has read twice.
bool deservesSecondLook(const QString &text);
// A well-known service token prefix, a hyphen and at least 12 token characters.
bool containsTokenLikeValue(const QString &text);
// An IBAN-shaped run (any case; the check digits are not verified).
bool containsIBAN(const QString &text);
// Could this line be the value of a label? Almost any run of five or more
// letters and digits qualifies; the geometry of isLikelyValue decides.
bool looksLikeSensitiveValueCandidate(const QString &text);
// Is `candidate` written to the right of `label` on the same line, or just under it?
bool isLikelyValue(const RecognizedTextRegion &candidate, const RecognizedTextRegion &label);

// The area of `rect` relative to `reference`'s: 0 for an empty rect,
// otherwise area / max(reference area, 0.0001).
double areaRatio(const QRectF &rect, const QRectF &reference);
// The common part of two rectangles; an empty rectangle when they do not overlap.
QRectF intersection(const QRectF &a, const QRectF &b);

// The access-token prefixes, in the order the pattern lists them.
const QStringList &tokenPrefixes();
// The label keywords, in order.
const QStringList &labelKeywords();

} // namespace SensitiveTextDetector
