/*
 * Lets the user set up, generate, preview and upload a web gallery. Execute stores the request,
 * FormShow loads the settings and fills the fields, and changes in the controls go straight into
 * Settings, which BitBtn1Click hands to the generator before it opens the preview. BitBtn2Click
 * opens an upload window that sends from the same work folder, so generating is locked while an
 * upload runs, and emptying the folder waits until that window is gone. The upload window can
 * outlast the closing of the dialog: it passes to the window below and comes back on the next
 * Execute.
 */
#include "composer/HTMLForm.h"

#include "common/Edition.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "composer/FTPForm.h"
#include "composer/GradientPage.h"
#include "composer/WebbroserForm.h"
#include "gallery/GalleryFolders.h"
#include "platform/DirectoryDialog.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "platform/ShellServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vx {

namespace {

// The dialog's background gradient, the one of the main window's settings page.
constexpr ColorRef kGradientStart = 16246494;
constexpr ColorRef kGradientEnd = 15051662;

// The tallest button picture the set panels show at full size.
constexpr int kButtonPictureHeight = 28;

// Builds a right-aligned field for a limited number of digits. The pattern also accepts blanks and
// an empty text, so the change handlers have to trim the text and skip an empty one before they
// convert it.
QLineEdit* numberEdit(const QString& name, int digits, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(digits);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*\\d{0,%1}\\s*").arg(digits)), edit));
    edit->setAlignment(Qt::AlignRight);
    // Wide enough for two zeros more than the limit plus 16 pixels: a 4-digit field gets the width
    // of "000000" and 16.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('0'))) + 16);
    return edit;
}

QFrame* colorPanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Plain);
    // The panel shows its colour through the palette's Window role, which is painted only with
    // auto fill on; paintColorPanels sets just that role.
    panel->setAutoFillBackground(true);
    panel->setMinimumSize(64, 24);
    panel->setCursor(Qt::PointingHandCursor);
    return panel;
}

QPushButton* namedButton(const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // then take the Enter key from BitBtn1, the default button.
    button->setAutoDefault(false);
    return button;
}

