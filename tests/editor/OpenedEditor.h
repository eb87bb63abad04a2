#pragma once

// The image editor in its full mode, in English, shown without a modal loop
// and with one picture open; leaving an editor with its questions answered;
// and a picture of a window for review by eye.

#include "editor/BildModulForm.h"
#include "editor/EditorSession.h"
#include "editor/PictureView.h"
#include "platform/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <initializer_list>

#include <gtest/gtest.h>

namespace vx::test {

// Leaves the editor, answering its questions in turn; the texts asked.
inline QStringList leaveEditor(TBildModulForm& form, std::initializer_list<PromptButton> answers)
{
    ScriptedPrompter prompter;
    for (const PromptButton answer : answers) {
        prompter.answerButton(answer);
    }
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_EQ(prompter.unscripted(), 0);
    return prompter.messages();
}

struct OpenedEditor {
    explicit OpenedEditor(const QString& file)
    {
        form.ExecModal = [](QDialog* d) {
            d->show();
            return 0;
        };
        form.resize(1180, 800);
        const QStringList editions { "e1", "e2", "e3", "e4", "e5", "e6", "", "e8", "", "e10", "" };
        form.ShowEditor(QString(), "Vilmorix", editions, "vilmorix", "Back", QColor(222, 230, 247),
            QColor(142, 172, 229), true, false, 2);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.OpenPictureFile(file));
        QCoreApplication::processEvents();
    }
    QImage shown() const { return form.ViewLEADImage->picture().convertToFormat(QImage::Format_RGB32); }
    QImage workCopy() { return form.session().loadWorkCopy(0).convertToFormat(QImage::Format_RGB32); }
    TBildModulForm form;
};

// Saves a picture of the window as <name>.png when VILMORIX_SCREENSHOT_DIR names a folder.
inline void maybeScreenshot(QWidget& w, const QString& name)
{
    const QString shots = qEnvironmentVariable("VILMORIX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        w.grab().save(shots + "/" + name + ".png");
    }
}

} // namespace vx::test
