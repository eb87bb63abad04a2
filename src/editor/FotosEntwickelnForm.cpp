/*
 * Lets the user mark and reorder pictures in a list and hands the marked ones, in list order, to
 * the ordering program. The first showing turns FPictureList into grid rows through FormShow(), so
 * the public fields must be filled before that. From then on the grid holds the state: the tick,
 * the file name and the order the user makes by dragging rows in TOrderGrid. PrintBitBtnClick()
 * reads the grid, puts the marked files into a temporary folder, writes a list of their paths,
 * starts the program with it and closes the dialog.
 */
#include "editor/FotosEntwickelnForm.h"

#include "common/FileError.h"
#include "common/Folders.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureWriter.h"
#include "platform/CompanionPrograms.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"

#include <QBoxLayout>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTemporaryDir>

namespace vx {

namespace {

// The values are the grid's column numbers, so their order must match the four columns that
// TOrderGrid makes. NxTextColumn3 holds the thumbnail path and is hidden; NxTextColumn4 holds the
// file name that PrintBitBtnClick() reads back.
enum Column { GThumb, NxCheckBoxColumn1, NxTextColumn3, NxTextColumn4 };

// The fixed picture beside the list: a stack of prints.
QPixmap printsPicture()
{
    QPixmap pixmap(492, 481);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = { QColor(70, 130, 180), QColor(230, 160, 40), QColor(90, 160, 90) };
    for (int i = 0; i < 3; ++i) {
        p.save();
        p.translate(246, 240);
        // The origin is now the middle of the pixmap, so a print turns about its own centre: by
        // -12, 0 and 12 degrees for i = 0, 1 and 2. Later prints cover earlier ones.
        p.rotate(-12 + 12 * i);
        p.setPen(QPen(QColor(120, 120, 120), 2));
        p.setBrush(Qt::white);
        p.drawRect(-150, -110, 300, 220);
        p.fillRect(-136, -96, 272, 170, colours[i]);
        p.setBrush(QColor(250, 240, 200));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(80, -50), 22, 22);
        p.setBrush(colours[i].darker(160));
        p.drawPolygon(QPolygonF(
            { QPointF(-136, 74), QPointF(-40, -20), QPointF(40, 40), QPointF(90, 0), QPointF(136, 74) }));
        p.restore();
    }
    return pixmap;
}

} // namespace

TOrderGrid::TOrderGrid(QWidget* parent)
    : QTableWidget(0, 4, parent)
{
    setDragDropMode(QAbstractItemView::InternalMove);
    setDragDropOverwriteMode(false);
    setDropIndicatorShown(true);
    setDefaultDropAction(Qt::MoveAction);
}

void TOrderGrid::moveRow(int from, int to)
{
    // `to` counts the places between rows before the move, so from and from + 1 both mean the
    // place the row already has. A `from` of -1, which currentRow() gives without a current cell,
    // ends here too.
    if (from < 0 || from >= rowCount() || to < 0 || to > rowCount() || to == from || to == from + 1) {
        return;
    }
    QList<QTableWidgetItem*> cells;
    for (int column = 0; column < columnCount(); ++column) {
        // takeItem() passes ownership of the cell to this method until setItem() gives it back; an
        // item left in the grid would be deleted by removeRow().
        cells << takeItem(from, column);
    }
    const int height = rowHeight(from);
    removeRow(from);
    // Taking the row out moves the rows below it up by one. With rows A B C D, from 0 and to 3,
    // the removal leaves B C D, the row goes in at 2 and the result is B C A D: A stands before D,
    // as asked.
    const int row = to > from ? to - 1 : to;
    insertRow(row);
    setRowHeight(row, height);
    for (int column = 0; column < columnCount(); ++column) {
        setItem(row, column, cells[column]);
    }
    selectRow(row);
}

// Handles the drop with moveRow() instead of the base class, so a row keeps its items, its tick
// and its height. A drop that comes from another widget is refused.
void TOrderGrid::dropEvent(QDropEvent* event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    int to = rowAt(at.y());
    // rowAt() gives -1 below the last row, which means a drop at the end. Otherwise the half of
    // the row under the mouse decides: in the upper half of row 2 the target is 2, in the lower
    // half 3.
    if (to < 0) {
        to = rowCount();
    } else if (at.y() > visualRect(model()->index(to, 0)).center().y()) {
        ++to;
    }
    moveRow(currentRow(), to);
    // The rows are moved here; the view must not remove the dragged one.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void TImagenew::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    Q_EMIT OnMouseEnter();
}

void TImagenew::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    Q_EMIT OnMouseLeave();
}

