#pragma once

#include "show/ShowModel.h"

#include <QList>
#include <QString>

#include <optional>

namespace vx {

// The display time, transition and caption of the show's pictures: the
// rules of the grid's cells and the commands that set them for many
// pictures at once. Every command marks the show as changed.

// The longest display time a picture can get, in seconds (the most the
// picture's settings dialog offers).
inline constexpr int kMaxPictureSeconds = 750;

// The time text without any " sec" (in any case).
QString TimeWithoutSec(const QString& text);
// The seconds a picture stays on screen in the show player and in the video,
// from its time text ("7", "7 sec", " sec" in any case): a whole number from
// 0 (an empty text) to a day; nothing for any other text, which both then
// show for their default time.
std::optional<int> DisplaySeconds(const QString& text);
// A typed time as the cell keeps it ("7" or "7 sec" -> "7 sec"); nothing
// when it is no whole number from 1 to kMaxPictureSeconds.
std::optional<QString> AcceptedTimeText(const QString& text);
// The caption made of a file name: extension dropped, "_" as spaces, each
// word with a capital first letter, trimmed.
QString TextFromFileName(const QString& fileName);

// Rows of the picture table that are not in `rows`.
QList<int> OtherRows(const PictureTable& pictures, const QList<int>& rows);

// The seconds are kept within 1 to kMaxPictureSeconds.
void SetPictureTimes(ShowModel& model, const QList<int>& rows, int seconds);
void SetCaptionsFromFileNames(ShowModel& model, const QList<int>& rows);
void DeleteCaptions(ShowModel& model, const QList<int>& rows);
void SetPictureEffects(ShowModel& model, const QList<int>& rows, const QString& effectName);

// An entry of the display-time menu: the seconds it sets (0: chosen in the
// small seconds dialog) and whether it is for the selected pictures only.
struct TimeMenuEntry {
    int seconds = 0;
    bool selectedOnly = false;
};
// The entry behind a numbered text of the menu; nothing for other numbers.
std::optional<TimeMenuEntry> TimeMenuEntryOf(int textNumber);

} // namespace vx
