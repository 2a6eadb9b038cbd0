#pragma once

#include "canvas/ElidedLabel.h"

#include <QFrame>

class AppUpdateChecker;
class QPushButton;

// The floating offer of a newer version: a badge, the version label over a
// detail line, and "Update now", which starts the installation. While it
// runs the detail line follows the checker's status and the button reads
// "Installing…" and is disabled; after a failure the fixed hint comes back,
// and updateFailed() carries the reason of an installation its button
// started, for the editor to show. It is as wide as its content unless its
// maximum width is less: then the badge and the button stay whole and the
// two texts end in an ellipsis.
// Its surface is translucent: what lies under it in the editor window shows
// through blurred.
class UpdateNowBanner : public QFrame
{
    Q_OBJECT

public:
    explicit UpdateNowBanner(AppUpdateChecker *checker, QWidget *parent = nullptr);

    static QString readyDetail();

    ElidedLabel *titleLabel() const { return m_title; }
    ElidedLabel *detailLabel() const { return m_detail; }
    QPushButton *button() const { return m_button; }

    // Shows the checker's current state (its change signal calls it).
    void refresh();

signals:
    // An installation started from the button installed nothing; reason is
    // the checker's text for it.
    void updateFailed(const QString &reason);

private:
    AppUpdateChecker *m_checker;
    ElidedLabel *m_title;
    ElidedLabel *m_detail;
    QPushButton *m_button;
};