// The five pictures of a button set in a row.
QWidget* buttonSetPanel(int set, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    // Sets count from 0, the object names from 1: set 0 is Buttons1Panel.
    panel->setObjectName(QStringLiteral("Buttons%1Panel").arg(set + 1));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QList<QImage> pictures = GalleryButtonImages(set);
    for (const QImage& picture : pictures) {
        auto* label = new QLabel(panel);
        QImage shown = picture;
        if (shown.height() > kButtonPictureHeight) {
            shown = shown.scaledToHeight(kButtonPictureHeight, Qt::SmoothTransformation);
        }
        label->setPixmap(QPixmap::fromImage(shown));
        row->addWidget(label, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return panel;
}

} // namespace

THTMLForm::THTMLForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HTMLForm"));
    // Until Execute names the show: the program's name, never a bare title.
    setWindowTitle(ProductName());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    execModal = [](QDialog* dialog) { return dialog->exec(); };
    // An upload window left open as this dialog closes belongs to the window
    // below from then on: a hidden owner keeps nothing above anything, and a
    // click on the main window would bury it.
    connect(this, &QDialog::finished, this, [this] {
        if (parentWidget()) {
            giveUploadWindowTo(parentWidget()->window());
        }
    });
    // BitBtn3Click and uploadWindowGone append "*" to this path as it stands, so it has to end in
    // a separator; otherwise the mask would match neighbours whose names begin with the folder's
    // name.
    WorkFolder = GalleryWorkFolder(Folders::instance().tempDir());
    TemplateFolder = GalleryTemplateFolder(Folders::instance().tempDir());

    // Created before content, so content, the later sibling, lies above it.
    Gradient = new GradientPage(kGradientStart, kGradientEnd, this);
    Gradient->setObjectName(QStringLiteral("Gradient"));
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("Content"));

    Image1 = new QLabel(content);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    Image1->hide();

    Label16 = new QLabel(content);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setWordWrap(true);
    QFont heading = Label16->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    Label16->setFont(heading);

    GroupBox1 = new QGroupBox(content);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label5 = new QLabel(GroupBox1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label1 = new QLabel(GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(GroupBox1);
    Label2->setObjectName(QStringLiteral("Label2"));
    PicProRowMaskEdit = numberEdit(QStringLiteral("PicProRowMaskEdit"), 2, GroupBox1);
    SmallPicMaskEdit = numberEdit(QStringLiteral("SmallPicMaskEdit"), 4, GroupBox1);
    LargePicMaskEdit = numberEdit(QStringLiteral("LargePicMaskEdit"), 4, GroupBox1);
    TextCheckBox = new QCheckBox(GroupBox1);
    TextCheckBox->setObjectName(QStringLiteral("TextCheckBox"));
    FileNameCheckBox = new QCheckBox(GroupBox1);
    FileNameCheckBox->setObjectName(QStringLiteral("FileNameCheckBox"));
    RahmenCheckBox = new QCheckBox(GroupBox1);
    RahmenCheckBox->setObjectName(QStringLiteral("RahmenCheckBox"));
    PathEdit = new QLineEdit(GroupBox1);
    PathEdit->setObjectName(QStringLiteral("PathEdit"));
    PathEdit->setReadOnly(true);
    PathEdit->setMinimumWidth(280);
    PathAdvGlowButton = namedButton(QStringLiteral("PathAdvGlowButton"), GroupBox1);

    auto* grid1 = new QGridLayout(GroupBox1);
    grid1->setHorizontalSpacing(10);
    grid1->addWidget(Label5, 0, 0);
    grid1->addWidget(PicProRowMaskEdit, 0, 1, Qt::AlignLeft);
    grid1->addWidget(Label1, 1, 0);
    grid1->addWidget(SmallPicMaskEdit, 1, 1, Qt::AlignLeft);
    grid1->addWidget(Label2, 2, 0);
    grid1->addWidget(LargePicMaskEdit, 2, 1, Qt::AlignLeft);
    grid1->addWidget(TextCheckBox, 3, 0, 1, 3);
    grid1->addWidget(FileNameCheckBox, 4, 0, 1, 3);
    grid1->addWidget(RahmenCheckBox, 5, 0, 1, 3);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(PathEdit, 1);
    pathRow->addWidget(PathAdvGlowButton);
    grid1->addLayout(pathRow, 6, 0, 1, 3);
    grid1->setColumnStretch(2, 1);

    GroupBox2 = new QGroupBox(content);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    BKGColorButton = namedButton(QStringLiteral("BKGColorButton"), GroupBox2);
    TextcolorButton = namedButton(QStringLiteral("TextcolorButton"), GroupBox2);
    BKGColorPanel = colorPanel(QStringLiteral("BKGColorPanel"), GroupBox2);
    TextColorPanel = colorPanel(QStringLiteral("TextColorPanel"), GroupBox2);
    // A QFrame has no click signal, so eventFilter turns a release of the left button on a panel
    // into a call of the matching button's handler.
    BKGColorPanel->installEventFilter(this);
    TextColorPanel->installEventFilter(this);
    ComboBox1 = new QComboBox(GroupBox2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // An entry's index is the set number used in Settings.Buttons and ButtonPanels, so there have
    // to be kGalleryButtonSetCount entries.
    ComboBox1->addItems(
        { QStringLiteral("Buttons 1"), QStringLiteral("Buttons 2"), QStringLiteral("Buttons 3") });
    auto* grid2 = new QGridLayout(GroupBox2);
    grid2->setHorizontalSpacing(10);
    grid2->addWidget(BKGColorButton, 0, 0);
    grid2->addWidget(BKGColorPanel, 0, 1, Qt::AlignLeft);
    grid2->addWidget(TextcolorButton, 1, 0);
    grid2->addWidget(TextColorPanel, 1, 1, Qt::AlignLeft);
    grid2->addWidget(ComboBox1, 2, 0);
    for (int set = 0; set < kGalleryButtonSetCount; ++set) {
        QWidget* panel = buttonSetPanel(set, GroupBox2);
        ButtonPanels.append(panel);
        // The panels share one cell; ComboBox1Change shows the chosen one and hides the others.
        grid2->addWidget(panel, 2, 1, 1, 2);
    }
    grid2->setColumnStretch(2, 1);

    KonvertLabel = new QLabel(content);
    KonvertLabel->setObjectName(QStringLiteral("KonvertLabel"));
    ProgressBar1 = new QProgressBar(content);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    // The row keeps its height while the label and the bar are hidden.
    auto* progressHolder = new QWidget(content);
    progressHolder->setObjectName(QStringLiteral("ProgressHolder"));
    auto* progressRow = new QHBoxLayout(progressHolder);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->addWidget(KonvertLabel);
    progressRow->addWidget(ProgressBar1, 1);
    progressHolder->setMinimumHeight(ProgressBar1->sizeHint().height());
    KonvertLabel->hide();
    ProgressBar1->hide();

    BitBtn1 = namedButton(QStringLiteral("BitBtn1"), content);
    BitBtn2 = namedButton(QStringLiteral("BitBtn2"), content);
    BitBtn3 = namedButton(QStringLiteral("BitBtn3"), content);
    QFont step = BitBtn1->font();
    step.setBold(true);
    BitBtn1->setFont(step);
    BitBtn2->setFont(step);
    BitBtn1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addWidget(Label16);
    column->addWidget(GroupBox1);
    column->addWidget(GroupBox2);
    column->addWidget(progressHolder);
    column->addStretch(1);
    column->addLayout(buttons);
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(12);
    outer->addWidget(Image1, 0, Qt::AlignTop);
    outer->addLayout(column, 1);

    // The gradient lies behind the content in the same cell.
    auto* stack = new QGridLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(Gradient, 0, 0);
    stack->addWidget(content, 0, 0);
    stack->setSizeConstraint(QLayout::SetMinimumSize);

    // Captions.
    Label16->setText(LangText(3500));
    GroupBox1->setTitle(LangText(3501));
    Label5->setText(LangText(3502));
    Label1->setText(LangText(3503));
    Label2->setText(LangText(3504));
    TextCheckBox->setText(LangText(3505));
    FileNameCheckBox->setText(LangText(3506));
    RahmenCheckBox->setText(LangText(3507));
    GroupBox2->setTitle(LangText(3508));
    BKGColorButton->setText(LangText(3509));
    TextcolorButton->setText(LangText(3510));
    KonvertLabel->setText(LangText(3511));
    BitBtn1->setText(QStringLiteral("1. ") + LangText(3512));
    BitBtn2->setText(QStringLiteral("2. ") + LangText(3513));
    BitBtn3->setText(LangText(3514));
    PathAdvGlowButton->setText(LangText(3515));

    Preview = new TWebbroserForm(this);

    connect(BKGColorButton, &QPushButton::clicked, this, &THTMLForm::BKGColorButtonClick);
    connect(TextcolorButton, &QPushButton::clicked, this, &THTMLForm::TextcolorButtonClick);
    connect(PathAdvGlowButton, &QPushButton::clicked, this, &THTMLForm::PathAdvGlowButtonClick);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &THTMLForm::ComboBox1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &THTMLForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &THTMLForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &THTMLForm::BitBtn3Click);
    connect(TextCheckBox, &QCheckBox::toggled, this, [this](bool on) { Settings.TextVisible = on; });
    connect(FileNameCheckBox, &QCheckBox::toggled, this, [this](bool on) { Settings.FilenameVisible = on; });
    connect(RahmenCheckBox, &QCheckBox::toggled, this, [this](bool on) { Settings.ShapeVisible = on; });
    connect(PicProRowMaskEdit, &QLineEdit::textChanged, this, &THTMLForm::picProRowChanged);
    // A field emptied by the user keeps the last number in Settings. With 120 selected and
    // overtyped by 90, the value goes 120, 9, 90; deleting the text first puts no 0 in between.
    connect(SmallPicMaskEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_filling && !text.trimmed().isEmpty()) {
            Settings.SmallPicX = text.trimmed().toInt();
        }
    });
    connect(LargePicMaskEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_filling && !text.trimmed().isEmpty()) {
            Settings.LargePicX = text.trimmed().toInt();
        }
    });
    connect(PathEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_filling) {
            Settings.OutputPath = text;
        }
    });

    // addItems has already made index 0 current, so this emits no signal, and ComboBox1Change is
    // called by hand to hide the other panels.
    ComboBox1->setCurrentIndex(0);
    ComboBox1Change(0);
    showSettings();
}

