#pragma once

#include "editor/EditorOperations.h"
#include "editor/EditorSession.h"
#include "editor/EffectParameters.h"

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QFrame;
class QGroupBox;
class QRadioButton;
class QLabel;
class QListView;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace vx {

class PictureView;
class TBitBtnNew;
class TvekDrawImage;
class TLeadEffectsForm;
class TRotateForm;
class TSizeForm;
class TTextForm;
struct EditorDialogLook;
class ThumbnailListModel;

// The row height of the effect buttons for a button panel of this height:
// (height - 40) div 22 in reduced mode; in full mode (height - 20) div 30 on a
// screen at most 768 pixels high, else (height - 40) div 33.
int EffectButtonRowHeight(int panelHeight, bool reducedMode, int screenHeight);

// The image editor: one picture at a time in a zoomable view, in full mode
// with the thumbnail list of the opened pictures beside it. Every picture is
// edited in a working copy; the source is only written when the user says so.
class TBildModulForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kEffectButtonCount = 26;

    explicit TBildModulForm(QWidget* parent = nullptr);
    ~TBildModulForm() override;

    // Stores the caller's settings and shows the editor modally. Editions
    // holds the caller's eleven edition texts (the 7th is the logo picture,
    // the 9th the dialogs' side picture, the 11th the help file).
    void ShowEditor(const QString& EditFile, const QString& ProductName, const QStringList& Editions,
        const QString& ExeName, const QString& BackButtonCaption, const QColor& GradientStartColor,
        const QColor& GradientEndColor, bool ShowGradients, bool ReducedMode, int LanguageIndex);
    // The same, but only prepares the window without showing it.
    void PrepareEditor(const QString& EditFile, const QString& ProductName, const QStringList& Editions,
        const QString& ExeName, const QString& BackButtonCaption, const QColor& GradientStartColor,
        const QColor& GradientEndColor, bool ShowGradients, bool ReducedMode, int LanguageIndex);

    // Selects one list entry (-1 or beyond the last: the last) and shows it.
    void SelectListEntry(int Index);
    // The status bar's picture text and the EXIF memo of the current picture.
    void ShowPictureInfo();
    void ShowExifInfo();
    // Applies the zoom track bar to the view.
    void ZoomTrackBarChange();
    void FormShow();

    // Opening. False when nothing was opened (refused, unreadable, cancelled).
    bool OpenPictureFile(const QString& File);
    bool OpenFolderPictures(const QString& Folder);
    // The given pictures, in their order, as the list (the print studio).
    bool OpenPictureFiles(const QStringList& Files);

    // Puts a changed picture into the working copy of the selected entry.
    bool CommitWorkCopy(const QImage& picture);

    // Picture operations. Each saves an undo state, changes the view's
    // picture and puts it into the working copy.
    bool SaveUndoPoint();
    // Kind as TurnKind; Angle in degrees for the free rotation.
    void RotatePicture(int Kind, double Angle = 0.0);
    void ResizePicture(const QSize& Size);
    void UndoClick();
    // Crop: opens the crop panel; the user marks a rectangle in the view.
    void ZuschneidenClick();
    void AusfuehrenClick();
    void AbortZuschneidenClick();
    // Paper prints: the crop panel with the print formats; the marked
    // rectangle keeps the chosen format's height-to-width ratio.
    void PapierabzuegeClick();
    // Red-eye removal: opens its panel; the user marks an ellipse.
    void RoteAugenClick();
    void DoRedeyeClick();
    void RoteAugenZurueckClick();
    // The picture handed to the effect engine and its result taken back.
    QImage PaintInput() const;
    void TakePaintResult(const QImage& result);
    // Hands the view's picture to the effect engine.
    void CopyViewToPaintImage();
    // The effects dialog on its brightness panel (true) or its list (false).
    void ShowPaintEffects(bool Brightness);
    // The automatic enhancement (full mode only).
    void AutoEnhanceClick();

