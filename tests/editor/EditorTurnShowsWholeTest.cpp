// A turn in the editor leaves the whole picture in view, also when the
// turned picture is wider than the view but not higher.
#include "editor/BildModulForm.h"

#include "EditorFixtures.h"
#include "OpenedEditor.h"
#include "editor/PictureView.h"
#include "platform/TBitBtnNew.h"

#include <gtest/gtest.h>

namespace {

using namespace vx::test;

TEST(EditorTurnShowsWhole, ATallNarrowPictureTurnedIntoAWideLowOne)
{
    const QString dir = freshDir("turn-shows-whole");
    savePicture(editorPattern(), dir + "small.bmp", vx::SaveFormat::Bmp24);
    OpenedEditor e(dir + "small.bmp");
    const QSize viewport = e.form.ViewLEADImage->viewport()->size();
    // Higher than the view (opened fitted); turned: wider than the view, lower than it.
    const QSize tall(viewport.height() - 40, viewport.width() + 400);
    savePicture(editorPattern(QColor(40, 160, 90), tall.width(), tall.height()), dir + "tall.bmp",
        vx::SaveFormat::Bmp24);
    ASSERT_TRUE(e.form.OpenPictureFile(dir + "tall.bmp"));
    QCoreApplication::processEvents();
    e.form.BitBtnNew[1]->click(); // a quarter turn to the right
    QCoreApplication::processEvents();
    vx::PictureView& view = *e.form.ViewLEADImage;
    ASSERT_EQ(view.picture().size(), tall.transposed());
    const vx::ViewMapping m = view.mapping();
    const QRectF shown(m.origin(), QSizeF(m.shownSize()));
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(view.viewport()->size())).contains(shown))
        << "shown at " << view.zoomPercent() << "% in a view of " << view.viewport()->width() << " x "
        << view.viewport()->height();
}

} // namespace
