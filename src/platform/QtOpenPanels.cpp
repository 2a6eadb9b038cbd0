#include "platform/QtOpenPanels.h"

#include "platform/DialogLayer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QMimeDatabase>

QtOpenPanels::QtOpenPanels(QWidget *parent)
    : m_parent(parent)
{
}

std::optional<QString> QtOpenPanels::chooseFile(const Request &request)
{
    // It belongs to the window it is opened from (the editor).
    const QString folder = !request.startFolder.isEmpty() && QFileInfo(request.startFolder).isDir()
        ? request.startFolder
        : QDir::homePath();
    QFileDialog dialog(m_parent ? m_parent.data() : DialogLayer::ownerForNewDialog(), request.title, folder);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    dialog.setNameFilter(nameFilter(request.filterName, request.mimeTypes));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

QString QtOpenPanels::nameFilter(const QString &filterName, const QStringList &mimeTypes)
{
    const QMimeDatabase database;
    QStringList patterns;
    for (const QString &name : mimeTypes) {
        const QMimeType type = database.mimeTypeForName(name);
        if (!type.isValid())
            continue;
        for (const QString &pattern : type.globPatterns()) {
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
    }
    return filterName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QStringList QtOpenPanels::imageMimeTypes()
{
    QStringList types;
    for (const QByteArray &name : QImageReader::supportedMimeTypes())
        types << QString::fromLatin1(name);
    return types;
}

QStringList QtOpenPanels::videoMimeTypes()
{
    QStringList types{QStringLiteral("video/mp4"), QStringLiteral("video/quicktime")};
    QStringList others;
    for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
        if (type.name().startsWith(QLatin1String("video/")) && !types.contains(type.name()))
            others << type.name();
    }
    others.sort();
    return types + others;
}
