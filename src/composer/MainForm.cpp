/*
 * Builds the main window, keeps its controls in step with the show model and leads the user
 * through the four pages. FormCreate, called by the constructor, makes the widgets, folders,
 * captions and connections; SetProgramIdentity then fills in the names and shows the window, and
 * the first show event runs FormShow. Settings flow from the model by showSettingsInControls and
 * back by takeSettingsFromControls, with m_settingControls breaking the circle. Work done outside
 * the window is reached through optional callbacks such as VideoExportRunning, which may be unset.
 * An ordinary close and EndForSignal both end in FormClose.
 */
#include "composer/MainForm.h"

#include "common/ErrorLog.h"
#include "common/FileError.h"
#include "common/Folders.h"
#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/NotedPlaces.h"
#include "composer/DVDForm.h"
#include "composer/DocumentOpening.h"
#include "composer/GradientPage.h"
#include "composer/GridDelegates.h"
#include "composer/LanguageChange.h"
#include "composer/MainFormLayout.h"
#include "composer/StartupSequence.h"
#include "effects/view/TransitionView.h"
#include "platform/Prompter.h"
#include "platform/ShellServices.h"
#include "platform/VistaFuncs.h"
#include "platform/WindowPos.h"
#include "show/MusicList.h"
#include "show/PictureListEditor.h"
#include "show/ShowFolderNames.h"
#include "show/ShowStore.h"
#include "show/SourceFolderLoader.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vx {

namespace {

// The settings page's gradient: RGB(222,230,247) at the top to RGB(142,171,229).
constexpr ColorRef kGradientStart = 16246494;
// A ColorRef keeps red in its lowest byte: 15051662 is 0xE5AB8E, which reads as blue 229, green
// 171 and red 142.
constexpr ColorRef kGradientEnd = 15051662;

// Picks one of five UTF-8 texts by the current language. The arguments run German, English,
// Italian, Spanish, French, and since they share one type, two swapped texts compile without
// complaint and show up in the wrong language.
QString lit(
    const char* german, const char* english, const char* italian, const char* spanish, const char* french)
{
    return pickByLanguage(CurrentLanguage(),
        { .german = QString::fromUtf8(german),
            .english = QString::fromUtf8(english),
            .italian = QString::fromUtf8(italian),
            .spanish = QString::fromUtf8(spanish),
            .french = QString::fromUtf8(french) });
}

QPushButton* stepButton(QWidget* parent, const char* objectName)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setMinimumWidth(150);
    return button;
}

QToolButton* toolButton(QWidget* parent, const char* objectName, QStyle::StandardPixmap icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    return button;
}

// The common look of the three tables: whole rows are selected, and several of them at once. The
// music page narrows this to one row after the call.
QTableView* grid(QWidget* parent, const char* objectName, QAbstractItemModel* model)
{
    auto* view = new QTableView(parent);
    view->setObjectName(QString::fromLatin1(objectName));
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->verticalHeader()->hide();
    view->setAlternatingRowColors(true);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

// Gives the widget back with its own type, so that making, naming and storing it fit in one
// statement. The object names are more than labels: applyNumberedCaptions finds the info box
// labels by theirs.
template <typename T> T* named(T* widget, const char* objectName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

// The entry starts without text; the two caption methods fill it in once the language texts are
// applied.
QAction* action(QMenu* menu, const char* objectName)
{
    QAction* a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(objectName));
    return a;
}

} // namespace

// Ends the process without running destructors or exit handlers. What those would have done is
// done here by hand, so anything else that must happen at the end has to be finished before this
// call.
void HardTerminate(int exitCode)
{
    removePrivateTempDir();
    forgetNotedPlaces();
    // std::_Exit need not write out buffered streams, so all open output streams are flushed
    // first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

TMainForm::TMainForm(StartupContext& context, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("MainForm"));
    // The mode must be known before FormCreate runs: the menus and captions made there already
    // depend on it.
    FKestrovianMode = context.identity.photoArchiveMode;
    FAppDataFolder = context.dataFolder;
    FCommandLineFolder = context.commandLineFolder;
    // Messages that come while no window of ours is active belong to this one.
    Prompter::setDialogParent(this);
    // Every window made from here on names the program after this edition.
    SetProductName(context.edition.productName);
    // Comes last, because it reads the mode and folders set above and makes the child windows that
    // take the product name.
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Takes back the name the constructor has set, so that it does not outlive the window.
    SetProductName(QString());
}

// ---------------------------------------------------------------------------
// Creation

void TMainForm::FormCreate()
{
    // An empty marker in the working folder, as the installer's tools expect.
    if (!QFileInfo::exists(QStringLiteral("FirstStart.ini"))) {
        // The name has no folder, so the marker lands in the current directory. Opening it for
        // writing is what creates it; when that fails, start-up goes on without it.
        QFile marker(QStringLiteral("FirstStart.ini"));
        if (marker.open(QIODevice::WriteOnly)) {
            marker.close();
        }
    }

    const Folders& folders = Folders::instance();
    FTempFolder = folders.tempDir();
    FProgramFolder = folders.programDir();
    m_model.FKestrovianMode = FKestrovianMode;
    // Stays set until FormShow has read the program settings and filled the controls from them.
    m_model.FInitializing = true;
    m_model.FCommandLineFolder = FCommandLineFolder;
    m_model.FHibernateAllowed = false;
    m_model.FFramesPerSecond = 25;
    m_model.FTransitionFrames = 12;
    m_model.FDiscardShow = false;
    m_model.setShowModified(false);

    setupShowStore();

    createMenus();
    auto* central = new QStackedWidget(this);
    central->setObjectName(QStringLiteral("CentralStack"));
    // The first page added to a QStackedWidget is its current one, so the window begins with the
    // start page until UpdateShowState finds an open show.
    StartPanel = createStartPanel();
    central->addWidget(StartPanel);

    BrindeluxPageControl = named(new QTabWidget(central), "BrindeluxPageControl");
    PicTabsheet = createPicturePage();
    AudioTabsheet = createMusicPage();
    SettingsTabsheet = createSettingsPage();
    WizardTabsheet = createWizardPage();
    // The order of the tabs is part of the logic: pictures 0, music 1, settings 2, wizard 3. The
    // checks on leaving a page, the function keys, FCurrentStep and the tab captions all go by
    // these numbers, so a tab moved or put in between needs changes there too.
    BrindeluxPageControl->addTab(PicTabsheet, QString());
    BrindeluxPageControl->addTab(AudioTabsheet, QString());
    BrindeluxPageControl->addTab(SettingsTabsheet, QString());
    BrindeluxPageControl->addTab(WizardTabsheet, QString());
    central->addWidget(BrindeluxPageControl);
    setCentralWidget(central);

    StatusProgress = nullptr;
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    // Folders of the shows and outputs.
    m_model.folders = MakeShowFolders(folders.documentsDir(), CurrentLanguage(), FProgramFolder,
        folders.workDir(), FAppDataFolder, FTempFolder);
    // The window keeps its own copies of these paths, taken once; a later change of the model's
    // folders does not reach them.
    FShowsRoot = m_model.folders.showsRoot;
    FDvdFolder = m_model.folders.dvdFolder;
    FEncoderFolder = m_model.folders.encoderFolder;
    FCdRomFolder = m_model.folders.cdRomFolder;
    FScreensaverFolder = m_model.folders.screensaverFolder;

    setupPictureSource();
    setupMusicList();
    setupPictureList();
    // The order matters. applyFixedCaptions leaves the scan menu's German title empty, and
    // applyNumberedCaptions fills it only when it finds it empty; fitCaptionsToText measures the
    // finished texts and so comes after both.
    applyFixedCaptions();
    applyNumberedCaptions();
    fitCaptionsToText();
    setupPictureSettings();
    setupEffectStrip();
    setupOutputs();
    setupUpdateWindows();
    setupPictureTools();
    setupPrintMenu();
    // Set before the signal is connected, so choosing the first page does not run stepShown while
    // the window is still being put together.
    BrindeluxPageControl->setCurrentIndex(0);
    connect(BrindeluxPageControl, &QTabWidget::currentChanged, this, &TMainForm::stepShown);
    // The button on the start page and the menu entry share one handler, here and for new and
    // delete, so both ways behave alike.
    connect(Open1BitBtn, &QPushButton::clicked, this, &TMainForm::OpenVilmora1XClick);
    connect(Oeffnen1, &QAction::triggered, this, &TMainForm::OpenVilmora1XClick);
    connect(NewBitBtn, &QPushButton::clicked, this, &TMainForm::NewVilmora1XClick);
    connect(Neu1, &QAction::triggered, this, &TMainForm::NewVilmora1XClick);
    connect(Delete1BitBtn, &QPushButton::clicked, this, &TMainForm::DeleteVilmora1XClick);
    connect(Loeschen1, &QAction::triggered, this, &TMainForm::DeleteVilmora1XClick);
    // Buttons 1, 2 and 3 go forward from the picture, music and settings pages; 4 and 5 go back
    // from the music and settings pages.
    connect(AdvGlowButton1, &QPushButton::clicked, this, [this] { StepButtonClick(+1); });
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { StepButtonClick(+1); });
    connect(AdvGlowButton3, &QPushButton::clicked, this, [this] { StepButtonClick(+1); });
    connect(AdvGlowButton4, &QPushButton::clicked, this, [this] { StepButtonClick(-1); });
    connect(AdvGlowButton5, &QPushButton::clicked, this, [this] { StepButtonClick(-1); });
    connect(Hilfedatei1, &QAction::triggered, this, &TMainForm::Hilfedatei1XClick);
    connect(PZRHelp1, &QAction::triggered, this, &TMainForm::PZRHelp1Click);
    connect(Info1, &QAction::triggered, this, &TMainForm::Info1XClick);
    connect(AdvGlowButton6, &QPushButton::clicked, this, &TMainForm::AdvGlowButton6Click);
    // Lets eventFilter see the source list's keys first: Escape to cancel loading, Ctrl or Shift
    // with A to select everything.
    OpenGrid->installEventFilter(this);
    Vilmora1->setEnabled(false);
    Scannen1->menuAction()->setVisible(false);

    if (DeployWorkspace) {
        DeployWorkspace();
    }
    PicProgressBar->hide();

    try {
        // The folder must exist before the language file is written into it. A FileError from
        // either step is only logged, and the window opens all the same; other exceptions leave
        // the constructor.
        ForceFolder(FShowsRoot);
        WritePlayerLanguageFile(FShowsRoot, FKestrovianMode);
    } catch (const FileError& error) {
        ProgramErrorLog().add(ProgramErrorLog().category(),
            QStringLiteral("WritePlayerLanguageFile: ") + error.path() + QStringLiteral(": ")
                + error.reason());
    }

    ResetShowInfo();
    // The controls are connected before they are filled. That is harmless because
    // showSettingsInControls raises m_settingControls, which makes the connected handlers do
    // nothing.
    bindSettingsControls();
    showSettingsInControls();
    UpdateShowState();

    resize(1180, 780);
    // Without a restored placement the window is centred on its screen. On a free area of 1920 x
    // 1040 the two centres are (959, 519) and (589, 389), so the window moves to (370, 130).
    if (!RestoreFormPlacement(this)) {
        if (QScreen* s = screen()) {
            move(s->availableGeometry().center() - rect().center());
        }
    }
    // Runs after the size is settled, since the colours depend on where the group boxes lie on the
    // gradient.
    ApplyGradientColors();
}

