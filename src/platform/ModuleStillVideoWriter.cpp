/*
 * Forwards each write to the module's writer, or returns the module's failure text as the error.
 */
#include "platform/ModuleStillVideoWriter.h"

ModuleStillVideoWriter::~ModuleStillVideoWriter() = default;

QString ModuleStillVideoWriter::write(const QImage &image, const QString &path)
{
    QString error;
    StillVideoWriter *writer = m_writer.wait(&error);
    return writer ? writer->write(image, path) : error;
}
