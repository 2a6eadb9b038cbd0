#pragma once

#include "model/UploadedWallpaper.h"

#include <QFuture>
#include <QImage>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThreadPool;

// The user's uploaded wallpapers, remembered between launches as a list of
// file paths (newest first) in the settings. The editor state holds the loaded
// list and calls these.
namespace UploadedWallpapers {

inline const char *const pathsKey = "Velmorax.uploadedWallpaperPaths";
inline constexpr int maximumCount = 8;

// The stored paths. A missing value, or one that is not a list of strings,
// is an empty list. A single path reads back as a plain string from an INI
// file, and counts as a one-element list.
QStringList storedPaths(QSettings *settings);

// Replaces the stored paths and writes them out at once.
void savePaths(QSettings *settings, const QStringList &paths);

// The stored pictures in stored order, each read at its tile's size. Paths
// whose file cannot be read or decoded are skipped, but stay stored (a stored
// path may have come with a synced preset, so only regular files of bounded
// size are read); a stored list longer than eight is loaded whole. The
// stored list is not rewritten.
QList<UploadedWallpaper> load(QSettings *settings);

// The entries of `paths` as load() makes them, the files read side by side
// on `pool`; the list comes in the order of `paths`. Once `cancelled` is set,
// files not yet begun are not read (the result is then incomplete). Safe to
// call from any thread; the pool must outlive the reading.
QFuture<QList<UploadedWallpaper>> loadInBackground(const QStringList &paths, QThreadPool *pool,
                                                   std::shared_ptr<std::atomic_bool> cancelled);

// Puts the picture at path at the front of current: entries with exactly the
// same path go, the list keeps its first eight entries, and the paths are
// saved. assign receives the list after each of the three steps (removal,
// insertion, trimming), so the caller can publish each change. The entry
// keeps the picture scaled down to its tile's size; the file is not read.
// Returns the final list.
QList<UploadedWallpaper> add(QSettings *settings, const QList<UploadedWallpaper> &current,
                             const QImage &image, const QString &path,
                             const std::function<void(const QList<UploadedWallpaper> &)> &assign = {});

} // namespace UploadedWallpapers
