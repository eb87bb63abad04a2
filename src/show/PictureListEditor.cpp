/*
 * Edits a show's picture table, and sorts the source list that pictures are picked from. Pictures
 * are added, and chosen rows removed, through the store, which may refuse a picture or leave a row
 * in place, so results are counted from what really changed. Sorting, moving and bulk removal work
 * on the model's tables directly. Row numbers outside the table are ignored. Only
 * AddSourcePictures and RemoveRows call SavePictureList themselves; the other edits just mark the
 * model modified.
 */
#include "show/PictureListEditor.h"

#include "common/NumberUtils.h"
#include "show/ShowPictures.h"
#include "show/ShowStore.h"

#include <QDate>

#include <algorithm>

namespace vx {

namespace {

// Distinct rows inside the table, in rising order.
QList<int> validRows(QList<int> rows, int count)
{
    // Sorting comes first because std::unique drops only neighbouring duplicates: with 5 rows, 3,
    // 1, 3, 9 becomes 1, 3.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([count](int row) { return row < 0 || row >= count; });
    return rows;
}

// Dates are kept as "dd.MM.yyyy"; one that does not read as a date sorts
// before every date, by its text.
QDate dateOf(const QString& text)
{
    // Only the first ten characters are parsed, so a time behind the date does not make it
    // invalid.
    return QDate::fromString(text.left(10), QStringLiteral("dd.MM.yyyy"));
}

// Comparing parsed dates puts 02.01.2020 before 01.02.2020, which plain text order would reverse.
// Equal dates fall back to the whole text, so anything behind the date still decides.
bool dateLess(const QString& a, const QString& b)
{
    const QDate da = dateOf(a);
    const QDate db = dateOf(b);
    if (da.isValid() != db.isValid()) {
        return !da.isValid();
    }
    if (da.isValid() && da != db) {
        return da < db;
    }
    return a < b;
}

} // namespace

// Star counts outside 1 to 5 are clamped, so 0 gives 25 and 9 gives 100.
int QualityOfStars(int stars)
{
    static constexpr int kValues[] = { 25, 50, 75, 90, 100 };
    return kValues[std::clamp(stars, 1, 5) - 1];
}

PictureListEditor::PictureListEditor(ShowModel& model, ShowStore& store)
    : m_model(model)
    , m_store(store)
{
}

// Returns the rows where the pictures ended up. Unlike the row lists of the other methods,
// sourceRows keeps its order and its duplicates.
QList<int> PictureListEditor::AddSourcePictures(const QList<int>& sourceRows, int dropRow)
{
    QStringList paths;
    for (int row : sourceRows) {
        if (row >= 0 && row < m_model.source().count()) {
            paths << m_model.source().row(row).path;
        }
    }
    // Dropped onto the last row (or below it) the pictures go after it.
    int insertAt = dropRow >= 0 && dropRow < m_model.pictures().count() - 1 ? dropRow : -1;
    QList<int> added;
    for (int i = 0; i < paths.size(); ++i) {
        m_store.FAddingRows = true;
        const int row = m_store.AddPictureToShow(paths[i], -1);
        m_store.FAddingRows = false;
        if (row >= 0) {
            // Each new row is moved up to the drop position, which then advances, so pictures
            // dropped on row 2 land on 2, 3, 4 in their given order. A refused picture leaves no
            // gap.
            if (insertAt >= 0) {
                m_model.pictures().moveRowTo(row, insertAt);
                added << insertAt++;
            } else {
                added << row;
            }
            m_model.markModified();
        }
        if (progress) {
            progress(i + 1, int(paths.size()));
        }
    }
    if (!added.isEmpty()) {
        m_store.SavePictureList();
    }
    return added;
}

PictureListEditor::Removal PictureListEditor::RemoveRows(QList<int> rows)
{
    Removal result;
    rows = validRows(rows, m_model.pictures().count());
    if (rows.isEmpty()) {
        return result;
    }
    m_model.markModified();
    // Going from the highest row down keeps the remaining row numbers valid after each removal,
    // and leaves lowestIndex at the smallest row really removed.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int before = m_model.pictures().count();
        m_store.RemovePictureFromShow(*it);
        if (m_model.pictures().count() < before) {
            ++result.removed;
            result.lowestIndex = *it;
        }
    }
    m_store.SavePictureList();
    if (result.removed == 0) {
        return result;
    }
    DeleteOrphanThumbnails(m_model.FShowFolder);
    const int lastIndex = m_model.pictures().count() - 1;
    // Picks a picture near the gap: after removing rows 4 and 7 of 10, row 3 is shown. When the
    // gap is at or behind the new last row, or the table is empty, no path is set.
    if (result.lowestIndex < lastIndex) {
        const int shown = result.lowestIndex < 3 ? result.lowestIndex : result.lowestIndex - 1;
        result.previewPath = m_model.pictures().row(shown).path;
    }
    return result;
}

