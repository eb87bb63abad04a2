/*
 * Turns display times and file names into the texts the picture table stores, and writes such
 * texts into many rows at once. Time texts share the suffix " sec", which is stripped before a
 * number is read and added when one is stored without it. The setters pass what to write to one
 * helper, which walks the rows and marks the show as changed. The menu lookup touches no show; it
 * only maps text numbers to seconds and scope.
 */
#include "show/PictureSettings.h"

#include "common/NumberUtils.h"
#include "common/TitleCase.h"

#include <algorithm>

namespace vx {

QString TimeWithoutSec(const QString& text)
{
    QString result = text;
    // The space belongs to the match: "7 SEC" becomes "7", but "7sec" stays whole and then fails
    // as a number.
    result.remove(QStringLiteral(" sec"), Qt::CaseInsensitive);
    return result;
}

std::optional<int> DisplaySeconds(const QString& text)
{
    constexpr int kMostSeconds = 24 * 60 * 60;
    const QString number = TimeWithoutSec(text).trimmed();
    // Tested before toInt, which would fail on an empty string.
    if (number.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int seconds = number.toInt(&ok);
    if (!ok || seconds < 0 || seconds > kMostSeconds) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<QString> AcceptedTimeText(const QString& text)
{
    bool ok = false;
    const int seconds = Trim(TimeWithoutSec(text)).toInt(&ok);
    if (!ok || seconds <= 0 || seconds > kMaxPictureSeconds) {
        return std::nullopt;
    }
    // A text that has the suffix already is returned as typed, so "7 SEC" keeps its capitals.
    return text.contains(QStringLiteral(" sec"), Qt::CaseInsensitive) ? text : text + QStringLiteral(" sec");
}

QString TextFromFileName(const QString& fileName)
{
    QString base = fileName;
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    // Above 0, not just found: a name whose only dot comes first, such as ".jpg", is kept whole.
    if (dot > 0) {
        base.truncate(dot);
    }
    base.replace(QLatin1Char('_'), QLatin1Char(' '));
    return Trim(TitleCaseText(base));
}

QList<int> OtherRows(const PictureTable& pictures, const QList<int>& rows)
{
    QList<int> others;
    for (int i = 0; i < pictures.count(); ++i) {
        if (!rows.contains(i)) {
            others << i;
        }
    }
    return others;
}

namespace {

// Rows outside the table are skipped without notice, and the show is marked as changed even when
// no row was valid.
template <typename Change> void changeRows(ShowModel& model, const QList<int>& rows, Change change)
{
    PictureTable& pictures = model.pictures();
    for (int row : rows) {
        if (row >= 0 && row < pictures.count()) {
            change(pictures, row);
        }
    }
    model.markModified();
}

} // namespace

void SetPictureTimes(ShowModel& model, const QList<int>& rows, int seconds)
{
    // Clamped instead of refused: 0 is stored as "1 sec" and 900 as "750 sec".
    const QString time = QString::number(std::clamp(seconds, 1, kMaxPictureSeconds)) + QStringLiteral(" sec");
    changeRows(model, rows, [&](PictureTable& pictures, int row) { pictures.setField(row, GTime, time); });
}

void SetCaptionsFromFileNames(ShowModel& model, const QList<int>& rows)
{
    changeRows(model, rows, [](PictureTable& pictures, int row) {
        pictures.setField(row, GText, TextFromFileName(pictures.row(row).fileName));
    });
}

void DeleteCaptions(ShowModel& model, const QList<int>& rows)
{
    changeRows(
        model, rows, [](PictureTable& pictures, int row) { pictures.setField(row, GText, QString()); });
}

void SetPictureEffects(ShowModel& model, const QList<int>& rows, const QString& effectName)
{
    changeRows(
        model, rows, [&](PictureTable& pictures, int row) { pictures.setField(row, GEffect, effectName); });
}

// The numbers follow no formula, so they are looked up: 663 gives 4 seconds but 661 gives 5, and
// 662 gives 5 for the selected pictures only.
std::optional<TimeMenuEntry> TimeMenuEntryOf(int textNumber)
{
    struct Entry {
        int number;
        TimeMenuEntry entry;
    };
    static constexpr Entry kEntries[] = {
        { 666, { 1, false } },
        { 665, { 2, false } },
        { 664, { 3, false } },
        { 663, { 4, false } },
        { 661, { 5, false } },
        { 671, { 6, false } },
        { 672, { 7, false } },
        { 673, { 8, false } },
        { 674, { 9, false } },
        { 636, { 10, false } },
        { 637, { 20, false } },
        { 638, { 30, false } },
        { 639, { 60, false } },
        { 670, { 1, true } },
        { 669, { 2, true } },
        { 668, { 3, true } },
        { 667, { 4, true } },
        { 662, { 5, true } },
        { 675, { 6, true } },
        { 676, { 7, true } },
        { 677, { 8, true } },
        { 678, { 9, true } },
        { 640, { 10, true } },
        { 641, { 20, true } },
        { 642, { 30, true } },
        { 643, { 60, true } },
    };
    for (const Entry& e : kEntries) {
        if (e.number == textNumber) {
            return e.entry;
        }
    }
    return std::nullopt;
}

} // namespace vx