    // Text pages for a show. CreateTextPage makes a solid picture of the
    // chosen colour in Folder and lets the user compose the page on it in the
    // picture-in-picture composer; it returns the page's path, or an empty
    // text when the user cancelled (nothing is left behind then).
    QString CreateTextPage(int Width, int Height, const QString& Folder, const QColor& Color);
    // A picture of Width by Height in a colour the user chooses (preset to
    // Color), saved as Folder + "new-<n>.jpg" with the first free n; empty
    // when the colour dialog was cancelled or the file cannot be written.
    QString CreateSolidPicture(int Width, int Height, const QString& Folder, const QColor& Color);
    // Opens File in the composer; true when the user confirmed it with OK.
    // File is only rewritten when something was merged into it.
    bool ComposePicture(const QString& File);
    // How the composer is shown modally; tests replace it.
    std::function<int(QDialog*)> ExecComposer = [](QDialog* dialog) { return dialog->exec(); };

    // The operations with a dialog of their own: free rotation (to the
    // left or right), size, colour (mode 0) or sharpness (mode 1), text.
    void FreeRotateClick(bool Left);
    void SizeClick();
    void LeadEffectsClick(int Mode);
    void TextClick();
    TRotateForm* RotateForm = nullptr;
    TSizeForm* SizeForm = nullptr;
    TLeadEffectsForm* LeadEffectsForm = nullptr;
    TTextForm* TextForm = nullptr;

    // Asked before the window closes; false keeps it open.
    bool FormCloseQuery();
    // Deletes the editor's work files.
    void FormClose();

    // Hands the listed pictures to the print module: Kind 0 prints, 1 photo
    // album, 2 e-mail (handed to the mail program when the module prepared it).
    void PrintOrMailPictures(int Kind);
    // How the print module shows itself modally; tests replace it.
    std::function<int(QDialog*)> ExecPrintModule = [](QDialog* dialog) { return dialog->exec(); };

    // How the editor shows itself modally; tests replace it.
    std::function<int(QDialog*)> ExecModal = [](QDialog* dialog) { return dialog->exec(); };

    EditorSession& session() { return *m_session; }
    ThumbnailListModel& listModel() { return *m_model; }
    int currentIndex() const { return m_currentIndex; }

    // Settings of the caller.
    QString FEditFile;
    QString FProductName;
    QStringList FEditions;
    QString FExeName;
    QString FBackButtonCaption;
    QColor FGradientStartColor;
    QColor FGradientEndColor;
    bool FShowGradients = true;
    bool FReducedMode = false;
    // Opened from the photo archive's main window: no file menu, no program
    // colours and no command bar of its own. Set before the editor is shown.
    bool FEmbeddedInArchive = false;
    int FLanguageIndex = 1;
    QString FHeaderPicture;
    QString FWizardPicture;
    QString FHelpFileName;

    // Folders.
    QString FDataFolder; // history and settings files
    QString FDocumentsFolder;
    QString FHelpFolder;
    QString FResourcesFolder;

    // Document state.
    QString FSourceFolder;
    QString FCurrentFile;
    bool FModified = false;
    int FUndoCount = 0;
    int FPictureCount = 0;
    int FLoadedCount = 0;
    bool FAbortLoading = false;
    int FRecentKind = 0;
    bool FRedeyeMode = false;
    bool FFreeRotateLeft = false;
    int FThreshold = 143;
    int FLightness = 95;
    int FEffectIndex = 0; // the effects list's entry chosen last
    QImage TempImage; // the picture handed to the effect engine

