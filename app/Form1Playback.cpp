// The window's playback: Space and L, the play cursor over both plots, the plot menu's
// choices, and playing asked for on the command line.

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QShortcut>

#include "app/AudioFactsText.h"
#include "app/ErrorHandler.h"
#include "app/Form1.h"
#include "app/PlayFromCommandLine.h"
#include "app/PlotNotice.h"
#include "app/WindowPlayback.h"
#include "chart/interaction/Chart.h"
#include "samples/SampleStore.h"
#include "wave/AudioSamples.h"

// Playback reaches the window only through these callbacks: it asks FramesOfWindow for the
// playable length and SourceOfWindow for samples and channels when it needs them, and what it says
// goes to a notice drawn on the upper plot.
void TForm1::CreatePlaybackControls() {
    Playback = new TWindowPlayback(*Chart1, *Chart2, this);
    PlayNotice = new TPlotNotice(*Chart1, QStringLiteral("PlayNotice"));
    Playback->OnSaid = [this](const QString& text) { PlayNotice->SetText(text); };
    Playback->FramesOfWindow = [this]() -> std::uint64_t { return PlayableFrames(); };
    Playback->SourceOfWindow = [this]() -> std::optional<TWindowPlayback::TSource> {
        // Nothing playable means no source. For a decodable file in the default view, the notice
        // tells the user to switch to the format view.
        if (PlayableFrames() == 0) {
            if (!ViewAsFormat && Audio.Bytes && Audio.Facts.Decodable)
                PlayNotice->SetText(QStringLiteral(
                    "This view shows the data as 16-bit stereo frames, which is not how the file "
                    "sounds: play it in the file's format view."));
            return std::nullopt;
        }
        // Samples are decoded on demand here. If that leaves none, nothing plays.
        DecodeSamples(WaveFileName);
        if (!Samples)
            return std::nullopt;
        TWindowPlayback::TSource source;
        source.Samples = Samples;
        source.SampleRate = Audio.Facts.Format.SampleRate;
        // Both channels are clamped to the last one. In the format view the combo boxes choose
        // them; otherwise upper is 0 and lower is 1, so for a mono file last is 0 and min(1, 0)
        // gives 0 for both.
        const int last = Samples->Channels() - 1;
        source.UpperChannel = ViewAsFormat ? std::min(UpperChannel->currentIndex(), last) : 0;
        source.LowerChannel =
            ViewAsFormat ? std::min(LowerChannel->currentIndex(), last) : std::min(1, last);
        return source;
    };
    // Each shortcut's action runs inside RunGuarded with the window's Dialogs.
    const auto key = [this](const char* keys, std::function<void()> action) {
        connect(new QShortcut(QKeySequence(QString::fromLatin1(keys)), this), &QShortcut::activated,
                this, [this, action] { RunGuarded(*Dialogs, this, action); });
    };
    key("Space", [this] {
        // Space on a button or a box that has the keys presses it, as anywhere else.
        QWidget* focus = QApplication::focusWidget();
        // Only a focused button or combo box gets the key back; any other focus, or none, toggles
        // playback.
        if (auto* button = qobject_cast<QAbstractButton*>(focus))
            button->click();
        else if (auto* box = qobject_cast<QComboBox*>(focus))
            box->showPopup();
        else
            Playback->PlayOrStop();
    });
    key("L", [this] { Playback->LoopOrStop(); });
}

// Zero without a decodable file. In the format view the count is the decoded frames, which is 0
// until Samples exist.
std::uint64_t TForm1::PlayableFrames() const {
    if (!Audio.Bytes || !Audio.Facts.Decodable)
        return 0;
    // A negative SampleCount is clamped to zero below.
    if (ViewAsFormat)
        return Samples ? Samples->Frames() : 0;
    // The default view's frames are the file's only for 16-bit stereo PCM: elsewhere the
    // cursor would stand where the sound is not.
    return IsSixteenBitStereoPcm(Audio.Facts) ? std::uint64_t(std::max(SampleCount, 0)) : 0;
}

// The submenu is built afresh each time. The three channel entries are checked by comparing with
// Playback->Channels() at build time, not kept in an action group.
void TForm1::AddPlaybackMenu(QMenu* menu) {
    if (!ViewAsFormat || PlayableFrames() == 0)
        return;
    QMenu* sub = menu->addMenu(QStringLiteral("&Play"));
    sub->setObjectName(QStringLiteral("PlayMenu"));
    const auto heard = [this, sub](const QString& text, TWindowPlayback::TChannels channels) {
        QAction* action =
            sub->addAction(text, this, [this, channels] { Playback->SetChannels(channels); });
        action->setCheckable(true);
        action->setChecked(Playback->Channels() == channels);
    };
    heard(QStringLiteral("&Both Plots' Channels"), TWindowPlayback::pcBoth);
    heard(QStringLiteral("The &Upper Plot's Channel"), TWindowPlayback::pcUpper);
    heard(QStringLiteral("The &Lower Plot's Channel"), TWindowPlayback::pcLower);
    sub->addSeparator();
    // The slot receives the action's new checked state.
    QAction* follow = sub->addAction(QStringLiteral("&Follow the Play Cursor"), this,
                                     [this](bool on) { Playback->SetFollows(on); });
    follow->setCheckable(true);
    follow->setChecked(Playback->Follows());
}

// PlanPlay turns the arguments into a request using the decoded samples, the file's sample rate
// and the axis's timecode rate. A plan without a request shows its Problem; otherwise the notice
// shows what Play returns.
void TForm1::PlayFromCommandLine(const TPlayArguments& arguments) {
    RunGuarded(*Dialogs, this, [&] {
        if (!Audio.Bytes || !Audio.Facts.Decodable)
            return;
        DecodeSamples(WaveFileName);
        if (!Samples)
            return;
        const TPlayPlan plan =
            PlanPlay(arguments, Samples, Audio.Facts.Format.SampleRate, TimecodeFps(Axis));
        if (!plan.Request) {
            PlayNotice->SetText(plan.Problem);
            return;
        }
        PlayNotice->SetText(Playback->Play(*plan.Request));
    });
}
