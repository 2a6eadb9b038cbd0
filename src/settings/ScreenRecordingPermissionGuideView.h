#pragma once

#include <QWidget>

#include <functional>

class BundleInfo;
class BundleLocator;
class QAbstractButton;
class VelmoraxAppDragTileView;

// The guide panel's content: a Back button, an arrow pointing up at the
// screen-recording list, one line of instruction and the program's drag
// tile, on a rounded card of 560 × 118. The Back button only calls onClose.
class ScreenRecordingPermissionGuideView : public QWidget
{
    Q_OBJECT

public:
    ScreenRecordingPermissionGuideView(const BundleLocator &bundle, const BundleInfo &info,
                                       std::function<void()> onClose, QWidget *parent = nullptr);

    QAbstractButton *backButton() const { return m_back; }
    VelmoraxAppDragTileView *tile() const { return m_tile; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyPalette();

    std::function<void()> m_onClose;
    QAbstractButton *m_back = nullptr;
    class QLabel *m_arrow = nullptr;
    class QLabel *m_instruction = nullptr;
    VelmoraxAppDragTileView *m_tile = nullptr;
};