// Makes the menu bar in its order on screen. Most entries get their text later; here they get
// their names, check marks and first visibility, and a few of them their handlers.
void TMainForm::createMenus()
{
    Vilmora1 = named(menuBar()->addMenu(QString()), "Vilmora1");
    Oeffnen1 = action(Vilmora1, "Oeffnen1");
    Neu1 = action(Vilmora1, "Neu1");
    Loeschen1 = action(Vilmora1, "Loeschen1");
    Importieren1 = action(Vilmora1, "Importieren1");
    connect(Importieren1, &QAction::triggered, this, &TMainForm::Vilmoraimportieren1Click);
    Vilmora1->addSeparator();
    Programmbeenden1 = action(Vilmora1, "Programmbeenden1");
    connect(Programmbeenden1, &QAction::triggered, this, &QWidget::close);

    Sonstiges1 = named(menuBar()->addMenu(QString()), "Sonstiges1");
    Scannen1 = named(Sonstiges1->addMenu(QString()), "Scannen1");
    ScanQuelle1 = action(Scannen1, "ScanQuelle1");
    ScanStart1 = action(Scannen1, "ScanStart1");
    VilmoraPlayerstarten1 = action(Sonstiges1, "VilmoraPlayerstarten1");
    Desktopverknuepfung1 = action(Sonstiges1, "Desktopverknuepfung1");
    Sonstiges1->addSeparator();
    Zwischentiteleinfgen1 = action(Sonstiges1, "Zwischentiteleinfgen1");
    duplicatepicture1 = action(Sonstiges1, "duplicatepicture1");
    EinstellungenfraktuellesBild1 = action(Sonstiges1, "EinstellungenfraktuellesBild1");
    Effekteanzeigen1 = action(Sonstiges1, "Effekteanzeigen1");
    // Checked from the start, as the effect strip belongs to the picture page's first look; the
    // entry is a switch, not a command.
    Effekteanzeigen1->setCheckable(true);
    Effekteanzeigen1->setChecked(true);
    Sonstiges1->addSeparator();
    ProgrammKomplettsicherung1 = action(Sonstiges1, "ProgrammKomplettsicherung1");
    connect(
        ProgrammKomplettsicherung1, &QAction::triggered, this, &TMainForm::ProgrammKomplettsicherung1Click);
    Druckstudio1 = action(Sonstiges1, "Druckstudio1");
    Bildbearbeitung1 = action(Sonstiges1, "Bildbearbeitung1");
    Sonstiges1->addSeparator();
    TipsCheckBox = action(Sonstiges1, "TipsCheckBox");
    TipsCheckBox->setCheckable(true);
    ChkBallonHints = action(Sonstiges1, "ChkBallonHints");
    ChkBallonHints->setCheckable(true);
    ChkBallonHints->setChecked(true);
    // In the slide-show mode the print studio and the stand-alone editor are not offered.
    Druckstudio1->setVisible(FKestrovianMode);
    Bildbearbeitung1->setVisible(FKestrovianMode);

    Update1 = named(menuBar()->addMenu(QStringLiteral("Update")), "Update1");
    nachUpdatesuchen1 = action(Update1, "nachUpdatesuchen1");
    automatischeUpdatesuche1 = action(Update1, "automatischeUpdatesuche1");
    automatischeUpdatesuche1->setCheckable(true);

    Hilfe1 = named(menuBar()->addMenu(QString()), "Hilfe1");
    Hilfedatei1 = action(Hilfe1, "Hilfedatei1");
    Hilfedatei1->setShortcut(Qt::Key_F1);
    PZRHelp1 = action(Hilfe1, "PZRHelp1");
    // Hidden until FormShow, which shows it in the FKestrovianMode program.
    PZRHelp1->setVisible(false);
    Hilfe1->addSeparator();
    Info1 = action(Hilfe1, "Info1");
    Credits1 = action(Hilfe1, "Credits1");
    Credits1->setText(QStringLiteral("Credits"));

    createLanguageMenu(m_context.identity.hideLanguageMenu);
}

// Builds one checkable entry for each language, each carrying its tag as data. The menu is made
// even when it is hidden, because FormShow sets its visibility again and needs it to exist.
void TMainForm::createLanguageMenu(bool hidden)
{
    Language1 = named(menuBar()->addMenu(QStringLiteral("Language")), "Language1");
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    for (const LanguageMenuEntry& entry : LanguageMenuEntries()) {
        QAction* a = Language1->addAction(QString::fromUtf8(entry.caption));
        a->setObjectName(QString::fromLatin1(entry.objectName));
        a->setData(entry.tag);
        a->setCheckable(true);
        // Marks the language the program runs in. setChecked does not emit triggered, so this mark
        // cannot start a language change.
        a->setChecked(LanguageIdForTag(entry.tag) == CurrentLanguage());
        group->addAction(a);
        // One handler serves all five entries and reads the tag from the entry it is given.
        connect(a, &QAction::triggered, this, [this, a] { Deutsch1XClick(a); });
    }
    Language1->menuAction()->setVisible(!hidden);
}

