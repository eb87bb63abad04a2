#pragma once

#include <QString>

namespace vx {

// Asks the user for a folder through the installed Prompter.
class TDirectoryDialog_TQV {
public:
    // Shows the folder picker with title, starting in initialDir. newStyle lets
    // the user make a new folder, includeFiles shows files as well. True when
    // a folder was chosen; Directory() is then that folder with a trailing
    // '/', and empty after a cancel.
    bool Execute(bool newStyle, bool includeFiles, const QString& initialDir, const QString& title);

    const QString& Directory() const { return m_directory; }

private:
    QString m_directory;
};

// Appends '/' unless the text is empty or ends in one already.
QString IncludeBackslash(const QString& text);

} // namespace vx
