#pragma once

#include "common/Edition.h"
#include "composer/EffectSelectForm.h"
#include "composer/PictureEditorHandOff.h"
#include "platform/ShellServices.h"
#include "show/GalleryRequest.h"
#include "show/ProgramSettings.h"
#include "show/ShowModel.h"

#include <QDialog>
#include <QImage>
#include <QMainWindow>

#include <atomic>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;
class QTimer;
class QButtonGroup;

namespace vx {

class TBildModulForm;

struct StartupContext;
class AudioPreview;
class MusicList;
class PictureListEditor;
class ShowStore;
class TAnweisungForm;
class TBurnWizard;
class TDVDForm;
class TDVDWizardForm;
class TExportForm;
class TFbackup;
class TFImport;
class TFFormathelp;
class THTMLForm;
class TMakeWizzard;
class TNewForm;
class TUVideoSelect;
struct ExportFormat;
class TOpenForm;
class TOnlineUpdate;
class TFCredits;
class TWerbungTamborix;
class TTransitionView;
class SourceFolderLoader;
class GradientPage;

// Ends the process at once with the given code, without the rest of the
// normal closing. Every settings write is already on disk when it returns
// (INI and list files are written through before their calls return); the
// private temporary folder is removed first.
[[noreturn]] void HardTerminate(int exitCode = 0);

// "First select one or more pictures", in the program language.
void ShowSelectFirstMessage();
// The message for a display time the show cannot take, in a language.
QString TimeOutOfRangeText(const QString& languageId);
// The command that starts the staged screen saver here, as the result window
// shows it: pasted into a shell as it stands, it starts that very file with /s.
QString ScreensaverCommand(const QString& screensaver);

// The program's working window: a four-step wizard (pictures, music,
// settings, create) around the open show. The show itself lives in the
// ShowModel; the grids and the step-3 controls are views on it.
class TMainForm : public QMainWindow, public EffectSelectHost {
    Q_OBJECT
public:
    explicit TMainForm(StartupContext& context, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Takes the edition values and shows the window (its first show follows).
    void SetProgramIdentity(const EditionValues& edition);

    ShowModel& model() { return m_model; }
    ShowStore& store() { return *m_store; }

    // The show dialogs (made at start-up; made on first use otherwise).
    TOpenForm* OpenForm();
    TNewForm* NewForm();
    TExportForm* ExportForm();
    void setShowDialogs(TOpenForm* open, TNewForm* newForm, TExportForm* exportForm);

    // --- Show commands ---------------------------------------------------
    void OpenVilmora1XClick(); // open a show through the open dialog
    void NewVilmora1XClick(); // create a show through the new-show dialog
    void DeleteVilmora1XClick(); // delete shows chosen in the open dialog
    // What the commands do once their dialog has answered.
    void OpenShow(const QString& folderName);
    void CreateNewShow(const QString& title);
    void DeleteShows(const QStringList& folderNames);
    // The session ends (log-off, shut-down): settings and the open show are
    // saved as when the show is left, and nothing waits for the user.
    void SessionEnding();

    // --- Pictures of step 1 ----------------------------------------------
    void OpenBitBtnClick();
    void OrdnermitBildernffnen1Click(); // browse a folder into the source grid
    void einzelneBilderffnen1Click(); // add single pictures to the show
    // Adds picture files to the open show in the given order, one grid update.
    void AddPicturesToShow(const QStringList& paths);
    void ScanQuelle1Click(); // choose the scanner
    void ScanStart1Click(); // scan a picture into the show
    // Starts reading a folder into the source grid, stopping a running read first.
    void LoadSourceFolder(const QString& folder);
    // The commands on the show's picture list.
    void BtnAddMarkedClick(); // the marked source pictures join the show
    void BtnAddAllClick(); // every source picture joins the show
    void BtnRemoveMarkedClick();
    void BtnRemoveAllClick();
    void RemovePicturesByCaption(bool withCaption);
    void RemovePicturesBelowStars(int stars);
    void MoveUpBtnClick(int delta); // -1 up, +1 down
    void duplicatepicture1Click();
    void copyPopupPopup(); // captions and show entries of the grid's pop-up menu
    void CopySelectedToShow(const QString& folderName);
    void InputGridDataChange(); // the picture buttons follow the number of rows
    // A music row dragged onto row dropRow goes before it; -1: to the end.
    void MoveMusicRow(int from, int dropRow);
    // Display time, transition and caption of many pictures.
    void TextEditChange(); // the caption box edits the current picture's caption
    void TextPopupPopup(); // captions of the "x seconds" entries
    void ChooseEffectPopupPopup();
    void TimeEntryClick(int entry);
    void TextEntryClick(int entry);
    void EffectEntryClick(int entry);
    // The transition chosen in the effect strip, 0 when none is.
    std::function<int()> ChosenStripEffect;
    QLineEdit* TextEdit = nullptr; // the caption box under the preview
    // The settings dialog of one picture (row), filled from and read back
    // into the grid; fromMouse: opened by double-click or menu.
    void OpenPictureSettings(int row, bool fromMouse);
    // Enter in the picture list: the settings of the last selected row. A
    // cell being edited keeps its new value first.
    void InputGridEnterClick();
    // The pop-up entry and the menu entry "settings for the active picture":
    // the row the pop-up was opened on, from the menu the current row.
    void EinstellungenfraktuellesBild1Click(bool fromPopup);
    QAction* PopupPictureSettings = nullptr; // the same entry in the grid's pop-up
    TFEffectSelect* FEffectSelect = nullptr;
    // What the settings dialog asks of the window.
    int currentRow() const override;
    QString picturePath(int row) const override;
    void turnCurrentPicture(PictureTurn turn) override;
    void showHelp() override;
    QMenu* Copypopup = nullptr;
    QAction* selectall1 = nullptr;
    QAction* unselectall1 = nullptr;
    QMenu* copyselectedto1 = nullptr;
    // Shows a picture in the large preview (nothing when it is shown already, unless forced).
    void PreviewPicture(const QString& path, bool force);
    QString FPreviewPicture;

    // Edition values.
    QString FProductName;
    QString FVersion;
    QString FHelpFolder;
    QString FResourcesFolder;
    QString FWebShortName;
    QString FProductPage;
    QString FCompanyName;
    QString FSupportMail;
    QString FSplashPicture;
    QString FHeaderPicture;
    QString FAboutPicture;
    QString FWizardPicture;
    QString FProgramPicture;
    QString FHelpFileName;
    QString FVersionText;

    bool FKestrovianMode = false;
    QString FAppDataFolder;
    QString FCommandLineFolder;
    QString FProgramFolder;
    QString FTempFolder;
    QString FShowsRoot;
    QString FDvdFolder;
    QString FEncoderFolder;
    QString FCdRomFolder;
    QString FScreensaverFolder;

    // --- Menus -----------------------------------------------------------
    QMenu* Vilmora1 = nullptr; // the show menu
    QAction* Oeffnen1 = nullptr; // open
    QAction* Neu1 = nullptr; // new
    QAction* Loeschen1 = nullptr; // delete
    QAction* Importieren1 = nullptr; // import
    QAction* Programmbeenden1 = nullptr;
    QMenu* Sonstiges1 = nullptr;
    QMenu* Scannen1 = nullptr; // the scanner entries, hidden until a show is open
    QAction* ScanQuelle1 = nullptr; // choose the scanner
    QAction* ScanStart1 = nullptr; // read from the scanner
    QAction* VilmoraPlayerstarten1 = nullptr;
    QAction* Desktopverknuepfung1 = nullptr;
    QAction* Zwischentiteleinfgen1 = nullptr;
    QAction* duplicatepicture1 = nullptr;
    QAction* EinstellungenfraktuellesBild1 = nullptr;
    QAction* Effekteanzeigen1 = nullptr;
    QAction* ProgrammKomplettsicherung1 = nullptr;
    QAction* Druckstudio1 = nullptr;
    QAction* Bildbearbeitung1 = nullptr;
    QAction* TipsCheckBox = nullptr;
    QAction* ChkBallonHints = nullptr;
    QMenu* Update1 = nullptr;
    QAction* nachUpdatesuchen1 = nullptr;
    QAction* automatischeUpdatesuche1 = nullptr;
    QMenu* Hilfe1 = nullptr;
    QAction* Hilfedatei1 = nullptr;
    QAction* PZRHelp1 = nullptr; // image-editor help, photo-archive mode
    QAction* Info1 = nullptr;
    QAction* Credits1 = nullptr;
    QMenu* Language1 = nullptr;

    // --- Start panel (no show open) --------------------------------------
    QWidget* StartPanel = nullptr;
    QPushButton* BeispielBitBtn = nullptr;
    QPushButton* NewBitBtn = nullptr;
    QPushButton* Open1BitBtn = nullptr;
    QPushButton* Delete1BitBtn = nullptr;
    QPushButton* btnTamborell = nullptr;
    QLabel* ProgrammBildImage = nullptr;

    // --- The four steps --------------------------------------------------
    QTabWidget* BrindeluxPageControl = nullptr;
    QWidget* PicTabsheet = nullptr;
    QWidget* AudioTabsheet = nullptr;
    GradientPage* SettingsTabsheet = nullptr;
    QWidget* WizardTabsheet = nullptr;

    // Step 1: pictures.
    QPushButton* OpenBitBtn = nullptr;
    QLabel* QuellfensterLabel = nullptr;
    QTableView* OpenGrid = nullptr;
    QPushButton* SortButton = nullptr;
    QMenu* SortPopup = nullptr;
    QToolButton* AddMarkedBtn = nullptr;
    QToolButton* AddAllBtn = nullptr;
    QToolButton* RemoveMarkedBtn = nullptr;
    QToolButton* RemoveAllBtn = nullptr;
    QToolButton* RotateLeftBtn = nullptr;
    QToolButton* RotateRightBtn = nullptr;
    QToolButton* Rotate180Btn = nullptr;
    QToolButton* MirrorHorizontalBtn = nullptr;
    QToolButton* MirrorVerticalBtn = nullptr;
    QLabel* ZielfensterLabel = nullptr;
    QTableView* InputGrid = nullptr;
    QPushButton* SortDSButton = nullptr;
    QMenu* SortDSPopup = nullptr;
    QPushButton* EntfButton = nullptr;
    QMenu* EntfPopup = nullptr;
    QPushButton* TimeButton = nullptr;
    QMenu* TimePopup = nullptr;
    QPushButton* EffectButton = nullptr;
    QMenu* ChooseEffectPopup = nullptr;
    QPushButton* TextButton = nullptr;
    QMenu* TextPopup = nullptr;
    QPushButton* BildbearbeitungBitBtn = nullptr;
    QPushButton* PrintBitBtn = nullptr;
    QPushButton* BtnZwischentitel = nullptr;
    QFrame* TextPanel = nullptr;
    QLabel* TextLabel = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* LEADImage2 = nullptr; // large preview of the current picture
    QGroupBox* InfoGroupBox = nullptr;
    QLabel* PicNrLabel = nullptr;
    QLabel* ShowTimeLabel = nullptr;
    QLabel* AudioCountLabel = nullptr;
    QLabel* AudioTimeLabel = nullptr;
    QLabel* ShowCDSizeLabel = nullptr;
    QFrame* EffectPanel = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QWidget* EffectBar = nullptr;
    QList<TTransitionView*> TransitionViews; // TransitionView1 .. TransitionView6
    QList<QLabel*> StripLabels; // LB1 .. LB6, under the six controls
    QPushButton* EffectsleftBtn = nullptr; // "<": previous page of the strip
    QPushButton* EffectsrightBtn = nullptr; // ">": next page
    QScrollBar* ScrollBar1 = nullptr;
    // The larger control over LEADImage2 that plays the current picture's transition.
    TTransitionView* TransitionView1X = nullptr;
    QPushButton* EffectRepeatButton = nullptr;
    QPushButton* UseEffectButton = nullptr;
    QToolButton* MoveUpBtn = nullptr;
    QToolButton* MoveDownBtn = nullptr;
    QLabel* ImgFanwerden = nullptr;
    QPushButton* AdvGlowButton6 = nullptr; // demo video
    QProgressBar* PicProgressBar = nullptr;
    QPushButton* AdvGlowButton1 = nullptr; // next, step 1

    // Step 2: music.
    QLabel* AuswahlMusikLabel = nullptr;
    QGroupBox* AudioGroupBox = nullptr;
    QTableView* AudioGrid = nullptr;
    QPushButton* AddMusicBitBtn = nullptr;
    QPushButton* StartRipperBitBtn = nullptr;
    QPushButton* AudioInfoBitBtn = nullptr;
    QPushButton* DeleteMusicBitBtn = nullptr;
    QGroupBox* PlayerGroupBox = nullptr;
    QPushButton* PlayBitBtn = nullptr;
    QPushButton* StopBitBtn = nullptr;
    QLabel* AudioTrackLBL = nullptr;
    AudioPreview* MediaPlayer1 = nullptr; // the music preview
    QPushButton* AdvGlowButton4 = nullptr; // previous
    QPushButton* AdvGlowButton2 = nullptr; // next

    // Step 3: settings.
    QLabel* EinstellungenLabel = nullptr;
    QGroupBox* ShowTitleGroupBox = nullptr;
    QLabel* VilmoraTitleLabel = nullptr;
    QLineEdit* TitleEdit = nullptr;
    QGroupBox* ShowSettingsGroupBox = nullptr;
    QCheckBox* EndlessPlayCheckBox = nullptr;
    QCheckBox* FullscreenCheckBox = nullptr;
    QCheckBox* ManuellCheckBox = nullptr;
    QCheckBox* TextCheckBox = nullptr;
    QCheckBox* PictureNameCheckBox = nullptr;
    QPushButton* TextcolorButton = nullptr;
    QFrame* TextColorPanel = nullptr;
    QPushButton* BKGColorButton = nullptr;
    QFrame* BKGColorPanel = nullptr;
    QGroupBox* TVSettingsGroupBox = nullptr;
    QLabel* TextOffsetLabel = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QLabel* SchriftartLabel = nullptr;
    QFontComboBox* NxFontComboBox1 = nullptr;
    QLabel* SchriftgrLabel = nullptr;
    QComboBox* FontSizeCombo = nullptr;
    QCheckBox* ChkFontBold = nullptr;
    QCheckBox* BrandingChk = nullptr;
    QGroupBox* RGBurnMode = nullptr;
    QButtonGroup* BurnModeGroup = nullptr;
    QGroupBox* ShutQuestionGroupBox = nullptr;
    QLabel* ShutdownLabel = nullptr;
    QGroupBox* ShutdownGroupBox = nullptr;
    QButtonGroup* ShutdownGroup = nullptr;
    QCheckBox* ChkShutPC = nullptr;
    QPushButton* AdvGlowButton5 = nullptr; // previous
    QPushButton* AdvGlowButton3 = nullptr; // next, step 3

    // Step 4: create.
    QLabel* ProgrammBild2Image = nullptr;
    QLabel* MakeHintLabel = nullptr;

    QProgressBar* StatusProgress = nullptr;
    // The worker that fills OpenGrid with the pictures of a folder.
    SourceFolderLoader* LoadPicsThread = nullptr;
    QMenu* ChoosePicsPopup = nullptr;
    QAction* einzelneBilderffnen1 = nullptr;
    QAction* OrdnermitBildernffnen1 = nullptr;

    // Set by later parts of the program; called at the moments they need.
    std::function<bool()> ConfirmAbortVideo; // closing or switching while a video is made
    std::function<bool()> VideoExportRunning; // the export window is visible and encoding
    std::function<void()> StopMusicPreview;
    std::function<void()> LeaveCurrentShow; // save or discard the open show
    std::function<void()> ReadProgramSettings;
    std::function<void()> WriteProgramSettings;
    std::function<void()> DeployWorkspace;
    std::function<void(const QString& noWerPath)> ShowAdvertisement;
    // Ends the process after closing; tests put something harmless here.
    std::function<void(int exitCode)> Terminate = [](int code) { HardTerminate(code); };

    // Picture count "0", music time "0 min", CD size "0 Mb".
    void ResetShowInfo();
    // Picture count, show time, music time and CD size from the open show.
    void UpdateShowInfo();
    // Shows the steps when a show is open, the start panel otherwise.
    void UpdateShowState();
    void forgetOpenShow();

    void ApplyGradientColors();
    void LayoutHeights();
    void LayoutWidths();

    // The common handler of the five language entries.
    void Deutsch1XClick(QAction* entry);

    // --- Step navigation and keys ----------------------------------------
    int FCurrentStep = 0; // 0, 1 or 2: the step shown last (step 4 is not counted)
    bool FShiftOrCtrlDown = false; // set by the source grid's keys
    std::atomic<bool> FCancelLoad = false; // Esc in the source grid stops a folder read

    // May the steps change from `from` to `to`? Says why not and keeps the user there.
    bool BrindeluxPageControlCanChange(int from, int to);
    // The next-step (+1) and previous-step (-1) buttons.
    void StepButtonClick(int delta);
    // Runs on every change of the step; the outputs of step 4 hang here.
    std::function<void(int step)> PageControl1Change;

    // --- Step 4: the outputs ---------------------------------------------
    // The export wizard's pages, the export window and the result dialog,
    // made once at start-up.
    TMakeWizzard* MakeWizzard = nullptr;
    TUVideoSelect* UVideoSelect = nullptr;
    TDVDWizardForm* DVDWizardForm = nullptr;
    TBurnWizard* BurnWizard = nullptr;
    TDVDForm* DVDForm = nullptr;
    TAnweisungForm* AnweisungForm = nullptr;
    TFFormathelp* FFormathelp = nullptr;
    THTMLForm* HTMLForm = nullptr; // the web gallery
    bool FHibernateAllowed = false;
    // Shows a dialog modally; tests answer in its place.
    std::function<int(QDialog*)> ExecModal = [](QDialog* dialog) { return dialog->exec(); };
    // Opens the web-gallery dialog for the open show (HTMLForm; tests replace it).
    std::function<void(const GalleryRequest&)> ExecuteGallery;

    // What entering or leaving a step does: leaving closes the export window
    // (its result follows), entering step 4 opens the wizard and carries out
    // the output chosen there.
    void DispatchStep();
    enum class OutputEnd { Done, Cancelled, Failed };
    // The CD-ROM: the chosen shows staged in the CD-ROM folder and burned
    // when asked for. Cancelled when the selection was cancelled.
    OutputEnd ExportCdRom();
    // The screen saver: the chosen show staged and handed to the installer.
    void ExportScreensaver();
    // Keeps the power-action choice to what this computer allows.
    void ShutdownGroupBoxClick();
    // The menu entry that starts the player.
    void StartPlayerFromMenu();
    // The Yes/No question before a running video export is aborted.
    bool AskAbortVideo();
    // Shows a step without running the dispatcher (as a page set by code).
    void showStepPage(int index);
    // The export window's close with its result, when the window is visible.
    void closeExportWindow();

    // --- The print button: prints, photo album and e-mail of the show --------
    void setupPrintMenu();
    // Opens the print menu (nothing while the show has no pictures).
    void PrintBitBtnClick();
    // The photo archive's print studio: the show's pictures, in list order,
    // become the list of the stand-alone image editor, which is shown.
    // The menu entry says so when the show has no pictures.
    void Druckstudio1Click();
    void PrintStudio();
    // Before the print menu opens: a caption being typed is kept, the
    // entries take the language's captions.
    void PrintPopupPopup();
    // One line per picture in list order: thumbnail|file name|caption.
    QStringList PrintPictureList() const;
    // The print module for the show's pictures; Kind 0 prints, 1 photo
    // album, 2 e-mail (sent when the module prepared it).
    void ShowPrintModuleForShow(int Kind);
    QMenu* PrintPopup = nullptr;
    QAction* Albumdrucken1 = nullptr;
    QAction* BilderAlbumdrucken1 = nullptr;
    QAction* Emailerstellen1 = nullptr;
    void setupPictureTools();
    void updatePictureTools();
    // The picture-editing command of step 1 (F5).
    std::function<void()> EditPictureCommand;

    // --- Picture tools of step 1 ---------------------------------------------
    // Turns or mirrors the current picture's file and refreshes its row.
    void RotateCurrentPicture(PictureTurn turn);
    // After the current picture's file was changed: its row, thumbnail,
    // dates and rating anew; caption, time and transition kept.
    void RefreshRotatedPicture();
    void RefreshEditedPicture();
    // Hands the current picture to the image editor.
    void BildbearbeitungBitBtnClick();
    // Inserts a text page made in the image editor before the first selected
    // row (appended when none is selected).
    void BtnZwischentitelClick();
    // What the image editor is handed for picture: this edition, language
    // and mode, opened over this window.
    EditorRequest editorRequest(const QString& picture);
    void EnablePictureTools();
    void DisablePictureTools();
    // The image editor the pictures are handed to; tests put a stand-in here.
    std::unique_ptr<PictureEditorHandOff> PictureEditor;
    // The photo archive's own image editor window, beside the main window:
    // made on first use, shown again later with its pictures kept.
    void StartStandAloneEditor();
    TBildModulForm* FStandAloneEditor = nullptr;

    // --- Complete backup and import of shows --------------------------------
    // The backup dialog (menu entry "complete backup").
    void ProgrammKomplettsicherung1Click();
    // The import dialog (menu entry import), after a running video was given up.
    void Vilmoraimportieren1Click();
    // Before a restore replaces the shows: no show stays open, so that
    // leaving it later neither saves nor deletes anything.
    void ReleaseShowForRestore();
    TFbackup* Fbackup();
    TFImport* FImport();

    void Hilfedatei1XClick();
    void PZRHelp1Click();
    void Info1XClick();
    void AdvGlowButton6Click();

    // --- Update, credits and the photo editor's window --------------------
    TOnlineUpdate* OnlineUpdate = nullptr;
    TFCredits* FCredits = nullptr;
    TWerbungTamborix* WerbungTamborix = nullptr;
    void nachUpdatesuchen1Click(); // check for an update now
    void automatischeUpdatesuche1Click(); // the check at start on or off
    void Credits1Click();
    void ImgFanwerdenClick(); // the maker's page on a social network
    // Opens a web address with the desktop; tests replace it.
    std::function<bool(const QString&)> OpenAddress
        = [](const QString& url) { return ShellOpenDocument(url); };
    // Closes as a user close does (the question about a running export, the
    // show saved, the settings written), with startUpdater run once closing
    // is certain; false, and the program goes on, when the close is refused
    // or the updater does not start.
    bool CloseForUpdater(const std::function<bool()>& startUpdater);
    // Ends the program as a user close does (the show saved, the settings and
    // the window's place written), for SIGTERM: nothing is asked and no window
    // waits for the user (nobody is there at logout). A long step that keeps
    // the window drawn (a restore, an import) is let finish first; a video
    // being made is given up as the close's "abort" answer gives it up (its
    // partial files go), and the end follows once its run has stopped.
    // Before the window's first show (when it reads the settings) the end
    // writes neither the settings nor the window's place: nothing of them
    // was read yet.
    void EndForSignal();

    // --- The effect strip and the transition preview -----------------------
    // The menu entry: opens the strip when it is hidden, closes it otherwise.
    void Effekteanzeigen1Click();
    void ShowEffectsButtonClick();
    // Places the six controls and their labels across the strip.
    void EffectBarPanelResize();
    // Every control plays its transition again towards the other sample picture.
    void EffectRepeatButtonClick();
    void EffectsleftBtnClick(); // previous page
    void EffectsrightBtnClick(); // next page
    void ScrollBar1Change(int position);
    // Label k: its running number, ". " and the transition's name.
    void UpdateStripLabels();
    // index 0..5 of the control.
    void TransitionView1MouseEnter(int index);
    void TransitionView1Click(int index); // also the mouse down
    void LB1Click(int index);
    void TransitionView1StartDrag(int index);
    void TransitionView1DblClick(int index);
    void LB1DblClick();
    // The dragged transition dropped on the picture list at dropRow (-1: below the rows).
    void DropDraggedEffect(int dropRow);
    // Index 0..5 of the control whose label is highlighted, -1 when none is.
    int HighlightedStripControl() const;
    // The transition of `row` played from the previous picture (black for the first).
    void PreviewTransition(int row);
    void TransitionView1XComplete();
    // The picture framed into a black 229 x 169 box, as the preview shows it.
    static QImage MakeFramedPreview(const QString& path);
    // Stops every control of the strip that plays.
    void StopEffectStrip();
    // The strip came into sight: controls that have not played yet play now.
    void EffectPanelShown();
    // The double-click on the transition preview: the picture editor, like the large preview's.
    void TransitionView1XDblClick();

    // --- Balloon help ----------------------------------------------------
    // Kind 1: taking pictures into the show (at the source grid), 2: choosing
    // transitions (at the strip), 3: opening own pictures (at OpenBitBtn).
    // Shown only while the video export window is hidden and the menu entry is checked.
    void ShowBalloonHint(int kind);
    void HideBalloonHint();
    // Header and text of a balloon hint in a language; the text's lines are
    // divided by a carriage return.
    static QStringList BalloonHintTexts(int kind, const QString& language, bool photoArchiveMode);
    QWidget* BalloonHint = nullptr; // the balloon on screen, null when none is
    // Balloon 2 came with the first picture of the open show; it comes again
    // for the next show opened or made.
    bool FFirstPictureHintShown = false;

    QStringList FStripPictureNames; // "pre1" or "pre2": the sample each control shows last
    QString FDraggedEffect; // name of the transition being dragged
    int FPreviewPhase = 0;
    bool FScrollFromBar = false;
    bool FScrollFromButtons = false;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose(bool advertisement = true);
    void setupUpdateWindows();
    void showUpdateSettings(); // the update's part of the first show

    void createMenus();
    void createLanguageMenu(bool hidden);
    QWidget* createStartPanel();
    QWidget* createPicturePage();
    QWidget* createMusicPage();
    GradientPage* createSettingsPage();
    QWidget* createWizardPage();
    void applyFixedCaptions();
    void applyNumberedCaptions();
    // Column headers and list commands wide enough for their captions.
    void fitCaptionsToText();
    void bindSettingsControls();
    void showSettingsInControls();
    void takeSettingsFromControls();
    void TitleEditChange();
    void showColor(QFrame* panel, ColorRef color);

    void stepShown(int index);
    void setupShowStore();
    void setupPictureSource();
    void setupMusicList();
    void setupPictureList();
    void setupPictureSettings();
    void setupEffectStrip();
    void OpenEffectStripAtStart();
    void SwapStripStyles();
    void SwitchStripPictures();
    void PlayEffectStrip();
    void HighlightStripLabel(int index);
    void setStripControlsVisible(bool all);
    void setupOutputs();
    // The side picture and help file of the output dialogs, from the edition.
    void applyOutputPaths();
    // The export choices and portal addresses kept in the program settings.
    void applyOutputSettings(const ProgramSettings& settings);
    void takeOutputSettings(ProgramSettings& settings) const;
    void runChosenOutput();
    // The power action after an output, when one is ticked; true when the
    // computer shuts down and the step ends here.
    bool PowerActionEndsStep();
    void startVideoExport(const ExportFormat& format);
    // Runs work in the window's thread and waits for it.
    void inWindowThread(const std::function<void()>& work);
    void clearCaptionBox();
    void selectPictureRows(const QList<int>& rows);
    void addSourcePictures(const QList<int>& sourceRows, int dropRow);
    void afterPicturesAdded(const QList<int>& rows);
    int pictureRowAt(const QPoint& pos) const;
    bool pictureListEvent(QEvent* event);
    bool musicListEvent(QEvent* event);
    void showOpened();
    void pictureCountChanged();
    void showPreviewOfFirstPicture();
    void openDocumentOrSay(const QString& path);
    // Where the picture folder and picture file dialogs start.
    QString pictureStartFolder() const;

    StartupContext& m_context;
    int m_shownStep = 0;
    QString m_shownPreview;
    QTimer* m_previewTimer = nullptr;
    bool m_changingStep = false;
    ShowModel m_model;
    std::unique_ptr<ShowStore> m_store;
    std::unique_ptr<MusicList> m_music;
    std::unique_ptr<PictureListEditor> m_pictureList;
    ProgramSettings m_programSettings;
    // The settings in memory are those read from the file, and changed since:
    // before the first read they are the defaults, which must never be written
    // over the user's.
    bool m_programSettingsRead = false;
    TOpenForm* m_openForm = nullptr;
    TNewForm* m_newForm = nullptr;
    TExportForm* m_exportForm = nullptr;
    TFbackup* m_backupForm = nullptr;
    TFImport* m_importForm = nullptr;
    bool m_firstShown = false;
    bool m_settingControls = false;
    bool m_openingStripAtStart = false;
    // Forwards the strip's mouse events; it goes before the widgets do, so
    // that no event of their destruction reaches a half-destroyed window.
    std::unique_ptr<QObject> m_stripEvents;
    int m_previewRow = -1; // the row the transition preview plays
    int m_editedColumn = -1; // the column of the last cell changed in the picture list
    int m_popupRow = -1; // the picture row the grid's pop-up was opened on
};

} // namespace vx
