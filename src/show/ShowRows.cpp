/*
 * Compares two show settings field by field through tuples of references, without copying.
 */
#include "show/ShowRows.h"

#include <tuple>

namespace vx {

namespace {

auto fieldsOf(const ShowSettings& s)
{
    // A field left out here would let settings that differ only in it compare equal.
    return std::tie(s.title, s.endlessPlay, s.fullscreen, s.manual, s.captionsVisible, s.fileNamesVisible,
        s.backgroundColor, s.textColor, s.textOffset, s.fontName, s.fontSize, s.fontBold, s.branding,
        s.burnMode, s.shutPC, s.shutdownAction);
}

} // namespace

bool operator==(const ShowSettings& a, const ShowSettings& b)
{
    return fieldsOf(a) == fieldsOf(b);
}

} // namespace vx
