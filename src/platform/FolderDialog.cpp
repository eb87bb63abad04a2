/*
 * Turns the caller's fields into one question to the Prompter and writes the answer back, while
 * BrowseFlags separately translates the option bits without Execute using them.
 */
#include "platform/FolderDialog.h"

#include "platform/Prompter.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace vx {

TFolderDialog::TFolderDialog()
    : Directory(QDir::currentPath())
{
}

unsigned TFolderDialog::BrowseFlags() const
{
    // The two sides number their bits differently, so each option is looked up:
    // fdoReturnOnlyFSDirs | fdoEditBox is 0x110 and becomes 0x1 | 0x10 = 0x11.
    static const std::pair<unsigned, unsigned> kFlags[] = {
        { fdoBrowseForComputer, 0x1000 },
        { fdoBrowseForPrinter, 0x2000 },
        { fdoDontgoBelowDomain, 0x2 },
        { fdoReturnFSAncestors, 0x8 },
        { fdoReturnOnlyFSDirs, 0x1 },
        { fdoStatusText, 0x4 },
        { fdoNewDialogStyle, 0x40 },
        { fdoNoNewFolderButton, 0x200 },
        { fdoEditBox, 0x10 },
    };
    unsigned flags = 0;
    for (const auto& [option, flag] : kFlags) {
        if (Options & option) {
            flags |= flag;
        }
    }
    return flags;
}

bool TFolderDialog::Execute()
{
    // This replacement stays in Directory even when the user then cancels.
    if (!QFileInfo(Directory).isDir()) {
        Directory = QDir::currentPath();
    }
    // The picker shows one title: the caption when one is set, else the title.
    const QString title = Caption.isEmpty() ? Title : Caption;
    // fdoNoNewFolderButton wins when both are set; the default options allow a new folder.
    const bool newFolderAllowed = (Options & fdoNewDialogStyle) && !(Options & fdoNoNewFolderButton);
    const QString chosen = Prompter::current().chooseFolder(title, Directory, newFolderAllowed, false);
    if (chosen.isEmpty()) {
        return false;
    }
    Directory = QDir::cleanPath(chosen);
    ImageIndex = 0;
    return true;
}

} // namespace vx
