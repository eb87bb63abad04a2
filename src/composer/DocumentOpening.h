#pragma once

#include <QString>

#include <functional>

namespace vx {

// Opens a file, folder or web address through `open` (the desktop's program
// for it). When that fails the user is told why through the Prompter: the
// file or folder is missing, or nothing on this computer opens it.
// True when it was opened.
bool OpenDocumentOrSay(const std::function<bool(const QString&)>& open, const QString& name);

// Tells the user that a file, folder or web address was not opened: the
// file or folder is missing, or nothing on this computer opens it. Also what
// the program does when the desktop's opener reports a failure later.
void SayDocumentNotOpened(const QString& name);

// The two messages, in a language: a missing file or folder, and one that no
// program of the desktop opens.
QString DocumentMissingText(const QString& languageId, const QString& name);
QString NoProgramForDocumentText(const QString& languageId, const QString& name);

} // namespace vx