QWidget* TMainForm::createStartPanel()
{
    auto* panel = named(new QWidget(this), "StartPanel");
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(40, 40, 40, 40);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(14);
    BeispielBitBtn = named(new QPushButton(panel), "BeispielBitBtn");
    NewBitBtn = named(new QPushButton(panel), "NewBitBtn");
    Open1BitBtn = named(new QPushButton(panel), "Open1BitBtn");
    Delete1BitBtn = named(new QPushButton(panel), "Delete1BitBtn");
    btnTamborell = named(new QPushButton(panel), "btnTamborell");
    // Pairs each button with its icon, so that the loop can give all five the same size and style
    // and add them in this order. A button left out of the table would get no place in the layout.
    const std::pair<QPushButton*, QStyle::StandardPixmap> entries[] = {
        { BeispielBitBtn, QStyle::SP_MediaPlay },
        { NewBitBtn, QStyle::SP_FileIcon },
        { Open1BitBtn, QStyle::SP_DirOpenIcon },
        { Delete1BitBtn, QStyle::SP_TrashIcon },
        { btnTamborell, QStyle::SP_FileDialogDetailedView },
    };
    for (const auto& [button, icon] : entries) {
        button->setIcon(style()->standardIcon(icon));
        button->setIconSize(QSize(32, 32));
        button->setMinimumSize(300, 56);
        button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 16px; font-size: 11pt;"));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addSpacing(30);
    ProgrammBildImage = named(new QLabel(panel), "ProgrammBildImage");
    ProgrammBildImage->setAlignment(Qt::AlignCenter);
    ProgrammBildImage->setMinimumSize(360, 300);
    layout->addWidget(ProgrammBildImage, 1);
    return panel;
}

// Lays out the page in a row of four parts: source list, transfer buttons, show list and a side
// panel 260 wide, with the effect strip and the progress bar below. The two lists share the free
// width 3 to 5. Commands are not connected here; the setup methods called later by FormCreate need
// these widgets in place.
QWidget* TMainForm::createPicturePage()
{
    auto* page = named(new QWidget(this), "PicTabsheet");
    auto* outer = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    outer->addLayout(top, 1);

    // Source: the folder being browsed.
    auto* source = new QVBoxLayout;
    OpenBitBtn = named(new QPushButton(page), "OpenBitBtn");
    OpenBitBtn->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    QuellfensterLabel = named(new QLabel(page), "QuellfensterLabel");
    OpenGrid = grid(page, "OpenGrid", &m_model.source());
    // A hidden column keeps its data in the model; the path and EXIF values are just not shown.
    OpenGrid->setColumnHidden(InpPath, true);
    OpenGrid->setColumnHidden(InpEXIF, true);
    OpenGrid->verticalHeader()->setDefaultSectionSize(76);
    OpenGrid->setColumnWidth(InpPic, 100);
    // moveSection takes positions on screen, not column numbers. The picture goes to the front
    // first; the number column lies behind it and has not moved yet, so its column number is still
    // its position. The second move puts it before the picture, giving number, picture, file name.
    OpenGrid->horizontalHeader()->moveSection(InpPic, 0);
    OpenGrid->horizontalHeader()->moveSection(InpNr, 0);
    OpenGrid->setColumnWidth(InpNr, 36);
    // The file name takes the room the number, picture and date leave, so
    // that the grid's few columns are all in sight.
    OpenGrid->horizontalHeader()->setSectionResizeMode(InpFile, QHeaderView::Stretch);
    // Measured from a sample of ten characters in the grid's own font, plus 12 pixels for the
    // cell's margins, so the date fits whatever font size is in use.
    OpenGrid->setColumnWidth(
        InpDate, OpenGrid->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000")) + 12);
    OpenGrid->setMinimumWidth(300);
    SortButton = named(new QPushButton(page), "SortButton");
    SortPopup = named(new QMenu(page), "SortPopup");
    // The menu is still empty; applyNumberedCaptions adds its entries. The same holds for the five
    // command menus below the show list.
    SortButton->setMenu(SortPopup);
    source->addWidget(OpenBitBtn);
    source->addWidget(QuellfensterLabel);
    source->addWidget(OpenGrid, 1);
    source->addWidget(SortButton);
    top->addLayout(source, 3);

    // The buttons between the two lists.
    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    AddMarkedBtn = toolButton(page, "AddMarkedBtn", QStyle::SP_ArrowRight);
    AddAllBtn = toolButton(page, "AddAllBtn", QStyle::SP_MediaSkipForward);
    RemoveMarkedBtn = toolButton(page, "RemoveMarkedBtn", QStyle::SP_ArrowLeft);
    RemoveAllBtn = toolButton(page, "RemoveAllBtn", QStyle::SP_MediaSkipBackward);
    RotateLeftBtn = toolButton(page, "RotateLeftBtn", QStyle::SP_BrowserReload);
    RotateRightBtn = toolButton(page, "RotateRightBtn", QStyle::SP_BrowserReload);
    Rotate180Btn = toolButton(page, "Rotate180Btn", QStyle::SP_BrowserReload);
    MirrorHorizontalBtn
        = toolButton(page, "MirrorHorizontalBtn", QStyle::SP_ToolBarHorizontalExtensionButton);
    MirrorVerticalBtn = toolButton(page, "MirrorVerticalBtn", QStyle::SP_ToolBarVerticalExtensionButton);
    for (QToolButton* b : { AddMarkedBtn, AddAllBtn, RemoveMarkedBtn, RemoveAllBtn }) {
        middle->addWidget(b);
    }
    middle->addSpacing(20);
    for (QToolButton* b :
        { RotateLeftBtn, RotateRightBtn, Rotate180Btn, MirrorHorizontalBtn, MirrorVerticalBtn }) {
        middle->addWidget(b);
    }
    middle->addStretch(1);
    top->addLayout(middle);

    // The show's pictures.
    auto* show = new QVBoxLayout;
    ZielfensterLabel = named(new QLabel(page), "ZielfensterLabel");
    InputGrid = grid(page, "InputGrid", &m_model.pictures());
    InputGrid->setColumnHidden(GPath, true);
    InputGrid->verticalHeader()->setDefaultSectionSize(76);
    InputGrid->setColumnWidth(GPosition, 36);
    InputGrid->setColumnWidth(GThumb, 100);
    InputGrid->setColumnWidth(GQuality, 110);
    InputGrid->setColumnWidth(GEffect, 150);
    InputGrid->setColumnWidth(GTime, 80);
    InputGrid->horizontalHeader()->setStretchLastSection(true);
    auto* header = InputGrid->horizontalHeader();
    // Asks for the present position on screen each time, so the second move is right whatever the
    // first one has shifted.
    header->moveSection(header->visualIndex(GPosition), 0);
    header->moveSection(header->visualIndex(GThumb), 1);
    // A view does not own its delegates. Giving them the grid as parent gets them deleted together
    // with it.
    InputGrid->setItemDelegateForColumn(GQuality, new ProgressDelegate(InputGrid));
    InputGrid->setItemDelegateForColumn(GTime, new ComboDelegate(DisplayTimeItems(), true, InputGrid));
    InputGrid->setItemDelegateForColumn(GEffect, new ComboDelegate({}, false, InputGrid));
    // A double-click opens the picture's settings; a click on a selected cell edits it.
    InputGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    InputGrid->setMinimumWidth(420);
    show->addWidget(ZielfensterLabel);
    show->addWidget(InputGrid, 1);

    auto* commands = new QHBoxLayout;
    SortDSButton = named(new QPushButton(page), "SortDSButton");
    SortDSPopup = named(new QMenu(page), "SortDSPopup");
    SortDSButton->setMenu(SortDSPopup);
    EntfButton = named(new QPushButton(page), "EntfButton");
    EntfPopup = named(new QMenu(page), "EntfPopup");
    EntfButton->setMenu(EntfPopup);
    TimeButton = named(new QPushButton(page), "TimeButton");
    TimePopup = named(new QMenu(page), "TimePopup");
    TimeButton->setMenu(TimePopup);
    EffectButton = named(new QPushButton(page), "EffectButton");
    ChooseEffectPopup = named(new QMenu(page), "ChooseEffectPopup");
    EffectButton->setMenu(ChooseEffectPopup);
    TextButton = named(new QPushButton(page), "TextButton");
    TextPopup = named(new QMenu(page), "TextPopup");
    TextButton->setMenu(TextPopup);
    for (QPushButton* b : { SortDSButton, EntfButton, TimeButton, EffectButton, TextButton }) {
        commands->addWidget(b);
    }
    commands->addStretch(1);
    show->addLayout(commands);
    top->addLayout(show, 5);

    // The preview and the show information.
    Panel1 = named(new QFrame(page), "Panel1");
    Panel1->setFixedWidth(260);
    auto* side = new QVBoxLayout(Panel1);
    side->setContentsMargins(0, 0, 0, 0);
    // The preview and, over it, the player of the current picture's transition.
    auto* previewHolder = named(new QWidget(Panel1), "PreviewHolder");
    previewHolder->setFixedSize(256, 192);
    LEADImage2 = named(new QLabel(previewHolder), "LEADImage2");
    LEADImage2->setGeometry(0, 0, 256, 192);
    LEADImage2->setAlignment(Qt::AlignCenter);
    LEADImage2->setFrameShape(QFrame::StyledPanel);
    TransitionView1X = new TTransitionView(previewHolder);
    TransitionView1X->setObjectName(QStringLiteral("TransitionView1X"));
    // Centres the player over the preview: (256 - 236) / 2 leaves 10 pixels on the left and right,
    // (192 - 168) / 2 leaves 12 above and below.
    TransitionView1X->setGeometry((256 - 236) / 2, (192 - 168) / 2, 236, 168);
    TransitionView1X->hide();
    side->addWidget(previewHolder);
    TextPanel = named(new QFrame(Panel1), "TextPanel");
    auto* textLayout = new QVBoxLayout(TextPanel);
    textLayout->setContentsMargins(0, 0, 0, 0);
    TextLabel = named(new QLabel(TextPanel), "TextLabel");
    TextLabel->setWordWrap(true);
    textLayout->addWidget(TextLabel);
    side->addWidget(TextPanel);
    auto* tools = new QGridLayout;
    BildbearbeitungBitBtn = named(new QPushButton(Panel1), "BildbearbeitungBitBtn");
    PrintBitBtn = named(new QPushButton(Panel1), "PrintBitBtn");
    BtnZwischentitel = named(new QPushButton(Panel1), "BtnZwischentitel");
    tools->addWidget(BildbearbeitungBitBtn, 0, 0, 1, 2);
    tools->addWidget(PrintBitBtn, 1, 0);
    tools->addWidget(BtnZwischentitel, 1, 1);
    side->addLayout(tools);
    InfoGroupBox = named(new QGroupBox(Panel1), "InfoGroupBox");
    auto* info = new QFormLayout(InfoGroupBox);
    PicNrLabel = named(new QLabel(InfoGroupBox), "PicNrLabel");
    ShowTimeLabel = named(new QLabel(InfoGroupBox), "ShowTimeLabel");
    AudioCountLabel = named(new QLabel(InfoGroupBox), "AudioCountLabel");
    AudioTimeLabel = named(new QLabel(InfoGroupBox), "AudioTimeLabel");
    ShowCDSizeLabel = named(new QLabel(InfoGroupBox), "ShowCDSizeLabel");
    // Names and values belong together by index, five of each, and the loop relies on that. The
    // names are used again in applyNumberedCaptions; one changed only here would leave its label
    // without text, and no message would say so.
    const char* infoNames[] = { "InfoPicturesLabel", "InfoShowTimeLabel", "InfoMusicTitlesLabel",
        "InfoMusicTimeLabel", "InfoCdSizeLabel" };
    QLabel* values[] = { PicNrLabel, ShowTimeLabel, AudioCountLabel, AudioTimeLabel, ShowCDSizeLabel };
    for (int i = 0; i < 5; ++i) {
        info->addRow(named(new QLabel(InfoGroupBox), infoNames[i]), values[i]);
    }
    side->addWidget(InfoGroupBox);
    side->addStretch(1);
    ImgFanwerden = named(new QLabel(Panel1), "ImgFanwerden");
    ImgFanwerden->hide();
    side->addWidget(ImgFanwerden, 0, Qt::AlignHCenter);
    AdvGlowButton6 = named(new QPushButton(Panel1), "AdvGlowButton6");
    side->addWidget(AdvGlowButton6);
    AdvGlowButton1 = stepButton(Panel1, "AdvGlowButton1");
    AdvGlowButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    // Right-to-left direction puts the arrow behind the text, where a forward button has it. The
    // back buttons keep the normal direction and their arrow in front.
    AdvGlowButton1->setLayoutDirection(Qt::RightToLeft);
    side->addWidget(AdvGlowButton1);
    top->addWidget(Panel1);

    // The effect strip: six transition players.
    EffectPanel = named(new QFrame(page), "EffectPanel");
    EffectPanel->setFrameShape(QFrame::StyledPanel);
    auto* strip = new QVBoxLayout(EffectPanel);
    strip->setContentsMargins(6, 4, 6, 4);
    auto* stripTop = new QHBoxLayout;
    Label4 = named(new QLabel(EffectPanel), "Label4");
    Label5 = named(new QLabel(EffectPanel), "Label5");
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    Label5->setFont(bold);
    stripTop->addWidget(Label5);
    stripTop->addWidget(Label4);
    stripTop->addStretch(1);
    EffectRepeatButton = named(new QPushButton(EffectPanel), "EffectRepeatButton");
    UseEffectButton = named(new QPushButton(EffectPanel), "UseEffectButton");
    MoveUpBtn = toolButton(EffectPanel, "MoveUpBtn", QStyle::SP_ArrowUp);
    MoveDownBtn = toolButton(EffectPanel, "MoveDownBtn", QStyle::SP_ArrowDown);
    stripTop->addWidget(MoveUpBtn);
    stripTop->addWidget(MoveDownBtn);
    stripTop->addWidget(EffectRepeatButton);
    stripTop->addWidget(UseEffectButton);
    strip->addLayout(stripTop);
    auto* row = new QHBoxLayout;
    EffectsleftBtn = named(new QPushButton(QStringLiteral("<"), EffectPanel), "EffectsleftBtn");
    EffectsrightBtn = named(new QPushButton(QStringLiteral(">"), EffectPanel), "EffectsrightBtn");
    EffectsleftBtn->setFixedWidth(32);
    EffectsrightBtn->setFixedWidth(32);
    EffectBar = named(new QWidget(EffectPanel), "EffectBar");
    // The object names count from 1, the lists from 0: TransitionView1 is TransitionViews[0], with
    // its label LB1 in StripLabels[0]. Both lists grow in the same step, so one index always fits
    // both.
    for (int i = 1; i <= 6; ++i) {
        auto* view = new TTransitionView(EffectBar);
        view->setObjectName(QStringLiteral("TransitionView%1").arg(i));
        TransitionViews.append(view);
        auto* label = new QLabel(EffectBar);
        label->setObjectName(QStringLiteral("LB%1").arg(i));
        StripLabels.append(label);
    }
    ScrollBar1 = named(new QScrollBar(Qt::Vertical, EffectPanel), "ScrollBar1");
    row->addWidget(EffectsleftBtn);
    row->addWidget(EffectBar, 1);
    row->addWidget(EffectsrightBtn);
    row->addWidget(ScrollBar1);
    strip->addLayout(row);
    outer->addWidget(EffectPanel);

    PicProgressBar = named(new QProgressBar(page), "PicProgressBar");
    outer->addWidget(PicProgressBar);
    return page;
}

// Puts the music table with its four commands on the left and the player with the two step buttons
// on the right. The table takes the spare width, since it alone has a stretch in the row.
QWidget* TMainForm::createMusicPage()
{
    auto* page = named(new QWidget(this), "AudioTabsheet");
    auto* outer = new QVBoxLayout(page);
    AuswahlMusikLabel = named(new QLabel(page), "AuswahlMusikLabel");
    QFont big = AuswahlMusikLabel->font();
    // Larger relative to the font in use rather than at a fixed size, so the heading follows the
    // system's font setting.
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    AuswahlMusikLabel->setFont(big);
    outer->addWidget(AuswahlMusikLabel);

    auto* body = new QHBoxLayout;
    AudioGroupBox = named(new QGroupBox(page), "AudioGroupBox");
    auto* box = new QVBoxLayout(AudioGroupBox);
    AudioGrid = grid(AudioGroupBox, "AudioGrid", &m_model.audio());
    // Overrides the multiple selection set by grid(), so the commands below have at most one title
    // to work on.
    AudioGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    AudioGrid->horizontalHeader()->setStretchLastSection(true);
    // Starting widths; fitCaptionsToText may widen these columns later, but does not make them
    // narrower.
    AudioGrid->setColumnWidth(PLTitle, 220);
    AudioGrid->setColumnWidth(PLArtist, 160);
    AudioGrid->setColumnWidth(PlAlbum, 160);
    box->addWidget(AudioGrid, 1);
    auto* buttons = new QHBoxLayout;
    AddMusicBitBtn = named(new QPushButton(AudioGroupBox), "AddMusicBitBtn");
    StartRipperBitBtn = named(new QPushButton(AudioGroupBox), "StartRipperBitBtn");
    AudioInfoBitBtn = named(new QPushButton(AudioGroupBox), "AudioInfoBitBtn");
    DeleteMusicBitBtn = named(new QPushButton(AudioGroupBox), "DeleteMusicBitBtn");
    AddMusicBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    StartRipperBitBtn->setIcon(style()->standardIcon(QStyle::SP_DriveCDIcon));
    AudioInfoBitBtn->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    DeleteMusicBitBtn->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    for (QPushButton* b : { AddMusicBitBtn, StartRipperBitBtn, AudioInfoBitBtn, DeleteMusicBitBtn }) {
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    box->addLayout(buttons);
    body->addWidget(AudioGroupBox, 1);

    auto* side = new QVBoxLayout;
    PlayerGroupBox = named(new QGroupBox(page), "PlayerGroupBox");
    auto* player = new QVBoxLayout(PlayerGroupBox);
    PlayBitBtn = named(new QPushButton(PlayerGroupBox), "PlayBitBtn");
    StopBitBtn = named(new QPushButton(PlayerGroupBox), "StopBitBtn");
    PlayBitBtn->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    StopBitBtn->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    AudioTrackLBL = named(new QLabel(PlayerGroupBox), "AudioTrackLBL");
    AudioTrackLBL->setWordWrap(true);
    player->addWidget(PlayBitBtn);
    player->addWidget(StopBitBtn);
    player->addWidget(AudioTrackLBL);
    side->addWidget(PlayerGroupBox);
    side->addStretch(1);
    AdvGlowButton4 = stepButton(page, "AdvGlowButton4");
    AdvGlowButton4->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    AdvGlowButton2 = stepButton(page, "AdvGlowButton2");
    AdvGlowButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    AdvGlowButton2->setLayoutDirection(Qt::RightToLeft);
    side->addWidget(AdvGlowButton4);
    side->addWidget(AdvGlowButton2);
    body->addLayout(side);
    outer->addLayout(body, 1);
    return page;
}

// Builds the settings in two equal columns on a gradient background. The controls start with
// mostly neutral values; bindSettingsControls connects them and showSettingsInControls fills them
// from the model, so a new setting needs a line in those two and in takeSettingsFromControls as
// well.
GradientPage* TMainForm::createSettingsPage()
{
    auto* page = new GradientPage(kGradientStart, kGradientEnd, this);
    page->setObjectName(QStringLiteral("SettingsTabsheet"));
    auto* outer = new QVBoxLayout(page);
    EinstellungenLabel = named(new QLabel(page), "EinstellungenLabel");
    QFont big = EinstellungenLabel->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    EinstellungenLabel->setFont(big);
    outer->addWidget(EinstellungenLabel);

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    outer->addLayout(columns, 1);

    ShowTitleGroupBox = named(new QGroupBox(page), "ShowTitleGroupBox");
    auto* title = new QVBoxLayout(ShowTitleGroupBox);
    VilmoraTitleLabel = named(new QLabel(ShowTitleGroupBox), "VilmoraTitleLabel");
    TitleEdit = named(new QLineEdit(ShowTitleGroupBox), "TitleEdit");
    title->addWidget(VilmoraTitleLabel);
    title->addWidget(TitleEdit);
    left->addWidget(ShowTitleGroupBox);

    ShowSettingsGroupBox = named(new QGroupBox(page), "ShowSettingsGroupBox");
    auto* show = new QGridLayout(ShowSettingsGroupBox);
    EndlessPlayCheckBox = named(new QCheckBox(ShowSettingsGroupBox), "EndlessPlayCheckBox");
    FullscreenCheckBox = named(new QCheckBox(ShowSettingsGroupBox), "FullscreenCheckBox");
    ManuellCheckBox = named(new QCheckBox(ShowSettingsGroupBox), "ManuellCheckBox");
    TextCheckBox = named(new QCheckBox(ShowSettingsGroupBox), "TextCheckBox");
    PictureNameCheckBox = named(new QCheckBox(ShowSettingsGroupBox), "PictureNameCheckBox");
    // Counts the rows of the grid. The five check boxes take rows 0 to 4, the text colour row 5,
    // the background colour row 6 and the branding box row 7.
    int r = 0;
    for (QCheckBox* c :
        { EndlessPlayCheckBox, FullscreenCheckBox, ManuellCheckBox, TextCheckBox, PictureNameCheckBox }) {
        show->addWidget(c, r++, 0, 1, 2);
    }
    TextcolorButton = named(new QPushButton(ShowSettingsGroupBox), "TextcolorButton");
    TextColorPanel = named(new QFrame(ShowSettingsGroupBox), "TextColorPanel");
    BKGColorButton = named(new QPushButton(ShowSettingsGroupBox), "BKGColorButton");
    BKGColorPanel = named(new QFrame(ShowSettingsGroupBox), "BKGColorPanel");
    for (QFrame* panel : { TextColorPanel, BKGColorPanel }) {
        panel->setFrameShape(QFrame::Box);
        panel->setFixedSize(60, 24);
        // Without this a plain frame does not paint its background, and the palette colour set by
        // showColor would not be seen.
        panel->setAutoFillBackground(true);
    }
    show->addWidget(TextcolorButton, r, 0);
    // The row number moves on with the second cell, so the button and its colour panel share a
    // row.
    show->addWidget(TextColorPanel, r++, 1);
    show->addWidget(BKGColorButton, r, 0);
    show->addWidget(BKGColorPanel, r++, 1);
    BrandingChk = named(new QCheckBox(ShowSettingsGroupBox), "BrandingChk");
    BrandingChk->setText(QStringLiteral("Branding"));
    show->addWidget(BrandingChk, r++, 0, 1, 2);
    left->addWidget(ShowSettingsGroupBox);
    left->addStretch(1);

    TVSettingsGroupBox = named(new QGroupBox(page), "TVSettingsGroupBox");
    auto* tv = new QGridLayout(TVSettingsGroupBox);
    TextOffsetLabel = named(new QLabel(TVSettingsGroupBox), "TextOffsetLabel");
    SpinEdit2 = named(new QSpinBox(TVSettingsGroupBox), "SpinEdit2");
    // QSpinBox pulls a value outside its range to the nearest end: a stored offset of 900 would be
    // shown as 750.
    SpinEdit2->setRange(0, 750);
    SchriftartLabel = named(new QLabel(TVSettingsGroupBox), "SchriftartLabel");
    NxFontComboBox1 = named(new QFontComboBox(TVSettingsGroupBox), "NxFontComboBox1");
    SchriftgrLabel = named(new QLabel(TVSettingsGroupBox), "SchriftgrLabel");
    FontSizeCombo = named(new QComboBox(TVSettingsGroupBox), "FontSizeCombo");
    // Offers the even sizes from 8 to 36, fifteen in all. The box is not editable, so no other
    // size can be typed in.
    for (int size = 8; size <= 36; size += 2) {
        FontSizeCombo->addItem(QString::number(size));
    }
    FontSizeCombo->setCurrentText(QStringLiteral("16"));
    ChkFontBold = named(new QCheckBox(TVSettingsGroupBox), "ChkFontBold");
    tv->addWidget(TextOffsetLabel, 0, 0);
    tv->addWidget(SpinEdit2, 0, 1);
    tv->addWidget(SchriftartLabel, 1, 0);
    tv->addWidget(NxFontComboBox1, 1, 1);
    tv->addWidget(SchriftgrLabel, 2, 0);
    tv->addWidget(FontSizeCombo, 2, 1);
    tv->addWidget(ChkFontBold, 3, 0, 1, 2);
    right->addWidget(TVSettingsGroupBox);

    RGBurnMode = named(new QGroupBox(page), "RGBurnMode");
    BurnModeGroup = new QButtonGroup(RGBurnMode);
    auto* burn = new QVBoxLayout(RGBurnMode);
    const char* burnItems[] = { "Disc at once", "Track at once" };
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(burnItems[i]), RGBurnMode);
        // The button's id is the value kept in the burnMode setting: 0 for the first item, 1 for
        // the second. Changing the order would change the meaning of stored settings.
        BurnModeGroup->addButton(item, i);
        burn->addWidget(item);
    }
    right->addWidget(RGBurnMode);

    ShutQuestionGroupBox = named(new QGroupBox(page), "ShutQuestionGroupBox");
    auto* shut = new QVBoxLayout(ShutQuestionGroupBox);
    ChkShutPC = named(new QCheckBox(ShutQuestionGroupBox), "ChkShutPC");
    ShutdownLabel = named(new QLabel(ShutQuestionGroupBox), "ShutdownLabel");
    ShutdownLabel->setWordWrap(true);
    ShutdownGroupBox = named(new QGroupBox(ShutQuestionGroupBox), "ShutdownGroupBox");
    ShutdownGroup = new QButtonGroup(ShutdownGroupBox);
    auto* actions = new QVBoxLayout(ShutdownGroupBox);
    for (int i = 0; i < 3; ++i) {
        auto* item = new QRadioButton(ShutdownGroupBox);
        item->setObjectName(QStringLiteral("ShutdownItem%1").arg(i));
        // The ids 0 to 2 are the values of the shutdownAction setting. They also choose the
        // captions, which applyNumberedCaptions takes from texts 1130 to 1132.
        ShutdownGroup->addButton(item, i);
        actions->addWidget(item);
    }
    shut->addWidget(ChkShutPC);
    shut->addWidget(ShutdownLabel);
    shut->addWidget(ShutdownGroupBox);
    right->addWidget(ShutQuestionGroupBox);
    right->addStretch(1);

    auto* steps = new QHBoxLayout;
    steps->addStretch(1);
    AdvGlowButton5 = stepButton(page, "AdvGlowButton5");
    AdvGlowButton5->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    AdvGlowButton3 = stepButton(page, "AdvGlowButton3");
    AdvGlowButton3->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    AdvGlowButton3->setLayoutDirection(Qt::RightToLeft);
    steps->addWidget(AdvGlowButton5);
    steps->addWidget(AdvGlowButton3);
    outer->addLayout(steps);
    return page;
}

// Makes the last step's page, a picture above a hint, with equal stretches holding both in the
// middle. FormShow later gives it the same picture as the start page, or the product name.
QWidget* TMainForm::createWizardPage()
{
    auto* page = named(new QWidget(this), "WizardTabsheet");
    auto* layout = new QVBoxLayout(page);
    ProgrammBild2Image = named(new QLabel(page), "ProgrammBild2Image");
    ProgrammBild2Image->setAlignment(Qt::AlignCenter);
    MakeHintLabel = named(new QLabel(page), "MakeHintLabel");
    MakeHintLabel->setAlignment(Qt::AlignCenter);
    QFont big = MakeHintLabel->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    MakeHintLabel->setFont(big);
    layout->addStretch(1);
    layout->addWidget(ProgrammBild2Image);
    layout->addWidget(MakeHintLabel);
    layout->addStretch(1);
    return page;
}

// ---------------------------------------------------------------------------
// Captions

void TMainForm::applyFixedCaptions()
{
    // Serves the captions that have a German and an English version only; those with five
    // languages go through lit.
    const bool german = IsGerman();
    const QString textPage
        = lit("Textseite einfügen", "Insert Page with Text", "Inserire una Pagina con il Testo",
            "Insertar una Página con Texto", "Ajouter une Page avec du Texte");
    Zwischentiteleinfgen1->setText(textPage);
    BtnZwischentitel->setText(textPage);
    BtnZwischentitel->setToolTip(textPage);
    // The same entry speaks of a different product depending on the mode; the Italian, Spanish and
    // French texts are the same in both.
    ProgrammKomplettsicherung1->setText(FKestrovianMode
            ? lit("Kestrovian Komplettsicherung", "Backup / restore pellucidors", "Backup / Restore",
                "Copia de Seguridad / Restaurar", "Sauvegarde / Restauration")
            : lit("Vilmora Komplettsicherung", "Backup / restore Brindeluxs", "Backup / Restore",
                "Copia de Seguridad / Restaurar", "Sauvegarde / Restauration"));
    duplicatepicture1->setText(german ? QStringLiteral("gewählte Bilder duplizieren")
                                      : QStringLiteral("Duplicate selected pictures"));
    Effekteanzeigen1->setText(
        lit("Übergangsauswahl anzeigen", "Display Selection of Transition", "Mostra Selezione di Transizione",
            "Mostrar la Selección de la Transición", "Sélection de l affichage de la Transition"));
    // Two labels share one heading: this one holds the German and English texts, Label4 the other
    // three. The visibility rules further down must divide the languages in the same way, or an
    // empty label would show.
    Label5->setText(lit("Auswahl Übergänge", "Select Transitions", "", "", ""));
    Label4->setText(
        lit("", "", "Selezione Transizioni", "Selección de Transiciones", "Transitions de Sélection"));
    AdvGlowButton6->setText(lit("Demo Video starten", "Start Demo Video", "Inizio Video Demo",
        "Inicio Video Demo", "Vidéo de démonstration"));
    // The German place is left empty on purpose of the next line, which turns an empty result into
    // "Druckstudio".
    const QString print = lit("", "Print Center", "Studio Stampa", "Estudio Impresion", "Studio Imprime");
    Druckstudio1->setText(print.isEmpty() ? QStringLiteral("Druckstudio") : print);
    VilmoraPlayerstarten1->setText(FKestrovianMode
            ? lit("Kestrovian Player starten", "Start pellucidor Player", "Avvia pellucidor Player",
                "Arrancar Reproductor pellucidor", "Lancer Lecteur pellucidor")
            : lit("Vilmora Player starten", "Start Brindelux Player", "Avvia Brindelux Player",
                "Arrancar Reproductor Brindelux", "Lancer Lecteur Brindelux"));
    ChkBallonHints->setText(lit("Hilfe-Hinweise anzeigen", "Show Balloon Hints", "Visualizza Istruzioni",
        "Mostrar Instrucciones", "Voir instructions Aide"));
    const QString previous = lit(
        "Vorheriger Schritt", "Previous Step", "Indietro Procedere", "Paso anterior", "Étape précédente");
    const QString next
        = lit("Nächster Schritt", "Next Step", "Prossimo Procedere", "Paso siguiente", "Étape suivante");
    AdvGlowButton2->setText(next);
    // The forward buttons copy the text of one of them, so the three pages cannot drift apart; the
    // two back buttons do the same.
    AdvGlowButton1->setText(AdvGlowButton2->text());
    AdvGlowButton3->setText(AdvGlowButton2->text());
    AdvGlowButton4->setText(previous);
    AdvGlowButton5->setText(AdvGlowButton4->text());

    // Which of the two strip labels and the social-network picture show.
    Label4->setVisible(!german && CurrentLanguage() != kEnglish);
    Label5->setVisible(german || CurrentLanguage() == kEnglish);
    ImgFanwerden->setVisible(german);
    RGBurnMode->setTitle(german ? QStringLiteral("Brennmethode") : QStringLiteral("Burn method"));
    // The empty German title is a signal to applyNumberedCaptions, which then puts text 523 in its
    // place.
    Scannen1->setTitle(german ? QString() : QStringLiteral("Scan and Camera"));

    // Grid columns: the German captions are the designed ones.
    m_model.pictures().setHeaderCaptions(german
            ? QStringList { "Datei", "Pfad", "Nr.", "Bildqualität", "Effekt", "Zeit", "Bild", "EXIF-Datum",
                "Dateidatum", "Text" }
            : QStringList { "File    ", "Path", "No.", "Picture Quality ", "Effect            ", "Time  ",
                "Picture", "EXIF-Date     ", "Filedate         ", "Text               " });
    m_model.source().setHeaderCaptions(german
            ? QStringList { "Datei", "Pfad", "Bild", "Datum", "EXIF", "Nr." }
            : QStringList { "File", "Path", "Picture", "Date", "EXIF", "No." });
}

void TMainForm::fitCaptionsToText()
{
    // Every column header shows its whole caption in the program language.
    for (QTableView* view : { OpenGrid, InputGrid, AudioGrid }) {
        QHeaderView* header = view->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            // Skips hidden columns and those that do not have a freely set width, such as the
            // stretched file name, whose size follows from the room left over.
            if (!view->isColumnHidden(column)
                && header->sectionResizeMode(column) == QHeaderView::Interactive) {
                // Takes the larger of the present width and the caption's need, so a column can
                // only grow: one of 80 with a caption needing 95 becomes 95, one of 150 stays at
                // 150.
                header->resizeSection(
                    column, std::max(header->sectionSize(column), header->sectionSizeHint(column)));
            }
        }
    }
    // The list's commands keep their whole captions; the window is at least as wide as they need.
    for (QPushButton* button : { SortDSButton, EntfButton, TimeButton, EffectButton, TextButton }) {
        // The size hint depends on the text, so this holds only for the captions set before this
        // call.
        button->setMinimumWidth(button->sizeHint().width());
    }
}

