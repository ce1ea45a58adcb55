// The window's quality report: made in the background after a file's first picture, shown in
// its panel, its clipped runs drawn over the plots of the channels shown, a key that steps
// from problem to problem, and dropped with its file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "app/ClipOverlay.h"
#include "app/ReadableColour.h"
#include "app/ReportPanel.h"
#include "app/WindowBeside.h"
#include "chart/interaction/Chart.h"
#include "report/QualityReport.h"
#include "tests/support/WindowTest.h"
#include "wave/WaveBytes.h"

namespace {

// Stereo 16-bit frames: the left channel clips in two runs (frames 100-104 at the maximum,
// 300-302 at the minimum), the right channel never.
TBytes ClippingFile() {
    TBytes data;
    for (int i = 0; i < 1000; ++i) {
        const std::int16_t left = i >= 100 && i < 105   ? 32767
                                  : i >= 300 && i < 303 ? -32768
                                                        : std::int16_t(i % 50);
        PutU16(data, std::uint16_t(left));
        PutU16(data, std::uint16_t(std::int16_t(-(i % 40))));
    }
    return TWaveBytes()
        .Chunk("fmt ", TWaveBytes::Format(1, 2, 48000, 16))
        .Chunk("data", data)
        .Bytes();
}

class WindowReportTest : public TWindowTest {
  protected:
    void Open(const std::string& file) {
        Form.OpenAtStart(QString::fromStdString(file));
        ASSERT_TRUE(Form.WaitForReport(60000));
        QApplication::processEvents();
    }
    double Centre(TChart* chart) {
        return (chart->BottomAxis().Minimum() + chart->BottomAxis().Maximum()) / 2;
    }
};

TEST_F(WindowReportTest, ClippedRunsAreMarkedOnThePlotsOfTheirChannel) {
    Form.SetAsFormat(true);
    Open(Dir.Write("clip.wav", ClippingFile()));
    const TQualityReport* report = Form.ShownReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Levels.Channels[0].ClippedRuns, 2u);
    EXPECT_TRUE(Form.ReportButton->toolTip().startsWith("Verdict: WARN"));
    ASSERT_EQ(Form.Clips1->Marks().size(), 2u);
    EXPECT_EQ(Form.Clips1->Marks()[0].First, 100u);
    EXPECT_EQ(Form.Clips1->Marks()[0].Length, 5u);
    EXPECT_EQ(Form.Clips1->Marks()[1].First, 300u);
    EXPECT_TRUE(Form.Clips1->isVisible());
    EXPECT_TRUE(Form.Clips2->Marks().empty()) << "the right channel does not clip";

    // The marks follow the channel chosen.
    Form.LowerChannel->setCurrentIndex(0);
    emit Form.LowerChannel->activated(0);
    QApplication::processEvents();
    EXPECT_EQ(Form.Clips2->Marks().size(), 2u);

    // The default view counts other frames: no marks there.
    Form.SetAsFormat(false);
    QApplication::processEvents();
    EXPECT_TRUE(Form.Clips1->Marks().empty());
    EXPECT_NE(Form.ShownReport(), nullptr) << "the same file: the report stays";
}