TFotosEntwickelnForm::TFotosEntwickelnForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FotosEntwickelnForm"));
    FProgramFolder = Folders::instance().programDir();
    FTempFolder = Folders::instance().tempDir();
    auto* outer = new QVBoxLayout(this);
    HeadingLabel = new QLabel(
        QStringLiteral("Entwicklung von Fotoabzügen, Fotogeschenken, Poster, Tassen. Fototextielen etc."),
        this);
    HeadingLabel->setObjectName(QStringLiteral("HeadingLabel"));
    QFont heading = HeadingLabel->font();
    heading.setBold(true);
    heading.setPointSize(heading.pointSize() + 3);
    HeadingLabel->setFont(heading);
    // The label paints its Window brush only with this set; FormShow() relies on it for the
    // gradient.
    HeadingLabel->setAutoFillBackground(true);
    outer->addWidget(HeadingLabel);
    InstructionLabel = new QLabel(QStringLiteral("Wählen Sie die Fotos zum Entwicken aus"), this);
    InstructionLabel->setObjectName(QStringLiteral("InstructionLabel"));
    outer->addWidget(InstructionLabel);
    auto* middle = new QHBoxLayout;
    outer->addLayout(middle, 1);
    GalleryNextGrid = new TOrderGrid(this);
    GalleryNextGrid->setObjectName(QStringLiteral("GalleryNextGrid"));
    GalleryNextGrid->horizontalHeader()->hide();
    GalleryNextGrid->verticalHeader()->hide();
    GalleryNextGrid->setColumnHidden(NxTextColumn3, true);
    GalleryNextGrid->setColumnWidth(GThumb, 75);
    GalleryNextGrid->setColumnWidth(NxCheckBoxColumn1, 30);
    GalleryNextGrid->horizontalHeader()->setStretchLastSection(true);
    GalleryNextGrid->setIconSize(QSize(70, 70));
    GalleryNextGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    GalleryNextGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GalleryNextGrid->setMinimumWidth(360);
    middle->addWidget(GalleryNextGrid, 1);
    Imagenew1 = new TImagenew(this);
    Imagenew1->setObjectName(QStringLiteral("Imagenew1"));
    Imagenew1->setFixedSize(492, 481);
    Imagenew1->setPixmap(printsPicture());
    middle->addWidget(Imagenew1);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("Alle markieren"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Alle unmarkieren"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    PrintBitBtn = new QPushButton(QStringLiteral("Fotos entwicken"), this);
    PrintBitBtn->setObjectName(QStringLiteral("PrintBitBtn"));
    AbortBitBtn = new QPushButton(QStringLiteral("Schließen"), this);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    buttons->addWidget(PrintBitBtn);
    buttons->addWidget(AbortBitBtn);
    outer->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFotosEntwickelnForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFotosEntwickelnForm::BitBtn2Click);
    connect(PrintBitBtn, &QPushButton::clicked, this, &TFotosEntwickelnForm::PrintBitBtnClick);
    connect(AbortBitBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the grid at the first showing only, so hiding and showing the dialog again keeps the
// user's ticks and row order.
void TFotosEntwickelnForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        FormShow();
    }
}

void TFotosEntwickelnForm::FormShow()
{
    // Set here and not in showEvent(), so that a direct call of FormShow() before the dialog is
    // shown is not repeated by the first showing.
    m_shown = true;
    setWindowTitle(FProductName);
    const QColor start = FGradientStartColor.isValid() ? FGradientStartColor : QColor(Qt::white);
    const QColor end = FGradientEndColor.isValid() ? FGradientEndColor : start;
    QPalette palette = HeadingLabel->palette();
    if (FShowGradients) {
        QLinearGradient gradient(0, 0, 0, 40);
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        palette.setBrush(QPalette::Window, QBrush(gradient));
    } else {
        palette.setBrush(QPalette::Window, this->palette().brush(QPalette::Window));
    }
    HeadingLabel->setPalette(palette);

    // Emptying the grid first lets the method run again without doubling rows; ticks and a dragged
    // order are lost by that.
    GalleryNextGrid->setRowCount(0);
    for (const QString& line : FPictureList) {
        // A line "t/1.png|holiday.jpg" gives the thumbnail path t/1.png and the name holiday.jpg.
        // Without a "|" the name is empty.
        const QString thumb = line.section(QLatin1Char('|'), 0, 0).trimmed();
        const QString name = line.section(QLatin1Char('|'), 1, 1).trimmed();
        const int row = GalleryNextGrid->rowCount();
        GalleryNextGrid->insertRow(row);
        GalleryNextGrid->setRowHeight(row, 75);
        auto* picture = new QTableWidgetItem;
        try {
            picture->setIcon(QIcon(QPixmap::fromImage(loadPictureFitted(thumb, QSize(70, 70)))));
        } catch (const FileError&) {
            // A thumbnail that cannot be read leaves the cell empty.
        }
        GalleryNextGrid->setItem(row, GThumb, picture);
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        mark->setCheckState(Qt::Unchecked);
        GalleryNextGrid->setItem(row, NxCheckBoxColumn1, mark);
        GalleryNextGrid->setItem(row, NxTextColumn3, new QTableWidgetItem(thumb));
        GalleryNextGrid->setItem(row, NxTextColumn4, new QTableWidgetItem(name));
    }
}