void TMainForm::applyNumberedCaptions()
{
    struct Caption {
        QWidget* widget;
        int number;
    };
    // Actions, buttons, labels, group boxes and menus have no common way to set a text, so the
    // kind of target is tried in turn. A target of any other kind is passed over without a
    // message.
    const auto setText = [](QObject* target, const QString& text) {
        if (auto* a = qobject_cast<QAction*>(target)) {
            a->setText(text);
        } else if (auto* b = qobject_cast<QAbstractButton*>(target)) {
            b->setText(text);
        } else if (auto* l = qobject_cast<QLabel*>(target)) {
            l->setText(text);
        } else if (auto* g = qobject_cast<QGroupBox*>(target)) {
            g->setTitle(text);
        } else if (auto* m = qobject_cast<QMenu*>(target)) {
            m->setTitle(text);
        }
    };
    // Ties each control to the number of its text. A number may serve more than one control, as
    // 614 does for both sort buttons and 599 for the start page button and its menu entry, so
    // changing such a text changes both places.
    const std::pair<QObject*, int> captions[] = {
        { BeispielBitBtn, 518 },
        { NewBitBtn, 519 },
        { Open1BitBtn, 520 },
        { Delete1BitBtn, 521 },
        { Vilmora1, 522 },
        { Oeffnen1, 525 },
        { Neu1, 526 },
        { Loeschen1, 527 },
        { Importieren1, 200001 },
        { Programmbeenden1, 528 },
        { Sonstiges1, 656 },
        { ScanQuelle1, 529 },
        { ScanStart1, 530 },
        { Desktopverknuepfung1, 657 },
        { TipsCheckBox, 1110 },
        { nachUpdatesuchen1, 658 },
        { automatischeUpdatesuche1, 659 },
        { Hilfe1, 524 },
        { Hilfedatei1, 531 },
        { Info1, 534 },
        { OpenBitBtn, 591 },
        { QuellfensterLabel, 590 },
        { ZielfensterLabel, 592 },
        { TextLabel, 596 },
        { btnTamborell, 599 },
        { Bildbearbeitung1, 599 },
        { PrintBitBtn, 601 },
        { SortButton, 614 },
        { SortDSButton, 614 },
        { EntfButton, 621 },
        { TimeButton, 635 },
        { TextButton, 644 },
        { InfoGroupBox, 649 },
        { AuswahlMusikLabel, 1001 },
        { AudioGroupBox, 1002 },
        { AddMusicBitBtn, 1003 },
        { StartRipperBitBtn, 1004 },
        { AudioInfoBitBtn, 1005 },
        { DeleteMusicBitBtn, 1006 },
        { PlayerGroupBox, 1007 },
        { PlayBitBtn, 1008 },
        { StopBitBtn, 1010 },
        { EffectRepeatButton, 1135 },
        { UseEffectButton, 1136 },
        { EinstellungenLabel, 1100 },
        { ShowTitleGroupBox, 1101 },
        { VilmoraTitleLabel, 1102 },
        { ShowSettingsGroupBox, 1104 },
        { EndlessPlayCheckBox, 1105 },
        { FullscreenCheckBox, 1106 },
        { ManuellCheckBox, 1107 },
        { TextCheckBox, 1108 },
        { PictureNameCheckBox, 1109 },
        { TextcolorButton, 1111 },
        { BKGColorButton, 1112 },
        { TVSettingsGroupBox, 1113 },
        { TextOffsetLabel, 1114 },
        { SchriftartLabel, 1125 },
        { SchriftgrLabel, 1126 },
        { ChkFontBold, 1127 },
        { ShutQuestionGroupBox, 1128 },
        { ShutdownLabel, 1129 },
        { ShutdownGroupBox, 1133 },
        { ChkShutPC, 1134 },
    };
    for (const auto& [target, number] : captions) {
        setText(target, LangText(number));
    }
    // Keeps the title that applyFixedCaptions has set for other languages and falls back to text
    // 523 when it left the title empty.
    Scannen1->setTitle(Scannen1->title().isEmpty() ? LangText(523) : Scannen1->title());
    // Put together from two texts used elsewhere, the tool's name and the word for help, so it
    // needs no number of its own.
    PZRHelp1->setText(LangText(599) + QStringLiteral(" ") + LangText(531));
    // The key named here is the one keyPressEvent handles; the two must be changed together.
    BildbearbeitungBitBtn->setText(LangText(599) + QStringLiteral(" (F5)"));
    OpenBitBtn->setToolTip(LangText(589));
    EffectButton->setText(lit("Übergänge", "Transitions", "Transizioni", "Transiciones", "Transitions"));
    for (int i = 0; i < 4; ++i) {
        // Tabs 0 to 3 take texts 585 to 588. Text 588, the last tab's caption, is used again below
        // for the hint on that page.
        BrindeluxPageControl->setTabText(i, LangText(585 + i));
    }
    const std::pair<QWidget*, int> hints[] = {
        { RotateLeftBtn, 603 },
        { RotateRightBtn, 604 },
        { Rotate180Btn, 605 },
        { MirrorHorizontalBtn, 606 },
        { MirrorVerticalBtn, 607 },
        { AddMarkedBtn, 608 },
        { AddAllBtn, 609 },
        { RemoveMarkedBtn, 610 },
        { RemoveAllBtn, 611 },
        { MoveUpBtn, 1138 },
        { MoveDownBtn, 1139 },
        { AudioGrid, 1011 },
    };
    for (const auto& [widget, number] : hints) {
        widget->setToolTip(LangText(number));
    }

    // Sorting, removing, times, effects and captions of the picture list.
    for (int number : { 616, 617, 618, 619 }) {
        // Each entry carries its text number as data, which tells the entries apart in any
        // language. Entries are added, not replaced, so calling this method a second time would
        // fill the menus twice.
        SortPopup->addAction(LangText(number))->setData(number);
    }
    for (int number : { 615, 616, 617, 618, 619, 620 }) {
        SortDSPopup->addAction(LangText(number))->setData(number);
    }
    for (int number : { 1141, 622, 623, 624, 625, 626, 627, 628, 629 }) {
        // The order of the numbers is the order in the menu, which is why 1141 stands in front.
        EntfPopup->addAction(LangText(number))->setData(number);
    }
    // Thirteen entries stand above the separator and thirteen below it, again in menu order rather
    // than by number.
    for (int number : { 666, 665, 664, 663, 661, 671, 672, 673, 674, 636, 637, 638, 639 }) {
        TimePopup->addAction(LangText(number))->setData(number);
    }
    TimePopup->addSeparator();
    for (int number : { 670, 669, 668, 667, 662, 675, 676, 677, 678, 640, 641, 642, 643 }) {
        TimePopup->addAction(LangText(number))->setData(number);
    }
    for (int number : { 631, 632, 633, 634 }) {
        ChooseEffectPopup->addAction(LangText(number))->setData(number);
    }
    for (int number : { 645, 646, 647, 648 }) {
        TextPopup->addAction(LangText(number))->setData(number);
    }

    // Info box labels.
    const std::pair<const char*, int> infoLabels[]
        = { { "InfoPicturesLabel", 650 }, { "InfoShowTimeLabel", 651 }, { "InfoMusicTitlesLabel", 652 },
              { "InfoMusicTimeLabel", 653 }, { "InfoCdSizeLabel", 655 } };
    for (const auto& [name, number] : infoLabels) {
        // The info box keeps no members for these labels, so they are looked up by the names given
        // in createPicturePage.
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name))) {
            label->setText(LangText(number));
        }
    }
    // Music grid columns.
    m_model.audio().setHeaderCaptions(
        { LangText(1012), LangText(1013), LangText(1014), LangText(1016), LangText(1017), LangText(1015) });
    // Power actions after a video.
    for (int i = 0; i < 3; ++i) {
        ShutdownGroup->button(i)->setText(LangText(1130 + i));
    }
    // A first choice, so that the group is not without a checked button before the settings are
    // shown.
    ShutdownGroup->button(0)->setChecked(true);
    MakeHintLabel->setText(LangText(588));
}

