#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>

// Text as dark ink on a white ground, whatever its colour and whatever lies
// behind it: the form in which Tesseract's thresholding finds lines and its
// line recogniser reads them best.
//
// Each pixel is made as dark as its colour differs from the background
// around it: the per-channel median of a neighbourhood, which the strokes of
// text (a minority of the pixels of any patch of text) do not move. The
// difference is the largest of the three channels (doubled for a line, see
// TextInk.cpp), capped at black. So light text on a dark window, on a
// mid-tone colour or grey (white on orange, on a grey button face), dark text
// on light, and text on a gradient that runs from dark to light across a
// line, even where the gradient passes the text's own brightness (yellow on
// a blue-to-white ramp), all come out as the same dark strokes on white. A
// flat area of any colour comes out white. A neighbourhood of the page stops
// at the edges of areas, so a band narrower than it (a selected row, a
// highlighted line) is measured against its own colour and its small text
// comes out as ink; the edge itself shows as a line at most a row or column
// of mixed colour wide. Where the ink of a tile of the page, or of a line,
// is neutral (black, grey or white text, its channels leaning alike), it is
// judged by brightness instead of its largest channel, so the colour
// fringes of text drawn with subpixel smoothing do not make it bold.
namespace TextInk {

// Rows of 8-bit grey pixels, one byte each, left to right.
struct GreyPlane
{
    std::uint8_t *bits = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerLine = 0;
};

// The neighbourhood of the page: at most a square tile of this many pixels,
// cut short where an area of another colour begins. Large enough that a tile
// of ordinary screen text is mostly background.
constexpr int pageTile = 24;

// The ink of a page. `pixels` is RGB32 (0xffRRGGBB); `ink` has its size and
// receives the result.
void page(const QImage &pixels, GreyPlane ink);

// Confines the cut of a line of text (RGB32) to the area its text stands
// on. The margin a cut keeps around its line's `text` may reach over the
// edge of that area (a selected row, a highlighted line or a button hardly
// larger than its text) into the area beyond; enlarged for reading, that
// edge becomes a row or column of mixed colour along the text, which the
// recogniser reads as marks beside its letters, and a margin of another
// colour shifts the background measured across the line. So where a flat
// row above or below the text, or a flat column before or after it, is of
// another colour than the text's ground, it and all beyond it take the
// ground's colour: that of the ground's last row or column before it. The
// ground is the colour of the flat rows beside the text (where the row on
// one side is the edge itself, the one the gaps between the letters show).
// A margin with anything else in it (a letter of the text the box left
// out, another line) is kept as it is, and so is a cut whose ground is not
// known.
void keepToGround(QImage *pixels, const QRect &text);

// The ink of one line of text, cut from a page (RGB32 or RGB888): its
// backgrounds come from strips across the line, each as wide as the line is
// high, and change smoothly from the middle of one strip to the middle of the
// next, so a gradient along the line is followed. Grayscale8, of the line's
// size; a null image for a null line.
QImage line(const QImage &pixels);

} // namespace TextInk
