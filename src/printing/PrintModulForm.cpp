/*
 * Runs the dialog in which pictures are chosen, ordered and given texts, and then printed, put
 * into an album or prepared for a mail. ShowPrintModule takes the caller's options, opens the
 * session, shows the panel for the chosen kind and runs the dialog modally. Controls write what
 * the user does into m_session, which holds the state that layouts and mails are made from;
 * m_filling marks grid and font changes made by the program, so that their handlers do not write
 * them back. A grid row number is also the index of its picture in the session, so both must
 * change together. PrintBitBtnClick leads to runLayout or PrepareMail, and closing goes through
 * done, which saves the settings and empties grid and session.
 */
#include "printing/PrintModulForm.h"

#include "common/Colors.h"
#include "common/Convert.h"
#include "common/FileError.h"
#include "common/PathUtils.h"
#include "imaging/PictureFile.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "printing/PrintLayout.h"
#include "printing/PrintModulTexts.h"
#include "printing/PrintTexts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

namespace vx {

namespace {

// The values are the column numbers of GalleryNextGrid, so their order is the order on screen.
// NxTextColumn3 is hidden and holds the thumbnail's path, GText holds the text the user can edit,
// and NxTextColumn4 the picture's name.
enum Column { GThumb = 0, NxCheckBoxColumn1 = 1, NxTextColumn3 = 2, GText = 3, NxTextColumn4 = 4 };

} // namespace

// The controls are made first, because every later line of the constructor works on them. What is
// set here holds until ShowPrintModule picks a kind and reads the stored settings.
TPrintModulForm::TPrintModulForm(const QString& dataFolder, QWidget* parent)
    : QDialog(parent)
    , m_session(dataFolder)
{
    setObjectName(QStringLiteral("PrintModulForm"));
    createControls();
    // Creation: the 9 x 13 list of all pictures, middle-sized mail pictures.
    SizeGroupBox->hide();
    RadioButton9_13->setChecked(true);
    showOptionGroups(QStringLiteral("LISTE"));
    AlleRadioButton->setChecked(true);
    // setChecked does not emit clicked, the signal these buttons are connected through, so the
    // handler is called by hand. It also hides the size group again, which showOptionGroups has
    // just shown, because the checked format is not the free one.
    AlleRadioButtonClick();
    MiddleRadioButton->setChecked(true);
    setMailSize(MiddleRadioButton);
    applyTexts();
}

TPrintModulForm::~TPrintModulForm() = default;

QString TPrintModulForm::text(int id) const
{
    return PrintModulText(FLanguageIndex, id);
}

// Builds the whole window in code and connects it to the session. The connections come after the
// controls they use, and several start values are set after their connection so that they reach
// the session by the same way as a user's change.
void TPrintModulForm::createControls()
{
    resize(980, 701);
    // Returns the widget with its own type, so that it can be created, named and assigned in one
    // statement. The object name is more than a label: applyTexts finds the widget for a caption
    // by it, so renaming one here loses its caption.
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    auto* outer = new QVBoxLayout(this);
    HeadlineLabel = named(new QLabel(this), "HeadlineLabel");
    QFont bold = HeadlineLabel->font();
    bold.setBold(true);
    // The headline is 1.6 times the dialog's font size; a 10 point font gives 16 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    HeadlineLabel->setFont(bold);
    outer->addWidget(HeadlineLabel);

    auto* middle = new QHBoxLayout;
    outer->addLayout(middle, 1);
    auto* left = new QVBoxLayout;
    middle->addLayout(left);

    // Print panel.
    PrintPanel = named(new QWidget(this), "PrintPanel");
    PrintPanel->setAutoFillBackground(true);
    auto* printLayout = new QVBoxLayout(PrintPanel);
    GroupBox2 = named(new QGroupBox(PrintPanel), "GroupBox2");
    auto* modeLayout = new QVBoxLayout(GroupBox2);
    AlleRadioButton = named(new QRadioButton(GroupBox2), "AlleRadioButton");
    RadioButton4 = named(new QRadioButton(GroupBox2), "RadioButton4");
    ThumbRadioButton = named(new QRadioButton(GroupBox2), "ThumbRadioButton");
    for (QRadioButton* b : { AlleRadioButton, RadioButton4, ThumbRadioButton }) {
        modeLayout->addWidget(b);
    }
    printLayout->addWidget(GroupBox2);

    FormatAnpassungGroupBox = named(new QGroupBox(PrintPanel), "FormatAnpassungGroupBox");
    auto* formatLayout = new QGridLayout(FormatAnpassungGroupBox);
    RadioButton9_13 = named(new QRadioButton(FormatAnpassungGroupBox), "RadioButton9_13");
    RadioButton10_15 = named(new QRadioButton(FormatAnpassungGroupBox), "RadioButton10_15");
    RadioButton13_18 = named(new QRadioButton(FormatAnpassungGroupBox), "RadioButton13_18");
    DINA4RadioButton = named(new QRadioButton(FormatAnpassungGroupBox), "DINA4RadioButton");
    DINA5RadioButton = named(new QRadioButton(FormatAnpassungGroupBox), "DINA5RadioButton");
    RadioButton_Frei = named(new QRadioButton(FormatAnpassungGroupBox), "RadioButton_Frei");
    formatLayout->addWidget(RadioButton9_13, 0, 0);
    formatLayout->addWidget(RadioButton10_15, 1, 0);
    formatLayout->addWidget(RadioButton13_18, 2, 0);
    formatLayout->addWidget(DINA4RadioButton, 0, 1);
    formatLayout->addWidget(DINA5RadioButton, 1, 1);
    formatLayout->addWidget(RadioButton_Frei, 2, 1);
    printLayout->addWidget(FormatAnpassungGroupBox);

    FotoCardGroupBox = named(new QGroupBox(PrintPanel), "FotoCardGroupBox");
    auto* cardLayout = new QVBoxLayout(FotoCardGroupBox);
    RadioButton11 = named(new QRadioButton(FotoCardGroupBox), "RadioButton11");
    RadioButton12 = named(new QRadioButton(FotoCardGroupBox), "RadioButton12");
    RadioButton13 = named(new QRadioButton(FotoCardGroupBox), "RadioButton13");
    for (QRadioButton* b : { RadioButton11, RadioButton12, RadioButton13 }) {
        cardLayout->addWidget(b);
    }
    // One card format has to be checked from the start, because RadioButton4Click applies
    // whichever of the three is checked and would choose none otherwise.
    RadioButton11->setChecked(true);
    printLayout->addWidget(FotoCardGroupBox);

    SizeGroupBox = named(new QGroupBox(PrintPanel), "SizeGroupBox");
    auto* sizeLayout = new QVBoxLayout(SizeGroupBox);
    Label1 = named(new QLabel(SizeGroupBox), "Label1");
    Label1->setWordWrap(true);
    Edit1 = named(new QLineEdit(SizeGroupBox), "Edit1");
    sizeLayout->addWidget(Label1);
    sizeLayout->addWidget(Edit1);
    printLayout->addWidget(SizeGroupBox);

    TextGroupBox = named(new QGroupBox(PrintPanel), "TextGroupBox");
    auto* textLayout = new QVBoxLayout(TextGroupBox);
    DateiNameCheckBox = named(new QCheckBox(TextGroupBox), "DateiNameCheckBox");
    FusszeileCheckBox = named(new QCheckBox(TextGroupBox), "FusszeileCheckBox");
    TextCheckBox = named(new QCheckBox(TextGroupBox), "TextCheckBox");
    TextBitBtn = named(new QPushButton(TextGroupBox), "TextBitBtn");
    for (QWidget* w :
        std::initializer_list<QWidget*> { DateiNameCheckBox, FusszeileCheckBox, TextCheckBox, TextBitBtn }) {
        textLayout->addWidget(w);
    }
    printLayout->addWidget(TextGroupBox);
    CenterGroupBox = named(new QGroupBox(PrintPanel), "CenterGroupBox");
    auto* centerLayout = new QVBoxLayout(CenterGroupBox);
    CenterCheckBox = named(new QCheckBox(CenterGroupBox), "CenterCheckBox");
    centerLayout->addWidget(CenterCheckBox);
    printLayout->addWidget(CenterGroupBox);
    printLayout->addStretch(1);
    left->addWidget(PrintPanel, 1);

    // Photo album panel.
    PhotoalbumPanel = named(new QWidget(this), "PhotoalbumPanel");
    PhotoalbumPanel->setAutoFillBackground(true);
    auto* albumLayout = new QVBoxLayout(PhotoalbumPanel);
    // Builds one set of font controls and stores them in the members passed by reference. It takes
    // three grid rows from row on: the font list, then label, slider and size field, then the
    // colour button and its sample. The title passes row 1 and fills rows 1 to 3; the picture
    // texts pass row 2 and fill rows 2 to 4.
    auto fontRow = [&](QGroupBox* box, QFontComboBox*& combo, QLabel*& label, QSlider*& bar, QLineEdit*& edit,
                       QPushButton*& colour, QLabel*& panel, const char* comboName, const char* labelName,
                       const char* barName, const char* editName, const char* colourName,
                       const char* panelName, int most, QGridLayout* grid, int row) {
        combo = named(new QFontComboBox(box), comboName);
        label = named(new QLabel(box), labelName);
        bar = named(new QSlider(Qt::Horizontal, box), barName);
        // The slider's range is the only limit on font sizes in this dialog. A typed size is
        // limited by passing it through the slider, as fontSizeTyped does.
        bar->setRange(PrintSession::kSmallestFontSize, most);
        edit = named(new QLineEdit(box), editName);
        edit->setMaximumWidth(40);
        colour = named(new QPushButton(box), colourName);
        panel = named(new QLabel(box), panelName);
        panel->setAutoFillBackground(true);
        panel->setMinimumWidth(150);
        grid->addWidget(combo, row, 0, 1, 3);
        grid->addWidget(label, row + 1, 0);
        grid->addWidget(bar, row + 1, 1);
        grid->addWidget(edit, row + 1, 2);
        grid->addWidget(colour, row + 2, 0);
        grid->addWidget(panel, row + 2, 1, 1, 2);
    };
    TitelGroupBox = named(new QGroupBox(PhotoalbumPanel), "TitelGroupBox");
    auto* titleGrid = new QGridLayout(TitelGroupBox);
    TitleEdit = named(new QLineEdit(TitelGroupBox), "TitleEdit");
    TitleEdit->setMaxLength(PrintSession::kMostLineLength);
    titleGrid->addWidget(TitleEdit, 0, 0, 1, 3);
    fontRow(TitelGroupBox, NxFontComboBox2, Label2, FontSizeTrackBar2, Edit2, BitBtn3, ColorPanel2,
        "NxFontComboBox2", "Label2", "FontSizeTrackBar2", "Edit2", "BitBtn3", "ColorPanel2",
        PrintSession::kLargestTitleFontSize, titleGrid, 1);
    albumLayout->addWidget(TitelGroupBox);
    TextPhotoalbumGroupBox = named(new QGroupBox(PhotoalbumPanel), "TextPhotoalbumGroupBox");
    auto* albumTextGrid = new QGridLayout(TextPhotoalbumGroupBox);
    FusszeilePhotoalbumCheckBox = named(new QCheckBox(TextPhotoalbumGroupBox), "FusszeilePhotoalbumCheckBox");
    TextPhotoAlbumCheckBox = named(new QCheckBox(TextPhotoalbumGroupBox), "TextPhotoAlbumCheckBox");
    TextPhotoalbumBitBtn = named(new QPushButton(TextPhotoalbumGroupBox), "TextPhotoalbumBitBtn");
    albumTextGrid->addWidget(FusszeilePhotoalbumCheckBox, 0, 0, 1, 3);
    albumTextGrid->addWidget(TextPhotoAlbumCheckBox, 1, 0, 1, 2);
    albumTextGrid->addWidget(TextPhotoalbumBitBtn, 1, 2);
    fontRow(TextPhotoalbumGroupBox, NxFontComboBox1, Label3, FontSizeTrackBar1, Edit3, BitBtn4, ColorPanel1,
        "NxFontComboBox1", "Label3", "FontSizeTrackBar1", "Edit3", "BitBtn4", "ColorPanel1",
        PrintSession::kLargestTextFontSize, albumTextGrid, 2);
    albumLayout->addWidget(TextPhotoalbumGroupBox);
    SchattenGroupBox = named(new QGroupBox(PhotoalbumPanel), "SchattenGroupBox");
    auto* shadowLayout = new QVBoxLayout(SchattenGroupBox);
    ShadowCheckBox = named(new QCheckBox(SchattenGroupBox), "ShadowCheckBox");
    // The box starts from the session's own value. ShowPrintModule later copies the box back into
    // the session when it opens the album.
    ShadowCheckBox->setChecked(m_session.settings.shadow);
    shadowLayout->addWidget(ShadowCheckBox);
    albumLayout->addWidget(SchattenGroupBox);
    GroupBox3 = named(new QGroupBox(PhotoalbumPanel), "GroupBox3");
    auto* backgroundLayout = new QHBoxLayout(GroupBox3);
    BitBtn5 = named(new QPushButton(GroupBox3), "BitBtn5");
    BitBtn6 = named(new QPushButton(GroupBox3), "BitBtn6");
    LabelBKG = named(new QLabel(GroupBox3), "LabelBKG");
    backgroundLayout->addWidget(BitBtn5);
    backgroundLayout->addWidget(BitBtn6);
    backgroundLayout->addWidget(LabelBKG, 1);
    albumLayout->addWidget(GroupBox3);
    albumLayout->addStretch(1);
    left->addWidget(PhotoalbumPanel, 1);

    // E-mail panel.
    EmailPanel = named(new QWidget(this), "EmailPanel");
    EmailPanel->setAutoFillBackground(true);
    auto* mailLayout = new QVBoxLayout(EmailPanel);
    GroupBox1 = named(new QGroupBox(EmailPanel), "GroupBox1");
    auto* recipientLayout = new QVBoxLayout(GroupBox1);
    EmailEdit = named(new QLineEdit(GroupBox1), "EmailEdit");
    EmailEdit->setMaxLength(PrintSession::kMostLineLength);
    recipientLayout->addWidget(EmailEdit);
    mailLayout->addWidget(GroupBox1);
    PicSizeGroupBox = named(new QGroupBox(EmailPanel), "PicSizeGroupBox");
    auto* picSizeLayout = new QVBoxLayout(PicSizeGroupBox);
    BigRadioButton = named(new QRadioButton(PicSizeGroupBox), "BigRadioButton");
    MiddleRadioButton = named(new QRadioButton(PicSizeGroupBox), "MiddleRadioButton");
    SmallRadioButton = named(new QRadioButton(PicSizeGroupBox), "SmallRadioButton");
    OriginalRadioButton = named(new QRadioButton(PicSizeGroupBox), "OriginalRadioButton");
    for (QRadioButton* b : { BigRadioButton, MiddleRadioButton, SmallRadioButton, OriginalRadioButton }) {
        picSizeLayout->addWidget(b);
        // clicked comes only from the user, so readPrintSettings can check these buttons without
        // choosing a size again. The button is captured by value because the loop variable is gone
        // when the signal arrives.
        connect(b, &QRadioButton::clicked, this, [this, b] { setMailSize(b); });
    }
    mailLayout->addWidget(PicSizeGroupBox);
    mailLayout->addStretch(1);
    left->addWidget(EmailPanel, 1);

    PrintBitBtn = named(new QPushButton(this), "PrintBitBtn");
    PrintBitBtn->setMinimumHeight(36);
    left->addWidget(PrintBitBtn);

    // The grid with its commands.
    auto* right = new QVBoxLayout;
    middle->addLayout(right, 1);
    auto* commands = new QHBoxLayout;
    BitBtn1 = named(new QPushButton(this), "BitBtn1");
    BitBtn2 = named(new QPushButton(this), "BitBtn2");
    UpGalleryBitBtn = named(new QPushButton(this), "UpGalleryBitBtn");
    DownGalleryBitBtn = named(new QPushButton(this), "DownGalleryBitBtn");
    for (QPushButton* b : { BitBtn1, BitBtn2, UpGalleryBitBtn, DownGalleryBitBtn }) {
        commands->addWidget(b);
    }
    right->addLayout(commands);
    // The five columns are those of the Column enum; a column added there needs a place here, in
    // the header labels of applyTexts and in fillGrid.
    GalleryNextGrid = named(new QTableWidget(0, 5, this), "GalleryNextGrid");
    GalleryNextGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    GalleryNextGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The icon size is the one fillGrid fits the thumbnails into. The row height of 81 leaves 6
    // pixels around a full 75 pixel picture.
    GalleryNextGrid->setIconSize(QSize(75, 75));
    GalleryNextGrid->verticalHeader()->setDefaultSectionSize(81);
    GalleryNextGrid->verticalHeader()->hide();
    GalleryNextGrid->setColumnWidth(GThumb, 85);
    GalleryNextGrid->setColumnWidth(NxCheckBoxColumn1, 30);
    GalleryNextGrid->setColumnHidden(NxTextColumn3, true);
    GalleryNextGrid->setColumnWidth(GText, 220);
    GalleryNextGrid->horizontalHeader()->setStretchLastSection(true);
    GalleryNextGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
        | QAbstractItemView::EditKeyPressed);
    right->addWidget(GalleryNextGrid, 1);
    // Mouse events of an item view arrive at its viewport and not at the view, so the filter that
    // moves rows by dragging has to sit there.
    GalleryNextGrid->viewport()->installEventFilter(this);

