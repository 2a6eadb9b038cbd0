#pragma once

#include <QWidget>

#include <functional>

class CaptureStore;
class EditorState;
class QAction;
class QToolButton;
class SettingsStore;
class SymbolButton;

// The bar under the canvas: the zoom menu on the left ("50%", "79%", "100%",
// "Fit"; the chosen string is stored unchanged under "canvasZoom", and a
// stored value that is none of them is shown as it is, with no checkmark),
// four quick buttons on the right: copy, pin, copy, and the cloud button
// that only says sharing is not there.
class BottomQuickBar : public QWidget
{
    Q_OBJECT

public:
    BottomQuickBar(EditorState *state, CaptureStore *store, SettingsStore *settings, QWidget *parent = nullptr);

    static QStringList zoomOptions();
    static QString cloudStatus();

    QString canvasZoom() const;
    QToolButton *zoomMenu() const { return m_zoom; }
    QList<QAction *> zoomItems() const;
    // "checkmark" for the item of the stored zoom, else empty.
    static QString markSymbol(const QAction *item);
    // The quick buttons, left to right.
    QList<SymbolButton *> quickButtons() const { return m_quick; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    SymbolButton *quick(const QString &symbol, std::function<void()> action);

    EditorState *m_state;
    CaptureStore *m_store;
    SettingsStore *m_settings;
    QToolButton *m_zoom;
    QList<SymbolButton *> m_quick;
};