THTMLForm::~THTMLForm()
{
    // The upload window goes first, while this dialog can still take its end.
    delete FtpWindow.data();
}

// Shows the dialog for one request and returns true only for an Accepted result; BitBtn3Click ends
// in reject, which gives false. The request is stored first because FormShow reads from it.
bool THTMLForm::Execute(const GalleryRequest& request)
{
    m_request = request;
    // Open again, the dialog owns the work folder once more: its own close
    // decides what becomes of it.
    m_emptyWhenUploadCloses = false;
    giveUploadWindowTo(this);
    setWindowTitle(request.productName + QStringLiteral(" - ") + request.title);
    FormShow();
    return execModal(this) == QDialog::Accepted;
}

void THTMLForm::FormShow()
{
    const QPixmap side(m_request.sidePicture);
    Image1->setPixmap(side);
    Image1->setVisible(!side.isNull());

    // Replaces what the last run left in Settings. The default path is applied to the loaded
    // values, so the loading has to come first, and showSettings after both.
    Settings = LoadGallerySettings(m_request.settingsFile, m_request.programFolder);
    ApplyDefaultOutputPath(Settings, Folders::instance().documentsDir());
    QDir().mkpath(WorkFolder);
    showSettings();

    Gradient->setVisible(m_request.gradient);
    // The order counts: the box colours depend on the boxes' positions, so the layout is activated
    // and the dialog sized before they are picked.
    if (layout()) {
        layout()->activate();
    }
    adjustSize();
    ApplyGradientColors();
}

