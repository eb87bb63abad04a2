#pragma once

#include "support/TestFiles.h"

namespace vx::test {

// The four files of a show as the Windows versions wrote them: upper-case
// names, CRLF, Windows-1252 text (ß, ö, the dash 0x96, the euro sign 0x80),
// a German effect name, and picture names in another case than the files.
inline void writeWindowsShowFiles(const QString& folder)
{
    writeFile(folder + "/VILMORA.INI",
        "[VILMORA]\r\nTitel=Gr\xfc\xdf"
        "e\r\nTime=5\r\n");
    writeFile(folder + "/PICTURES.INI",
        "bild1.jpg|Stra\xdf"
        "e am Flu\xdf \x96 sch\xf6n\r\nBILD2.JPG|\x80 10\r\n");
    writeFile(folder + "/OPTIONS.INI",
        "[BRINDELUX]\r\nEFFECT0=\xdc"
        "berblenden\r\nTIME0=5\r\n");
    writeFile(folder + "/SETTINGS.INI", "[Settings]\r\nfullscreen=false\r\n");
}

} // namespace vx::test
