#pragma once

#include "platform/VideoFrameReader.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <thread>

namespace testsupport {

// A VideoFrameReader that answers with a fixed image (or a null one) after
// `stall`; a stall longer than the caller's limit ends at the limit with a
// null image, as the real reader does. With `tooLarge` set it refuses the
// file as one whose pictures are that large.
class FakeVideoFrameReader : public VideoFrameReader
{
public:
    QImage image;
    std::chrono::milliseconds stall{0};
    std::atomic_int calls{0};
    // What unavailableReason() says (a reader without its decoder).
    QString unavailable;
    QSize tooLarge;

    Still still(const QString &, int maxDimension, std::chrono::milliseconds timeout) override
    {
        ++calls;
        std::this_thread::sleep_for(std::min(stall, timeout));
        if (stall > timeout)
            return {};
        if (tooLarge.isValid() || image.isNull())
            return {QImage(), tooLarge};
        if (image.width() <= maxDimension && image.height() <= maxDimension)
            return {image, QSize()};
        return {image.scaled(maxDimension, maxDimension, Qt::KeepAspectRatio, Qt::SmoothTransformation), QSize()};
    }

    QString unavailableReason() const override { return unavailable; }
};

} // namespace testsupport
