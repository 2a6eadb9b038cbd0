#pragma once

#include <QString>

#include <optional>

class QFileDevice;

// Why a write to a file fell short, in the system's words ("No space left on
// device"). Qt keeps the system's reason only for a write that wrote nothing
// at all: a write the disk took only part of (a disk that fills up midway)
// leaves no reason, or an empty one that reads "Unknown error".
namespace WriteFailure {

// Asks the system by writing a little past the end of the open file (at most
// 256 KiB, taken back at once): its refusal, or nothing when it takes the
// bytes now.
std::optional<QString> systemReason(QFileDevice &file);

// What to tell for a write to file that failed: the system's reason when it
// gives one, else Qt's, else a plain sentence.
QString reason(QFileDevice &file);

} // namespace WriteFailure