void THTMLForm::showSettings()
{
    // setText fires textChanged, and the handlers would write the shown text back into Settings.
    // That need not be the stored value: a four-digit field cuts 12345 to 1234.
    m_filling = true;
    PathEdit->setText(Settings.OutputPath);
    PathEdit->setCursorPosition(0);
    LargePicMaskEdit->setText(QString::number(Settings.LargePicX));
    SmallPicMaskEdit->setText(QString::number(Settings.SmallPicX));
    PicProRowMaskEdit->setText(QString::number(Settings.PicProRow));
    m_filling = false;
    TextCheckBox->setChecked(Settings.TextVisible);
    FileNameCheckBox->setChecked(Settings.FilenameVisible);
    RahmenCheckBox->setChecked(Settings.ShapeVisible);
    // A stored number outside the sets is pulled to the nearest one, so -1 becomes 0. The combo
    // box emits nothing if it already stands there, hence the direct call of ComboBox1Change,
    // which also puts the corrected number into Settings.Buttons.
    const int set = qBound(0, Settings.Buttons, kGalleryButtonSetCount - 1);
    ComboBox1->setCurrentIndex(set);
    ComboBox1Change(set);
    paintColorPanels();
}

// Does for the two group boxes what GradientPage::blend does for widgets on the page. The boxes
// belong to content, not to Gradient, so blend's mapTo would lack its ancestor; measuring from the
// dialog gives the same height, as Gradient starts at the dialog's top.
void THTMLForm::ApplyGradientColors()
{
    for (QGroupBox* box : { GroupBox1, GroupBox2 }) {
        if (m_request.gradient) {
            QPalette palette = box->palette();
            const int top = box->mapTo(this, QPoint(0, 0)).y();
            palette.setColor(QPalette::Window, colorRefToQColor(Gradient->colorAt(top)));
            box->setPalette(palette);
            box->setAutoFillBackground(true);
        } else {
            // Undoes the colours of an earlier request that had the gradient.
            box->setPalette(QPalette());
            box->setAutoFillBackground(false);
        }
    }
}

void THTMLForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The gradient spans the whole height, so after a resize a box at the same place needs another
    // colour.
    ApplyGradientColors();
}