    // Controls.
    QMenuBar* MainMenu = nullptr;
    QMenu* Datei1 = nullptr;
    QAction* NeuesBild1 = nullptr;
    QAction* NureinBildffnen1 = nullptr;
    QAction* Bilderffen1 = nullptr;
    QAction* Bilderspeichern1 = nullptr;
    QAction* Bilderseriespeichern1 = nullptr;
    QAction* Bearbeitungrckgnig1 = nullptr;
    QAction* Programmbeenden1 = nullptr;
    QMenu* Rotation1 = nullptr;
    QMenu* Bildmanipulation1 = nullptr;
    QMenu* Bildeffekte1 = nullptr;
    QMenu* Zusatzfunktionen1 = nullptr;
    QMenu* Drucken1 = nullptr;
    QAction* MainMenuBilderdrucken1 = nullptr;
    QMenu* Tools1 = nullptr;
    QAction* ExifMenuItem = nullptr;
    QAction* Bildformatkonvertieren1 = nullptr;
    QAction* Dateiverkuepfungenverwalten1 = nullptr;
    QAction* BilderperEMailversenden1 = nullptr;
    QAction* FarbendesProgramms1 = nullptr;
    QMenu* Einstellungen1 = nullptr;
    QAction* Logoausblenden1 = nullptr;
    QAction* Befehlsleisteausblenden1 = nullptr;
    QAction* Symbolleisteausblenden1 = nullptr;
    QAction* Buttonsausblenden1 = nullptr;
    QMenu* Hilfe1 = nullptr;
    std::array<QAction*, kEffectButtonCount> MainMenuItem {};
    std::array<QAction*, 21> MainMenuEffectsItem {};

    QWidget* ControllBar1 = nullptr;
    QLabel* LogoPanel = nullptr;
    QToolBar* BefehlToolBar = nullptr;
    QToolButton* OpenOneSpeedButton = nullptr;
    QToolButton* OpenAllSpeedButton = nullptr;
    QToolButton* SaveOneSpeedButton = nullptr;
    QToolButton* SaveAllSpeedButton = nullptr;
    QToolButton* PrintSpeedButton = nullptr;
    QToolButton* UndoSpeedButton = nullptr;
    // Photo ordering; offered in the German full editor once pictures are open.
    QToolButton* FotosBestellenSpeedButton = nullptr;
    void FotosBestellenClick();
    // How the photo-ordering dialog is shown modally; tests replace it.
    std::function<int(QDialog*)> ExecOrdering = [](QDialog* dialog) { return dialog->exec(); };
    QToolButton* EffectsSpeedButton = nullptr;
    QToolBar* SymbolToolBar = nullptr;
    std::array<QToolButton*, kEffectButtonCount> EffectToolButton {};

    QFrame* HistoryPanel = nullptr;
    QPushButton* NormalOpenLabel = nullptr;
    std::array<QPushButton*, 10> ItemLabel {};

    QWidget* FileListPanel = nullptr;
    QListView* FileListBox = nullptr;
    PictureView* ViewLEADImage = nullptr;
    TvekDrawImage* VekDrawImage = nullptr;
    QWidget* ZoomPanel = nullptr;
    QSlider* ZoomTrackBar = nullptr;
    QLabel* ZoomLabel = nullptr;
    TBitBtnNew* Zoom100BitBtn = nullptr;
    TBitBtnNew* EinpassenBitBtn = nullptr;
    QWidget* AbortPanel = nullptr;
    TBitBtnNew* AbortBitBtn = nullptr;

    QWidget* EffectsPanel = nullptr;
    QWidget* EffectButtonsPanel = nullptr;
    QLabel* RotationPanel = nullptr;
    QLabel* ManipulationPanel = nullptr;
    QLabel* EffectPanel = nullptr;
    QLabel* ZusatzFunktionenPanel = nullptr;
    std::array<TBitBtnNew*, kEffectButtonCount> BitBtnNew {};
    TBitBtnNew* UndoBitBtnNew = nullptr;
    TBitBtnNew* GotoArchiveBitBtnNew = nullptr;

