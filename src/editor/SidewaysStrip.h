#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

class SymbolButton;

// A row of controls that scrolls sideways, without scroll bars. While its
// content is wider than the strip, a chevron stands at each end, outside the
// scrolled area, as the sign that there is more: the trailing one brings the
// first control cut at the trailing edge whole into view at the leading
// edge, the leading one the last control cut at the leading edge whole into
// view at the trailing edge; a chevron whose end is reached is dimmed. The
// wheel scrolls the strip too. The strip itself is no Tab stop: a control in
// it that gets the focus (by Tab or Shift+Tab, from inside the strip or from
// outside it, or by a click) scrolls whole into view. Content that fits
// shows no chevrons and does not scroll.
//
// The row ends cleanly: a stop that the strip's edge cuts is not drawn (nor,
// at the trailing edge, a text stop just before it in its group, which names
// it), and the strip shows the controls that are whole, with room where the
// cut one would be; a stop wider than the strip is still seen part by part.
//
// The chevrons step between the strip's stops (the controls a user aims
// at); without stops they step between the content's direct children. A
// stop wider than the strip is stepped through by three quarters of the
// strip at a time, so each part of it comes into view.
class SidewaysStrip : public QScrollArea
{
    Q_OBJECT

public:
    // The width of each chevron's column.
    static constexpr int chevronWidth = 22;

    explicit SidewaysStrip(QWidget *parent = nullptr);

    void setStops(const QList<QWidget *> &stops);

    // The content is wider than the strip: the chevrons show.
    bool overflows() const;
    SymbolButton *backButton() const { return m_back; }
    SymbolButton *forwardButton() const { return m_forward; }
    // What the chevrons do when clicked.
    void scrollForward();
    void scrollBack();
    // The part of the content in view, in the content's coordinates.
    QRect visibleContent() const;
    // Where `control` (inside the content) stands in the content.
    QRect placeInContent(const QWidget *control) const;
    // The part of the content the strip draws, in the content's
    // coordinates: what is in view, less the stops its edges cut.
    QRect wholeStopsSpan() const;

    // The narrowest strip that shows a stop `stopWidth` wide whole between
    // its chevrons.
    static int widthShowing(int stopWidth);
    // Shows its widest stop whole.
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The content's width at the strip's height: what it needs, or the room
    // it is stretched over.
    int contentWidth() const;
    // Shows or hides the chevrons (and their columns) for the content's width,
    // and enables each while its end is not reached.
    void refreshChevrons();
    QList<QRect> stopPlaces() const;
    // Draws only wholeStopsSpan() of the view.
    void hideCutStops();
    int page() const;

    SymbolButton *m_back;
    SymbolButton *m_forward;
    QList<QPointer<QWidget>> m_stops;
};
