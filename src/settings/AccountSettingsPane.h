#pragma once

#include "settings/SettingsPane.h"

class QLabel;
class QLineEdit;
class SettingsButton;
class SettingsCard;
class VelmoraxBackend;

// The Account tab: signed out, the e-mail and password form with "Sign in"
// and "Create account"; signed in, the account row with "Refresh" and
// "Sign out"; under the card the backend's status line. The form edits the
// backend's authEmail and authPassword directly and follows them both ways,
// except that the backend drops its copy of the password once a request
// carries it while the field keeps it, and "Sign in" and "Create account"
// hand it over again: a refused attempt can be corrected. The field is
// emptied when a session begins (sign-in, or an account created and signed
// in) and when it ends (sign-out); the e-mail stays. The password is masked;
// Return in a field starts nothing. Only isBusy disables the form buttons;
// "Refresh" and "Sign out" are never disabled. Signed out, the e-mail field
// takes the keyboard when the pane appears (unless the user is moving through
// the tabs with it) and after a sign-out made from the keyboard.
class AccountSettingsPane : public SettingsPane
{
    Q_OBJECT

public:
    static inline const QString configurationNote = QStringLiteral(
        "Supabase is connected to the Velmorax project, but the app needs its publishable key at launch.");

    explicit AccountSettingsPane(VelmoraxBackend *backend, QWidget *parent = nullptr);

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    SettingsButton *signInButton() const { return m_signIn; }
    SettingsButton *signUpButton() const { return m_signUp; }
    SettingsButton *refreshButton() const { return m_refresh; }
    SettingsButton *signOutButton() const { return m_signOut; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *noteLabel() const { return m_note; }
    QLabel *signedInTitle() const { return m_signedInTitle; }
    QLabel *accountLabel() const { return m_account; }
    // The card holding the form or the signed-in view, as tall as the one
    // it shows.
    SettingsCard *card() const { return m_card; }
    bool showsSignedIn() const;

protected:
    void appeared() override;

private:
    QWidget *makeSignInView();
    QWidget *makeSignedInView();
    void showBackend();

    VelmoraxBackend *m_backend;
    SettingsCard *m_card;
    QWidget *m_signInView;
    QWidget *m_signedInView;
    QLineEdit *m_email;
    QLineEdit *m_password;
    SettingsButton *m_signIn;
    SettingsButton *m_signUp;
    QLabel *m_note;
    QLabel *m_signedInTitle;
    QLabel *m_account;
    SettingsButton *m_refresh;
    SettingsButton *m_signOut;
    QLabel *m_status;
};
