/*
 * Serves grids with a sorted row selection, a drop-down cell editor and a progress bar cell. For
 * an edit the view calls createEditor, then setEditorData to load the model's value, and
 * setModelData to write the choice back; a model that refuses it is reported through a callback.
 */
#include "composer/GridDelegates.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPainter>

namespace vx {

QList<int> SelectedRows(const QAbstractItemView* grid)
{
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows()) {
        rows << index.row();
    }
    // The selection model reports rows in no fixed order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

ComboDelegate::ComboDelegate(QStringList items, bool editable, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_items(std::move(items))
    , m_editable(editable)
{
}

QWidget* ComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(m_editable);
    combo->addItems(m_items);
    return combo;
}

void ComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    const QString value = index.data(Qt::EditRole).toString();
    const int at = combo->findText(value);
    if (at >= 0) {
        combo->setCurrentIndex(at);
    } else if (m_editable) {
        // A value missing from the list can only be shown as typed text.
        combo->setEditText(value);
    }
}

void ComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QComboBox*>(editor)->currentText();
    // The callback is optional, so it is tested before the call; it is reached only when setData
    // returns false.
    if (!model->setData(index, text, Qt::EditRole) && refused) {
        refused(text);
    }
}

void ProgressDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    bool ok = false;
    const int value = index.data(Qt::EditRole).toInt(&ok);
    if (!ok || value < 0) {
        // An invalid index carries no data, so just the cell's background and selection are drawn.
        QStyledItemDelegate::paint(painter, option, QModelIndex());
        return;
    }
    QStyleOptionProgressBar bar;
    // Centres a bar about 16 pixels high: a cell of 30 loses 30 / 2 - 8 = 7 at top and bottom.
    bar.rect = option.rect.adjusted(4, option.rect.height() / 2 - 8, -4, -(option.rect.height() / 2 - 8));
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = value;
    bar.text = QString::number(value) + QLatin1Char('%');
    bar.textVisible = true;
    bar.state = option.state | QStyle::State_Horizontal;
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &bar, painter);
}

QStringList DisplayTimeItems()
{
    QStringList items;
    for (int s = 1; s <= 10; ++s) {
        items << QString::number(s) + QStringLiteral(" sec");
    }
    for (int s = 15; s <= 60; s += 5) {
        items << QString::number(s) + QStringLiteral(" sec");
    }
    items << QStringLiteral("120 sec");
    return items;
}

} // namespace vx