// ---------------------------------------------------------------------------
// Settings controls <-> the model

void TMainForm::bindSettingsControls()
{
    // A change of a show setting marks the show as changed; the power and
    // burn options belong to the program and do not.
    const auto showChange = [this] {
        // While the controls are being filled, each change would otherwise be read back at once.
        // With the title set but the check boxes still old, the old values would overwrite the new
        // ones in the model, and opening a show would mark it as changed.
        if (!m_settingControls) {
            takeSettingsFromControls();
            m_model.markModified();
        }
    };
    const auto programChange = [this] {
        // The same guard as above, but without markModified: a different burn method must not lead
        // to a question about saving the show.
        if (!m_settingControls) {
            takeSettingsFromControls();
        }
    };
    connect(TitleEdit, &QLineEdit::textChanged, this, [this, showChange] {
        // TitleEditChange runs before showChange and carries its own guard, because it may show a
        // message, which must not happen while a show's title is being filled in.
        if (!m_settingControls) {
            TitleEditChange();
        }
        showChange();
    });
    for (QCheckBox* c : { EndlessPlayCheckBox, FullscreenCheckBox, ManuellCheckBox, TextCheckBox,
             PictureNameCheckBox, ChkFontBold, BrandingChk }) {
        connect(c, &QCheckBox::toggled, this, showChange);
    }
    connect(ChkShutPC, &QCheckBox::toggled, this, programChange);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, showChange);
    connect(NxFontComboBox1, &QFontComboBox::currentFontChanged, this, showChange);
    connect(FontSizeCombo, &QComboBox::currentTextChanged, this, showChange);
    // idClicked comes from the user's click only, not from setChecked, so filling the controls
    // does not set it off. The toggled signal of the check boxes does react to setChecked and
    // relies on the guard.
    connect(BurnModeGroup, &QButtonGroup::idClicked, this, programChange);
    connect(ShutdownGroup, &QButtonGroup::idClicked, this, programChange);
    // Manual stepping only makes sense in full screen.
    connect(FullscreenCheckBox, &QCheckBox::toggled, ManuellCheckBox, &QWidget::setEnabled);
    // The way back: when the model reports new settings, for instance from a newly opened show,
    // the page is filled again.
    connect(&m_model, &ShowModel::settingsChanged, this, &TMainForm::showSettingsInControls);

    // Shared by both colour buttons; the flag says whether the text or the background colour is
    // meant. The choice goes straight into the model, since the colour panels only display a value
    // and takeSettingsFromControls does not read them.
    const auto pickColor = [this](bool text) {
        const ShowSettings current = m_model.settings();
        const std::optional<QColor> chosen = Prompter::current().chooseColor(
            colorRefToQColor(text ? current.textColor : current.backgroundColor), QString());
        // An empty result means the dialog was cancelled; the show is then neither altered nor
        // marked as changed.
        if (!chosen) {
            return;
        }
        ShowSettings s = current;
        (text ? s.textColor : s.backgroundColor) = qColorToColorRef(*chosen);
        m_model.setSettings(s);
        m_model.markModified();
    };
    connect(TextcolorButton, &QPushButton::clicked, this, [pickColor] { pickColor(true); });
    connect(BKGColorButton, &QPushButton::clicked, this, [pickColor] { pickColor(false); });
}

