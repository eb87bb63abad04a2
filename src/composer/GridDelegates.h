#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

namespace vx {

// The rows of a grid's selection, in rising order.
QList<int> SelectedRows(const QAbstractItemView* grid);

// A cell edited through a drop-down list; editable lets the user type a value
// that is not in the list.
class ComboDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ComboDelegate(QStringList items, bool editable, QObject* parent = nullptr);
    void setItems(const QStringList& items) { m_items = items; }
    // Called with the text when the model refuses an edit.
    std::function<void(const QString&)> refused;

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList m_items;
    bool m_editable;
};

// A number from 0 to 100 drawn as a progress bar; nothing for -1.
class ProgressDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The display times offered for a picture: 1 to 10, 15 to 60 in steps of 5
// and 120 seconds, each followed by " sec".
QStringList DisplayTimeItems();

} // namespace vx
