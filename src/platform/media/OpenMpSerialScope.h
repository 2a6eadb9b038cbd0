#pragma once

// Tesseract opens OpenMP parallel regions inside every line it reads. The
// recogniser already reads lines on several engines at once, and OpenMP's
// worker threads on top of them contend for the same cores: a screen takes
// about three times as long. While a scope lives, parallel regions opened by
// the thread that made it run on that thread alone. OpenMP keeps this
// setting per thread, so each thread that runs Tesseract makes its own scope;
// other threads are not touched.
//
// When the environment sets OMP_THREAD_LIMIT, OpenMP follows that limit as it
// reads it, and a scope changes nothing.
class OpenMpSerialScope
{
public:
    OpenMpSerialScope();
    ~OpenMpSerialScope();

    OpenMpSerialScope(const OpenMpSerialScope &) = delete;
    OpenMpSerialScope &operator=(const OpenMpSerialScope &) = delete;

private:
    // The thread's setting before the scope; negative when left alone.
    int m_saved = -1;
};