// Sets the colour a frame fills itself with. It works for the two panels because
// createSettingsPage has switched on their background filling.
void TMainForm::showColor(QFrame* panel, ColorRef color)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colorRefToQColor(color));
    panel->setPalette(palette);
}

// Fills the page from the model. Most of the setters here emit change signals, so the whole
// filling runs with m_settingControls set; a new early return must not leave it set, or the page
// would stop passing on the user's changes.
void TMainForm::showSettingsInControls()
{
    const ShowSettings& s = m_model.settings();
    m_settingControls = true;
    // Setting a text moves the cursor to its end. Leaving an equal text alone keeps the cursor in
    // place when the model answers to the user's own typing.
    if (TitleEdit->text() != s.title) {
        TitleEdit->setText(s.title);
    }
    EndlessPlayCheckBox->setChecked(s.endlessPlay);
    FullscreenCheckBox->setChecked(s.fullscreen);
    ManuellCheckBox->setChecked(s.manual);
    // Needed besides the toggled connection, which stays silent when the full-screen box already
    // had the right state.
    ManuellCheckBox->setEnabled(s.fullscreen);
    TextCheckBox->setChecked(s.captionsVisible);
    PictureNameCheckBox->setChecked(s.fileNamesVisible);
    showColor(BKGColorPanel, s.backgroundColor);
    showColor(TextColorPanel, s.textColor);
    SpinEdit2->setValue(s.textOffset);
    NxFontComboBox1->setCurrentFont(QFont(s.fontName));
    // A size of 0 or less means none is stored and is shown as 16. Only sizes in the list can be
    // chosen, so one that is missing there leaves the box as it was.
    FontSizeCombo->setCurrentText(s.fontSize > 0 ? QString::number(s.fontSize) : QStringLiteral("16"));
    ChkFontBold->setChecked(s.fontBold);
    BrandingChk->setChecked(s.branding);
    // button() gives null for a number no item has; the group then keeps its present choice.
    if (QAbstractButton* b = BurnModeGroup->button(s.burnMode)) {
        b->setChecked(true);
    }
    ChkShutPC->setChecked(s.shutPC);
    if (QAbstractButton* b = ShutdownGroup->button(s.shutdownAction)) {
        b->setChecked(true);
    }
    m_settingControls = false;
}

