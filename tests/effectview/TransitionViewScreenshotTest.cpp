#include "effectview/ViewTestSupport.h"

#include "effects/view/TransitionView.h"

#include <QDir>
#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vx;
using vx::test::waitUntil;

namespace {

// A picture with a large caption, so that a screenshot shows which one is where.
QImage captioned(const QString& text, const QColor& background, const QColor& ink)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setPen(QPen(ink, 6));
    painter.drawEllipse(QRect(20, 20, 280, 200));
    QFont font = painter.font();
    font.setPixelSize(72);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

} // namespace

// Saves PNGs of the control in the middle of transitions into the folder
// VILMORIX_SCREENSHOT_DIR names, for a person to look at; skipped without it.
TEST(TransitionViewScreenshotTest, SavesMidTransitionScreenshots)
{
    const QString dir = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "VILMORIX_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    const QImage first = captioned("OLD", QColor(30, 60, 160), Qt::white);
    const QImage second = captioned("NEW", QColor(240, 150, 20), Qt::black);

    struct Shot {
        int style;
        const char* file;
    };
    for (const Shot shot : { Shot { 0, "view-custom-left-half.png" }, Shot { 5, "view-style-5.png" },
             Shot { 43, "view-style-43.png" }, Shot { 84, "view-style-84.png" },
             Shot { 128, "view-style-128.png" } }) {
        TTransitionView view;
        view.resize(360, 280);
        view.setFrameWidth(4);
        view.setFrameColor(Qt::darkGray);
        view.setCenter(true);
        view.setOnCustomDraw(vx::test::leftPartNew);
        view.show();
        // Show the first picture, then play a threaded transition to the
        // second and grab the window half-way.
        view.setManual(true);
        view.setPicture(first);
        view.Execute();
        view.setProgress(100);
        view.Stop();
        view.setManual(false);

        view.setStyle(shot.style);
        view.setDelay(5);
        view.setStep(2);
        QImage grabbed;
        view.setOnProgress([&](TTransitionView& s) {
            if (grabbed.isNull() && s.Progress() >= 50) {
                grabbed = s.grab().toImage();
            }
        });
        view.setPicture(second);
        view.Execute();
        ASSERT_TRUE(waitUntil([&] { return !view.Busy(); }));
        ASSERT_FALSE(grabbed.isNull());
        EXPECT_TRUE(grabbed.save(QDir(dir).filePath(shot.file)));
    }
}
