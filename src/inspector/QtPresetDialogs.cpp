/*
 * Builds and runs the two preset questions as modal Qt dialogs: a naming dialog with a line field
 * and Save and Cancel, and a warning box asking to replace a preset. The static builders only
 * assemble the widgets, with the dialog as parent of every control, so a caller can inspect or
 * drive them. askPresetName and confirmReplace run them with exec under the owner window and
 * delete them when exec returns.
 */
#include "inspector/QtPresetDialogs.h"

#include "platform/DialogLayer.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

QtPresetDialogs::QtPresetDialogs(QWidget *parent)
    : m_parent(parent)
{
}

// The returned handles all point into the one dialog; deleting the dialog deletes the field and
// the buttons with it.
QtPresetDialogs::NamingDialog QtPresetDialogs::buildNamingDialog(const QString &initialName, QWidget *parent)
{
    NamingDialog out;
    auto *dialog = new QDialog(parent);
    dialog->setWindowTitle(QStringLiteral("Save preset"));
    dialog->setModal(true);

    auto *message = new QLabel(QStringLiteral("Save preset"), dialog);
    message->setTextFormat(Qt::PlainText);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    auto *informative = new QLabel(QStringLiteral("Name this set of Velmorax settings."), dialog);
    informative->setTextFormat(Qt::PlainText);
    informative->setWordWrap(true);

    auto *field = new QLineEdit(dialog);
    field->setText(initialName);
    field->setFixedSize(260, 28);

    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *save = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    save->setAutoDefault(true);
    // Cancel never takes the default role when it gets focus, so Return in the field reaches Save.
    cancel->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto *column = new QVBoxLayout(dialog);
    column->addWidget(message);
    column->addWidget(informative);
    column->addWidget(field, 0, Qt::AlignLeft);
    column->addWidget(buttons);

    // The field has the keyboard with the proposed name selected: typing
    // replaces it, Return answers "Save" with what was typed.
    field->selectAll();
    field->setFocus(Qt::OtherFocusReason);
    dialog->setFocusProxy(field);

    out.dialog = dialog;
    out.field = field;
    out.save = save;
    out.cancel = cancel;
    return out;
}

QMessageBox *QtPresetDialogs::buildReplaceConfirmation(const QString &presetName, QWidget *parent)
{
    auto *box = new QMessageBox(parent);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Replace preset"));
    box->setTextFormat(Qt::PlainText);
    box->setText(QStringLiteral("Replace ") + presetName + QStringLiteral("?"));
    box->setInformativeText(QStringLiteral("This updates the saved preset to match your current Velmorax settings."));
    QPushButton *replace = box->addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(replace);
    box->setEscapeButton(cancel);
    return box;
}

QWidget *QtPresetDialogs::owner() const
{
    // The QPointer turns null once the given parent is destroyed, so the dialog then goes to the
    // layer's owner for new dialogs instead.
    return m_parent ? m_parent.data() : DialogLayer::ownerForNewDialog();
}

std::optional<QString> QtPresetDialogs::askPresetName(const QString &initialName)
{
    NamingDialog naming = buildNamingDialog(initialName, owner());
    // Takes ownership so the dialog is deleted on every return path. The field's text is read in
    // the return expression, before that deletion. An accepted empty field gives an empty string,
    // not nullopt.
    std::unique_ptr<QDialog> owner(naming.dialog);
    if (naming.dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return naming.field->text();
}

bool QtPresetDialogs::confirmReplace(const QString &presetName)
{
    std::unique_ptr<QMessageBox> box(buildReplaceConfirmation(presetName, owner()));
    box->exec();
    // Escape, the Cancel button or closing the box all leave a button other than Replace as the
    // clicked one, so only Replace answers true.
    return box->clickedButton() == box->defaultButton();
}
