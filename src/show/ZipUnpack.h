#pragma once

#include "show/ArchiveProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <ctime>
#include <vector>

namespace vx {

struct PlannedEntry {
    zip_uint64_t index = 0;
    QByteArray relative;
    bool folder = false;
    zip_uint64_t size = 0;
    time_t mtime = 0;
};

// Checks every entry before the first one is written.
bool planArchive(zip_t* archive, const QString& zipPath, std::vector<PlannedEntry>& plan, qint64& total,
    QStringList& uncarried, QString* error);

bool extractPlanned(zip_t* archive, const std::vector<PlannedEntry>& plan, qint64 total,
    const QString& target, const ArchiveProgress& progress, QString* error);

// libzip refuses, in its consistency check, an archive holding two names it
// reads the same ("x\x82.jpg" taken as code page 437 and "x\xc3\xa9.jpg"). It
// compares the names only after the headers have passed that check, so such
// an archive is opened again without it; its entries are told apart by their
// raw names from there on.
zip_t* openArchive(const QString& zipPath, QString* error);

// Reads every entry to its end, so that each one's CRC is checked, writing nothing.
bool verifyEntries(zip_t* archive, const QString& zipPath, QString* error);

// The entry of the outer file as an archive of its own, read in place where
// it is stored uncompressed, else unpacked into folder first. Null on failure.
zip_t* openInner(
    zip_t* outer, zip_uint64_t index, const QString& name, const QString& folder, QString* error);

// Unpacks every entry of zipPath below target (made when missing). The whole
// archive is checked first: an entry whose name is absolute or has a "." or
// ".." part, or that is a link or a special file, refuses the archive before
// anything is written, and so do names this system cannot hold (a part
// longer than 255 bytes) and two entries that would be one file, all of them
// listed in uncarried. Names of entries made on Unix are restored byte for
// byte, a backslash or a colon as part of a name; those of other systems
// without the UTF-8 flag are read as code page 437, with backslashes between
// folders, and a drive prefix refuses them. A folder named like one of the
// program's work folders is written like any other: nothing the program
// finds beside the shows is an instruction to it. Every file's CRC is
// checked while it is written, and a file that gives more bytes than the
// archive declared is stopped; existing files are replaced. Nothing is ever
// written outside target, but a failure part-way leaves what was written:
// callers unpack into a private folder and move the result into place.
bool ExtractZip(const QString& zipPath, const QString& target, const ArchiveProgress& progress,
    QString* error, QStringList* uncarried = nullptr);

} // namespace vx
