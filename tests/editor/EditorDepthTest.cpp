// A picture of 16 bits per colour channel changed in the image editor, whose
// working copy holds 8: saving names the finer shades it loses before the
// file is touched.

#include "editor/BildModulForm.h"

#include "EditorFixtures.h"
#include "OpenedEditor.h"
#include "common/FileFixtures.h"
#include "platform/TBitBtnNew.h"
#include "support/KeptPictures.h"

#include <gtest/gtest.h>

namespace {

using namespace vx;
using namespace vx::test;

const QString kSaveQuestion = "ATTENTION:\nYou have not saved your changes yet!\nSave the changes now?";
// leaveEditor() is expected to report this text after the file's path and an empty line, so the
// question names the picture it is about.
const QString kShadesLost = "This picture has 16 bits per colour channel; saving writes it with 8, and the "
                            "finer shades are lost.\n\nSave it anyway?";

TEST(EditorDepth, SavingAPictureOfSixteenBitsPerChannelAsksFirst)
{
    const QString dir = freshDir("editor-depth");
    struct Case {
        const char* name;
        // The encoded bytes are kept to be compared with the file later; "unchanged" here means
        // byte for byte, not just the same colours.
        QByteArray data;
    } cases[] = {
        { "deep.png", encodedByQt(deepPicture(QImage::Format_RGBX64, 40, 30), "png") },
        { "deep-grey.png", encodedByQt(deepPicture(QImage::Format_Grayscale16, 40, 30), "png") },
        { "deep.tif", encodedByQt(deepPicture(QImage::Format_RGBX64, 40, 30), "tiff") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir + c.name;
        writeRaw(path, c.data);
        {
            // The inner block ends the editor before the next one opens the same path.
            OpenedEditor e(path);
            e.form.BitBtnNew[1]->click(); // turn right
            // The first answer agrees to save, the second refuses the loss of shades. Both
            // questions must appear, in this order.
            EXPECT_EQ(leaveEditor(e.form, { PromptButton::Yes, PromptButton::No }),
                (QStringList { kSaveQuestion, path + "\n\n" + kShadesLost }));
            EXPECT_TRUE(readRaw(path) == c.data) << "No leaves the file as it was";
        }
        {
            OpenedEditor e(path);
            e.form.BitBtnNew[1]->click();
            EXPECT_EQ(leaveEditor(e.form, { PromptButton::Yes, PromptButton::Yes }),
                (QStringList { kSaveQuestion, path + "\n\n" + kShadesLost }));
            // The turn to the right makes 30 x 40 out of 40 x 30, which shows that the changed
            // picture was written.
            EXPECT_EQ(loadPicture(path).size(), QSize(30, 40)) << "turned and saved";
            if (QByteArray(c.name).endsWith(".png")) {
                EXPECT_EQ(readPngWithLibpng(readRaw(path)).bitDepth, 8);
            }
        }
        {
            SCOPED_TRACE("opened and left unchanged");
            // The block before has saved the turned 8-bit picture, so the 16-bit bytes are put
            // back first. Without a change no question may come up, not even about the depth.
            writeRaw(path, c.data);
            OpenedEditor e(path);
            EXPECT_EQ(leaveEditor(e.form, {}), QStringList());
            EXPECT_TRUE(readRaw(path) == c.data);
        }
    }
    {
        SCOPED_TRACE("a picture of 8 bits per channel");
        writeRaw(dir + "shallow.png", encodedByQt(editorPattern(), "png"));
        OpenedEditor e(dir + "shallow.png");
        e.form.BitBtnNew[1]->click();
        // With 8 bits there is nothing to lose, so the save question stays the only one.
        EXPECT_EQ(leaveEditor(e.form, { PromptButton::Yes }), QStringList { kSaveQuestion });
    }
}

} // namespace
