#pragma once

#include <QString>

namespace vx {

// What the player shows and when, written as lines to the file named by
// VILMORA_PLAYER_RECORD: milliseconds since the start, a blank, the event.
// The tests read it to check what was played; without the variable nothing
// is written.
class PlayerRecord {
public:
    // Starts the clock; the first call wins.
    static void begin();
    static bool enabled();
    static void write(const QString& event);
};

} // namespace vx
