#pragma once
// How a file reads as its format says, worded as the log's reader words its status: wsOk when
// its samples can be decoded, wsNotWave when it is read and is not a WAV file of any
// container, wsFailed otherwise. The report judges this reading, so its status line says this one.

#include <string>

#include "wave/AudioFile.h"

struct TFormatReadStatus {
    std::string Status; // "wsOk", "wsNotWave" or "wsFailed"
    std::string Reason; // why it does not read, in one sentence; empty for wsOk
};

TFormatReadStatus FormatReadStatus(const TAudioFile& file);
