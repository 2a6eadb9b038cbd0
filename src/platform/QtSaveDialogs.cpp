#include "platform/QtSaveDialogs.h"

#include "platform/DialogLayer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A folder dialog that also accepts one folder that does not exist yet, the
// one it proposes. Qt's own dialog greys its accept button for a folder it
// cannot find and refuses it; here the button stays usable while the name
// typed is that folder, and accepting it returns its path.
class FolderDialog : public QFileDialog
{
public:
    FolderDialog(QWidget *parent, const QString &title, const QString &folder)
        : QFileDialog(parent, title, folder)
    {
    }

    // Called once the dialog is set up.
    void proposeMissingFolder(const QString &folder)
    {
        m_missing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        m_name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
            m_accept = buttons->button(QDialogButtonBox::Open);
        if (!m_name || !m_accept)
            return;
        // Qt decides about the button on its own signals first; this looks
        // again once it has.
        connect(m_name, &QLineEdit::textChanged, this, &FolderDialog::keepAcceptUsable, Qt::QueuedConnection);
        connect(this, &QFileDialog::directoryEntered, this, &FolderDialog::keepAcceptUsable, Qt::QueuedConnection);
        m_accept->installEventFilter(this);
        keepAcceptUsable();
    }

    void accept() override
    {
        if (namesTheMissingFolder()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_accept && event->type() == QEvent::EnabledChange)
            keepAcceptUsable();
        return QFileDialog::eventFilter(watched, event);
    }

private:
    bool namesTheMissingFolder() const
    {
        if (m_missing.isEmpty() || QFileInfo::exists(m_missing))
            return false;
        const QStringList chosen = selectedFiles();
        return chosen.size() == 1 && QDir::cleanPath(QFileInfo(chosen.constFirst()).absoluteFilePath()) == m_missing;
    }

    void keepAcceptUsable()
    {
        if (m_accept && !m_accept->isEnabled() && namesTheMissingFolder())
            m_accept->setEnabled(true);
    }

    QString m_missing;
    QLineEdit *m_name = nullptr;
    QPushButton *m_accept = nullptr;
};

// The nearest folder at or above `path` that exists.
QString nearestExistingFolder(const QString &path)
{
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (!QFileInfo(folder).isDir() && folder != QDir::rootPath())
        folder = QFileInfo(folder).path();
    return folder;
}

} // namespace

QtSaveDialogs::QtSaveDialogs(QWidget *parent)
    : m_parent(parent)
{
}

std::optional<QString> QtSaveDialogs::savePath(const SaveRequest &request)
{
    QFileDialog dialog(owner(), request.title, request.startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.nameFilters);
    if (!request.selectedFilter.isEmpty())
        dialog.selectNameFilter(request.selectedFilter);
    // A name typed without an extension gets the proposed one, and the
    // dialog asks before it replaces a file of that name.
    dialog.setDefaultSuffix(QFileInfo(request.proposedName).suffix());
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QtSaveDialogs::chooseFolder(const QString &title, const QString &message,
                                                   const QString &acceptLabel, const QString &startFolder)
{
    // A start folder that is missing (no Downloads folder on a new account)
    // opens its nearest existing parent with the missing part as the name.
    const bool missing = !startFolder.isEmpty() && !QFileInfo(startFolder).isDir();
    FolderDialog dialog(owner(), title, missing ? nearestExistingFolder(startFolder) : startFolder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setLabelText(QFileDialog::Accept, acceptLabel);
    QString text = message;
    if (missing) {
        const QString opened = dialog.directory().absolutePath();
        dialog.selectFile(QDir(opened).relativeFilePath(QFileInfo(startFolder).absoluteFilePath()));
        text += QLatin1Char('\n')
            + QStringLiteral("The folder “%1” does not exist yet: %2 makes it. You can also choose another folder.")
                  .arg(QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(startFolder).absoluteFilePath())),
                       QString(acceptLabel).remove(QLatin1Char('&')));
    }
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        auto *label = new QLabel(text, &dialog);
        label->setObjectName(QStringLiteral("message"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (missing)
        dialog.proposeMissingFolder(startFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

QWidget *QtSaveDialogs::owner() const
{
    return m_parent ? m_parent.data() : DialogLayer::ownerForNewDialog();
}

void QtSaveDialogs::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}