    auto* bottom = new QHBoxLayout;
    ProgressBar1 = named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressLabel = named(new QLabel(this), "ProgressLabel");
    ProgressLabel->setMinimumWidth(40);
    AbortBitBtn = named(new QPushButton(this), "AbortBitBtn");
    bottom->addWidget(ProgressBar1, 1);
    bottom->addWidget(ProgressLabel);
    bottom->addStretch(0);
    bottom->addWidget(AbortBitBtn);
    outer->addLayout(bottom);

    // Buttons in a QDialog are auto-default ones, and Enter would press one of them. This turns
    // that off and leaves Enter to keyPressEvent. It runs after the last button is made, because
    // it reaches only children that exist by now.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
    }

    // Print mode and formats.
    auto* modes = new QButtonGroup(this);
    modes->addButton(AlleRadioButton);
    modes->addButton(RadioButton4);
    modes->addButton(ThumbRadioButton);
    connect(AlleRadioButton, &QRadioButton::clicked, this, &TPrintModulForm::AlleRadioButtonClick);
    connect(RadioButton4, &QRadioButton::clicked, this, &TPrintModulForm::RadioButton4Click);
    connect(ThumbRadioButton, &QRadioButton::clicked, this, [this] {
        // The overview of small pictures has no format of its own to choose, so the mode is set
        // directly and only the matching options are shown.
        m_session.FPrintMode = 2;
        showOptionGroups(QStringLiteral("THUMB"));
    });
    for (QRadioButton* b : { RadioButton9_13, RadioButton10_15, RadioButton13_18, DINA4RadioButton,
             DINA5RadioButton, RadioButton_Frei }) {
        // The same handler serves all six formats; the captured button tells it which one was
        // clicked.
        connect(b, &QRadioButton::clicked, this, [this, b] { applyFormat(b); });
    }
    for (QRadioButton* b : { RadioButton11, RadioButton12, RadioButton13 }) {
        connect(b, &QRadioButton::clicked, this, [this, b] { applyCardFormat(b); });
    }
    connect(Edit1, &QLineEdit::textChanged, this, &TPrintModulForm::Edit1Change);

    // Options.
    connect(
        DateiNameCheckBox, &QCheckBox::clicked, this, [this](bool on) { m_session.settings.printFileNames = on; });
    // The print panel and the album panel each have a footer box for the same setting. The box
    // clicked last decides, and ShowPrintModule takes the value from the box of the panel it
    // opens. The two text boxes below work in the same way.
    connect(FusszeileCheckBox, &QCheckBox::clicked, this, [this](bool on) { m_session.settings.printFooter = on; });
    connect(FusszeilePhotoalbumCheckBox, &QCheckBox::clicked, this,
        [this](bool on) { m_session.settings.printFooter = on; });
    connect(TextCheckBox, &QCheckBox::clicked, this, [this](bool on) { m_session.settings.printTexts = on; });
    connect(
        TextPhotoAlbumCheckBox, &QCheckBox::clicked, this, [this](bool on) { m_session.settings.printTexts = on; });
    connect(ShadowCheckBox, &QCheckBox::clicked, this, [this](bool on) { m_session.settings.shadow = on; });
    // The boxes and fields below are also set by the program; the session
    // follows every change.
    connect(CenterCheckBox, &QCheckBox::toggled, this, [this](bool on) { m_session.settings.centerImages = on; });
    connect(EmailEdit, &QLineEdit::textChanged, this,
        [this](const QString& typed) { m_session.settings.email = typed; });
    connect(TitleEdit, &QLineEdit::textChanged, this,
        [this](const QString& typed) { m_session.album.title = typed; });
    for (QCheckBox* c : { DateiNameCheckBox, FusszeileCheckBox, TextCheckBox, FusszeilePhotoalbumCheckBox,
             TextPhotoAlbumCheckBox }) {
        // These boxes are connected through clicked, so checking them here does not change the
        // session. ShowPrintModule copies the values for the print and album panels.
        c->setChecked(true);
    }
    const auto showTextHelp = [this] { Prompter::current().showMessage(text(16)); };
    connect(TextBitBtn, &QPushButton::clicked, this, showTextHelp);
    connect(TextPhotoalbumBitBtn, &QPushButton::clicked, this, showTextHelp);

    // Album fonts and background.
    connect(NxFontComboBox2, &QFontComboBox::currentTextChanged, this, [this](const QString& name) {
        // While m_filling is set, readAlbumSettings is putting the session's font into the list,
        // and the change must not be written back over the stored name.
        if (!m_filling) {
            m_session.album.titleFont.name = name;
        }
    });
    connect(NxFontComboBox1, &QFontComboBox::currentTextChanged, this, [this](const QString& name) {
        if (!m_filling) {
            m_session.album.textFont.name = name;
        }
    });
    // The slider leads: its value goes to the session and from there into the size field. This
    // handler does not look at m_filling, so when a stored size outside the range moves the
    // slider, the limited size replaces it in the session.
    connect(FontSizeTrackBar2, &QSlider::valueChanged, this, [this](int size) {
        m_session.album.titleFont.size = size;
        // The field is left alone when it already shows the size. Setting it does not start
        // fontSizeTyped, because editingFinished comes from the user's typing and not from
        // setText.
        if (Edit2->text() != QString::number(size)) {
            Edit2->setText(QString::number(size));
        }
    });
    connect(FontSizeTrackBar1, &QSlider::valueChanged, this, [this](int size) {
        m_session.album.textFont.size = size;
        if (Edit3->text() != QString::number(size)) {
            Edit3->setText(QString::number(size));
        }
    });
    // Reacts when editing ends, by Enter or by leaving the field, so a half-typed number such as
    // the 1 of 14 does not move the slider.
    connect(Edit2, &QLineEdit::editingFinished, this, [this] { fontSizeTyped(Edit2, FontSizeTrackBar2); });
    connect(Edit3, &QLineEdit::editingFinished, this, [this] { fontSizeTyped(Edit3, FontSizeTrackBar1); });
    // Set after the connections above, so that the change of the slider also fills the size field
    // and the session.
    FontSizeTrackBar2->setValue(14);
    FontSizeTrackBar1->setValue(12);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { chooseColour(true); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { chooseColour(false); });
    connect(BitBtn5, &QPushButton::clicked, this, [this] {
        // A reference into the session, so the assignment below stores the choice. The file dialog
        // starts in the folder of the present background, or without a folder when there is none.
        QString& background = m_session.album.backgroundImage;
        const QString folder = background.isEmpty() ? QString() : QFileInfo(background).absolutePath();
        const QStringList chosen = Prompter::current().chooseFilesToOpen(
            GroupBox3->title(), folder, QStringLiteral("*.bmp *.jpg *.jpeg (*.bmp *.jpg *.jpeg)"), false);
        // A cancelled choice gives an empty list and leaves the present background as it is.
        if (!chosen.isEmpty()) {
            background = chosen.first();
            LabelBKG->setText(QFileInfo(background).fileName());
        }
    });
    connect(BitBtn6, &QPushButton::clicked, this, [this] {
        // An empty path stands for an album without a background picture.
        m_session.album.backgroundImage.clear();
        LabelBKG->clear();
    });

    // Grid commands.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        for (int row = 0; row < GalleryNextGrid->rowCount(); ++row) {
            // The session is not called here: changing the check state raises itemChanged, and
            // that handler marks the picture.
            GalleryNextGrid->item(row, NxCheckBoxColumn1)->setCheckState(Qt::Checked);
        }
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        for (int row = 0; row < GalleryNextGrid->rowCount(); ++row) {
            GalleryNextGrid->item(row, NxCheckBoxColumn1)->setCheckState(Qt::Unchecked);
        }
    });
    connect(UpGalleryBitBtn, &QPushButton::clicked, this, &TPrintModulForm::UpGalleryBitBtnClick);
    connect(DownGalleryBitBtn, &QPushButton::clicked, this, &TPrintModulForm::DownGalleryBitBtnClick);
    connect(GalleryNextGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // fillGrid, moveRow and storeRowText change items themselves. Without this test, each of
        // those changes would be taken for the user's and sent to the session again.
        if (m_filling) {
            return;
        }
        if (item->column() == NxCheckBoxColumn1) {
            // The row is passed on as the picture's index, which holds only while the grid and the
            // session keep the same order.
            m_session.setMarked(item->row(), item->checkState() == Qt::Checked);
        } else if (item->column() == GText) {
            storeRowText(item->row());
        }
    });

    connect(PrintBitBtn, &QPushButton::clicked, this, &TPrintModulForm::PrintBitBtnClick);
    connect(AbortBitBtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    // The three panels take the same place and width.
    for (QWidget* panel : std::initializer_list<QWidget*> { PrintPanel, PhotoalbumPanel, EmailPanel }) {
        // Only one panel is shown at a time, so the fixed width keeps the grid beside it from
        // jumping between the kinds. All stay hidden until ShowPrintModule picks one.
        panel->setFixedWidth(300);
        panel->hide();
    }
    ProgressBar1->hide();
}

