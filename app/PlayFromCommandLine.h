#pragma once
// `--play` on the command line: which frames of a file to play, how often and on which
// speakers, from the texts given; and playing them without a window for a script
// (`--quit-after-play`), which ends once the last frame has been heard.

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

#include "playback/Player.h"

class TAudioSamples;

struct TPlayArguments {
    QString From;  // as the go-to box takes it (seconds, h:mm:ss.mmm, timecode, #frame); empty: the
                   // start
    QString To;    // the same, where playing stops; empty: the end
    int Loops = 1; // times the region is played; 0 until stopped
    QString Channel; // a channel's number from 1 (on both speakers), or "both"; empty: both
};

struct TPlayPlan {
    std::optional<TPlayRequest> Request;
    QString Problem; // why the arguments do not fit the file, when they do not
};

// What `arguments` ask of `samples` at `rate` frames a second; timecodes count `fps` frames a
// second.
TPlayPlan PlanPlay(const TPlayArguments& arguments, std::shared_ptr<const TAudioSamples> samples,
                   std::uint32_t rate, int fps);

// Plays `fileName` as asked and returns once it has been heard: 0 when it played to its end,
// 1 when it could not (no sound device, a file that cannot be read: said on stderr).
int PlayAndQuit(const QString& fileName, const TPlayArguments& arguments, int fps);