void PictureListEditor::RemoveAll()
{
    m_model.markModified();
    m_model.pictures().clear();
    m_model.FDiscardShow = true;
}

int PictureListEditor::RemoveByCaption(bool withCaption)
{
    QList<int> rows;
    for (int i = 0; i < m_model.pictures().count(); ++i) {
        // With withCaption true the rows that have a caption go, with false those without; a
        // caption of blanks counts as none.
        if (Trim(m_model.pictures().row(i).text).isEmpty() != withCaption) {
            rows << i;
        }
    }
    m_model.pictures().removeRowsAt(rows);
    m_model.markModified();
    return int(rows.size());
}

int PictureListEditor::RemoveBelowStars(int stars)
{
    const int limit = QualityOfStars(stars);
    QList<int> rows;
    for (int i = 0; i < m_model.pictures().count(); ++i) {
        // The limit itself is kept: at 3 stars quality 74 goes and 75 stays.
        if (m_model.pictures().row(i).quality < limit) {
            rows << i;
        }
    }
    m_model.pictures().removeRowsAt(rows);
    m_model.markModified();
    return int(rows.size());
}

void PictureListEditor::Sort(SortKey key)
{
    std::vector<PictureRow> rows = m_model.pictures().rows();
    const auto less = [key](const PictureRow& a, const PictureRow& b) {
        switch (key) {
        case SortKey::Quality:
            return a.quality < b.quality;
        case SortKey::FileDate:
            return dateLess(a.fileDate, b.fileDate);
        case SortKey::FileName:
            return a.fileName.compare(b.fileName, Qt::CaseInsensitive) < 0;
        case SortKey::Path:
            return a.path.compare(b.path, Qt::CaseInsensitive) < 0;
        case SortKey::ExifDate:
            return dateLess(a.date, b.date);
        case SortKey::Caption:
            return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
        }
        return false;
    };
    // The stable sort keeps equal rows in their former order, so sorting by name and then by
    // quality leaves names ordered within each quality.
    std::stable_sort(rows.begin(), rows.end(), less);
    m_model.pictures().setRows(std::move(rows));
    m_model.markModified();
}

void PictureListEditor::SortSource(SortKey key)
{
    std::vector<SourceRow> rows = m_model.source().rows();
    // The fields differ from those of PictureRow: here date is the file date and exif the EXIF
    // date, while there date is the EXIF date.
    const auto less = [key](const SourceRow& a, const SourceRow& b) {
        switch (key) {
        case SortKey::FileDate:
            return dateLess(a.date, b.date);
        case SortKey::FileName:
            return a.file.compare(b.file, Qt::CaseInsensitive) < 0;
        case SortKey::Path:
            return a.path.compare(b.path, Qt::CaseInsensitive) < 0;
        case SortKey::ExifDate:
            return dateLess(a.exif, b.exif);
        // Keys without a source column make all rows equal, so the stable sort leaves the order
        // alone.
        default:
            return false;
        }
    };
    std::stable_sort(rows.begin(), rows.end(), less);
    m_model.source().setRows(std::move(rows));
    if (key != SortKey::ExifDate) {
        m_model.markModified();
    }
}