// Puts the captions of the current language on the widgets, found by their object names. It runs
// again at each opening because the caller may have changed the language; texts that depend on the
// kind, such as the heading, are set after it.
void TPrintModulForm::applyTexts()
{
    for (const PrintModulCaption& c : PrintModulCaptions()) {
        QWidget* widget = findChild<QWidget*>(QString::fromLatin1(c.name));
        // A caption whose widget is not found is passed over, so an entry without a control does
        // no harm.
        if (!widget) {
            continue;
        }
        const QString translated = textForLanguage(FLanguageIndex, c.texts);
        // A caption without a translation falls back to the German text, so no control is left
        // blank for that reason.
        const QString caption = translated.isEmpty() ? c.texts.german : translated;
        if (auto* box = qobject_cast<QGroupBox*>(widget)) {
            box->setTitle(caption);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->setText(caption);
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setText(caption);
        }
    }
    // One label for each of the five columns; only the text column has a caption.
    GalleryNextGrid->setHorizontalHeaderLabels({ QString(), QString(), QString(), text(6), QString() });
}

// Opens the dialog for one job and returns when it has closed. The order counts: the options and
// the language come first, then the session is opened with them, then the kind sets its mode and
// start values, and only then are the stored settings read and the grid filled.
void TPrintModulForm::ShowPrintModule(int Kind, bool TextsEnabled, const QString& PrintWorkFolder,
    const QString& ProductName, bool ShowGradients, const QColor& GradientStartColor,
    const QColor& GradientEndColor, int LanguageIndex)
{
    FKind = Kind;
    FTextsEnabled = TextsEnabled;
    FPrintWorkFolder = withTrailingSlash(PrintWorkFolder);
    FProductName = ProductName;
    FShowGradients = ShowGradients;
    FGradientStartColor = GradientStartColor;
    FGradientEndColor = GradientEndColor;
    // An index outside 1 to 5 is ignored and the language already set stays; with 0 or 6, an
    // earlier choice of 2 remains 2.
    if (LanguageIndex >= 1 && LanguageIndex <= 5) {
        FLanguageIndex = LanguageIndex;
    }
    m_session.open(FPrintWorkFolder, FProductName, FLanguageIndex);
    PrintPanel->hide();
    PhotoalbumPanel->hide();
    EmailPanel->hide();
    // Cleared at each opening, so that a true value afterwards means a mail was prepared this time
    // and not in an earlier opening.
    FMailPrepared = false;
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    ProgressLabel->clear();
    applyTexts();

    QString heading;
    // Each kind sets a print mode, which PrintBitBtnClick and the session go by: 3 for the album,
    // 4 for the mail, and 0 for a print. Within a print, the user can still change to 2 for small
    // pictures or 5 for photo cards.
    switch (FKind) {
    case 1:
        m_session.FPrintMode = 3;
        heading = text(2);
        PhotoalbumPanel->show();
        // The album reads its own boxes, because the print panel has others for the same settings.
        // File names have no box in the album, so they are switched off here.
        m_session.settings.shadow = ShadowCheckBox->isChecked();
        m_session.settings.printTexts = TextPhotoAlbumCheckBox->isChecked();
        m_session.settings.printFooter = FusszeilePhotoalbumCheckBox->isChecked();
        m_session.settings.printFileNames = false;
        DateiNameCheckBox->setChecked(false);
        PrintBitBtn->setText(text(1));
        break;
    case 2:
        m_session.FPrintMode = 4;
        heading = text(4);
        EmailPanel->show();
        PrintBitBtn->setText(text(5));
        break;
    default:
        m_session.FPrintMode = 0;
        RadioButton9_13->setChecked(true);
        // Called by hand because setChecked alone does not reach the click handler. It makes the
        // session take the 9 x 13 format that the button now shows.
        applyFormat(RadioButton9_13);
        heading = text(0);
        PrintPanel->show();
        m_session.settings.printTexts = TextCheckBox->isChecked();
        m_session.settings.printFileNames = DateiNameCheckBox->isChecked();
        m_session.settings.printFooter = FusszeileCheckBox->isChecked();
        PrintBitBtn->setText(text(1));
        break;
    }
    HeadlineLabel->setText(heading);
    // Comes after the switch, so the values set there are the starting point and stored settings,
    // when there are some, set the boxes last.
    readPrintSettings();

    GalleryNextGrid->setColumnHidden(GText, !FTextsEnabled);
    TextBitBtn->setVisible(FTextsEnabled && FKind == 0 && TextCheckBox->isVisible());
    TextPhotoalbumBitBtn->setVisible(FTextsEnabled);
    TextGroupBox->setMinimumHeight(FTextsEnabled ? 112 : 80);
    TextPhotoalbumGroupBox->setMinimumHeight(FTextsEnabled ? 225 : 80);

    // The mailed pictures of an earlier opening go.
    m_session.clearSendMailFolder();

    setWindowTitle(heading);
    // Called directly and before the modal loop, so the colours, the grid and the album fields are
    // ready when the window appears.
    FormShow();
    ExecModal(this);
}

