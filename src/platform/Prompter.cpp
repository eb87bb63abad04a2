#include "platform/Prompter.h"

#include "common/Edition.h"
#include "platform/WindowOwner.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace vx {

namespace {

// The prompter used when no test installed one: real dialogs.
class WidgetPrompter final : public Prompter {
public:
    void showMessage(const QString& text) override
    {
        ownedBox(QMessageBox::NoIcon, ProductName(), text, QMessageBox::Ok).exec();
    }

    PromptButton messageBox(
        const QString& text, const QString& caption, unsigned buttons, PromptIcon icon) override
    {
        // Without a caption of its own a box is named after the running edition.
        OwnedBox owned = ownedBox(
            toQtIcon(icon), caption.isEmpty() ? ProductName() : caption, text, QMessageBox::NoButton);
        QMessageBox& box = *owned.box;
        const std::pair<PromptButton, QMessageBox::StandardButton> map[] = {
            { Ok, QMessageBox::Ok },
            { Cancel, QMessageBox::Cancel },
            { Yes, QMessageBox::Yes },
            { No, QMessageBox::No },
            { Abort, QMessageBox::Abort },
            { Retry, QMessageBox::Retry },
            { Ignore, QMessageBox::Ignore },
        };
        for (const auto& [ours, theirs] : map) {
            if (buttons & ours) {
                box.addButton(theirs);
            }
        }
        if (buttons == NoButton) {
            box.addButton(QMessageBox::Ok);
        }
        const auto pressed = static_cast<QMessageBox::StandardButton>(owned.exec());
        for (const auto& [ours, theirs] : map) {
            if (pressed == theirs) {
                return ours;
            }
        }
        return (buttons & Cancel) ? Cancel : ((buttons & No) ? No : Ok);
    }

    QString chooseFolder(
        const QString& title, const QString& initialFolder, bool newStyle, bool includeFiles) override
    {
        QFileDialog dialog(dialogParent(), title, initialFolder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, !includeFiles);
        // Without the new style the dialog offers no way to make a folder.
        dialog.setOption(QFileDialog::ReadOnly, !newStyle);
        centreOnScreen(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().first();
    }

    QStringList chooseFilesToOpen(
        const QString& title, const QString& folder, const QString& filter, bool multiple) override
    {
        if (multiple) {
            return QFileDialog::getOpenFileNames(dialogParent(), title, folder, filter);
        }
        const QString one = QFileDialog::getOpenFileName(dialogParent(), title, folder, filter);
        return one.isEmpty() ? QStringList() : QStringList { one };
    }

    QString chooseFileToSave(
        const QString& title, const QString& suggestedPath, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(dialogParent(), title, suggestedPath, filter);
    }

    std::optional<QColor> chooseColor(const QColor& initial, const QString& title) override
    {
        const QColor chosen = QColorDialog::getColor(initial, dialogParent(), title);
        if (!chosen.isValid()) {
            return std::nullopt;
        }
        return chosen;
    }

private:
    // A message box over the window the user works in. It lives on the heap,
    // so that its owner may go away while it is open without taking a box on
    // the stack with it.
    struct OwnedBox {
        QPointer<QMessageBox> box;
        int exec()
        {
            const int result = box->exec();
            delete box.data();
            return result;
        }
    };
    // Its text is shown as the text it is: a message may quote a file name or
    // a server's answer, and markup in those must not become a page with
    // links in the program's own box.
    static OwnedBox ownedBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
        QMessageBox::StandardButtons buttons)
    {
        auto* box = new QMessageBox(icon, caption, text, buttons, dialogParent());
        box->setTextFormat(Qt::PlainText);
        return { box };
    }

    static QMessageBox::Icon toQtIcon(PromptIcon icon)
    {
        switch (icon) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Error:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::None:
            break;
        }
        return QMessageBox::NoIcon;
    }

    static void centreOnScreen(QWidget& dialog)
    {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize size = dialog.sizeHint();
            dialog.move(area.width() / 2 - size.width() / 2, area.height() / 2 - size.height() / 2);
        }
    }
};

Prompter*& installedPrompter()
{
    static Prompter* installed = nullptr;
    return installed;
}

QPointer<QWidget>& parentSlot()
{
    static QPointer<QWidget> parent;
    return parent;
}

} // namespace

bool Prompter::askYesNo(const QString& text, const QString& caption)
{
    return messageBox(text, caption, Yes | No, PromptIcon::Question) == Yes;
}

Prompter& Prompter::current()
{
    if (Prompter* p = installedPrompter()) {
        return *p;
    }
    static WidgetPrompter fallback;
    return fallback;
}

Prompter* Prompter::install(Prompter* p)
{
    Prompter* previous = installedPrompter();
    installedPrompter() = p;
    return previous;
}

void Prompter::setDialogParent(QWidget* parent)
{
    parentSlot() = parent;
}

QWidget* Prompter::dialogParent()
{
    return ActiveOwnerWindow(parentSlot().data());
}

} // namespace vx
