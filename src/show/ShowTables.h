#pragma once

#include "show/ShowRows.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

namespace vx {

// The columns of the three grids, in grid order.
enum PictureColumn {
    GFilename,
    GPath,
    GPosition,
    GQuality,
    GEffect,
    GTime,
    GThumb,
    GDate,
    GFileDate,
    GText,
    PictureColumnCount
};
enum AudioColumn { PLTitle, PLArtist, PlAlbum, PLGenre, PLPath, PLDuration, AudioColumnCount };
enum SourceColumn { InpFile, InpPath, InpPic, InpDate, InpEXIF, InpNr, SourceColumnCount };

// A table of rows of one kind behind a grid. The grid is a view; commands
// change the rows through these intent methods, which tell the views.
// Display role: the column's text (the number column: the running number from
// 1, derived from the row's place and never stored; an integer column: the
// number, empty when negative). A picture column gives its picture as the
// decoration role and no text. Edit role: the raw value. The column captions
// are set by the window.
template <typename Row> class RowTable : public QAbstractTableModel {
public:
    // numberColumn: the column that shows the running number, -1 for none.
    RowTable(int columns, int numberColumn, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setHeaderCaptions(const QStringList& captions);
    QString headerCaption(int column) const;

    int count() const { return int(m_rows.size()); }
    const Row& row(int i) const { return m_rows.at(std::size_t(i)); }
    const std::vector<Row>& rows() const { return m_rows; }

    void appendRow(const Row& row);
    void insertRow(int position, const Row& row); // position clamped to 0..count
    void replaceRow(int i, const Row& row); // an index outside the table is ignored
    void removeRowsAt(QList<int> indexes); // any order, duplicates and outside indexes ignored
    void moveRowTo(int from, int to); // the row ends at index `to` (clamped to the last row)
    void setRows(std::vector<Row> rows);
    void clear();

protected:
    // The raw value of one field (QString, int or QImage); never asked for the number column.
    virtual QVariant fieldValue(const Row& row, int column) const = 0;
    // True for an index of this table that lies inside its rows and columns.
    bool isCell(const QModelIndex& index) const;
    // Cells are enabled, selectable and can be dragged; with acceptsDrops
    // rows can be dropped onto, and a drop below the last row lands on the
    // table itself.
    Qt::ItemFlags rowFlags(const QModelIndex& index, bool acceptsDrops) const;

    std::vector<Row> m_rows;

private:
    // Rows that changed place show another running number.
    void renumber(int first, int last);

    int m_columns;
    int m_numberColumn;
    QStringList m_captions;
};

extern template class RowTable<PictureRow>;
extern template class RowTable<AudioRow>;
extern template class RowTable<SourceRow>;

// InputGrid's rows. GEffect, GTime and GText can be edited in the grid (a
// caption is cut to kMaxCaptionLength characters, a time must be a whole
// number above 0 and gets " sec", an effect must be one of the effect
// names); a refused edit keeps the old value, and an edit that changes a
// value emits rowEdited so that the show is marked as changed. Rows can be
// dragged and dropped onto, and a drop below the last row appends.
class PictureTable : public RowTable<PictureRow> {
    Q_OBJECT
public:
    explicit PictureTable(QObject* parent = nullptr);
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Changes one field of a row (column as above) and tells the views; it is
    // not an edit of the user and emits no rowEdited. GPosition is derived and ignored.
    void setField(int row, PictureColumn column, const QVariant& value);
    // The transition names an edit of GEffect must match exactly (the
    // column's drop-down entries); an empty list accepts any name.
    void setEffectNames(const QStringList& names) { m_effectNames = names; }

signals:
    void rowEdited(int row);

protected:
    QVariant fieldValue(const PictureRow& row, int column) const override;

private:
    QStringList m_effectNames;
};

// AudioGrid's rows, in play order; they can be dragged into another place.
class AudioTable : public RowTable<AudioRow> {
    Q_OBJECT
public:
    explicit AudioTable(QObject* parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    QVariant fieldValue(const AudioRow& row, int column) const override;
};

// OpenGrid's rows; they can be dragged into the picture grid.
class SourceTable : public RowTable<SourceRow> {
    Q_OBJECT
public:
    explicit SourceTable(QObject* parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    QVariant fieldValue(const SourceRow& row, int column) const override;
};

} // namespace vx
