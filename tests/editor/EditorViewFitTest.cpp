// The editor's view after an operation that changes the picture's size shows
// it whole: fitted when it is wider or higher than the view, else at 100
// percent; never with the zoom chosen for the old size.
#include "editor/BildModulForm.h"

#include "EditorFixtures.h"
#include "OpenedEditor.h"
#include "editor/EditorOperations.h"
#include "editor/PictureView.h"
#include "platform/TBitBtnNew.h"

#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using vx::TurnKind;
using namespace vx::test;

// The opened editor with a look at its view.
struct Editor : OpenedEditor {
    using OpenedEditor::OpenedEditor;
    vx::PictureView& view() const { return *form.ViewLEADImage; }
    QSize viewport() const { return view().viewport()->size(); }
    QSize picture() const { return view().picture().size(); }
};

// A landscape picture higher than the editor's view: opened fitted.
QString widePicture()
{
    const QString path = freshDir("view-fit") + "wide.bmp";
    savePicture(editorPattern(QColor(40, 160, 90), 1800, 900), path, vx::SaveFormat::Bmp24);
    return path;
}

// The zoom a picture of this size gets after a change of its size.
int zoomAfterSizeChange(const Editor& e)
{
    if (e.picture().height() <= e.viewport().height() && e.picture().width() <= e.viewport().width()) {
        return 100;
    }
    return std::max(vx::PictureView::kMinZoom, int(std::floor(e.view().fitPercent())) - 1);
}

bool showsWholePicture(const Editor& e)
{
    const vx::ViewMapping m = e.view().mapping();
    const QRectF shown(m.origin(), QSizeF(m.shownSize()));
    return QRectF(QPointF(0, 0), QSizeF(e.viewport())).contains(shown);
}

TEST(EditorViewFit, AnOperationThatChangesTheSizeShowsTheWholePicture)
{
    struct Case {
        const char* what;
        std::function<void(Editor&)> operation;
    };
    const Case cases[] = {
        { "quarter turn right", [](Editor& e) { e.form.BitBtnNew[1]->click(); } },
        { "quarter turn left", [](Editor& e) { e.form.BitBtnNew[0]->click(); } },
        { "free turn", [](Editor& e) { e.form.RotatePicture(int(TurnKind::Free), 30.0); } },
        { "turn undone",
            [](Editor& e) {
                e.form.BitBtnNew[1]->click();
                e.form.UndoBitBtnNew->click();
            } },
        { "resized higher", [](Editor& e) { e.form.ResizePicture(QSize(400, 2000)); } },
        // A small part cut out is shown at its own size, not shrunk to the old fit.
        { "cropped",
            [](Editor& e) {
                e.form.BitBtnNew[7]->click();
                e.view().setSelection(QRect(100, 100, 300, 200));
                e.form.AusfuehrenBitBtn->click();
            } },
        // Wider than the view but not higher: fitted by its width, no scroll bar.
        { "resized wide and low", [](Editor& e) { e.form.ResizePicture(QSize(3000, 200)); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editor e(widePicture());
        ASSERT_GT(e.picture().height(), e.viewport().height()) << "the view must be lower than the picture";
        ASSERT_TRUE(showsWholePicture(e));
        const QSize before = e.picture();
        c.operation(e);
        QCoreApplication::processEvents();
        if (QByteArrayView(c.what) != "turn undone") {
            ASSERT_NE(e.picture(), before);
        }
        EXPECT_EQ(e.view().zoomPercent(), zoomAfterSizeChange(e));
        EXPECT_EQ(e.form.ZoomTrackBar->value(), zoomAfterSizeChange(e));
        EXPECT_TRUE(showsWholePicture(e));
        if (QByteArrayView(c.what) == "quarter turn right") {
            maybeScreenshot(e.form, "editor-after-quarter-turn");
        }
    }
}

// A turn by half and the mirrors keep the size, and with it the zoom the
// user chose.
TEST(EditorViewFit, OperationsThatKeepTheSizeKeepTheChosenZoom)
{
    Editor e(widePicture());
    e.form.ZoomTrackBar->setValue(250);
    for (int button : { 4, 5, 6 }) {
        SCOPED_TRACE(button);
        e.form.BitBtnNew[size_t(button)]->click();
        EXPECT_EQ(e.view().zoomPercent(), 250);
        EXPECT_EQ(e.form.ZoomTrackBar->value(), 250);
    }
    // A window made larger afterwards keeps it too.
    e.form.resize(1280, 900);
    QCoreApplication::processEvents();
    EXPECT_EQ(e.view().zoomPercent(), 250);
}

} // namespace
