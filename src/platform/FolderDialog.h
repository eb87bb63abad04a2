#pragma once

#include <QString>

namespace vx {

// The folder-browse component: the caller fills its properties, Execute asks
// for a folder through the installed Prompter.
class TFolderDialog {
public:
    enum TFolderDialogOption : unsigned {
        fdoBrowseForComputer = 1u << 0,
        fdoBrowseForPrinter = 1u << 1,
        fdoDontgoBelowDomain = 1u << 2,
        fdoReturnFSAncestors = 1u << 3,
        fdoReturnOnlyFSDirs = 1u << 4,
        fdoStatusText = 1u << 5,
        fdoNewDialogStyle = 1u << 6,
        fdoNoNewFolderButton = 1u << 7,
        fdoEditBox = 1u << 8,
    };
    enum TFolderDialogPosition { fdpDefault, fdpScreenCenter, fdpXY };

    TFolderDialog();

    // The folder the dialog starts in, and the chosen one after Execute
    // (without a trailing '/', except for the root).
    QString Directory;
    QString Title;
    QString Caption;
    unsigned Options = fdoNewDialogStyle; // a combination of TFolderDialogOption
    // Kept for the callers; the desktop places the folder picker itself.
    TFolderDialogPosition DialogPosition = fdpDefault;
    int DialogX = 0;
    int DialogY = 0;
    // There is no system image list here: 0 after a choice.
    int ImageIndex = 0;
    QString Version() const { return QStringLiteral("1.0"); }

    // The browse flags of the options, as the Windows shell numbered them.
    unsigned BrowseFlags() const;

    // True when a folder was chosen; Directory then holds it. A Directory
    // that is not an existing folder is replaced by the current directory
    // before the picker opens.
    bool Execute();
};

} // namespace vx
