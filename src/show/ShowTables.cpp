/*
 * Holds the rows of three grids in a vector and turns each change into the signals Qt's views
 * need. Reads arrive at data(), which works out the running number itself and asks the subclass's
 * fieldValue() for other columns. Insertions, removals and moves are wrapped in Qt's begin and end
 * calls, and renumber() then reports the rows whose running number differs. An edit in the picture
 * grid goes through setData(), which checks the value and emits rowEdited; setField() writes the
 * same fields without the checks and without that signal.
 */
#include "show/ShowTables.h"

#include "show/PictureSettings.h"

#include <QImage>

#include <algorithm>
#include <functional>

namespace vx {

template <typename Row>
RowTable<Row>::RowTable(int columns, int numberColumn, QObject* parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
    , m_numberColumn(numberColumn)
{
}

template <typename Row> int RowTable<Row>::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

template <typename Row> int RowTable<Row>::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

template <typename Row> bool RowTable<Row>::isCell(const QModelIndex& index) const
{
    // The row is compared with the present count because an index kept from before a removal can
    // still name this model and a row past the end. A valid index has no negative row or column,
    // so only the upper bounds are tested.
    return index.isValid() && index.model() == this && index.row() < count() && index.column() < m_columns;
}

template <typename Row>
Qt::ItemFlags RowTable<Row>::rowFlags(const QModelIndex& index, bool acceptsDrops) const
{
    const Qt::ItemFlags drop = acceptsDrops ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    if (!index.isValid()) {
        return drop;
    }
    // An index that is valid but lies outside the rows, or belongs to another model, gets no flags
    // at all, not even the drop flag.
    if (!isCell(index)) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | drop;
}

template <typename Row> QVariant RowTable<Row>::data(const QModelIndex& index, int role) const
{
    // This test has to come before row(), which reads with at() and throws for a row outside the
    // vector.
    if (!isCell(index) || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::DecorationRole)) {
        return {};
    }
    // The number column is answered here because the fieldValue() switches have no case for it.
    // The row with index 0 displays the text "1", while the edit role gives the integer 1.
    if (index.column() == m_numberColumn) {
        const int number = index.row() + 1;
        if (role == Qt::DecorationRole) {
            return {};
        }
        return role == Qt::DisplayRole ? QVariant(QString::number(number)) : QVariant(number);
    }
    const QVariant value = fieldValue(row(index.row()), index.column());
    const bool picture = value.typeId() == QMetaType::QImage;
    // The edit role returns before the test for negative numbers, so a stored -1 is read as -1
    // here although its cell shows empty.
    if (role == Qt::EditRole) {
        return value;
    }
    if (role == Qt::DecorationRole) {
        return picture ? value : QVariant();
    }
    if (picture) {
        return {};
    }
    if (value.typeId() == QMetaType::Int) {
        // A negative number stands for "not known yet" and shows as an empty cell.
        const int number = value.toInt();
        return number < 0 ? QString() : QString::number(number);
    }
    return value;
}

template <typename Row>
QVariant RowTable<Row>::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // There may be fewer captions than columns; such a column gets an empty header, since at()
    // must not be asked past the end of the list.
    if (role != Qt::DisplayRole || section < 0 || section >= m_columns || section >= m_captions.size()) {
        return {};
    }
    return m_captions.at(section);
}

template <typename Row> void RowTable<Row>::setHeaderCaptions(const QStringList& captions)
{
    m_captions = captions;
    // Without columns the last section would be -1, which is no valid range to report.
    if (m_columns > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    }
}

template <typename Row> QString RowTable<Row>::headerCaption(int column) const
{
    return m_captions.value(column);
}

template <typename Row> void RowTable<Row>::appendRow(const Row& row)
{
    insertRow(count(), row);
}

template <typename Row> void RowTable<Row>::insertRow(int position, const Row& row)
{
    // The row count itself is a valid position and appends. With 3 rows, position 9 becomes 3 and
    // -2 becomes 0.
    position = std::clamp(position, 0, count());
    beginInsertRows(QModelIndex(), position, position);
    m_rows.insert(m_rows.begin() + position, row);
    endInsertRows();
    // Only the rows below the new one have moved. Inserting at 1 into 3 rows reports rows 2 to 3;
    // after an append the range is empty and renumber() does nothing.
    renumber(position + 1, count() - 1);
}