bool THTMLForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == BKGColorPanel) {
            BKGColorButtonClick();
            return true;
        }
        if (watched == TextColorPanel) {
            TextcolorButtonClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void THTMLForm::paintColorPanels()
{
    for (auto [panel, color] : { std::pair { BKGColorPanel, Settings.BKGColor },
             std::pair { TextColorPanel, Settings.TextColor } }) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, colorRefToQColor(color));
        panel->setPalette(palette);
    }
}

void THTMLForm::BKGColorButtonClick()
{
    const std::optional<QColor> chosen
        = Prompter::current().chooseColor(colorRefToQColor(Settings.BKGColor), BKGColorButton->text());
    if (chosen) {
        Settings.BKGColor = qColorToColorRef(*chosen);
        paintColorPanels();
    }
}

void THTMLForm::TextcolorButtonClick()
{
    const std::optional<QColor> chosen
        = Prompter::current().chooseColor(colorRefToQColor(Settings.TextColor), TextcolorButton->text());
    if (chosen) {
        Settings.TextColor = qColorToColorRef(*chosen);
        paintColorPanels();
    }
}

// Takes over the pictures per row, at least 1. On "0" Settings.PicProRow is 0 for a moment;
// setText("1") then fires textChanged, which re-enters this method and stores 1. "05" is stored as
// 5 and left as typed.
void THTMLForm::picProRowChanged(const QString& text)
{
    if (m_filling || text.trimmed().isEmpty()) {
        return;
    }
    Settings.PicProRow = text.trimmed().toInt();
    if (Settings.PicProRow == 0) {
        // A table needs a cell per row; the field's new text sets the value.
        PicProRowMaskEdit->setText(QStringLiteral("1"));
    }
}

void THTMLForm::PathAdvGlowButtonClick()
{
    TDirectoryDialog_TQV picker;
    if (picker.Execute(true, false, Settings.OutputPath, QString())) {
        // Setting the text is enough: the textChanged handler stores the path in
        // Settings.OutputPath.
        PathEdit->setText(picker.Directory());
        PathEdit->setCursorPosition(0);
    }
}

void THTMLForm::ComboBox1Change(int index)
{
    if (index < 0) {
        return;
    }
    Settings.Buttons = index;
    for (int set = 0; set < ButtonPanels.size(); ++set) {
        ButtonPanels[set]->setVisible(set == index);
    }
}

void THTMLForm::showProgress(bool shown)
{
    ProgressBar1->setValue(0);
    KonvertLabel->setVisible(shown);
    ProgressBar1->setVisible(shown);
}

void THTMLForm::setControlsEnabled(bool enabled)
{
    // Remembered apart from the buttons' own state: the upload signals and uploadWindowGone arrive
    // at times of their own and need to know whether a generation holds the controls.
    m_controlsEnabled = enabled;
    for (QWidget* control : std::initializer_list<QWidget*> { GroupBox1, GroupBox2, BitBtn2, BitBtn3 }) {
        control->setEnabled(enabled);
    }
    // A generation empties and rewrites the work folder the upload sends from.
    BitBtn1->setEnabled(enabled && !uploadRunning());
}

bool THTMLForm::uploadRunning() const
{
    // FtpWindow becomes null when the window is deleted, so it is tested before the call.
    return FtpWindow && FtpWindow->Uploading();
}

