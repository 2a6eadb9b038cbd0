#pragma once

#include <QString>

#include <optional>

// Where the running program is installed.
//
// A self-contained install is one folder, "Velmorax/", holding the
// executable, Info.json, resources/ and a marker file whose text is the
// bundle identifier. Only such a folder is ever replaced by an update: a
// program run from a build tree or from a distribution package under /usr
// has no marker.
class BundleLocator
{
public:
    virtual ~BundleLocator() = default;

    // The folder of the running executable.
    virtual QString programFolder() const = 0;

    // The install folder the running program belongs to, when it carries the
    // marker; none otherwise.
    virtual std::optional<QString> runningInstall() const = 0;

    // The shared folder that holds installed programs ("/opt").
    virtual QString installRoot() const = 0;

    // The install folder's name ("Velmorax").
    virtual QString bundleName() const = 0;

    // The locator of the running program.
    static const BundleLocator &main();

    // Name and text of the marker file at the top of an install folder.
    static QString markerFileName();
    static QString bundleIdentifier();

    // True when path is a folder whose marker file names this program.
    static bool isInstallFolder(const QString &path);
};

// Looks for the marker in the executable's folder.
class MarkerBundleLocator : public BundleLocator
{
public:
    // Empty arguments mean the running executable's folder and "/opt".
    explicit MarkerBundleLocator(QString programFolder = {}, QString installRoot = {});

    QString programFolder() const override;
    std::optional<QString> runningInstall() const override;
    QString installRoot() const override;
    QString bundleName() const override;

private:
    QString m_programFolder;
    QString m_installRoot;
};