// Tints the panels and fills what depends on this opening. The grid is filled before the album
// settings are read.
void TPrintModulForm::FormShow()
{
    QPalette tinted = palette();
    if (FShowGradients) {
        const QList<ColorRef> stops { qColorToColorRef(FGradientStartColor),
            qColorToColorRef(FGradientEndColor) };
        // A panel gets one flat colour instead of a gradient of its own: the colour the window's
        // gradient has at the panel's top edge. The height is taken as at least 2, so a window
        // without height still gives a usable range.
        const QColor panel = colorRefToQColor(GradientColorAt(stops, PrintPanel->y(), std::max(2, height())));
        tinted.setColor(QPalette::Window, panel);
    }
    for (QWidget* w : std::initializer_list<QWidget*> { PrintPanel, PhotoalbumPanel, EmailPanel }) {
        // Without gradients the panels do not paint a background and the window's own shows
        // through.
        w->setAutoFillBackground(FShowGradients);
        w->setPalette(tinted);
    }
    fillGrid();
    readAlbumSettings();
    update();
}

// Rebuilds the grid from FPictureList. The session gets the list first and the rows are made from
// the session's pictures in their order, so row 0 is picture 0. m_filling is set throughout, as
// each new item would otherwise be taken for a change by the user.
void TPrintModulForm::fillGrid()
{
    m_filling = true;
    GalleryNextGrid->setRowCount(0);
    m_session.setPictures(FPictureList);
    for (const PrintItem& item : m_session.pictures()) {
        const int row = GalleryNextGrid->rowCount();
        GalleryNextGrid->insertRow(row);
        auto* picture = new QTableWidgetItem;
        picture->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        if (!item.thumbnail.isEmpty() && QFileInfo::exists(item.thumbnail)) {
            // A bad thumbnail must not end the loop: m_filling would stay set, and the grid would
            // then ignore every mark and text the user enters.
            try {
                picture->setIcon(QIcon(QPixmap::fromImage(loadPictureFitted(item.thumbnail, QSize(75, 75)))));
            } catch (const std::exception&) {
                // A thumbnail that cannot be read leaves the cell empty.
            }
        }
        GalleryNextGrid->setItem(row, GThumb, picture);
        auto* mark = new QTableWidgetItem;
        mark->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        mark->setCheckState(item.marked ? Qt::Checked : Qt::Unchecked);
        GalleryNextGrid->setItem(row, NxCheckBoxColumn1, mark);
        // The path goes into the hidden column and so moves along with its row.
        GalleryNextGrid->setItem(row, NxTextColumn3, new QTableWidgetItem(item.thumbnail));
        auto* textItem = new QTableWidgetItem(item.text);
        // Without texts the cell can still be selected but not edited. The column is hidden then
        // as well.
        textItem->setFlags(FTextsEnabled ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                         : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GalleryNextGrid->setItem(row, GText, textItem);
        auto* nameItem = new QTableWidgetItem(item.name);
        nameItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GalleryNextGrid->setItem(row, NxTextColumn4, nameItem);
    }
    m_filling = false;
}

// Has the session read the album's settings and shows them. m_filling holds back the font lists
// only; the title field and the sliders still run their handlers, which write the same title and
// the slider's size to the session.
void TPrintModulForm::readAlbumSettings()
{
    m_session.readAlbumSettings();
    m_filling = true;
    TitleEdit->setText(m_session.album.title);
    NxFontComboBox2->setCurrentText(m_session.album.titleFont.name);
    FontSizeTrackBar2->setValue(m_session.album.titleFont.size);
    // Set here as well, because the slider sends no signal when it already stood at this size. The
    // size is read from the session again, after the slider may have limited it.
    Edit2->setText(QString::number(m_session.album.titleFont.size));
    NxFontComboBox1->setCurrentText(m_session.album.textFont.name);
    FontSizeTrackBar1->setValue(m_session.album.textFont.size);
    Edit3->setText(QString::number(m_session.album.textFont.size));
    const QString& background = m_session.album.backgroundImage;
    LabelBKG->setText(background.isEmpty() ? QString() : QFileInfo(background).fileName());
    paintColourPanel(ColorPanel2, m_session.album.titleFont.colour);
    paintColourPanel(ColorPanel1, m_session.album.textFont.colour);
    m_filling = false;
}

// Shows a font colour as the panel's background with its RGB values written on it. The writing
// takes the inverted colour to stand out from the background. Stored text that is no colour is
// shown as black, since fontColour replaces it.
void TPrintModulForm::paintColourPanel(QLabel* panel, const QString& hex)
{
    const ColorRef colour = fontColour(hex);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, colorRefToQColor(colour));
    p.setColor(QPalette::WindowText, colorRefToQColor(InvertColor(colour)));
    panel->setPalette(p);
    panel->setText(AppendRgbText(QString(), colour));
}

