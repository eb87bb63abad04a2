#pragma once

#include <QString>

namespace vx {

// Names the program makes from the user's file names (thumbnails, numbered
// copies, working copies, web pages) add to them; a photo whose name already
// takes nearly all the bytes a file name may have must still get them.

// The most bytes a file name may have on the file systems the program writes to.
constexpr qsizetype kLongestFileName = 255;

// The bytes the name takes on disk.
qsizetype fileNameBytes(const QString& name);

// The front of text that takes at most `bytes` bytes on disk, cut between
// characters (never inside a character or a surrogate pair).
QString cutToBytes(const QString& text, qsizetype bytes);

// prefix + stem + suffix when that fits into kLongestFileName bytes.
// Otherwise the stem is shortened to its front followed by "~" and 16 hex
// digits of a digest of the whole stem: long names that begin alike still get
// names of their own, and the same stem always gives the same name, so that
// what was written under it is found again. A suffix too long to leave room
// for that is cut as well.
QString fittedFileName(const QString& prefix, const QString& stem, const QString& suffix);

} // namespace vx