    QWidget* ZuschneidenPanel = nullptr;
    QLabel* MaskSizeLabel = nullptr;
    QPushButton* AusfuehrenBitBtn = nullptr;
    QPushButton* AbortZuschneidenBitBtn = nullptr;
    QGroupBox* FormatAnpassungGroupBox1 = nullptr;
    QRadioButton* RadioButton9_13 = nullptr;
    QRadioButton* RadioButton10_15 = nullptr;
    QRadioButton* RadioButton13_18 = nullptr;
    QRadioButton* RadioButton20_30 = nullptr;
    QRadioButton* RadioButton_Frei = nullptr; // never shown: no fixed ratio
    QGroupBox* FormatAnpassungGroupBox2 = nullptr;
    QRadioButton* RadioButtonHor = nullptr;
    QRadioButton* RadioButtonVer = nullptr;
    QLabel* SeitenvhLabel = nullptr;
    QLineEdit* SeitenvhEdit = nullptr;
    QWidget* RedeyePanel = nullptr;
    QSlider* ThersholdTrackBar = nullptr;
    QLabel* TresholdLabel = nullptr;
    QSlider* LighnessTrackBar = nullptr;
    QLabel* LightnessLabel = nullptr;
    QComboBox* EyeColorComboBox = nullptr;
    QPushButton* DoBitBtn = nullptr;
    QPushButton* RoteAugenZurueckBitBtn = nullptr;
    QPushButton* RedeyeUndoBitBtn = nullptr;

    QPlainTextEdit* EXIFMemo = nullptr;
    QProgressBar* PicProgressBar = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeSettings(const QString& EditFile, const QString& ProductName, const QStringList& Editions,
        const QString& ExeName, const QString& BackButtonCaption, const QColor& GradientStartColor,
        const QColor& GradientEndColor, bool ShowGradients, bool ReducedMode, int LanguageIndex);
    QString text(int id) const;
    QString languageId() const;
    void applyTexts();
    void applyColours();
    void applyMode();
    void layoutButtons();
    void enableCommands(bool enabled);
    void FileListBoxClick(int row);
    void showHistory(int kind);
    void openHistoryEntry(int line);
    // The open dialog in the folder last used (remembered in the data
    // folder's file of that name); empty when cancelled.
    QString choosePictureFile(const QString& rememberedFile, int captionId);
    void openOneDialog();
    void openManyDialog();
    void toggleExifMemo();
    void fitToView();
    // The question before pictures with unsaved changes are left; false: stay.
    bool askToKeepChanges();
    bool writeBackAll();
    // Names every listed picture that is damaged (a cut-off JPEG), in one message.
    void reportDamagedPictures();
    QString historyFile(int kind) const;
    void loadExamplesOnFirstStart();

    std::unique_ptr<EditorSession> m_session;
    ThumbnailListModel* m_model = nullptr;
    int m_currentIndex = -1;
    int m_lastShown = -1;
    bool m_closing = false;
    bool m_loading = false;
    // The zoom was chosen for the picture, not by the user: a new view size
    // chooses again.
    bool m_autoZoom = false;
    // The zoom chosen by itself fits the whole picture (after an operation
    // that changed its size), not only its height (as when it is opened).
    bool m_autoZoomWhole = false;
    bool m_settingZoom = false;
    void chooseZoomForPicture();

    // The operations' panels and connections.
    void createOperationPanels(QHBoxLayout* middle);
    void connectOperations();
    void applyOperationTexts();
    void showPanel(QWidget* panel);
    void updateUndoCommands();
    // Ends red-eye mode, keeping its change.
    void finishRedeye();
    // Reads a list of pictures into the editor with the progress bar and the
    // abort button, the commands off meanwhile; `read` fills the session.
    void readPictureList(const QString& sourceFolder, int count,
        const std::function<void(const EditorSession::Progress&)>& read);
    void showPrintFormats(bool shown);
    void writePrintRatio();
    std::optional<double> printRatio();
    // Turns on the operations that are built, with their menus.
    void enableOperations(bool enabled);
    QAction* m_orderAction = nullptr;
    EditorDialogLook dialogLook() const;
    // Leaves crop and red-eye mode and ends the selection before a dialog.
    void leavePanelsForDialog();
    // A dialog's finished picture becomes the current one, with an undo state.
    void takeDialogResult(const QImage& result);
    UndoFiles m_undo;
    bool m_redeyeChanged = false; // shown in the view, not yet in the working copy
    std::unique_ptr<EffectsEditor> m_effectsLink;
};

} // namespace vx