void TPrintModulForm::chooseColour(bool title)
{
    // A reference into the session: title picks which of the two fonts is changed, and the
    // assignment further down stores the new colour there.
    QString& hex = title ? m_session.album.titleFont.colour : m_session.album.textFont.colour;
    const std::optional<QColor> chosen = Prompter::current().chooseColor(
        colorRefToQColor(fontColour(hex)), (title ? BitBtn3 : BitBtn4)->text());
    // A cancelled choice leaves both the stored colour and the panel as they were.
    if (!chosen) {
        return;
    }
    hex = RgbColorToHex(qColorToColorRef(*chosen));
    paintColourPanel(title ? ColorPanel2 : ColorPanel1, hex);
}

// Takes over a size typed by hand. Text that is no whole number, an empty field included, becomes
// 12 in both the field and the slider; a number beyond the slider's range becomes the nearest end
// of it.
void TPrintModulForm::fontSizeTyped(QLineEdit* edit, QSlider* bar)
{
    bool ok = false;
    const int size = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        edit->setText(QStringLiteral("12"));
        bar->setValue(12);
        return;
    }
    bar->setValue(size);
    // The field is written from the slider and not from the typed number. If the slider already
    // stood at its upper end and a larger number is typed, its value does not change and no signal
    // comes to correct the field.
    edit->setText(QString::number(bar->value()));
}