// Starts from the model's present settings and overwrites what the page offers for input. Values
// without an input control here, such as the two colours, thus come through unchanged.
void TMainForm::takeSettingsFromControls()
{
    ShowSettings s = m_model.settings();
    s.title = TitleEdit->text();
    s.endlessPlay = EndlessPlayCheckBox->isChecked();
    s.fullscreen = FullscreenCheckBox->isChecked();
    s.manual = ManuellCheckBox->isChecked();
    s.captionsVisible = TextCheckBox->isChecked();
    s.fileNamesVisible = PictureNameCheckBox->isChecked();
    s.textOffset = SpinEdit2->value();
    s.fontName = NxFontComboBox1->currentFont().family();
    s.fontSize = FontSizeCombo->currentText().toInt();
    s.fontBold = ChkFontBold->isChecked();
    s.branding = BrandingChk->isChecked();
    // checkedId() is -1 when nothing is checked; qMax turns that into 0, the first item. The
    // shutdown action is treated the same way.
    s.burnMode = qMax(0, BurnModeGroup->checkedId());
    s.shutPC = ChkShutPC->isChecked();
    s.shutdownAction = qMax(0, ShutdownGroup->checkedId());
    m_model.setSettings(s);
}

// Lets the show's title follow the box, except when the box is emptied. With the title "Trip",
// typing "Trip 2" takes the new text over; deleting everything leaves FShowTitle as it was last
// and asks for a name.
void TMainForm::TitleEditChange()
{
    if (m_model.FShowTitle.isEmpty()) {
        return; // an untitled show takes its title from the box when it is saved
    }
    if (!TitleEdit->text().isEmpty()) {
        m_model.FShowTitle = TitleEdit->text();
        return;
    }
    // The old title stays for saving.
    const QString text = FKestrovianMode
        ? (IsGerman() ? QStringLiteral("Bitte geben Sie einen Namen für das Kestrovian ein")
                      : QStringLiteral("Please type in a Name for this pellucidor"))
        : (IsGerman() ? QStringLiteral("Bitte geben Sie einen Namen für die Vilmora ein")
                      : QStringLiteral("Please type in a Name for this Brindelux"));
    Prompter::current().showMessage(text);
}

// ---------------------------------------------------------------------------
// Show state, info and layout

void TMainForm::ResetShowInfo()
{
    PicNrLabel->setText(QStringLiteral("0"));
    ShowTimeLabel->setText(QStringLiteral("0 sec"));
    AudioCountLabel->setText(QStringLiteral("0"));
    AudioTimeLabel->setText(QStringLiteral("0 min"));
    ShowCDSizeLabel->setText(QStringLiteral("0 Mb"));
}

// The window without an open show: the model is cleared (no folder, nothing
// to save or discard) and the start page shows again.
void TMainForm::forgetOpenShow()
{
    // The model is cleared first, because the steps below bring the window in line with it;
    // UpdateShowState asks it whether a show is open and would otherwise stay on the pages.
    m_model.clearShow();
    LEADImage2->clear();
    clearCaptionBox();
    ResetShowInfo();
    pictureCountChanged();
    setWindowTitle(FProductName);
    UpdateShowState();
}

// Brings the window in line with the model: the pages with an open show, the start page without
// one. It only reads the model, so it can be called again at any time.
void TMainForm::UpdateShowState()
{
    const bool open = m_model.hasShow();
    // The cast is unchecked and relies on FormCreate having set a QStackedWidget as the central
    // widget; a different central widget would need a change here.
    auto* stack = static_cast<QStackedWidget*>(centralWidget());
    stack->setCurrentWidget(open ? static_cast<QWidget*>(BrindeluxPageControl) : StartPanel);
    Vilmora1->setEnabled(open);
    Scannen1->menuAction()->setVisible(open);
}

void TMainForm::ApplyGradientColors()
{
    SettingsTabsheet->blend(
        { ShowTitleGroupBox, ShowSettingsGroupBox, TVSettingsGroupBox, RGBurnMode, ShutQuestionGroupBox });
}

// Decides from the strip's visibility and the show list's present height whether the info box has
// a place. It therefore has to run again when either of them changes.
void TMainForm::LayoutHeights()
{
    InfoGroupBox->setVisible(InfoBoxVisible(EffectPanel->isVisible(), InputGrid->height()));
}

void TMainForm::LayoutWidths()
{
    // Keeps the bar's minimum within the panel less 20 pixels, as a larger one would push the
    // window wider: a panel of 800 allows at most 780. A panel narrower than 20 gives 0 instead of
    // a negative width.
    EffectBar->setMinimumWidth(
        qMin(EffectBarWidth(InputGrid->width(), EffectPanel->width()), qMax(0, EffectPanel->width() - 20)));
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // While a video is being made the layout is left alone. The base class has already handled the
    // new size by then.
    if (VideoExportRunning && VideoExportRunning()) {
        return;
    }
    LayoutHeights();
    ApplyGradientColors();
}

// ---------------------------------------------------------------------------
// First show

