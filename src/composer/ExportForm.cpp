/*
 * Builds a dialog with a checkable list of shows and hands back the folder names of the ticked
 * ones. The shows root and the open show must be set before the dialog appears, because each show
 * event rebuilds the list from them. The ticks live only in the list items, so the caller reads
 * them through checkedFolders() after the dialog is accepted.
 */
#include "composer/ExportForm.h"

#include "common/Language.h"
#include "platform/Prompter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vx {

TExportForm::TExportForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(LangText(2600));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    DoLabel = new QLabel(this);
    DoLabel->setObjectName(QStringLiteral("DoLabel"));
    DoLabel->setWordWrap(true);
    CheckListBox = new QListWidget(this);
    CheckListBox->setObjectName(QStringLiteral("CheckListBox"));
    OpenBitBtn = new QPushButton(LangText(2601), this);
    OpenBitBtn->setObjectName(QStringLiteral("OpenBitBtn"));
    OpenBitBtn->setDefault(true);
    CancelBitBtn = new QPushButton(LangText(4201), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    // Keeps Enter on OpenBitBtn even while this button has the focus.
    CancelBitBtn->setAutoDefault(false);
    layout->addWidget(DoLabel);
    layout->addWidget(CheckListBox, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OpenBitBtn);
    buttons->addWidget(CancelBitBtn);
    layout->addLayout(buttons);
    connect(OpenBitBtn, &QPushButton::clicked, this, &TExportForm::OpenBitBtnClick);
    connect(CancelBitBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TExportForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FillList();
}

void TExportForm::FillList()
{
    // Refilling drops earlier ticks; without the clear, a second showing would list each show
    // twice.
    CheckListBox->clear();
    for (const ShowListItem& show : ListShows(m_showsRoot)) {
        auto* item = new QListWidgetItem(show.text(), CheckListBox);
        // The folder travels with the row, so reading the ticks never depends on the displayed
        // text.
        item->setData(Qt::UserRole, show.folder);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Setting a state, even Unchecked, is what makes the check box appear.
        item->setCheckState(!m_openShow.isEmpty() && show.folder == m_openShow ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList TExportForm::checkedFolders() const
{
    QStringList folders;
    for (int i = 0; i < CheckListBox->count(); ++i) {
        if (CheckListBox->item(i)->checkState() == Qt::Checked) {
            folders << CheckListBox->item(i)->data(Qt::UserRole).toString();
        }
    }
    return folders;
}

void TExportForm::OpenBitBtnClick()
{
    if (checkedFolders().isEmpty()) {
        Prompter::current().showMessage(LangText(10029));
        return;
    }
    accept();
}

void TExportForm::keyPressEvent(QKeyEvent* event)
{
    // Without a help callback, F1 goes to QDialog like other keys, which also handles Esc and
    // Enter.
    if (event->key() == Qt::Key_F1 && OpenHelp) {
        OpenHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace vx
