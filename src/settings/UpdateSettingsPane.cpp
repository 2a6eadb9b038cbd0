/*
 * Builds the Updates pane from an AppUpdateChecker and keeps it in step with it. The constructor
 * lays out a header, a card with a summary tile, two version rows and three buttons, and wires
 * each button straight to a checker call. It then relies on the checker's changed signal to re-run
 * showChecker, which rereads every value and redraws labels, icon and button states. appeared asks
 * for a fresh check each time the pane shows, and the read-back accessors return what the widgets
 * currently display.
 */
#include "settings/UpdateSettingsPane.h"

#include "settings/SettingsButton.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsLook.h"
#include "update/AppUpdateChecker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace SettingsLook;

namespace {

// Tile colours for the three summary states: purple when an update is available, green when up to
// date, orange after a failed check.
const QColor purple = QColor::fromRgbF(0.69f, 0.32f, 0.87f, 0.92f);
const QColor green = QColor::fromRgbF(0.20f, 0.78f, 0.35f, 0.88f);
const QColor orange = QColor::fromRgbF(1.00f, 0.62f, 0.04f, 0.92f);

// One version row: the label at the leading edge, the value at the trailing one.
QLabel *releaseRow(QVBoxLayout *rows, const QString &text)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 4);
    row->addWidget(label(text, 12, QFont::DemiBold, white(0.48)));
    row->addStretch(1);
    QLabel *value = label(QString(), 12, QFont::Bold, white(0.82));
    row->addWidget(value);
    rows->addLayout(row);
    return value;
}

} // namespace

UpdateSettingsPane::UpdateSettingsPane(AppUpdateChecker *checker, QWidget *parent)
    : SettingsPane(paneSpacing, parent), m_checker(checker)
{
    column()->addWidget(header(
        QStringLiteral("Updates"), 30,
        QStringLiteral("Velmorax checks the website release and can install updates over your existing app.")));

    auto *card = new SettingsCard(18);
    column()->addWidget(card);
    // The stretch below the card keeps it at the top when the pane is taller than its content.
    column()->addStretch(1);

    auto *summary = new QHBoxLayout;
    summary->setSpacing(14);
    m_icon = symbolTile(QStringLiteral("checkmark.seal.fill"), 44, 25, green, 0.08);
    summary->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_title = label(QString(), 18, QFont::Bold, Qt::white);
    texts->addWidget(m_title);
    m_status = label(QString(), 13, QFont::Medium, white(0.58), true);
    texts->addWidget(m_status);
    summary->addLayout(texts, 1);
    card->column()->addLayout(summary);

    auto *rows = new QVBoxLayout;
    rows->setSpacing(10);
    m_installed = releaseRow(rows, QStringLiteral("Installed"));
    m_latest = releaseRow(rows, QStringLiteral("Latest"));
    card->column()->addLayout(rows);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_checkButton = new SettingsButton(QStringLiteral("Check again"), QStringLiteral("arrow.clockwise"));
    m_updateButton = new SettingsButton(QStringLiteral("Update now"), QStringLiteral("arrow.down.app.fill"));
    // Stops a download that takes too long for the user's liking.
    m_cancelButton = new SettingsButton(QStringLiteral("Cancel"), QStringLiteral("xmark"));
    buttons->addWidget(m_checkButton);
    buttons->addWidget(m_updateButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    card->column()->addLayout(buttons);

    // The check started here is not the pane's: it runs to its end whatever
    // the pane does.
    connect(m_checkButton, &SettingsButton::clicked, m_checker, [checker] { checker->refresh(); });
    // The checker, not the pane, is each connection's context, and the lambdas capture only the
    // checker pointer, so the pane's lifetime does not cut these calls short.
    connect(m_updateButton, &SettingsButton::clicked, m_checker, [checker] { checker->openUpdate(); });
    connect(m_cancelButton, &SettingsButton::clicked, m_checker, [checker] { checker->cancelUpdate(); });
    // Every later change reaches the pane only through this signal; showChecker rereads all state
    // rather than taking the change as an argument.
    connect(m_checker, &AppUpdateChecker::changed, this, &UpdateSettingsPane::showChecker);
    // Fills the empty labels now; without it they stay blank until the checker next emits changed.
    showChecker();
}

void UpdateSettingsPane::appeared()
{
    // Runs on every appearance, so switching back to this tab starts another check.
    m_checker->refresh();
}

void UpdateSettingsPane::showChecker()
{
    const bool available = m_checker->isUpdateAvailable();
    const bool checking = m_checker->isChecking();
    const bool installing = m_checker->isInstallingUpdate();
    // A release the checker knows of stays on offer after a failed check;
    // without one, a failed check never reads as "up to date".
    const bool failed = !available && m_checker->lastCheckFailed();
    // The cases are tried in order: an available update wins over a failure, and the green seal is
    // only the fallback, e.g. available false and lastCheckFailed false.
    if (available) {
        setTileSymbol(m_icon, QStringLiteral("arrow.down.app.fill"), 25, purple);
        m_title->setText(QStringLiteral("Update now"));
    } else if (failed) {
        setTileSymbol(m_icon, QStringLiteral("exclamationmark.triangle.fill"), 25, orange);
        m_title->setText(QStringLiteral("Update check failed"));
    } else {
        setTileSymbol(m_icon, QStringLiteral("checkmark.seal.fill"), 25, green);
        m_title->setText(QStringLiteral("You're up to date"));
    }
    m_status->setText(m_checker->status());
    m_installed->setText(m_checker->currentVersionLabel());
    // A version is named only once a manifest was read: the checker's label
    // is the installed one until then.
    m_latest->setText(m_checker->latest() ? m_checker->latestVersionLabel() : noReleaseKnownText());

    // While a check runs the button reads "Checking"; it is also disabled during installation so
    // no new check starts then.
    m_checkButton->setText(checking ? QStringLiteral("Checking") : QStringLiteral("Check again"));
    m_checkButton->setEnabled(!checking && !installing);
    // The text change alters the button's preferred width, so its layout must be told to
    // recompute.
    m_checkButton->updateGeometry();
    // Shown only while an update is available; during installation it stays visible but disabled,
    // reading "Installing…".
    m_updateButton->setVisible(available);
    m_updateButton->setText(installing ? QStringLiteral("Installing\u2026") : QStringLiteral("Update now"));
    m_updateButton->setEnabled(!installing);
    m_updateButton->updateGeometry();
    // Cancel follows isDownloadingUpdate alone, independent of the other two buttons' states.
    m_cancelButton->setVisible(m_checker->isDownloadingUpdate());
}

// Shared by showChecker and any caller comparing latestLabel against the no-release case.
QString UpdateSettingsPane::noReleaseKnownText()
{
    return QStringLiteral("No release known yet");
}

// Like the other accessors, reads back the displayed text, so it reflects the last showChecker
// run.
QString UpdateSettingsPane::title() const
{
    return m_title->text();
}

QString UpdateSettingsPane::iconSymbol() const
{
    // Reads the icon tile's symbolName property rather than tracking the symbol in a field of its
    // own.
    return m_icon->property("symbolName").toString();
}

QString UpdateSettingsPane::statusLine() const
{
    return m_status->text();
}

QString UpdateSettingsPane::installedLabel() const
{
    return m_installed->text();
}

QString UpdateSettingsPane::latestLabel() const
{
    return m_latest->text();
}