template <typename Row> void RowTable<Row>::replaceRow(int i, const Row& row)
{
    if (i < 0 || i >= count()) {
        return;
    }
    m_rows[std::size_t(i)] = row;
    emit dataChanged(index(i, 0), index(i, m_columns - 1));
}

template <typename Row> void RowTable<Row>::removeRowsAt(QList<int> indexes)
{
    indexes.removeIf([this](int i) { return i < 0 || i >= count(); });
    if (indexes.isEmpty()) {
        return;
    }
    // The sort must come before std::unique, which drops only equal neighbours. The falling order
    // is also what the loop below relies on to find runs.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // One removal per run of neighbouring rows, from the bottom up, so that
    // the indexes still to come stay valid and every view hears each run.
    qsizetype runStart = 0;
    // Indexes 1, 5, 4, 2, 4 have become 5, 4, 2, 1 here. The first pass removes rows 4 to 5, the
    // second rows 1 to 2. As the list falls, the start of a run holds its highest row and the end
    // its lowest.
    while (runStart < indexes.size()) {
        qsizetype runEnd = runStart;
        while (runEnd + 1 < indexes.size() && indexes.at(runEnd + 1) == indexes.at(runEnd) - 1) {
            ++runEnd;
        }
        const int first = indexes.at(runEnd);
        const int last = indexes.at(runStart);
        beginRemoveRows(QModelIndex(), first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        endRemoveRows();
        runStart = runEnd + 1;
    }
    // The last entry is the lowest row removed, so the rows above it keep their numbers. If
    // nothing is left from there on, the range is empty.
    renumber(indexes.last(), count() - 1);
}

template <typename Row> void RowTable<Row>::moveRowTo(int from, int to)
{
    if (from < 0 || from >= count()) {
        return;
    }
    // The check of from has shown that there is at least one row, so the upper bound is not below
    // 0.
    to = std::clamp(to, 0, count() - 1);
    if (from == to) {
        return;
    }
    // Qt names the destination as the row the moved one is put before,
    // counted before the move.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    // With rows A B C D, moving 0 to 2 announces destination 3 and gives B C A D; moving 2 to 0
    // announces 0 and gives C A B D.
    if (to > from) {
        std::rotate(m_rows.begin() + from, m_rows.begin() + from + 1, m_rows.begin() + to + 1);
    } else {
        std::rotate(m_rows.begin() + to, m_rows.begin() + from, m_rows.begin() + from + 1);
    }
    endMoveRows();
    renumber(std::min(from, to), std::max(from, to));
}

template <typename Row> void RowTable<Row>::setRows(std::vector<Row> rows)
{
    // A reset makes the views read everything again, running numbers included, so renumber() is
    // not needed.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

template <typename Row> void RowTable<Row>::clear()
{
    setRows({});
}

template <typename Row> void RowTable<Row>::renumber(int first, int last)
{
    if (m_numberColumn >= 0 && first <= last) {
        emit dataChanged(
            index(first, m_numberColumn), index(last, m_numberColumn), { Qt::DisplayRole, Qt::EditRole });
    }
}

// The member bodies live in this source file and the header declares these instances extern. A
// table for another row type needs its line in both places, or its members are not found when
// linking.
template class RowTable<PictureRow>;
template class RowTable<AudioRow>;
template class RowTable<SourceRow>;

namespace {

// Reports false for an equal value, which is how the callers avoid signals for a change that
// changes nothing.
template <typename T> bool assign(T& field, T value)
{
    if (field == value) {
        return false;
    }
    field = std::move(value);
    return true;
}

// Stores a value in a picture row's field; true when the field changed.
bool assignPictureField(PictureRow& row, int column, const QVariant& value)
{
    switch (column) {
    case GFilename:
        return assign(row.fileName, value.toString());
    case GPath:
        return assign(row.path, value.toString());
    case GQuality:
        return assign(row.quality, value.toInt());
    case GEffect:
        return assign(row.effect, value.toString());
    case GTime:
        return assign(row.time, value.toString());
    case GThumb:
        return assign(row.thumb, value.value<QImage>());
    case GDate:
        return assign(row.date, value.toString());
    case GFileDate:
        return assign(row.fileDate, value.toString());
    case GText:
        return assign(row.text, value.toString());
    default:
        return false;
    }
}

// Used by flags() and setData() alike, so that a column offered for editing is also one whose
// edits are taken.
bool isEditableColumn(int column)
{
    return column == GEffect || column == GTime || column == GText;
}

// The limit counts UTF-16 units, so the result can be one unit shorter than the limit.
QString cutCaption(QString text)
{
    if (text.size() > kMaxCaptionLength) {
        qsizetype length = kMaxCaptionLength;
        // Never keep half of a character that needs two code units.
        if (text.at(length - 1).isHighSurrogate()) {
            --length;
        }
        text.truncate(length);
    }
    return text;
}

} // namespace

PictureTable::PictureTable(QObject* parent)
    : RowTable(PictureColumnCount, GPosition, parent)
{
}

QVariant PictureTable::fieldValue(const PictureRow& row, int column) const
{
    switch (column) {
    case GFilename:
        return row.fileName;
    case GPath:
        return row.path;
    case GQuality:
        return row.quality;
    case GEffect:
        return row.effect;
    case GTime:
        return row.time;
    case GThumb:
        return row.thumb;
    case GDate:
        return row.date;
    case GFileDate:
        return row.fileDate;
    case GText:
        return row.text;
    default:
        return {};
    }
}

Qt::ItemFlags PictureTable::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = rowFlags(index, true);
    if (isCell(index) && isEditableColumn(index.column())) {
        result |= Qt::ItemIsEditable;
    }
    return result;
}

bool PictureTable::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The column is tested again because setData() can be called directly, without asking flags()
    // first.
    if (role != Qt::EditRole || !isCell(index) || !isEditableColumn(index.column())) {
        return false;
    }
    QVariant stored = value;
    if (index.column() == GText) {
        stored = cutCaption(value.toString());
    } else if (index.column() == GTime) {
        const std::optional<QString> time = AcceptedTimeText(value.toString());
        if (!time) {
            return false;
        }
        stored = *time;
    } else if (index.column() == GEffect && !m_effectNames.isEmpty()
        && !m_effectNames.contains(value.toString(), Qt::CaseSensitive)) {
        return false;
    }
    // An accepted value that equals the stored one still returns true but emits nothing, so typing
    // the same text again does not mark the show as changed.
    if (assignPictureField(m_rows[std::size_t(index.row())], index.column(), stored)) {
        emit dataChanged(index, index);
        emit rowEdited(index.row());
    }
    return true;
}

