#include "settings/AccountSettingsPane.h"

#include "account/VelmoraxBackend.h"
#include "canvas/PanelDecoration.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsLook.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QVBoxLayout>

using namespace SettingsLook;

namespace {

QLineEdit *field(const QString &placeholder)
{
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setFont(font(14, QFont::Medium));
    edit->setFixedHeight(42);
    // 14 points in from the field's edge: 2 of them are the ring's border.
    edit->setTextMargins(12, 0, 12, 0);
    edit->setFrame(false);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255, 255, 255, 20); border-radius: 16px;"
                                       " color: rgba(255, 255, 255, 235); %1 }")
                            .arg(focusRingBorder())
                        + focusRingRule(QStringLiteral("QLineEdit")));
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, white(0.4));
    edit->setPalette(palette);
    softDepth(edit, 16);
    return edit;
}

} // namespace

AccountSettingsPane::AccountSettingsPane(VelmoraxBackend *backend, QWidget *parent)
    : SettingsPane(paneSpacing, parent), m_backend(backend)
{
    column()->addWidget(header(QStringLiteral("Account"), 30,
                               QStringLiteral("Sync presets and preferred screenshot shortcuts.")));

    // Both views stand in the card's column and only one is shown: a hidden
    // one takes no room, so the card is as tall as the view it shows.
    m_card = new SettingsCard(16);
    m_signInView = makeSignInView();
    m_signedInView = makeSignedInView();
    m_card->column()->addWidget(m_signInView);
    m_card->column()->addWidget(m_signedInView);
    column()->addWidget(m_card);

    m_status = label(QString(), 12, QFont::DemiBold, white(0.58), true);
    m_status->setObjectName(QStringLiteral("status"));
    column()->addWidget(m_status);
    column()->addStretch(1);

    connect(m_backend, &VelmoraxBackend::authEmailChanged, this, [this] {
        if (m_email->text() != m_backend->authEmail())
            m_email->setText(m_backend->authEmail());
    });
    // The backend drops its copy of the password once a request has it; the
    // field keeps what the user typed until the attempt succeeds, so a typo
    // costs one correction.
    connect(m_backend, &VelmoraxBackend::authPasswordChanged, this, [this] {
        if (!m_backend->authPassword().isEmpty() && m_password->text() != m_backend->authPassword())
            m_password->setText(m_backend->authPassword());
    });
    // A session that begins (the password was right) or ends leaves no
    // password in the form, where anyone at the machine could sign in with
    // it again; setText() also drops the field's undo steps, which hold it.
    connect(m_backend, &VelmoraxBackend::sessionChanged, this, [this] { m_password->setText(QString()); });
    for (auto signal : {&VelmoraxBackend::sessionChanged, &VelmoraxBackend::isBusyChanged,
                        &VelmoraxBackend::statusChanged})
        connect(m_backend, signal, this, &AccountSettingsPane::showBackend);

    m_email->setText(m_backend->authEmail());
    m_password->setText(m_backend->authPassword());
    showBackend();
}

QWidget *AccountSettingsPane::makeSignInView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_email = field(QStringLiteral("Email"));
    m_password = field(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_email);
    layout->addWidget(m_password);
    // The fields write through to the backend; they have no submit action.
    connect(m_email, &QLineEdit::textEdited, m_backend, &VelmoraxBackend::setAuthEmail);
    connect(m_password, &QLineEdit::textEdited, m_backend, &VelmoraxBackend::setAuthPassword);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_signIn = new SettingsButton(QStringLiteral("Sign in"), QStringLiteral("person.crop.circle.badge.checkmark"));
    m_signUp = new SettingsButton(QStringLiteral("Create account"), QStringLiteral("person.badge.plus"));
    buttons->addWidget(m_signIn);
    buttons->addWidget(m_signUp);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Each attempt hands the backend the field's password again: it kept no
    // copy of the one it sent last time.
    connect(m_signIn, &SettingsButton::clicked, this, [this] {
        m_backend->setAuthPassword(m_password->text());
        m_backend->signIn();
    });
    connect(m_signUp, &SettingsButton::clicked, this, [this] {
        m_backend->setAuthPassword(m_password->text());
        m_backend->signUp();
    });

    m_note = label(configurationNote, 12, QFont::Medium, white(0.48), true);
    layout->addWidget(m_note);
    return view;
}

QWidget *AccountSettingsPane::makeSignedInView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(symbolTile(QStringLiteral("checkmark.seal.fill"), 42, 24,
                              QColor::fromRgbF(0.20f, 0.78f, 0.35f, 0.88f), 0.08));
    // The two lines keep their own heights, 4 points apart, centred on the
    // tile: the row is as tall as the tile, and its extra height must not
    // open the gap between them.
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addStretch(1);
    m_signedInTitle = label(QStringLiteral("Signed in"), 15, QFont::Bold, white(0.9));
    texts->addWidget(m_signedInTitle);
    m_account = label(QString(), 12, QFont::Medium, white(0.52));
    texts->addWidget(m_account);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_refresh = new SettingsButton(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"));
    m_signOut = new SettingsButton(QStringLiteral("Sign out"), QStringLiteral("rectangle.portrait.and.arrow.right"));
    buttons->addWidget(m_refresh);
    buttons->addWidget(m_signOut);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(m_refresh, &SettingsButton::clicked, m_backend, [backend = m_backend] { backend->loadPresets(); });
    connect(m_signOut, &SettingsButton::clicked, m_backend, [backend = m_backend] { backend->signOut(); });
    return view;
}

void AccountSettingsPane::appeared()
{
    // Signed out, what the user types first is the address: the field has
    // the keyboard when the window opens, and when the pane is chosen,
    // unless the keyboard is going through the tabs.
    if (m_backend->isSignedIn())
        return;
    if (window()->isActiveWindow() && qobject_cast<QTabBar *>(window()->focusWidget()))
        return;
    m_email->setFocus(Qt::OtherFocusReason);
}

bool AccountSettingsPane::showsSignedIn() const
{
    return !m_signedInView->isHidden();
}

void AccountSettingsPane::showBackend()
{
    const bool signedIn = m_backend->isSignedIn();
    // Signing out from the keyboard leaves it in the address field, not on
    // a button that goes away.
    const bool keyboardLeavesSignedIn =
        !signedIn && !m_signedInView->isHidden() && m_signedInView->isAncestorOf(QApplication::focusWidget());
    // Hidden first, so the card never holds both views at once.
    (signedIn ? m_signInView : m_signedInView)->hide();
    (signedIn ? m_signedInView : m_signInView)->show();
    m_account->setText(m_backend->accountLabel());
    m_signIn->setEnabled(!m_backend->isBusy());
    m_signUp->setEnabled(!m_backend->isBusy());
    m_note->setVisible(!m_backend->isConfigured());
    m_status->setText(m_backend->status());
    m_status->setVisible(!m_backend->status().isEmpty());
    if (keyboardLeavesSignedIn)
        m_email->setFocus(Qt::OtherFocusReason);
}