// The one place that ties the four mail buttons to their sizes. Both directions use it:
// readPrintSettings goes from the stored size to the button, and setMailSize from the button to
// the size.
std::vector<std::pair<QRadioButton*, MailPictures>> TPrintModulForm::mailButtons() const
{
    return { { BigRadioButton, MailPictures::Big }, { MiddleRadioButton, MailPictures::Middle },
        { SmallRadioButton, MailPictures::Small }, { OriginalRadioButton, MailPictures::Original } };
}

// Shows the stored settings in the controls. When the session has none to read, the controls and
// the session keep what they had.
void TPrintModulForm::readPrintSettings()
{
    if (!m_session.readPrintSettings()) {
        return;
    }
    // Qt refuses to uncheck the checked button of an exclusive set, so each button leaves the set
    // while it is unchecked and returns to it afterwards. For MailPictures::None all four end up
    // unchecked; for Small only SmallRadioButton is checked.
    for (const auto& [button, choice] : mailButtons()) {
        const bool on = m_session.settings.mailPictures == choice;
        // Unchecking one button leaves the others as they are.
        button->setAutoExclusive(on);
        button->setChecked(on);
        button->setAutoExclusive(true);
    }
    // This field sends its change back to the session, which already holds the same address. The
    // check boxes below that listen to clicked stay silent.
    EmailEdit->setText(m_session.settings.email);
    DateiNameCheckBox->setChecked(m_session.settings.printFileNames);
    CenterCheckBox->setChecked(m_session.settings.centerImages);
    // Both panels show the same setting, so both boxes are set whichever panel is open. The text
    // boxes are handled alike.
    FusszeileCheckBox->setChecked(m_session.settings.printFooter);
    FusszeilePhotoalbumCheckBox->setChecked(m_session.settings.printFooter);
    TextCheckBox->setChecked(m_session.settings.printTexts);
    TextPhotoAlbumCheckBox->setChecked(m_session.settings.printTexts);
    ShadowCheckBox->setChecked(m_session.settings.shadow);
}

// A failed save is reported and then let go. done calls this first, so the dialog still closes
// when the settings cannot be written.
void TPrintModulForm::writeSettings()
{
    try {
        m_session.writeSettings();
    } catch (const FileError& e) {
        Prompter::current().showMessage(text(20) + QLatin1Char('\n') + QString::fromLocal8Bit(e.what()));
    }
}