bool TFotosEntwickelnForm::isMarked(int row) const
{
    const QTableWidgetItem* mark = GalleryNextGrid->item(row, NxCheckBoxColumn1);
    return mark && mark->checkState() == Qt::Checked;
}

void TFotosEntwickelnForm::setMarked(int row, bool marked)
{
    if (QTableWidgetItem* mark = GalleryNextGrid->item(row, NxCheckBoxColumn1)) {
        mark->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
    }
}

void TFotosEntwickelnForm::BitBtn1Click()
{
    for (int row = 0; row < GalleryNextGrid->rowCount(); ++row) {
        setMarked(row, true);
    }
}

void TFotosEntwickelnForm::BitBtn2Click()
{
    for (int row = 0; row < GalleryNextGrid->rowCount(); ++row) {
        setMarked(row, false);
    }
}

void TFotosEntwickelnForm::PrintBitBtnClick()
{
    // Names are gathered from top to bottom, so the order made by dragging becomes the order in
    // the list file.
    QStringList marked;
    for (int row = 0; row < GalleryNextGrid->rowCount(); ++row) {
        if (isMarked(row)) {
            marked << GalleryNextGrid->item(row, NxTextColumn4)->text();
        }
    }
    if (marked.isEmpty()) {
        Prompter::current().showMessage(
            QStringLiteral("Bitte markieren Sie zuerst Bilder zum entwickeln mit der Maus!"));
        return;
    }
    // A folder of our own (mode 0700) that nobody else can prepare or read;
    // it goes with everything in it once the ordering program is done.
    QTemporaryDir order(FTempFolder + QStringLiteral("KalvondraXXXXXX"));
    // The folder could not be made. The dialog stays open, so the user can try again.
    if (!order.isValid()) {
        Prompter::current().messageBox(order.errorString(), QString(), Ok, PromptIcon::Error);
        return;
    }
    const QString folder = order.path() + QLatin1Char('/');
    QStringList list;
    QStringList failed;
    {
        HourglassGuard hourglass;
        for (const QString& name : marked) {
            // Joined without a separator, so FCopiesFolder must end in one.
            const QString source = FCopiesFolder + name;
            const QString target = folder + name;
            try {
                if (isBitmapFile(source)) {
                    // An edited working copy holds BMP data: the order gets a JPEG.
                    savePicture(loadPicture(source), target, SaveFormat::Jpeg422);
                } else {
                    // QFile::copy() does not overwrite. When two marked rows carry the same name,
                    // the second finds the first one's file here, and without the removal its copy
                    // would fail.
                    QFile::remove(target);
                    if (!QFile::copy(source, target)) {
                        throw FileError(source, QStringLiteral("cannot be copied"));
                    }
                }
                list << target;
            } catch (const FileError& error) {
                // One failed picture does not stop the others; its reason is kept for the single
                // warning after the loop.
                failed << error.path() + QStringLiteral(": ") + error.reason();
            }
        }
    }
    if (!failed.isEmpty()) {
        Prompter::current().messageBox(
            QStringLiteral("Diese Bilder konnten nicht übergeben werden:\n") + failed.join(QLatin1Char('\n')),
            QString(), Ok, PromptIcon::Warning);
    }
    if (list.isEmpty()) {
        return;
    }
    const QString listFile = folder + QStringLiteral("pixum.txt");
    QSaveFile file(listFile);
    // The steps run in this order and stop at the first failure, whose reason errorString() then
    // gives. The list holds one path per line in UTF-8, with a line break after the last.
    // QSaveFile puts it in place only at commit(), so a half-written list does not appear under
    // its name.
    if (!file.open(QIODevice::WriteOnly)
        || file.write((list.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !file.commit()) {
        Prompter::current().messageBox(
            listFile + QStringLiteral(": ") + file.errorString(), QString(), Ok, PromptIcon::Error);
        return;
    }
    hide();
    if (!RunPhotoOrdering(FProgramFolder, listFile, FProductName).started) {
        Prompter::current().messageBox(
            QStringLiteral("Kalvondra.exe not found!"), QString(), Ok, PromptIcon::None);
    }
    done(QDialog::Accepted);
    if (QWidget* editor = parentWidget()) {
        editor->raise();
        editor->activateWindow();
    }
}

} // namespace vx