void THTMLForm::BitBtn1Click()
{
    if (uploadRunning()) {
        return;
    }
    GalleryJob job;
    job.programFolder = m_request.programFolder;
    job.templateFolder = TemplateFolder;
    job.workFolder = WorkFolder;
    job.settingsFile = m_request.settingsFile;
    job.title = m_request.title;
    job.productName = m_request.productName;
    job.pictureList = m_request.pictureList;
    job.language = CurrentLanguage();
    job.settings = Settings;
    job.credit = CreditLinks;
    job.draw = Draw;

    GalleryCallbacks callbacks;
    callbacks.showProgress = [this](bool shown) { showProgress(shown); };
    callbacks.progress = [this](int percent) {
        // Lets the window handle pending events during the blocking Generate call, with user input
        // held back. Other events still get through: an upload ending now calls setControlsEnabled
        // with m_controlsEnabled, which is still false, and so unlocks nothing.
        ProgressBar1->setValue(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    GalleryResult result;
    {
        // The block ends the wait cursor before a message or the preview opens.
        HourglassGuard hourglass;
        // The progress stays readable while nothing else can be touched.
        setControlsEnabled(false);
        QDir().mkpath(TemplateFolder);
        if (!m_request.settingsFile.isEmpty()) {
            QDir().mkpath(QFileInfo(m_request.settingsFile).absolutePath());
        }
        GalleryGenerator generator(job);
        result = generator.Generate(callbacks);
        showProgress(false);
        setControlsEnabled(true);
    }
    // Picture errors do not decide the outcome: they are shown first, and the preview still opens
    // if result.ok is set. A failed run adds its own message and stops before the preview.
    if (!result.pictureErrors.isEmpty()) {
        Prompter::current().showMessage(result.pictureErrors.join(QLatin1Char('\n')));
    }
    if (!result.ok) {
        Prompter::current().showMessage(result.error);
        return;
    }
    const QString info = IsGerman() ? QStringLiteral("Info: Brindelux arbeitet nur online korrekt!")
                                    : QStringLiteral("Info: Brindelux works correctly only online!");
    Preview->Execute(result.address, windowTitle(), info);
}

void THTMLForm::BitBtn2Click()
{
    HourglassGuard hourglass;
    if (FtpWindow) {
        // One upload window at a time: an open one comes to the front.
        FtpWindow->raise();
        FtpWindow->activateWindow();
        return;
    }
    auto* window = new TFTPForm(this);
    // Deleting on close clears FtpWindow and fires destroyed, so the next click opens a new window
    // and uploadWindowGone gets its turn.
    window->setAttribute(Qt::WA_DeleteOnClose);
    FtpWindow = window;
    // Reapplies the current state so that BitBtn1 is judged anew. Uploading() has to return its
    // new value by the time either signal is sent, or the button would follow the old one.
    const auto showUploading = [this] { setControlsEnabled(m_controlsEnabled); };
    connect(window, &TFTPForm::uploadStarted, this, showUploading);
    connect(window, &TFTPForm::uploadFinished, this, showUploading);
    // Gone only once its upload has ended: nothing reads the work folder then.
    connect(window, &QObject::destroyed, this, &THTMLForm::uploadWindowGone);
    window->Execute(m_request.sidePicture, m_request.settingsFile, m_request.programFolder, WorkFolder,
        m_request.gradient);
}

void THTMLForm::uploadWindowGone()
{
    // No need for uploadRunning here: with the window gone, only a running generation can keep the
    // button disabled.
    BitBtn1->setEnabled(m_controlsEnabled);
    if (m_emptyWhenUploadCloses) {
        m_emptyWhenUploadCloses = false;
        DeleteFilesByMask(WorkFolder + QStringLiteral("*"));
    }
}

// Moves the upload window to another owner: to the window below when the dialog closes, and back
// to the dialog on Execute. Without a window, without an owner or with the owner unchanged there
// is nothing to do.
void THTMLForm::giveUploadWindowTo(QWidget* owner)
{
    if (!FtpWindow || !owner || FtpWindow->parentWidget() == owner) {
        return;
    }
    // setParent hides the window and resets its position, so both are noted first and restored
    // afterwards.
    const bool shown = FtpWindow->isVisible();
    const QPoint at = FtpWindow->pos();
    // The flags are passed on because setParent without them would turn the window into an
    // embedded child.
    FtpWindow->setParent(owner, FtpWindow->windowFlags());
    FtpWindow->move(at);
    if (shown) {
        FtpWindow->show();
    }
}

// Empties the work folder and closes the dialog. With an upload window open, the emptying is left
// to uploadWindowGone; an Execute before that withdraws it, since the dialog then uses the folder
// again.
void THTMLForm::BitBtn3Click()
{
    // The upload window stays open and may still send from the work folder.
    if (FtpWindow) {
        m_emptyWhenUploadCloses = true;
    } else {
        DeleteFilesByMask(WorkFolder + QStringLiteral("*"));
    }
    // reject emits finished, and its handler passes an open upload window to the window below.
    reject();
}

} // namespace vx
