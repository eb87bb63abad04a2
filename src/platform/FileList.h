#pragma once

#include <QString>
#include <QStringList>

namespace vx {

// Appends to result the full paths of the files in folder and in all its
// sub-folders whose extension is one of extensions ("jpg", any case): in each
// folder the matches of each extension in list order, then each sub-folder
// whose name does not start with '.', depth first. Names are taken in order of
// name, so the list is the same on every run. Links to folders are not
// entered, so a link loop cannot make the walk endless.
void ListFilesByExtensions(const QString& folder, QStringList& result, const QStringList& extensions);

} // namespace vx