TEST_F(WindowReportTest, TheKeyAndThePanelTakeThePlotsToTheProblems) {
    Form.SetAsFormat(true);
    Open(Dir.Write("clip.wav", ClippingFile()));
    Form.Chart1->ZoomHorizontal(1, 51); // frames 0 to 50: before every problem
    QApplication::processEvents();
    ASSERT_TRUE(Form.StepToProblem(true));
    EXPECT_DOUBLE_EQ(Centre(Form.Chart1), 101.0) << "frame 100 is the plots' X 101";
    ASSERT_TRUE(Form.StepToProblem(true));
    EXPECT_DOUBLE_EQ(Centre(Form.Chart1), 301.0);
    EXPECT_FALSE(Form.StepToProblem(true)) << "no problem after the last";
    ASSERT_TRUE(Form.StepToProblem(false));
    EXPECT_DOUBLE_EQ(Centre(Form.Chart1), 101.0);

    // The panel: verdict first, a row of levels per channel, the rules; choosing the
    // clipping rule takes the plots to its first run.
    TReportPanel& panel = *Form.ReportPanel;
    EXPECT_TRUE(panel.Verdict->text().startsWith("WARN"));
    EXPECT_EQ(panel.Levels->rowCount(), 2);
    Form.Chart1->ZoomHorizontal(800, 900);
    QListWidgetItem* clipping = nullptr;
    for (int i = 0; i < panel.Rules->count(); ++i)
        if (panel.Rules->item(i)->text().contains("level.clipping"))
            clipping = panel.Rules->item(i);
    ASSERT_NE(clipping, nullptr);
    EXPECT_EQ(panel.Rules->row(clipping), 0) << "what did not pass comes first";
    // Every row readable against the list's background, the passed ones too.
    const QColor base = panel.Rules->palette().color(QPalette::Base);
    bool passed = false;
    for (int i = 0; i < panel.Rules->count(); ++i) {
        const QListWidgetItem* row = panel.Rules->item(i);
        passed = passed || row->text().startsWith("PASS");
        EXPECT_GE(ContrastRatio(row->foreground().color(), base), 4.5) << row->text().toStdString();
    }
    EXPECT_TRUE(passed);
    emit panel.Rules->itemActivated(clipping);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(Centre(Form.Chart1), 101.0);
}

TEST_F(WindowReportTest, TheReportIsDroppedWithItsFile) {
    Form.SetAsFormat(true);
    Open(Dir.Write("clip.wav", ClippingFile()));
    ASSERT_NE(Form.ShownReport(), nullptr);
    // A clean file next: its own report, no marks left of the first.
    TBytes data;
    for (int i = 0; i < 1000; ++i) {
        PutU16(data, std::uint16_t(std::int16_t(i % 100)));
        PutU16(data, std::uint16_t(std::int16_t(i % 100)));
    }
    Open(Dir.Write("quiet.wav", TWaveBytes()
                                    .Chunk("fmt ", TWaveBytes::Format(1, 2, 48000, 16))
                                    .Chunk("data", data)
                                    .Bytes()));
    ASSERT_NE(Form.ShownReport(), nullptr);
    EXPECT_EQ(Form.ShownReport()->Levels.Channels[0].ClippedRuns, 0u);
    EXPECT_TRUE(Form.Clips1->Marks().empty());
    EXPECT_FALSE(Form.Clips1->isVisible());
}

// Opened once, the report's window is where it was left; a place kept from an earlier run is
// where it opens.
TEST_F(WindowReportTest, TheReportWindowOpensWhereItWasLeft) {
    EXPECT_TRUE(Form.ReportPlace().isEmpty()) << "never opened";
    QWidget earlier;
    earlier.setGeometry(123, 45, 640, 400);
    Form.SetReportPlace(earlier.saveGeometry());
    Form.ReportButton->click();
    QApplication::processEvents();
    EXPECT_EQ(Form.ReportPanel->geometry(), QRect(123, 45, 640, 400));
    Form.ReportPanel->setGeometry(200, 60, 700, 420);
    Form.ReportPanel->hide();
    TForm1 next;
    next.SetReportPlace(Form.ReportPlace());
    next.ReportButton->click();
    QApplication::processEvents();
    EXPECT_EQ(next.ReportPanel->geometry(), QRect(200, 60, 700, 420));
}

// The report's window opens beside the main one: right where there is room, else left, and
// always on the screen.
TEST(WindowBeside, RightThenLeftThenOnTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(760, 460);
    const struct {
        QRect Main;
        QPoint Expected;
    } cases[] = {
        {QRect(100, 50, 857, 642), QPoint(957, 50)},    // room on the right
        {QRect(1100, 50, 800, 600), QPoint(340, 50)},   // only on the left
        {QRect(400, 700, 857, 642), QPoint(1160, 620)}, // moved up onto the screen
        {QRect(0, 0, 1920, 1080), QPoint(1160, 0)},     // no room: inside, at the right edge
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceBeside(c.Main, size, screen).topLeft(), c.Expected) << c.Main.x();
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_GE(ContrastRatio(ReadableOn(QColor(190, 190, 190), Qt::white, Qt::black), Qt::white),
              4.5);
    EXPECT_EQ(ReadableOn(QColor(190, 0, 0), Qt::white, Qt::black), QColor(190, 0, 0));
}

} // namespace