// Passes an edited text to the session, then compares the cell with what the session kept. A file
// error is shown but does not end the method, so the cell matches the session in that case too.
void TPrintModulForm::storeRowText(int row)
{
    QTableWidgetItem* item = GalleryNextGrid->item(row, GText);
    try {
        m_session.setText(row, item->text());
    } catch (const FileError& e) {
        Prompter::current().showMessage(text(20) + QLatin1Char('\n') + QString::fromLocal8Bit(e.what()));
    }
    // A text beyond the longest kept is cut in the grid as well.
    const QString kept = m_session.pictures().at(std::size_t(row)).text;
    if (item->text() != kept) {
        // Setting the cell raises itemChanged, which would call this method again for the same
        // row.
        m_filling = true;
        item->setText(kept);
        m_filling = false;
    }
}

// Shows the options that belong to one print mode. Everything is hidden first, so each mode names
// only what it needs and nothing of the former mode is left over.
void TPrintModulForm::showOptionGroups(const QString& mode)
{
    for (QWidget* w : std::initializer_list<QWidget*> { SizeGroupBox, TextCheckBox, TextBitBtn,
             FotoCardGroupBox, FormatAnpassungGroupBox, CenterGroupBox, TextGroupBox }) {
        w->hide();
    }
    // The size group is shown here for every list format. Callers follow up with applyFormat,
    // which hides it again unless the free format is chosen, so that order must be kept.
    if (mode == QLatin1String("LISTE")) {
        for (QWidget* w : std::initializer_list<QWidget*> {
                 TextGroupBox, FormatAnpassungGroupBox, CenterGroupBox, SizeGroupBox, TextCheckBox }) {
            w->show();
        }
        TextBitBtn->setVisible(FKind == 0 && FTextsEnabled);
    } else if (mode == QLatin1String("FOTOCARDS")) {
        FotoCardGroupBox->show();
    } else if (mode == QLatin1String("THUMB")) {
        // TextCheckBox and TextBitBtn stay hidden inside the group, which leaves the boxes for
        // file names and footer.
        TextGroupBox->show();
    }
}

// Passes the chosen list format to the session. The size group is hidden for the fixed formats and
// shown again only for the free one, whose width comes from Edit1.
void TPrintModulForm::applyFormat(QRadioButton* button)
{
    SizeGroupBox->hide();
    if (button == RadioButton_Frei) {
        SizeGroupBox->show();
        // The text goes on as typed, even when it is no usable width. PrintBitBtnClick looks at
        // FFreeSizeInvalid and refuses to print then.
        m_session.chooseListFormat(ListFormat::Free, Edit1->text());
        return;
    }
    const std::pair<QRadioButton*, ListFormat> formats[] = { { RadioButton9_13, ListFormat::Format9x13 },
        { RadioButton10_15, ListFormat::Format10x15 }, { RadioButton13_18, ListFormat::Format13x18 },
        { DINA4RadioButton, ListFormat::DinA4 }, { DINA5RadioButton, ListFormat::DinA5 } };
    for (const auto& [formatButton, format] : formats) {
        if (formatButton == button) {
            m_session.chooseListFormat(format);
        }
    }
}

// Passes the chosen card format to the session. The last branch takes RadioButton13, and would
// take any other button as well, so a fourth card format needs its own test.
void TPrintModulForm::applyCardFormat(QRadioButton* button)
{
    SizeGroupBox->hide();
    if (button == RadioButton11) {
        m_session.chooseCardFormat(CardFormat::Card9x13);
    } else if (button == RadioButton12) {
        m_session.chooseCardFormat(CardFormat::Card10x15);
    } else {
        m_session.chooseCardFormat(CardFormat::Card13x18);
    }
}

// Returns to the list formats and applies the one that is still checked, so a format chosen before
// a change to cards or small pictures comes back. The groups are shown first because applyFormat
// then decides about the size group.
void TPrintModulForm::AlleRadioButtonClick()
{
    showOptionGroups(QStringLiteral("LISTE"));
    for (QRadioButton* b : { RadioButton9_13, RadioButton10_15, RadioButton13_18, DINA4RadioButton,
             DINA5RadioButton, RadioButton_Frei }) {
        if (b->isChecked()) {
            applyFormat(b);
        }
    }
}

// Changes to photo cards and applies the card format that is checked, for the session must get a
// card size even if the user clicks none of the three.
void TPrintModulForm::RadioButton4Click()
{
    m_session.FPrintMode = 5;
    for (QRadioButton* b : { RadioButton11, RadioButton12, RadioButton13 }) {
        if (b->isChecked()) {
            applyCardFormat(b);
        }
    }
    showOptionGroups(QStringLiteral("FOTOCARDS"));
}

// Runs at every keystroke, so the width may be unfinished or empty in between. The user hears of a
// bad width only when printing starts.
void TPrintModulForm::Edit1Change()
{
    m_session.setFreeWidth(Edit1->text());
}

// Looks the button up in the table of mailButtons; a button that is not in it changes nothing.
void TPrintModulForm::setMailSize(QRadioButton* button)
{
    for (const auto& [sizeButton, choice] : mailButtons()) {
        if (sizeButton == button) {
            m_session.chooseMailPictures(choice);
        }
    }
}

// Moves one picture to position to, counted in the finished order, in the session and in the grid
// alike. With A B C D, moving 1 to 3 removes B and inserts it behind D, giving A C D B; moving 3
// to 1 gives A D B C. Both rows must exist.
void TPrintModulForm::moveRow(int from, int to)
{
    m_session.movePicture(from, to);
    m_filling = true;
    QList<QTableWidgetItem*> items;
    for (int column = 0; column < GalleryNextGrid->columnCount(); ++column) {
        // takeItem hands the items over to this method. Left in the row, they would be deleted
        // with it by removeRow.
        items.append(GalleryNextGrid->takeItem(from, column));
    }
    GalleryNextGrid->removeRow(from);
    GalleryNextGrid->insertRow(to);
    for (int column = 0; column < items.size(); ++column) {
        GalleryNextGrid->setItem(to, column, items[column]);
    }
    // The moved row is selected, so repeated clicks on the up or down button keep moving the same
    // picture.
    GalleryNextGrid->selectRow(to);
    m_filling = false;
}

void TPrintModulForm::UpGalleryBitBtnClick()
{
    const QModelIndexList selected = GalleryNextGrid->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        Prompter::current().showMessage(text(17));
        return;
    }
    const int row = selected.first().row();
    const int count = GalleryNextGrid->rowCount();
    // The first row goes round to the end: of five rows, row 0 moves to 4, while row 3 moves to 2.
    moveRow(row, row == 0 ? count - 1 : row - 1);
}

