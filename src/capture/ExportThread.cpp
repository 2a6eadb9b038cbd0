#include "capture/ExportThread.h"

ExportThread::ExportThread()
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("Velmorax export"));
}

ExportThread::~ExportThread()
{
    m_pool.waitForDone();
}
