#pragma once

#include "show/ShowModel.h"

#include <QList>
#include <QString>

#include <functional>

namespace vx {

class ShowStore;

// The commands of step 1 that change which pictures the open show holds and
// in which order: taking pictures from the source grid, removing, sorting,
// moving, duplicating and copying into another show. Each works on the rows
// through the show store; the questions and messages around a command are
// the window's. Every command that changes the rows or their order marks the
// show as changed, so the order is saved with it.
class PictureListEditor {
public:
    PictureListEditor(ShowModel& model, ShowStore& store);

    // Called after each picture of a command that adds many (done of total).
    std::function<void(int done, int total)> progress;

    // Adds the pictures of the given source rows, in the order given. With
    // dropRow -1, the last row or beyond it they are appended; with another
    // row of the show they are inserted before that row, in their source
    // order. A picture that cannot be added is skipped. The
    // picture list is written when anything was added. Returns the rows the
    // pictures got.
    QList<int> AddSourcePictures(const QList<int>& sourceRows, int dropRow = -1);

    struct Removal {
        int removed = 0;
        int lowestIndex = -1; // the lowest index removed, -1 when nothing was
        QString previewPath; // the picture to preview next, empty for none
    };
    // Removes the given rows and the copies only they show; writes the list
    // and clears orphan thumbnails when anything went. No rows: nothing is
    // removed and no file is touched.
    Removal RemoveRows(QList<int> rows);
    // Empties the list and discards the show (it is deleted when it is left).
    void RemoveAll();
    // Drops the rows whose trimmed caption is (not) empty; rows only, the
    // copies go with the next clean-up. Returns the number dropped.
    int RemoveByCaption(bool withCaption);
    // Drops the rows rated below `stars` (1..5) stars.
    int RemoveBelowStars(int stars);

    enum class SortKey { Quality, FileDate, FileName, Path, ExifDate, Caption };
    // A stable ascending sort; dates compare as dates.
    void Sort(SortKey key);
    // The source grid, by FileDate (InpDate), FileName, Path or ExifDate
    // (InpEXIF); the first three mark the show as changed, as the grid's
    // menu always did.
    void SortSource(SortKey key);

    // Moves each of the rows one place up (delta -1, first to last) or down
    // (+1, last to first); a row at the edge stays, the others still move.
    // Returns where the rows are now.
    QList<int> MoveRows(QList<int> rows, int delta);
    // Moves the rows (in their order) before row `target`, or to the end
    // when target is -1 or beyond the last row. Returns where they are now.
    QList<int> MoveRowsTo(QList<int> rows, int target);

    // Appends a copy of each row with its time, caption and effect. Returns
    // the number of copies.
    int Duplicate(QList<int> rows);

    struct PictureCopy {
        QString path;
        QString effect;
        QString time;
        QString text;
    };
    QList<PictureCopy> CollectRows(QList<int> rows) const;
    // Appends pictures to the open show with their time, caption and effect.
    int AppendCopies(const QList<PictureCopy>& copies);

private:
    ShowModel& m_model;
    ShowStore& m_store;
};

// The quality value of a rating of `stars` stars (1..5: 25, 50, 75, 90, 100).
int QualityOfStars(int stars);

} // namespace vx