void TPrintModulForm::DownGalleryBitBtnClick()
{
    const QModelIndexList selected = GalleryNextGrid->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        Prompter::current().showMessage(text(17));
        return;
    }
    const int row = selected.first().row();
    const int count = GalleryNextGrid->rowCount();
    // The last row goes round to the top: of five rows, row 4 moves to 0, while row 1 moves to 2.
    moveRow(row, row == count - 1 ? 0 : row + 1);
}

// Starts the job from the print button or the Enter key. The checks run before any work begins,
// and each one that fails shows its message and leaves the dialog open: no jobs, then for a mail
// the address, then for a list in free format the width.
void TPrintModulForm::PrintBitBtnClick()
{
    const QStringList jobs = jobList();
    if (jobs.isEmpty()) {
        Prompter::current().showMessage(text(7));
        return;
    }
    if (m_session.FPrintMode == 4) {
        const QString address = m_session.settings.email.trimmed();
        if (!IsValidEmailAddress(address)) {
            Prompter::current().showMessage(text(9));
            return;
        }
        PrepareMail(jobs);
        return;
    }
    // Only a list in the free format uses the typed width. A bad value left in Edit1 does not stop
    // a fixed format, an album, cards or small pictures.
    if (m_session.FPrintMode == 0 && AlleRadioButton->isChecked() && RadioButton_Frei->isChecked()
        && m_session.FFreeSizeInvalid) {
        Prompter::current().showMessage(text(15));
        return;
    }
    runLayout(jobs);
}

// Makes the layout for the current mode, runs it and shows its preview. The layout belongs to this
// method and ends with it, which also ends the progress connection.
void TPrintModulForm::runLayout(const QStringList& jobs)
{
    const std::unique_ptr<PrintLayout> layout = m_session.makeLayout(jobs);
    Report& report = layout->QuickRep();
    report.StartColor = FGradientStartColor;
    report.EndColor = FGradientEndColor;
    ProgressBar1->setValue(0);
    ProgressLabel->clear();
    ProgressBar1->show();
    connect(layout.get(), &PrintLayout::printProgress, this, [this](int percent) {
        ProgressBar1->setValue(percent);
        ProgressLabel->setText(QString::number(percent) + QLatin1Char('%'));
        // The pages are made in this thread without returning to the event loop, so an ordinary
        // update would not show until the end. repaint draws at once.
        ProgressBar1->repaint();
        ProgressLabel->repaint();
    });
    {
        HourglassGuard hourglass;
        // The result is not needed, because Preview has already told the user when nothing could
        // be shown.
        layout->Preview(this, FPrinterDialogs);
    }
    ProgressBar1->hide();
    ProgressLabel->clear();
}

// Prepares the mail with its pictures and closes the dialog as accepted; the mail itself goes out
// later through SendMail. On a failure the reason is shown, false is returned and the dialog stays
// open for another try.
bool TPrintModulForm::PrepareMail(const QStringList& jobs)
{
    HourglassGuard hourglass;
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ProgressBar1->repaint();
    QString error;
    const bool prepared = m_session.prepareMail(
        jobs,
        [this](int percent) {
            ProgressBar1->setValue(percent);
            // Drawn at once, since no events are handled while the pictures are being prepared.
            ProgressBar1->repaint();
        },
        &error);
    if (!prepared) {
        ProgressBar1->hide();
        Prompter::current().showMessage(text(19) + QLatin1Char('\n') + error);
        return false;
    }
    FMailPrepared = true;
    writeSettings();
    // The mail is taken over before done, which empties the session's pictures.
    FillMailComponent(true);
    done(QDialog::Accepted);
    return true;
}

void TPrintModulForm::FillMailComponent(bool ShowDialog)
{
    // The mail program always shows the mail before it goes.
    Q_UNUSED(ShowDialog);
    AFQuickMail2 = m_session.mail();
}

// Hands over the mail that FillMailComponent stored, so PrepareMail has to succeed first. Every
// result other than Sent counts as false. The vx:: is needed because this method hides the free
// function of the same name.
bool TPrintModulForm::SendMail()
{
    return vx::SendMail(AFQuickMail2, text(18), FMailLauncher) == MailResult::Sent;
}

// Draws the window's gradient from top to bottom. The child widgets paint themselves afterwards
// and lie on top of it.
void TPrintModulForm::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!FShowGradients) {
        return;
    }
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, FGradientStartColor);
    gradient.setColorAt(1, FGradientEndColor);
    painter.fillRect(rect(), gradient);
}

// Decides what Enter and Escape do in the dialog; other keys go on to QDialog.
void TPrintModulForm::keyPressEvent(QKeyEvent* event)
{
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf includes the editor that opens inside a cell. A key the grid leaves unused ends
    // here, so Enter after typing a text does not start a print and Escape does not close the
    // dialog.
    const bool inGrid = focus && (focus == GalleryNextGrid || GalleryNextGrid->isAncestorOf(focus));
    if (inGrid) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        PrintBitBtnClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(event);
}

// Lets the user drag a row to another place. A press of the left button remembers the row, and the
// release moves it to the row under the mouse. The press is passed on, so selecting, checking and
// editing work as usual.
bool TPrintModulForm::eventFilter(QObject* watched, QEvent* event)
{
    if (GalleryNextGrid && watched == GalleryNextGrid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // rowAt gives -1 where there is no row, and other buttons set -1 too; in both cases
            // the release that follows is ignored.
            m_dragRow = mouse->button() == Qt::LeftButton
                ? GalleryNextGrid->rowAt(mouse->position().toPoint().y())
                : -1;
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragRow >= 0) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            int target = GalleryNextGrid->rowAt(mouse->position().toPoint().y());
            if (target < 0) {
                target = GalleryNextGrid->rowCount() - 1; // below the last row
            }
            const int from = m_dragRow;
            // Forgotten before the move, so that a further release without a new press moves
            // nothing.
            m_dragRow = -1;
            // A plain click ends on the row where it began and is passed on to the grid. The
            // second test covers a grid that has lost rows since the press.
            if (target != from && from < GalleryNextGrid->rowCount()) {
                moveRow(from, target);
                // A release that moved a row is used up here and does not reach the grid.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The abort button, Escape and a prepared mail all close through here, so the settings are saved
// even when the user cancels.
void TPrintModulForm::done(int result)
{
    // Saved first, while the session still holds its pictures.
    writeSettings();
    QDialog::done(result);
    // The rows and the session's pictures go together, since a row number stands for a picture.
    // fillGrid builds both anew at the next opening.
    GalleryNextGrid->setRowCount(0);
    m_session.clearPictures();
}

} // namespace vx
