#pragma once

#include <QImage>

#include <memory>

class FfmpegPictureConverter;
class QVideoFrame;

// A playing video's frames as images in the colours of the export's poster
// frame: the frame's memory, read in place, goes through the poster's
// conversion (FfmpegPictureConverter) with the matrix and range the frame
// reports. Per frame on the CPU, as QVideoFrame::toImage(); one thread at a
// time.
class QtVideoFrameConverter
{
public:
    QtVideoFrameConverter();
    ~QtVideoFrameConverter();
    QtVideoFrameConverter(const QtVideoFrameConverter &) = delete;
    QtVideoFrameConverter &operator=(const QtVideoFrameConverter &) = delete;

    // A null image for a frame whose pixel format is not one swscale is
    // given here (the YUV 4:2:0 and 4:2:2 ones, NV12/NV21, the 10-bit ones and
    // the 32-bit RGB orders) or whose memory cannot be mapped and read whole.
    QImage toImage(QVideoFrame frame);

private:
    std::unique_ptr<FfmpegPictureConverter> m_converter;
};
