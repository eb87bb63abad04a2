#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace vx {

enum class PromptIcon { None, Information, Warning, Error, Question };

// The buttons of a message box, as flags to combine and as the answer given.
enum PromptButton : unsigned {
    NoButton = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
    Abort = 1u << 4,
    Retry = 1u << 5,
    Ignore = 1u << 6,
};

// Every message box and every file, folder and colour dialog goes through the
// installed Prompter, so that tests can script the answers and check the exact
// texts shown. A message's text is plain text, shown as it stands: markup in
// it (a quoted file name, a server's answer) is never rendered.
class Prompter {
public:
    virtual ~Prompter() = default;

    // A plain message with an OK button (the platform's ShowMessage), named
    // after the running edition (ProductName).
    virtual void showMessage(const QString& text) = 0;

    // A message box with a caption (the running edition's product name when
    // empty), a set of buttons and an icon; returns the button pressed
    // (Cancel, or No when there is no Cancel, when closed).
    virtual PromptButton messageBox(
        const QString& text, const QString& caption, unsigned buttons, PromptIcon icon)
        = 0;

    // A folder; empty when cancelled. newStyle allows making a new folder,
    // includeFiles shows files too.
    virtual QString chooseFolder(
        const QString& title, const QString& initialFolder, bool newStyle, bool includeFiles)
        = 0;

    // File dialogs; filter as Qt writes it ("Pictures (*.jpg *.jpeg)").
    // Empty when cancelled.
    virtual QStringList chooseFilesToOpen(
        const QString& title, const QString& folder, const QString& filter, bool multiple)
        = 0;
    virtual QString chooseFileToSave(
        const QString& title, const QString& suggestedPath, const QString& filter)
        = 0;

    virtual std::optional<QColor> chooseColor(const QColor& initial, const QString& title) = 0;

    // Yes/No question; true for Yes.
    bool askYesNo(const QString& text, const QString& caption = QString());

    // The Prompter in use; a widget-based one unless a test installed another.
    static Prompter& current();
    // Installs p (not owned) and returns the one it replaces; nullptr restores the default.
    static Prompter* install(Prompter* p);

    // The window a prompt is shown over, so that the window system keeps it
    // above the window the user works in and gives that window back the
    // focus afterwards: the active window, else the modal dialog on top,
    // else the window set here (the main window once it exists).
    static void setDialogParent(QWidget* parent);
    static QWidget* dialogParent();
};

} // namespace vx
