#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class BundleInfo;
class BundleLocator;
class QDrag;
class QLabel;

// A tile that stands for the program itself: its icon and name on a rounded
// row. A press starts, at once, a copy-only drag of exactly one item, the
// file URL of the program's install folder, for the user to drop into the
// screen-recording list. The row is hidden while the drag runs, so the drag
// image seems lifted out of the panel, and shown again however it ends.
//
// The row is dark or light after the palette's window colour, re-applied
// whenever the palette changes.
class VelmoraxAppDragTileView : public QWidget
{
    Q_OBJECT

public:
    // Runs a prepared drag offering actions and answers how it ended;
    // QDrag::exec by default.
    using DragRunner = std::function<Qt::DropAction(QDrag *drag, Qt::DropActions actions)>;

    VelmoraxAppDragTileView(const BundleLocator &bundle, const BundleInfo &info, QWidget *parent = nullptr);

    // The install folder (else the program's folder) as a file URL.
    QUrl bundleURL() const { return m_bundleURL; }
    // CFBundleDisplayName, else CFBundleName (any text, also an empty one),
    // else the folder's name without its extension.
    QString displayName() const { return m_displayName; }
    bool isDark() const { return m_dark; }
    QWidget *row() const { return m_row; }
    QColor rowBackground() const;
    QColor rowBorder() const;

    void setDragRunner(DragRunner runner) { m_runDrag = std::move(runner); }

    static QString displayName(const BundleInfo &info, const QString &bundlePath);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateAppearance();

    QUrl m_bundleURL;
    QString m_displayName;
    QWidget *m_row = nullptr;
    QLabel *m_label = nullptr;
    bool m_dark = true;
    DragRunner m_runDrag;
};
