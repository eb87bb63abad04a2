/*
 * Lists the shows found under a root folder and lets the user choose among them. ShowList stores
 * the mode and has FillList read the shows into m_shows, from which showItems builds the rows;
 * sorting reorders m_shows and builds them again. The root must be set before ShowList, and the
 * choice is read after its modal loop has returned.
 */
#include "composer/OpenForm.h"

#include "common/Language.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

TOpenForm::TOpenForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OpenForm"));
    setWindowTitle(LangText(4202));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    DoLabel = new QLabel(this);
    DoLabel->setObjectName(QStringLiteral("DoLabel"));
    DoLabel->setWordWrap(true);
    OpenListBox = new QListWidget(this);
    OpenListBox->setObjectName(QStringLiteral("OpenListBox"));
    layout->addWidget(DoLabel);
    layout->addWidget(OpenListBox, 1);
    auto* buttons = new QHBoxLayout;
    AdvGlowButton1 = new QPushButton(LangText(614), this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    OpenBitBtn = new QPushButton(LangText(4200), this);
    OpenBitBtn->setObjectName(QStringLiteral("OpenBitBtn"));
    OpenBitBtn->setDefault(true);
    BitBtn2 = new QPushButton(LangText(4201), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(AdvGlowButton1);
    buttons->addStretch(1);
    buttons->addWidget(OpenBitBtn);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);

    connect(OpenBitBtn, &QPushButton::clicked, this, &TOpenForm::OpenBitBtnClick);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        OpenListBox->setSelectionMode(QAbstractItemView::SingleSelection);
        done(QDialog::Rejected);
    });
    connect(AdvGlowButton1, &QPushButton::clicked, this, &TOpenForm::SortClick);
    connect(OpenListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        // In the multiple mode a double click with Ctrl can leave nothing selected; without this
        // test it would bring up the message about an empty choice.
        if (!OpenListBox->selectedItems().isEmpty()) {
            OpenBitBtnClick();
        }
    });
}

int TOpenForm::ShowList(int mode)
{
    FMode = mode;
    FillList();
    return exec();
}

void TOpenForm::FillList()
{
    HourglassGuard hourglass;
    OpenListBox->setSelectionMode(
        FMode == 1 ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    DoLabel->setText(LangText(FMode == 1 ? 4205 : 4203));
    OpenBitBtn->setText(LangText(FMode == 1 ? 4206 : 4204));
    m_shows = ListShows(m_showsRoot);
    showItems();
}

void TOpenForm::showItems()
{
    OpenListBox->clear();
    for (const ShowListItem& show : m_shows) {
        auto* item = new QListWidgetItem(show.text(), OpenListBox);
        item->setData(Qt::UserRole, show.folder);
    }
}

// Walks the rows from top to bottom because selectedItems() promises no order.
QStringList TOpenForm::selectedFolders() const
{
    QStringList folders;
    for (int i = 0; i < OpenListBox->count(); ++i) {
        if (OpenListBox->item(i)->isSelected()) {
            folders << OpenListBox->item(i)->data(Qt::UserRole).toString();
        }
    }
    return folders;
}

// Keeps the dialog open when nothing is selected. FSelectedFolder changes only on a confirmed
// choice, so after a cancel it still holds the earlier value.
void TOpenForm::OpenBitBtnClick()
{
    const QStringList folders = selectedFolders();
    if (folders.isEmpty()) {
        Prompter::current().showMessage(LangText(10026));
        return;
    }
    FSelectedFolder = folders.first();
    accept();
}

// Switches between the two orders: the first click sorts by title, the next by folder. Rebuilding
// the rows drops the current selection.
void TOpenForm::SortClick()
{
    FSortByTitle = !FSortByTitle;
    if (FSortByTitle) {
        SortShowsByTitle(m_shows);
    } else {
        SortShowsByFolder(m_shows);
    }
    showItems();
}

void TOpenForm::keyPressEvent(QKeyEvent* event)
{
    // Without a help handler F1 goes on to QDialog like other keys.
    if (event->key() == Qt::Key_F1 && OpenHelp) {
        OpenHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vx
