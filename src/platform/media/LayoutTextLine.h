#pragma once

#include <QImage>
#include <QList>
#include <QRectF>

// One text line as the page layout found it, in pixels of the recognised
// image (fractional where the layout ran on a scaled copy): the line's box,
// its words' boxes left to right, and the height of its letters.
//
// A layout pass groups words into a line by their height on the page alone,
// so the rows of two windows side by side, or a menu bar's left and right
// ends, can come back as one line. runs() cuts such a line where its words
// are far apart or stand on different backgrounds, so each run is read, and
// judged, as a line of its own.
struct LayoutTextLine
{
    QRectF box;
    QList<QRectF> words;
    // Median height of the line's letters (capitals and digits included):
    // in ordinary text a little above the height of a lower-case "x". 0 when
    // the layout gave no letters.
    double xHeight = 0;

    // The parts of this line that stand together: split between two words
    // whose gap is wider than wideGap(), or where the background changes
    // between them (the colour just after the one and just before the
    // other, over the line's rows, differ). A line that holds together
    // comes back unchanged; each part of a split
    // line gets the box of its own words. `pixels` is the image the boxes
    // are on, scaled by `scale` (boxes × scale = pixels of `pixels`).
    QList<LayoutTextLine> runs(const QImage &pixels, double scale = 1) const;

    // The lines of a page cut into runs (see runs()), and runs of one row
    // that the layout kept apart joined again where they stand close on one
    // background (the layout can take a column of keywords at the start of
    // code lines for a column of its own). In the order of the lines, a
    // joined run where its first part was; a run holding several lines of
    // text comes back as those lines (textRows()), leaving out a line the
    // layout found by itself as well.
    static QList<LayoutTextLine> pageRuns(const QList<LayoutTextLine> &lines, const QImage &pixels);

    // This run split into the lines of text it holds. The page layout can
    // take two or three lines of small, closely set text for one line (a
    // terminal's, on a page it reads enlarged), whose reading then makes no
    // sense. A run whose rows hold two stretches of something, each at least
    // as high as small text, with rows of one colour between them, is split
    // where its ink (TextInk) has blank rows: every band of inked rows at
    // least half as high as the highest becomes a run of its own, with the
    // words of the run that reach into it cut to its rows; thinner bands
    // (the dots of an "i", an underline, accents) stay with the band they
    // are nearer. A run holding one line comes back unchanged, as does one
    // on a background that changes down its rows.
    QList<LayoutTextLine> textRows(const QImage &pixels) const;

    // The widest gap allowed between two words of one run: three times the
    // line's letter height, or twice the box height when no letters are known.
    double wideGap() const;

    // The words of a line, in order, as a line set in a fixed-width font has
    // them. The layout splits words where the gaps between letters are wide
    // for the line, which is right for a proportional font, but takes the
    // blank around a full stop, bracket or quote of a fixed-width font for a
    // space unless it sees the font's pitch, as it does not for a line alone
    // in its block. `symbols` are the boxes of the line's letters (a letter
    // of two pieces, as a colon, may be two). When the middles of
    // neighbouring letters stand one pitch apart, or a whole number of
    // pitches where a space is, or a small part of one within a letter, two
    // neighbouring words whose letters stand less than one and a half
    // pitches apart are one word. Other lines keep their words.
    static QList<QRectF> wordsAtPitch(const QList<QRectF> &words, const QList<QRectF> &symbols);

    // How much a line with this letter height is scaled before it is read.
    // Tesseract reads best when a lower-case letter is 20 to 30 pixels high
    // (a median letter height, capitals and digits included, of about 16 to
    // 24 pixels): smaller text is enlarged to 16, by at most 4×; larger text
    // is reduced to 24. A line without a known letter height is read as it
    // is (1).
    static double readingScale(double xHeight);
};
