#pragma once

#include "inspector/PresetDialogs.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class QLineEdit;
class QMessageBox;
class QPushButton;

// The preset questions as Qt dialogs, modal to `parent` (when none is given
// or it is gone, to the window they are opened from). Every text that
// comes from data (the preset's name, the typed name) is shown as plain text.
class QtPresetDialogs : public PresetDialogs
{
public:
    explicit QtPresetDialogs(QWidget *parent = nullptr);

    std::optional<QString> askPresetName(const QString &initialName) override;
    bool confirmReplace(const QString &presetName) override;

    // The dialogs as they are shown, built but not run.
    struct NamingDialog
    {
        QDialog *dialog = nullptr;
        QLineEdit *field = nullptr;
        QPushButton *save = nullptr;
        QPushButton *cancel = nullptr;
    };
    static NamingDialog buildNamingDialog(const QString &initialName, QWidget *parent);
    static QMessageBox *buildReplaceConfirmation(const QString &presetName, QWidget *parent);

private:
    QWidget *owner() const;

    QPointer<QWidget> m_parent;
};
