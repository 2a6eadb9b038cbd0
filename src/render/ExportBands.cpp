#include "render/ExportBands.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace ExportBands {

namespace {

thread_local bool t_sharingCores = false;

// Pictures smaller than this are not worth a hand-over to other threads.
constexpr qint64 kParallelPixels = 512 * 1024;

// The bands still to paint, shared with helpers that may start after the
// last band was taken (they then leave at once).
struct Work
{
    std::vector<QRect> bands;
    std::atomic<int> next{0};
    QSemaphore painted;
    std::function<void(int)> paintOne;

    void run()
    {
        const bool was = t_sharingCores;
        t_sharingCores = true;
        for (int i = next.fetch_add(1); i < int(bands.size()); i = next.fetch_add(1)) {
            paintOne(i);
            painted.release();
        }
        t_sharingCores = was;
    }
};

} // namespace

void paint(QImage &image, const std::function<void(QPainter &, const QRect &)> &paintBand, int rows)
{
    const int width = image.width(), height = image.height();
    if (image.isNull())
        return;
    rows = std::max(1, rows);
    if (rows >= height || qint64(width) * height < kParallelPixels || image.devicePixelRatio() != 1.0) {
        QPainter p(&image);
        paintBand(p, image.rect());
        return;
    }
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const QImage::Format format = image.format();

    auto work = std::make_shared<Work>();
    for (int top = 0; top < height; top += rows)
        work->bands.emplace_back(0, top, width, std::min(rows, height - top));
    work->paintOne = [&, bits, stride, format](int i) {
        const QRect band = work->bands[std::size_t(i)];
        QImage view(bits + qsizetype(band.top()) * stride, width, band.height(), stride, format);
        QPainter p(&view);
        p.setWindow(0, 0, width, height);
        p.setViewport(0, -band.top(), width, height);
        paintBand(p, band);
    };
    // The bands go to Qt's global pool, whose threads Qt's raster engine
    // knows as its own: a large fill inside a band is not handed on to
    // other threads again. The calling thread only waits, unless it is one
    // of the pool's threads or the pool is busy with other work; then it
    // paints bands too (so the bands always get painted).
    QThreadPool &pool = *QThreadPool::globalInstance();
    const bool callerPaints =
        pool.contains(QThread::currentThread()) || pool.activeThreadCount() >= pool.maxThreadCount();
    const int helpers = std::min(pool.maxThreadCount(), int(work->bands.size()) - (callerPaints ? 1 : 0));
    for (int h = 0; h < helpers; ++h)
        pool.start([work] { work->run(); });
    if (callerPaints)
        work->run();
    work->painted.acquire(int(work->bands.size()));
}

bool sharingCores()
{
    return t_sharingCores;
}

} // namespace ExportBands