void PictureTable::setField(int row, PictureColumn column, const QVariant& value)
{
    if (row < 0 || row >= count()) {
        return;
    }
    // The value is stored as given: captions are not cut and times and effects are not checked
    // here, so that is up to the caller.
    if (assignPictureField(m_rows[std::size_t(row)], column, value)) {
        emit dataChanged(index(row, column), index(row, column));
    }
}

// The -1 means no running number, so a move or removal in this table emits no extra dataChanged.
AudioTable::AudioTable(QObject* parent)
    : RowTable(AudioColumnCount, -1, parent)
{
}

Qt::ItemFlags AudioTable::flags(const QModelIndex& index) const
{
    return rowFlags(index, true);
}

QVariant AudioTable::fieldValue(const AudioRow& row, int column) const
{
    switch (column) {
    case PLTitle:
        return row.title;
    case PLArtist:
        return row.artist;
    case PlAlbum:
        return row.album;
    case PLGenre:
        return row.genre;
    case PLPath:
        return row.path;
    case PLDuration:
        return row.duration;
    default:
        return {};
    }
}

SourceTable::SourceTable(QObject* parent)
    : RowTable(SourceColumnCount, InpNr, parent)
{
}

Qt::ItemFlags SourceTable::flags(const QModelIndex& index) const
{
    return rowFlags(index, false);
}

QVariant SourceTable::fieldValue(const SourceRow& row, int column) const
{
    switch (column) {
    case InpFile:
        return row.file;
    case InpPath:
        return row.path;
    case InpPic:
        return row.pic;
    case InpDate:
        return row.date;
    case InpEXIF:
        return row.exif;
    default:
        return {};
    }
}

} // namespace vx
