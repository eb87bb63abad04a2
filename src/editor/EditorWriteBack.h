#pragma once

#include <QString>

namespace vx {

class EditorSession;

// Asks what must be asked before the editor writes a changed picture over the
// one the user opened, each in its own question naming the file: damage and
// further pages (confirmWriteBack), each metadata block that cannot be
// written back, the finer shades of a picture of 16 bits per colour channel,
// and a transparency that saving would lose (all of it, or the partly
// see-through levels a GIF cannot hold). True when the picture may be
// written; false at the first No (its file stays as it is).
bool confirmEditorWriteBack(
    const EditorSession& session, int index, const QString& language, const QString& caption);

} // namespace vx