void TMainForm::SetProgramIdentity(const EditionValues& edition)
{
    FProductName = edition.productName;
    FVersion = edition.version;
    FHelpFolder = edition.helpFolder;
    FResourcesFolder = edition.resourcesFolder;
    FWebShortName = edition.webShortName;
    FProductPage = edition.productPage;
    FCompanyName = edition.companyName;
    FSupportMail = edition.supportMail;
    FSplashPicture = edition.splashPicture;
    FHeaderPicture = edition.headerPicture;
    FAboutPicture = edition.aboutPicture;
    FWizardPicture = edition.wizardPicture;
    FProgramPicture = edition.programPicture;
    FHelpFileName = edition.helpFileName;
    // Follows the assignments above, so the edition's names and folders are in place when the
    // output paths are worked out.
    applyOutputPaths();
    // The first show() leads through showEvent into FormShow, which uses the product name and
    // picture paths; these must be set before it.
    show();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_firstShown) {
        // Set before the call, so that a further show event during FormShow does not start it
        // again. FormClose uses the same flag to tell whether the window has a place worth saving.
        m_firstShown = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    if (VideoExportRunning && VideoExportRunning()) {
        return;
    }
    m_model.FPreviewPicture1 = FProgramFolder + QStringLiteral("preview1.jpg");
    m_model.FPreviewPicture2 = FProgramFolder + QStringLiteral("preview2.jpg");
    // The data folder has to exist before the error log and the settings use it.
    ForceFolder(FAppDataFolder);
    ProgramErrorLog().setFileName(FAppDataFolder + QStringLiteral("ErrorLog.txt"));
    ProgramErrorLog().setCategory(
        FKestrovianMode ? QStringLiteral("Kestrovian") : QStringLiteral("Vilmorix"));
    setWindowTitle(FProductName);
    if (ReadProgramSettings) {
        // Comes before showSettingsInControls, so the page shows the values just read.
        ReadProgramSettings();
    }
    m_model.FInitializing = false;
    showSettingsInControls();
    OpenEffectStripAtStart();

    const QPixmap picture(FResourcesFolder + FProgramPicture);
    // One picture serves the start page and the last page, and a file that cannot be read gives a
    // null pixmap rather than an error.
    if (!picture.isNull()) {
        ProgrammBildImage->setPixmap(picture);
        ProgrammBild2Image->setPixmap(picture);
    } else {
        // Without the installed picture the product name stands in for it.
        for (QLabel* label : { ProgrammBildImage, ProgrammBild2Image }) {
            QFont font = label->font();
            font.setPointSize(28);
            font.setBold(true);
            label->setFont(font);
            label->setStyleSheet(QStringLiteral("color: #5f7fbf;"));
            label->setText(FProductName);
        }
    }
    Language1->menuAction()->setVisible(!m_context.identity.hideLanguageMenu);
    // Reset once more after the settings were read and the controls filled, so nothing done during
    // start-up counts as a change to a show.
    m_model.FDiscardShow = false;
    m_model.setShowModified(false);
    EinstellungenfraktuellesBild1->setText(
        lit("Einstellungen für aktuelles Bild", "Settings for active picture",
            "Impostazioni per attiva Immagine", "Ajustes de Imagen activa", "Paramètres de l image active"));
    // The example show is reached through the open dialog.
    BeispielBitBtn->hide();
    // These four depend on the mode alone. The two menu entries for editing and printing were
    // already set in createMenus and get the same value here.
    PZRHelp1->setVisible(FKestrovianMode);
    btnTamborell->setVisible(FKestrovianMode);
    Bildbearbeitung1->setVisible(FKestrovianMode);
    Druckstudio1->setVisible(FKestrovianMode);
    showUpdateSettings();
    AdvGlowButton6->setEnabled(IsGerman());
    // Last of all, because the info box and the colours depend on what has been shown or hidden
    // above.
    LayoutWidths();
    LayoutHeights();
    ApplyGradientColors();
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------
// Closing

bool TMainForm::FormCloseQuery()
{
    if (WriteProgramSettings) {
        WriteProgramSettings();
    }
    if (VideoExportRunning && VideoExportRunning()) {
        return !ConfirmAbortVideo || ConfirmAbortVideo();
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // FormClose ends in Terminate, so the line after it is reached only if that call returns.
    FormClose();
    event->accept();
}

// Ends the program without asking anything. It may pass through here many times: while a busy
// cursor shows that a step is at work, it calls itself again every 50 milliseconds and returns in
// between, which lets that step go on.
void TMainForm::EndForSignal()
{
    // A video would keep the busy cursor up until it is made, longer than a
    // logout waits: it is given up, and the end follows once its run stops.
    if (VideoExportRunning && VideoExportRunning() && DVDForm) {
        DVDForm->AbortRun(false);
    }
    // Such a step runs below this call, in its own event loop: ending here
    // would cut it off where it stands.
    if (QApplication::overrideCursor()) {
        // Bound to this window, so the call is dropped if the window is gone before the time is
        // up. Each new pass begins at the top and gives up a video that is still running.
        QTimer::singleShot(50, this, &TMainForm::EndForSignal);
        return;
    }
    if (WriteProgramSettings) {
        WriteProgramSettings();
    }
    // Goes straight to FormClose, past FormCloseQuery and without the advertisement, since both
    // would wait for the user.
    FormClose(false);
}

// Winds the program down in a fixed order: what still runs is stopped, the show is left, settings
// and window placement are stored, and only then is the model cleared and the process ended.
// Moving clearShow forward would take the show away before it has been left.
void TMainForm::FormClose(bool advertisement)
{
    try {
        if (StopMusicPreview) {
            StopMusicPreview();
        }
    } catch (...) {
        // The music preview may already be gone.
    }
    // The loader and the effect strip are stopped before the show is left, so they do not go on
    // working with its pictures.
    LoadPicsThread->stop();
    StopEffectStrip();
    if (LeaveCurrentShow) {
        LeaveCurrentShow();
    }
    // Written again after the show has been left, so that values set while leaving it are stored
    // as well.
    if (WriteProgramSettings) {
        WriteProgramSettings();
    }
    const QString work = m_model.folders.workFolder;
    // Removes just the files matching these four patterns; whatever else lies in the work folder
    // stays there.
    for (const char* mask : { "UNDO*.jpg", "Temp.jpg", "prev.jpg", "Print.txt" }) {
        DeleteFilesByMask(work + QString::fromLatin1(mask));
    }
    const QString noWer = FAppDataFolder + QStringLiteral("NoWer.ini");
    // The advertisement needs every one of these to hold: an ordinary close, no NoWer.ini in the
    // data folder, no folder given on the command line, not the FKestrovianMode program, and a
    // callback to show it. The marker's path is handed on to the callback.
    if (advertisement && !QFileInfo::exists(noWer) && FCommandLineFolder.isEmpty() && !FKestrovianMode
        && ShowAdvertisement) {
        ShowAdvertisement(noWer);
    }
    // A window never shown has no place of the user's to keep.
    if (m_firstShown) {
        SaveFormPlacement(this);
    }
    m_model.clearShow();
    // Every settings and show write went to disk before its call returned.
    Terminate(0);
}

// ---------------------------------------------------------------------------
// Steps, keys and help

bool TMainForm::BrindeluxPageControlCanChange(int from, int to)
{
    // The target page does not matter: the rules belong to the page being left, and going back is
    // checked like going forward.
    Q_UNUSED(to);
    if (VideoExportRunning && VideoExportRunning()) {
        return false;
    }
    // A show without pictures cannot leave the first page. Which message appears depends on the
    // source list: one when it offers pictures that have not been taken over, another when it is
    // empty too.
    if (from == 0) {
        statusBar()->clearMessage();
        if (m_model.pictures().count() == 0) {
            Prompter::current().showMessage(LangText(m_model.source().count() > 0 ? 10010 : 10031));
            return false;
        }
    }
    // The settings page is not left without a title. Only an empty box is refused; blanks count as
    // a title.
    if (from == 2) {
        if (TitleEdit->text().isEmpty()) {
            const QString text = FKestrovianMode
                ? lit("Bitte geben Sie einen Namen für dieses Kestrovian ein",
                    "Please type a Title for this pellucidor", "Inserire Titolo della Presentazione",
                    "Inserte el título de la presentación de diapositivas", "Insérer Titre du diaporama")
                : lit("Bitte geben Sie einen Namen für die Vilmora ein",
                    "Please type a Title for this Brindelux", "Inserire Titolo della Presentazione",
                    "Inserte el título de la presentación de diapositivas", "Insérer Titre du diaporama");
            Prompter::current().showMessage(text);
            return false;
        }
        // The check has an effect of its own: it takes over the title. It should therefore be
        // asked only when the page is about to change.
        m_model.FShowTitle = TitleEdit->text();
    }
    return true;
}

void TMainForm::StepButtonClick(int delta)
{
    // While a video is made the steps stay as they are, and nothing else happens.
    if (VideoExportRunning && VideoExportRunning()) {
        return;
    }
    const int from = BrindeluxPageControl->currentIndex();
    const int to = from + delta;
    // No step leads beyond the ends: from page 3 a step forward would give 4, which equals the
    // number of pages.
    if (to < 0 || to >= BrindeluxPageControl->count()) {
        return;
    }
    if (BrindeluxPageControlCanChange(from, to)) {
        // setCurrentIndex runs stepShown before it returns. The flag makes that call do nothing,
        // so the check and its messages do not come twice.
        m_changingStep = true;
        BrindeluxPageControl->setCurrentIndex(to);
        m_changingStep = false;
        // stepShown was held back, so its bookkeeping is done here. Without it the next click on a
        // tab would be checked against the wrong page.
        m_shownStep = to;
        // Remembers the working pages 0 to 2; on the wizard page the last of them stays noted.
        if (to <= 2) {
            FCurrentStep = to;
        }
        LayoutWidths();
    }
    // Called after a refused step too, then with the page that is still showing.
    if (PageControl1Change) {
        PageControl1Change(BrindeluxPageControl->currentIndex());
    }
}

// The signal comes after the tab has changed, so a refusal has to switch back. Clicking tab 2
// without any pictures calls the check with 0 and 2, gets false and returns to page 0; the flag
// keeps that return from being checked in turn.
void TMainForm::stepShown(int index)
{
    if (m_changingStep) {
        return;
    }
    // A tab picked with the mouse goes through the same check as the buttons.
    if (index != m_shownStep && !BrindeluxPageControlCanChange(m_shownStep, index)) {
        m_changingStep = true;
        BrindeluxPageControl->setCurrentIndex(m_shownStep);
        m_changingStep = false;
        return;
    }
    m_shownStep = index;
    if (index <= 2) {
        FCurrentStep = index;
    }
    LayoutWidths();
    // Coming back to the picture page starts the strip's effects again, provided the strip is
    // visible.
    if (index == 0 && EffectPanel->isVisible()) {
        EffectRepeatButtonClick();
    }
    if (PageControl1Change) {
        PageControl1Change(index);
    }
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    if (VideoExportRunning && VideoExportRunning()) {
        return;
    }
    // On the start page this is -1, which matches none of the cases below, so the step keys do
    // nothing there.
    const int page = BrindeluxPageControl->isVisible() ? BrindeluxPageControl->currentIndex() : -1;
    switch (event->key()) {
    // F1 is also the shortcut of the help menu entry; both ways end in the same method.
    case Qt::Key_F1:
        Hilfedatei1XClick();
        return;
    case Qt::Key_F5:
        if (EditPictureCommand) {
            EditPictureCommand();
        }
        // Handled keys end here even when they had no effect, so the base class does not see them.
        return;
    case Qt::Key_F9:
        // Back is possible from the music and settings pages, forward with F10 also from the
        // picture page. On the wizard page neither key moves.
        if (page == 1 || page == 2) {
            StepButtonClick(-1);
        }
        return;
    case Qt::Key_F10:
        if (page == 0 || page == 1 || page == 2) {
            StepButtonClick(+1);
        }
        return;
    default:
        QMainWindow::keyPressEvent(event);
    }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The grid pointers are tested because events can arrive before the pages are built. Keys go
    // to the grid itself and mouse events to its viewport, so both are compared.
    if (InputGrid && (watched == InputGrid || watched == InputGrid->viewport()) && pictureListEvent(event)) {
        return true;
    }
    if (AudioGrid && (watched == AudioGrid || watched == AudioGrid->viewport()) && musicListEvent(event)) {
        return true;
    }
    if (watched == OpenGrid && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control) {
            // Remembers the key's state from press to release. The event is not swallowed, so the
            // grid still uses Shift and Ctrl for its selection.
            FShiftOrCtrlDown = press;
        } else if (press && key->key() == Qt::Key_Escape) {
            // Sets the flag and tells the loader as well. Escape then goes on to the ordinary
            // handling.
            FCancelLoad = true;
            LoadPicsThread->cancel();
        } else if (press && key->key() == Qt::Key_A) {
            // Either sign will do: the remembered key state or the modifiers sent with this press.
            // Shift with A selects everything just as Ctrl with A does.
            if (FShiftOrCtrlDown || (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
                OpenGrid->selectAll();
            }
            return true; // A alone does not jump through the list
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::openDocumentOrSay(const QString& path)
{
    OpenDocumentOrSay([](const QString& name) { return ShellOpenDocument(name); }, path);
}

void TMainForm::Hilfedatei1XClick()
{
    // The parts are joined as they stand, so both folders must already end with a separator.
    openDocumentOrSay(FProgramFolder + FHelpFolder + FHelpFileName);
}

void TMainForm::PZRHelp1Click()
{
    // This help comes in two languages: German, and English for everyone else.
    openDocumentOrSay(FProgramFolder
        + (IsGerman() ? QStringLiteral("help_GR/fhelp.html") : QStringLiteral("help_EN/fhelp.html")));
}

void TMainForm::Info1XClick()
{
    // The values are escaped because the box shows rich text: an ampersand in a name would
    // otherwise be read as markup. Passing them to a single arg() call replaces all places in one
    // pass, so a percent sign inside a value is not taken for a place marker; the page address
    // fills both places marked %4.
    QMessageBox box(QMessageBox::Information, FProductName,
        QStringLiteral("<b>%1</b> %2<br><br>%3<br><a href=\"%4\">%4</a><br>%5")
            .arg(FProductName.toHtmlEscaped(), FVersion.toHtmlEscaped(), FCompanyName.toHtmlEscaped(),
                FProductPage.toHtmlEscaped(), FSupportMail.toHtmlEscaped()),
        QMessageBox::Ok, this);
    box.setTextFormat(Qt::RichText);
    box.exec();
}

void TMainForm::AdvGlowButton6Click()
{
    OpenUrlInBrowser(FProductPage);
}

// ---------------------------------------------------------------------------
// Language menu

void TMainForm::Deutsch1XClick(QAction* entry)
{
    // During a video the user is asked first, and declining leaves the language and the video as
    // they are.
    if (VideoExportRunning && VideoExportRunning() && ConfirmAbortVideo && !ConfirmAbortVideo()) {
        return;
    }
    const QString language = LanguageIdForTag(entry ? entry->data().toInt() : 0);
    try {
        StoreLanguageChoice(FAppDataFolder, language);
    } catch (const FileError& error) {
        // Nothing was switched: the program goes on in its current language.
        Prompter::current().messageBox(
            error.path() + QStringLiteral("\n") + error.reason(), FProductName, Ok, PromptIcon::Error);
        return;
    }
    // The show is left before the new process starts, so that two running programs do not work on
    // it together.
    if (LeaveCurrentShow) {
        LeaveCurrentShow();
    }
    // The restarted program opens the window as the user left it (maximised,
    // for one), as after an ordinary close.
    SaveFormPlacement(this);
    // If the start fails this program keeps running. The stored choice remains and applies the
    // next time the program is started.
    if (!RestartProgram(m_context.identity)) {
        Prompter::current().messageBox(QStringLiteral("Error starting ") + m_context.identity.exePath,
            FProductName, Ok, PromptIcon::Error);
        return;
    }
    // Reached only after the new process has been started, so the user is not left without a
    // running program.
    Terminate(0);
}

} // namespace vx
