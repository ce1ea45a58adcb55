/*
 * Turns the command line's --from, --to, --channel and loop count into a play request for a
 * decoded file, and plays it without a window. PlayAndQuit opens and decodes the file, hands the
 * samples to PlanPlay, and runs an event loop until the player reports that it finished or failed.
 * PlanPlay checks the arguments against the file in turn and stops at the first that does not fit,
 * leaving Request empty and Problem set. Every failure is written to stderr after "riffscope:" and
 * ends with status 1.
 */
#include "app/PlayFromCommandLine.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <QEventLoop>
#include <QFile>

#include "app/GoToText.h"
#include "wave/AudioFile.h"
#include "wave/AudioSamples.h"
#include "wave/GroupedDigits.h"

namespace {

// The frame (from 0) a time or `#frame` text names; the go-to box's X counts from 1.
std::optional<std::uint64_t> FrameOf(const QString& text, std::uint32_t rate, int fps,
                                     QString& problem) {
    const TGoTo place = ParseGoTo(text.toStdString(), rate, fps, 0);
    if (!place.Frame) {
        problem = QString::fromStdString(place.Problem);
        return std::nullopt;
    }
    // The go-to parser gives X counting from 1 as a double; subtracting 1 and rounding gives a
    // frame from 0, so X 48001.4 becomes frame 48000, and anything below X 1 becomes frame 0.
    return std::uint64_t(std::llround(std::max(0.0, *place.Frame - 1)));
}

} // namespace

TPlayPlan PlanPlay(const TPlayArguments& arguments, std::shared_ptr<const TAudioSamples> samples,
                   std::uint32_t rate, int fps) {
    TPlayPlan plan;
    const std::uint64_t frames = samples->Frames();
    const int channels = samples->Channels();
    TPlayRequest request;
    request.SampleRate = rate;
    request.Order.Loops = arguments.Loops;
    // End starts at the file's length, so without --to the region runs to the last frame.
    request.Order.End = frames;
    QString problem;
    if (!arguments.From.isEmpty()) {
        const auto first = FrameOf(arguments.From, rate, fps, problem);
        if (!first) {
            plan.Problem = QStringLiteral("--from: %1").arg(problem);
            return plan;
        }
        request.Order.First = *first;
    }
    if (!arguments.To.isEmpty()) {
        const auto end = FrameOf(arguments.To, rate, fps, problem);
        if (!end) {
            plan.Problem = QStringLiteral("--to: %1").arg(problem);
            return plan;
        }
        // Past the end plays to the end.
        request.Order.End = std::min(*end, frames);
    }
    // With a 1000-frame file, a --from naming frame 1000 or later lands here, since the last frame
    // is 999.
    if (request.Order.First >= frames) {
        plan.Problem = QStringLiteral("--from is at or past the file's end (%1 frames)")
                           .arg(QString::fromStdString(GroupedDigits(frames)));
        return plan;
    }
    // Catches an empty region (equal first and end) as well as a --to before --from, including one
    // clipped to the file's end.
    if (request.Order.End <= request.Order.First) {
        plan.Problem = QStringLiteral("--to must come after --from");
        return plan;
    }
    const QString channel = arguments.Channel;
    if (channel.isEmpty() || channel == QLatin1String("both")) {
        request.Left = 0;
        // A mono file gives Right = min(1, 0) = 0, so its one channel plays on both speakers; two
        // or more channels play the first two.
        request.Right = std::min(1, channels - 1);
    } else {
        bool number = false;
        const int chosen = channel.toInt(&number);
        if (!number || chosen < 1 || chosen > channels) {
            plan.Problem = QStringLiteral("--channel takes both or a channel's number from 1 to %1")
                               .arg(channels);
            return plan;
        }
        // The number from 1 becomes an index from 0, and that one channel plays on both speakers.
        request.Left = request.Right = chosen - 1;
    }
    request.Samples = std::move(samples);
    plan.Request = std::move(request);
    return plan;
}

int PlayAndQuit(const QString& fileName, const TPlayArguments& arguments, int fps) {
    const auto fail = [](const QString& why) {
        std::fprintf(stderr, "riffscope: %s\n", qPrintable(why));
        return 1;
    };
    const TAudioFile file = OpenAudioFile(QFile::encodeName(fileName).toStdString(), false);
    // The message prefers the file's refusal, then its first problem, and says "not a WAV file"
    // only when neither has anything.
    if (!file.Bytes || !file.Facts.Decodable)
        return fail(
            QStringLiteral("%1 cannot be played: %2")
                .arg(fileName, QString::fromStdString(file.Facts.Refusal.empty()
                                                          ? (file.Facts.Problems.empty()
                                                                 ? std::string("not a WAV file")
                                                                 : file.Facts.Problems.front())
                                                          : file.Facts.Refusal)));
    std::shared_ptr<const TAudioSamples> samples;
    try {
        // Decoding can throw runtime_error; its text is reported like any other failure instead of
        // leaving the function.
        samples = std::make_shared<const TAudioSamples>(file.Bytes, file.Facts);
    } catch (const std::runtime_error& error) {
        return fail(QStringLiteral("%1 cannot be played: %2")
                        .arg(fileName, QString::fromLocal8Bit(error.what())));
    }
    const TPlayPlan plan = PlanPlay(arguments, samples, file.Facts.Format.SampleRate, fps);
    if (!plan.Request)
        return fail(plan.Problem);
    TPlayer player;
    QEventLoop loop;
    int status = 0;
    // Finished leaves status at 0; Failed writes its reason and sets status to 1 before leaving
    // the loop.
    QObject::connect(&player, &TPlayer::Finished, &loop, [&] { loop.exit(0); });
    QObject::connect(&player, &TPlayer::Failed, &loop, [&](const QString& why) {
        status = fail(why);
        loop.exit(1);
    });
    // A refusal from Play returns at once, so the event loop never runs.
    if (const QString refusal = player.Play(*plan.Request); !refusal.isEmpty())
        return fail(refusal);
    loop.exec();
    return status;
}