// Returns the new positions, entry by entry for the cleaned row list. Any delta but -1 or 1 moves
// nothing.
QList<int> PictureListEditor::MoveRows(QList<int> rows, int delta)
{
    PictureTable& pictures = m_model.pictures();
    rows = validRows(rows, pictures.count());
    if (rows.isEmpty() || (delta != -1 && delta != 1)) {
        return rows;
    }
    // Each row swaps with its neighbour; a row at the edge stays. A selected
    // neighbour that could not move itself is swapped like any other row.
    QList<int> moved = rows;
    const auto step = [&](int i) {
        const int from = moved[i];
        const int to = from + delta;
        if (to < 0 || to >= pictures.count()) {
            return;
        }
        pictures.moveRowTo(from, to);
        // A selected row standing at the destination is pushed back to from, so its entry must
        // follow. Moving 0 and 1 up gives 1 and 0.
        for (int& other : moved) {
            if (other == to) {
                other = from;
            }
        }
        moved[i] = to;
    };
    // The row nearest the destination edge goes first to clear the way: 1, 2 moved up become 0, 1.
    // In the opposite order they would swap twice and stay put.
    if (delta < 0) {
        for (int i = 0; i < moved.size(); ++i) {
            step(i);
        }
    } else {
        for (int i = int(moved.size()) - 1; i >= 0; --i) {
            step(i);
        }
    }
    if (moved != rows) {
        m_model.markModified();
    }
    return moved;
}

// Gathers the rows into one block before the row now at target; a target outside the table means
// the end.
QList<int> PictureListEditor::MoveRowsTo(QList<int> rows, int target)
{
    PictureTable& pictures = m_model.pictures();
    rows = validRows(rows, pictures.count());
    if (rows.isEmpty()) {
        return rows;
    }
    std::vector<PictureRow> all = pictures.rows();
    std::vector<PictureRow> taken;
    std::vector<PictureRow> rest;
    int insertAt = 0;
    const bool toEnd = target < 0 || target >= int(all.size());
    for (int i = 0; i < int(all.size()); ++i) {
        if (rows.contains(i)) {
            taken.push_back(all[std::size_t(i)]);
        } else {
            // The insert position counts only unselected rows before target. Moving rows 1 and 4
            // to 3 counts rows 0 and 2, so the block lands on 2 and 3.
            if (!toEnd && i < target) {
                ++insertAt;
            }
            rest.push_back(all[std::size_t(i)]);
        }
    }
    if (toEnd) {
        insertAt = int(rest.size());
    }
    rest.insert(rest.begin() + insertAt, taken.begin(), taken.end());
    QList<int> result;
    for (int i = 0; i < int(taken.size()); ++i) {
        result << insertAt + i;
    }
    // Equal positions mean the block already stood there, so the table is unchanged and not marked
    // modified.
    if (result != rows) {
        pictures.setRows(std::move(rest));
        m_model.markModified();
    }
    return result;
}

QList<PictureListEditor::PictureCopy> PictureListEditor::CollectRows(QList<int> rows) const
{
    QList<PictureCopy> copies;
    for (int row : validRows(rows, m_model.pictures().count())) {
        const PictureRow& picture = m_model.pictures().row(row);
        copies << PictureCopy { picture.path, picture.effect, picture.time, picture.text };
    }
    return copies;
}

// The copied fields are set after the add, so they replace whatever the store put into the new
// row.
int PictureListEditor::AppendCopies(const QList<PictureCopy>& copies)
{
    int added = 0;
    for (const PictureCopy& copy : copies) {
        m_store.FAddingRows = true;
        const int row = m_store.AddPictureToShow(copy.path, -1);
        m_store.FAddingRows = false;
        if (row < 0) {
            continue;
        }
        PictureTable& pictures = m_model.pictures();
        pictures.setField(row, GTime, copy.time);
        pictures.setField(row, GText, copy.text);
        pictures.setField(row, GEffect, copy.effect);
        m_model.markModified();
        ++added;
    }
    return added;
}

// All copies are collected before the first is appended, so the growing table cannot affect the
// selection.
int PictureListEditor::Duplicate(QList<int> rows)
{
    return AppendCopies(CollectRows(rows));
}

} // namespace vx
