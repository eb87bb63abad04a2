/*
 * Runs the picture editor window: a thumbnail list, a zoomable view and the effect buttons, over
 * an EditorSession that holds the opened pictures. ShowEditor and PrepareEditor store the caller's
 * settings, FormShow applies them and opens the given file, and layoutButtons places the buttons.
 * Opening a file or folder refills the session, reloads the list and selects the first entry,
 * which FileListBoxClick loads into the view. CommitWorkCopy puts a changed picture back into the
 * session and sets FModified. Before pictures are replaced or the window closes, askToKeepChanges
 * settles unsaved changes.
 */
#include "editor/BildModulForm.h"

#include "common/Colors.h"
#include "common/Folders.h"
#include "common/LanguageLiterals.h"
#include "editor/EditorLists.h"
#include "editor/EditorTexts.h"
#include "editor/EditorWriteBack.h"
#include "editor/PictureView.h"
#include "imaging/PictureFile.h"
#include "imaging/PictureInfo.h"
#include "imaging/PictureWriteBack.h"
#include "platform/HourglassGuard.h"
#include "platform/Prompter.h"
#include "platform/TBitBtnNew.h"
#include "platform/WindowPos.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vx {

namespace {

using L = LanguageLiterals;

// Wide enough for the longest caption in every language at the desktop's font.
constexpr int kButtonWidth = 205;

// The captions of the effect buttons, by number.
const std::array<L, TBildModulForm::kEffectButtonCount>& effectCaptions()
{
    // The position in this array is the button number used throughout the form: it selects the
    // entry of BitBtnNew, MainMenuItem and EffectToolButton as well as the glyph. Number 7, for
    // example, is cropping in all of them. A caption inserted in the middle would shift those
    // after it away from their buttons, groups and glyphs.
    static const std::array<L, TBildModulForm::kEffectButtonCount> captions { {
        { .german = "Bild nach links drehen",
            .english = "Turn picture left",
            .italian = "Ruota a sinistra",
            .spanish = "Girar a la izquierda",
            .french = "Tourner à gauche" },
        { .german = "Bild nach rechts drehen",
            .english = "Turn picture right",
            .italian = "Ruota a destra",
            .spanish = "Girar a la derecha",
            .french = "Tourner à droite" },
        { .german = "Bild frei nach rechts drehen",
            .english = "Free turn right",
            .italian = "Rotazione libera a destra",
            .spanish = "Giro libre a la derecha",
            .french = "Rotation libre à droite" },
        { .german = "Bild frei nach links drehen",
            .english = "Free turn left",
            .italian = "Rotazione libera a sinistra",
            .spanish = "Giro libre a la izquierda",
            .french = "Rotation libre à gauche" },
        { .german = "Bild um 180° drehen",
            .english = "Turn picture by 180°",
            .italian = "Ruota di 180°",
            .spanish = "Girar 180°",
            .french = "Tourner de 180°" },
        { .german = "Bild vertikal spiegeln",
            .english = "Mirror vertically",
            .italian = "Rifletti verticalmente",
            .spanish = "Reflejar verticalmente",
            .french = "Miroir vertical" },
        { .german = "Bild horizontal spiegeln",
            .english = "Mirror horizontally",
            .italian = "Rifletti orizzontalmente",
            .spanish = "Reflejar horizontalmente",
            .french = "Miroir horizontal" },
        { .german = "Bild zuschneiden",
            .english = "Crop picture",
            .italian = "Ritaglia immagine",
            .spanish = "Recortar imagen",
            .french = "Recadrer l'image" },
        { .german = "Größe verändern",
            .english = "Change size",
            .italian = "Cambia dimensione",
            .spanish = "Cambiar tamaño",
            .french = "Changer la taille" },
        { .german = "Papierabzüge vorbereiten",
            .english = "Prepare paper prints",
            .italian = "Prepara stampe su carta",
            .spanish = "Preparar copias en papel",
            .french = "Préparer des tirages" },
        { .german = "Automatisch verbessern",
            .english = "Enhance automatically",
            .italian = "Migliora automaticamente",
            .spanish = "Mejorar automáticamente",
            .french = "Améliorer automatiquement" },
        { .german = "Helligkeit/Kontrast/Farbe",
            .english = "Brightness/contrast/colour",
            .italian = "Luminosità/contrasto/colore",
            .spanish = "Brillo/contraste/color",
            .french = "Luminosité/contraste/couleur" },
        { .german = "Farbkorrektur RGB",
            .english = "RGB colour correction",
            .italian = "Correzione colore RGB",
            .spanish = "Corrección de color RGB",
            .french = "Correction des couleurs RVB" },
        { .german = "Schärfer / Weichzeichner",
            .english = "Sharpen / soften",
            .italian = "Nitidezza / sfocatura",
            .spanish = "Enfocar / suavizar",
            .french = "Netteté / adoucir" },
        { .german = "Bilderrahmen",
            .english = "Picture frames",
            .italian = "Cornici",
            .spanish = "Marcos",
            .french = "Cadres" },
        { .german = "Text hinzufügen",
            .english = "Add text",
            .italian = "Aggiungi testo",
            .spanish = "Añadir texto",
            .french = "Ajouter du texte" },
        { .german = "Morphing",
            .english = "Morphing",
            .italian = "Morphing",
            .spanish = "Morphing",
            .french = "Morphing" },
        { .german = "weitere Bildeffekte",
            .english = "More picture effects",
            .italian = "Altri effetti",
            .spanish = "Más efectos",
            .french = "Autres effets" },
        { .german = "Rote Augen entfernen",
            .english = "Remove red eyes",
            .italian = "Rimuovi occhi rossi",
            .spanish = "Quitar ojos rojos",
            .french = "Supprimer les yeux rouges" },
        { .german = "Stapelverarbeitung",
            .english = "Batch processing",
            .italian = "Elaborazione in serie",
            .spanish = "Procesamiento por lotes",
            .french = "Traitement par lots" },
        { .german = "Zeichnen",
            .english = "Drawing",
            .italian = "Disegno",
            .spanish = "Dibujar",
            .french = "Dessin" },
        { .german = "Bild im Bild",
            .english = "Picture in picture",
            .italian = "Immagine nell'immagine",
            .spanish = "Imagen en imagen",
            .french = "Image dans l'image" },
        { .german = "Cliparts",
            .english = "Clip art",
            .italian = "Clipart",
            .spanish = "Clipart",
            .french = "Cliparts" },
        { .german = "Symbole und Linien",
            .english = "Symbols and lines",
            .italian = "Simboli e linee",
            .spanish = "Símbolos y líneas",
            .french = "Symboles et lignes" },
        { .german = "Collagen",
            .english = "Collages",
            .italian = "Collage",
            .spanish = "Collages",
            .french = "Collages" },
        { .german = "Masken",
            .english = "Masks",
            .italian = "Maschere",
            .spanish = "Máscaras",
            .french = "Masques" },
    } };
    return captions;
}

const L kRotationCaption { .german = "Bildrotation - Spiegeln",
    .english = "Turn - mirror",
    .italian = "Rotazione - specchio",
    .spanish = "Girar - reflejar",
    .french = "Rotation - miroir" };
const L kManipulationCaption { .german = "Bildmanipulation",
    .english = "Picture changes",
    .italian = "Modifica immagine",
    .spanish = "Modificar imagen",
    .french = "Modifier l'image" };
const L kEffectCaption { .german = "Bildeffekt",
    .english = "Picture effects",
    .italian = "Effetti",
    .spanish = "Efectos",
    .french = "Effets" };
const L kExtraCaption { .german = "Zusatzfunktionen",
    .english = "Extra functions",
    .italian = "Funzioni extra",
    .spanish = "Funciones adicionales",
    .french = "Fonctions supplémentaires" };
const L kAbortLoading { .german = "Bilder einlesen abbrechen",
    .english = "Stop reading pictures",
    .italian = "Interrompi lettura immagini",
    .spanish = "Detener la lectura de imágenes",
    .french = "Arrêter la lecture des images" };
const L kFit {
    .german = "Einpassen", .english = "Fit", .italian = "Adatta", .spanish = "Ajustar", .french = "Ajuster"
};
const L kCannotOpen { .german = "Das Bild kann nicht geöffnet werden:",
    .english = "The picture cannot be opened:",
    .italian = "Impossibile aprire l'immagine:",
    .spanish = "No se puede abrir la imagen:",
    .french = "Impossible d'ouvrir l'image :" };
const L kCannotSave { .german
    = "Diese Bilder konnten nicht gespeichert werden; ihre Änderungen bleiben im Editor:",
    .english = "These pictures could not be saved; their changes stay in the editor:",
    .italian = "Impossibile salvare queste immagini; le modifiche restano nell'editor:",
    .spanish = "No se pudieron guardar estas imágenes; sus cambios siguen en el editor:",
    .french = "Ces images n'ont pas pu être enregistrées ; leurs modifications restent dans l'éditeur :" };
const L kSaveQuestion { .german
    = "ACHTUNG:\nSie haben die Änderungen noch nicht gespeichert!\nÄnderungen jetzt "
      "speichern?",
    .english = "ATTENTION:\nYou have not saved your changes yet!\nSave the changes now?",
    .italian = "ATTENZIONE:\nLe modifiche non sono ancora state salvate!\nSalvarle ora?",
    .spanish = "ATENCIÓN:\n¡Aún no ha guardado los cambios!\n¿Guardar los cambios ahora?",
    .french
    = "ATTENTION :\nVous n'avez pas encore enregistré les modifications !\nLes enregistrer maintenant ?" };
const L kUndoCaption { .german = "Bearbeitung rückgängig",
    .english = "Undo editing",
    .italian = "Annulla modifica",
    .spanish = "Deshacer edición",
    .french = "Annuler la modification" };
// The way out when the caller names none, and what it does.
const L kBackCaption {
    .german = "Zurück", .english = "Back", .italian = "Indietro", .spanish = "Volver", .french = "Retour"
};
const L kBackHint { .german = "Bildbearbeitung schließen und zurückkehren (Alt+F4)",
    .english = "Close the image editor and go back (Alt+F4)",
    .italian = "Chiudi il fotoritocco e torna indietro (Alt+F4)",
    .spanish = "Cerrar el editor de imágenes y volver (Alt+F4)",
    .french = "Fermer la retouche photo et revenir (Alt+F4)" };
const L kRecentPictures { .german = "Zuletzt geöffnete Bilder",
    .english = "Recent pictures",
    .italian = "Immagini recenti",
    .spanish = "Imágenes recientes",
    .french = "Images récentes" };
const L kRecentFolders { .german = "Zuletzt geöffnete Ordner",
    .english = "Recent folders",
    .italian = "Cartelle recenti",
    .spanish = "Carpetas recientes",
    .french = "Dossiers récents" };

// The groups of effect buttons, by mode (numbers of BitBtnNew).
struct ButtonGroups {
    // The order inside a vector is the order from top to bottom on the panel. An empty vector
    // makes layoutButtons leave out the group together with its caption.
    std::vector<int> rotation, manipulation, effects, extra;
};

// The full set names the numbers 0 to 25 once each, and the constructor depends on that to create
// a menu item for each button. The reduced set has to stay the counterpart of the hidden numbers
// in applyMode, because layoutButtons shows whatever is listed here.
ButtonGroups groupsFor(bool reduced, int screenHeight)
{
    if (reduced) {
        return { { 0, 1, 2, 3, 4, 5, 6 }, { 7, 8 }, { 11, 12, 13, 15, 17 }, {} };
    }
    ButtonGroups g { { 0, 1, 2, 3, 4, 5, 6 }, { 7, 8, 9, 10 }, { 11, 12, 13, 14, 15, 20, 16, 17 },
        { 25, 18, 21, 22, 23, 24, 19 } };
    // On low screens the two free rotations, numbers 2 and 3, lose their place on the panel. The
    // constructor asks for the groups with a height of 1080, so their menu items exist all the
    // same.
    if (screenHeight <= 768) {
        g.rotation = { 0, 1, 4, 5, 6 };
    }
    return g;
}

// Draws a small glyph for an effect button: a simple sign on the olive
// background that the button treats as transparent.
QImage effectGlyph(int number)
{
    // The format has no alpha channel, which is why a background colour has to stand for
    // transparency.
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(QColor(128, 128, 0));
    QPainter p(&glyph);
    // Smoothed edges would blend the pen with the olive, and the mixed pixels would no longer
    // match the transparent colour.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(30, 60, 130), 2));
    switch (number) {
    case 0:
    case 3:
        // QPainter counts angles in sixteenths of a degree and turns counter-clockwise, so this is
        // three quarters of a circle starting at three o'clock. The short line beside it makes the
        // arrow head. Numbers 0 and 3 both turn left and share the sign, as 1 and 2 do for turning
        // right.
        p.drawArc(QRect(3, 3, 10, 10), 0, 270 * 16);
        p.drawLine(3, 8, 1, 5);
        break;
    case 1:
    case 2:
        p.drawArc(QRect(3, 3, 10, 10), -90 * 16, 270 * 16);
        p.drawLine(13, 8, 15, 5);
        break;
    case 4:
        p.drawArc(QRect(3, 3, 10, 10), 0, 180 * 16);
        break;
    case 5:
    case 6:
        p.drawLine(8, 2, 8, 14);
        p.drawLine(3, 5, 3, 11);
        p.drawLine(13, 5, 13, 11);
        break;
    case 7:
        p.drawLine(4, 1, 4, 12);
        p.drawLine(1, 12, 12, 12);
        p.drawLine(12, 15, 12, 4);
        break;
    case 8:
        p.drawRect(2, 6, 8, 8);
        p.drawRect(2, 2, 12, 12);
        break;
    default:
        // Numbers without a sign of their own, from 9 on, get a filled dot.
        p.setBrush(QColor(30, 60, 130));
        p.drawEllipse(QRect(4, 4, 8, 8));
        break;
    }
    return glyph;
}

// The back button's glyph: an arrow turning back to the left, on the same
// transparent olive as the effect glyphs.
QImage backGlyph()
{
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(QColor(128, 128, 0));
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(30, 60, 130), 2));
    p.drawLine(13, 2, 13, 9);
    p.drawLine(13, 9, 3, 9);
    p.drawLine(3, 9, 7, 5);
    p.drawLine(3, 9, 7, 13);
    return glyph;
}

} // namespace

// Splits the panel's height into rows, with more rows than buttons so that captions, gaps, undo
// and back fit too. With 26 buttons n is 25: a panel of 700 gives 660 / 33 = 20 in full mode, 680
// / 30 = 22 on a screen up to 768 high, and 660 / 22 = 30 in reduced mode. The division drops
// fractions, and a low panel can give very small values, which layoutButtons raises to 18.
int EffectButtonRowHeight(int panelHeight, bool reducedMode, int screenHeight)
{
    const int n = TBildModulForm::kEffectButtonCount - 1;
    if (reducedMode) {
        return (panelHeight - 40) / 22;
    }
    if (screenHeight <= 768) {
        return (panelHeight - 20) / (n + 5);
    }
    return (panelHeight - 40) / (n + 8);
}

// Builds the widgets from top to bottom, then the recent list, and makes the connections after the
// widgets they name exist. The session is created in the initialiser list because the list model
// needs it. Captions stay empty until applyTexts fills them at the end, so that a change of
// language later takes the same path.
TBildModulForm::TBildModulForm(QWidget* parent)
    : QDialog(parent)
    , m_session(std::make_unique<EditorSession>())
{
    setObjectName(QStringLiteral("BildModulForm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1180, 800);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Menus.
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    outer->setMenuBar(MainMenu);
    // The object name is the one given here; the visible text is left to applyTexts.
    auto action = [this](QMenu* menu, const char* name) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    auto menu = [this](const char* name) {
        QMenu* m = MainMenu->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    Datei1 = menu("Datei1");
    NeuesBild1 = action(Datei1, "NeuesBild1");
    NureinBildffnen1 = action(Datei1, "NureinBildffnen1");
    Bilderffen1 = action(Datei1, "Bilderffen1");
    Bilderffen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Datei1->addSeparator();
    Bilderspeichern1 = action(Datei1, "Bilderspeichern1");
    Bilderseriespeichern1 = action(Datei1, "Bilderseriespeichern1");
    Bearbeitungrckgnig1 = action(Datei1, "Bearbeitungrckgnig1");
    Bearbeitungrckgnig1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    Datei1->addSeparator();
    Programmbeenden1 = action(Datei1, "Programmbeenden1");
    Programmbeenden1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    Rotation1 = menu("Rotation1");
    Bildmanipulation1 = menu("Bildmanipulation1");
    Bildeffekte1 = menu("Bildeffekte1");
    Zusatzfunktionen1 = menu("Zusatzfunktionen1");
    // The menus use the full grouping whatever the screen or the mode. applyMode later hides the
    // items the reduced mode does without.
    const ButtonGroups all = groupsFor(false, 1080);
    auto addItems = [&](QMenu* m, const std::vector<int>& numbers) {
        // Items appear in the order of the group, while the array is indexed by button number.
        // Drawing, number 20, therefore stands between 15 and 16 in the menu but is still found at
        // MainMenuItem[20].
        for (int n : numbers) {
            MainMenuItem[size_t(n)]
                = action(m, QStringLiteral("MainMenuItem%1").arg(n).toLatin1().constData());
        }
    };
    addItems(Rotation1, all.rotation);
    addItems(Bildmanipulation1, all.manipulation);
    addItems(Bildeffekte1, all.effects);
    addItems(Zusatzfunktionen1, all.extra);
    Drucken1 = menu("Drucken1");
    MainMenuBilderdrucken1 = action(Drucken1, "MainMenuBilderdrucken1");
    Tools1 = menu("Tools1");
    ExifMenuItem = action(Tools1, "ExifMenuItem");
    ExifMenuItem->setCheckable(true);
    Bildformatkonvertieren1 = action(Tools1, "Bildformatkonvertieren1");
    Dateiverkuepfungenverwalten1 = action(Tools1, "Dateiverkuepfungenverwalten1");
    BilderperEMailversenden1 = action(Tools1, "BilderperEMailversenden1");
    FarbendesProgramms1 = action(Tools1, "FarbendesProgramms1");
    Einstellungen1 = menu("Einstellungen1");
    Logoausblenden1 = action(Einstellungen1, "Logoausblenden1");
    Befehlsleisteausblenden1 = action(Einstellungen1, "Befehlsleisteausblenden1");
    Symbolleisteausblenden1 = action(Einstellungen1, "Symbolleisteausblenden1");
    Buttonsausblenden1 = action(Einstellungen1, "Buttonsausblenden1");
    Hilfe1 = menu("Hilfe1");
    Hilfe1->menuAction()->setVisible(false);
    connect(BilderperEMailversenden1, &QAction::triggered, this, [this] { PrintOrMailPictures(2); });

    // What comes with later work stays disabled until it is built.
    for (QAction* later :
        { NeuesBild1, Bilderspeichern1, Bilderseriespeichern1, Bearbeitungrckgnig1, MainMenuBilderdrucken1,
            Bildformatkonvertieren1, Dateiverkuepfungenverwalten1, FarbendesProgramms1 }) {
        later->setEnabled(false);
    }
    // This loop follows the pointers unchecked, so a button number missing from the groups above
    // would crash here.
    for (QAction* item : MainMenuItem) {
        item->setEnabled(false);
    }
    for (QMenu* m : { Rotation1, Bildmanipulation1, Bildeffekte1, Zusatzfunktionen1, Drucken1 }) {
        m->menuAction()->setEnabled(false);
    }

    // Tool-bar area: logo, command bar, symbol bar.
    ControllBar1 = new QWidget(this);
    ControllBar1->setObjectName(QStringLiteral("ControllBar1"));
    ControllBar1->setAutoFillBackground(true);
    // The logo, below it the command bar, below that the symbol bar.
    auto* barLayout = new QGridLayout(ControllBar1);
    barLayout->setContentsMargins(4, 2, 4, 2);
    LogoPanel = new QLabel(ControllBar1);
    LogoPanel->setObjectName(QStringLiteral("LogoPanel"));
    LogoPanel->setMouseTracking(true);
    LogoPanel->installEventFilter(this);
    barLayout->addWidget(LogoPanel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    BefehlToolBar = new QToolBar(ControllBar1);
    BefehlToolBar->setObjectName(QStringLiteral("BefehlToolBar"));
    BefehlToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto toolButton = [](QToolBar* bar, const char* name) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        bar->addWidget(b);
        return b;
    };
    OpenOneSpeedButton = toolButton(BefehlToolBar, "OpenOneSpeedButton");
    OpenAllSpeedButton = toolButton(BefehlToolBar, "OpenAllSpeedButton");
    SaveOneSpeedButton = toolButton(BefehlToolBar, "SaveOneSpeedButton");
    SaveAllSpeedButton = toolButton(BefehlToolBar, "SaveAllSpeedButton");
    PrintSpeedButton = toolButton(BefehlToolBar, "PrintSpeedButton");
    UndoSpeedButton = toolButton(BefehlToolBar, "UndoSpeedButton");
    FotosBestellenSpeedButton = new QToolButton(BefehlToolBar);
    FotosBestellenSpeedButton->setObjectName(QStringLiteral("FotosBestellenSpeedButton"));
    FotosBestellenSpeedButton->setText(QStringLiteral("Fotos bestellen"));
    // A widget in a QToolBar is shown and hidden through the action that addWidget returns, so
    // that action is kept for enableCommands.
    m_orderAction = BefehlToolBar->addWidget(FotosBestellenSpeedButton);
    m_orderAction->setVisible(false);
    for (QToolButton* later : { SaveOneSpeedButton, SaveAllSpeedButton, PrintSpeedButton, UndoSpeedButton }) {
        later->setEnabled(false);
    }
    barLayout->addWidget(BefehlToolBar, 1, 0, Qt::AlignLeft | Qt::AlignVCenter);
    SymbolToolBar = new QToolBar(ControllBar1);
    SymbolToolBar->setObjectName(QStringLiteral("SymbolToolBar"));
    SymbolToolBar->setIconSize(QSize(16, 16));
    SymbolToolBar->installEventFilter(this);
    for (int n = 0; n < kEffectButtonCount; ++n) {
        EffectToolButton[size_t(n)] = toolButton(SymbolToolBar, "EffectToolButton");
        EffectToolButton[size_t(n)]->setObjectName(QStringLiteral("EffectToolButton%1").arg(n));
        QImage glyph = effectGlyph(n);
        QPixmap pixmap = QPixmap::fromImage(glyph);
        // An icon knows nothing of the olive convention that TBitBtnNew follows. The olive pixels
        // are therefore turned into a mask, which makes them transparent on the tool bar.
        pixmap.setMask(QBitmap::fromImage(glyph.createMaskFromColor(qRgb(128, 128, 0), Qt::MaskOutColor)));
        EffectToolButton[size_t(n)]->setIcon(QIcon(pixmap));
        EffectToolButton[size_t(n)]->setEnabled(false);
    }
    barLayout->addWidget(SymbolToolBar, 2, 0, Qt::AlignLeft);
    barLayout->setVerticalSpacing(0);
    outer->addWidget(ControllBar1);

    // Middle: list, view with zoom bar, effect buttons.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(4);
    FileListPanel = new QWidget(this);
    FileListPanel->setObjectName(QStringLiteral("FileListPanel"));
    auto* listLayout = new QVBoxLayout(FileListPanel);
    listLayout->setContentsMargins(2, 2, 2, 2);
    FileListBox = new QListView(FileListPanel);
    FileListBox->setObjectName(QStringLiteral("FileListBox"));
    FileListBox->setIconSize(QSize(110, 70));
    FileListBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FileListBox->setUniformItemSizes(false);
    FileListBox->setSpacing(2);
    FileListBox->setMouseTracking(true);
    // Mouse events of a scroll area go to its viewport, so the filter has to sit there and not on
    // the list itself. The same holds for the picture view below.
    FileListBox->viewport()->installEventFilter(this);
    // A row of this model is also the index of the picture in the session; FileListBoxClick
    // depends on that. After a change of the session's contents the model has to be reloaded.
    m_model = new ThumbnailListModel(*m_session, this);
    FileListBox->setModel(m_model);
    listLayout->addWidget(FileListBox);
    FileListPanel->setFixedWidth(250);
    middle->addWidget(FileListPanel);

    auto* centre = new QVBoxLayout;
    AbortPanel = new QWidget(this);
    AbortPanel->setObjectName(QStringLiteral("AbortPanel"));
    auto* abortLayout = new QHBoxLayout(AbortPanel);
    AbortBitBtn = new TBitBtnNew(AbortPanel);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    AbortBitBtn->setMinimumHeight(26);
    abortLayout->addStretch(1);
    abortLayout->addWidget(AbortBitBtn);
    abortLayout->addStretch(1);
    // Shown by readPictureList while a folder is read.
    AbortPanel->hide();
    centre->addWidget(AbortPanel);
    ViewLEADImage = new PictureView(this);
    ViewLEADImage->setObjectName(QStringLiteral("ViewLEADImage"));
    ViewLEADImage->viewport()->installEventFilter(this);
    centre->addWidget(ViewLEADImage, 1);
    ZoomPanel = new QWidget(this);
    ZoomPanel->setObjectName(QStringLiteral("ZoomPanel"));
    auto* zoomLayout = new QHBoxLayout(ZoomPanel);
    zoomLayout->setContentsMargins(4, 2, 4, 2);
    ZoomLabel = new QLabel(ZoomPanel);
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ZoomLabel->setMinimumWidth(90);
    ZoomTrackBar = new QSlider(Qt::Horizontal, ZoomPanel);
    ZoomTrackBar->setObjectName(QStringLiteral("ZoomTrackBar"));
    ZoomTrackBar->setRange(PictureView::kMinZoom, PictureView::kMaxZoom);
    ZoomTrackBar->setValue(100);
    Zoom100BitBtn = new TBitBtnNew(QStringLiteral("100%"), ZoomPanel);
    Zoom100BitBtn->setObjectName(QStringLiteral("Zoom100BitBtn"));
    EinpassenBitBtn = new TBitBtnNew(ZoomPanel);
    EinpassenBitBtn->setObjectName(QStringLiteral("EinpassenBitBtn"));
    for (TBitBtnNew* b : { Zoom100BitBtn, EinpassenBitBtn }) {
        b->setMinimumSize(80, 24);
    }
    zoomLayout->addWidget(ZoomLabel);
    zoomLayout->addWidget(ZoomTrackBar, 1);
    zoomLayout->addWidget(Zoom100BitBtn);
    zoomLayout->addWidget(EinpassenBitBtn);
    centre->addWidget(ZoomPanel);
    middle->addLayout(centre, 1);

    EffectsPanel = new QWidget(this);
    EffectsPanel->setObjectName(QStringLiteral("EffectsPanel"));
    // That makes 221 pixels. The buttons start at 7 and are 205 wide, so 9 pixels remain on the
    // right.
    EffectsPanel->setFixedWidth(kButtonWidth + 16);
    auto* effectsLayout = new QVBoxLayout(EffectsPanel);
    effectsLayout->setContentsMargins(0, 0, 0, 0);
    EffectButtonsPanel = new QWidget(EffectsPanel);
    EffectButtonsPanel->setObjectName(QStringLiteral("EffectButtonsPanel"));
    EffectButtonsPanel->setAutoFillBackground(true);
    EffectButtonsPanel->installEventFilter(this);
    effectsLayout->addWidget(EffectButtonsPanel, 1);
    auto caption = [this](const char* name) {
        auto* label = new QLabel(EffectButtonsPanel);
        label->setObjectName(QString::fromLatin1(name));
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        return label;
    };
    RotationPanel = caption("RotationPanel");
    ManipulationPanel = caption("ManipulationPanel");
    EffectPanel = caption("EffectPanel");
    ZusatzFunktionenPanel = caption("ZusatzFunktionenPanel");
    // These buttons are in no layout. layoutButtons gives them their places, and the event filter
    // on the panel calls it again when the panel changes its size.
    for (int n = 0; n < kEffectButtonCount; ++n) {
        auto* b = new TBitBtnNew(EffectButtonsPanel);
        b->setObjectName(QStringLiteral("BitBtnNew%1").arg(n));
        b->setGlyph(effectGlyph(n));
        b->setMargin(4);
        b->setEnabled(false);
        BitBtnNew[size_t(n)] = b;
    }
    UndoBitBtnNew = new TBitBtnNew(EffectButtonsPanel);
    UndoBitBtnNew->setObjectName(QStringLiteral("UndoBitBtnNew"));
    UndoBitBtnNew->setEnabled(false);
    GotoArchiveBitBtnNew = new TBitBtnNew(EffectButtonsPanel);
    GotoArchiveBitBtnNew->setObjectName(QStringLiteral("GotoArchiveBitBtnNew"));
    GotoArchiveBitBtnNew->setGlyph(backGlyph());
    GotoArchiveBitBtnNew->setMargin(4);
    middle->addWidget(EffectsPanel);
    createOperationPanels(middle);

    auto* body = new QWidget(this);
    body->setLayout(middle);
    outer->addWidget(body, 1);

    EXIFMemo = new QPlainTextEdit(this);
    EXIFMemo->setObjectName(QStringLiteral("EXIFMemo"));
    EXIFMemo->setReadOnly(true);
    EXIFMemo->setMaximumHeight(150);
    EXIFMemo->hide();
    outer->addWidget(EXIFMemo);
    PicProgressBar = new QProgressBar(this);
    PicProgressBar->setObjectName(QStringLiteral("PicProgressBar"));
    PicProgressBar->setRange(0, 100);
    PicProgressBar->hide();
    outer->addWidget(PicProgressBar);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(80);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setMinimumWidth(300);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    outer->addWidget(StatusBar1);

    // The recent lists, shown over the window below the command bar.
    HistoryPanel = new QFrame(this);
    HistoryPanel->setObjectName(QStringLiteral("HistoryPanel"));
    HistoryPanel->setFrameShape(QFrame::StyledPanel);
    HistoryPanel->setAutoFillBackground(true);
    auto* historyLayout = new QVBoxLayout(HistoryPanel);
    historyLayout->setContentsMargins(4, 4, 4, 5);
    historyLayout->setSpacing(0);
    NormalOpenLabel = new QPushButton(HistoryPanel);
    NormalOpenLabel->setObjectName(QStringLiteral("NormalOpenLabel"));
    NormalOpenLabel->setFlat(true);
    historyLayout->addWidget(NormalOpenLabel);
    // The object names count from 1 and the array from 0. The click passes on the line number, and
    // openHistoryEntry looks up the entry for it.
    for (int i = 0; i < 10; ++i) {
        auto* label = new QPushButton(HistoryPanel);
        label->setObjectName(QStringLiteral("ItemLabel%1").arg(i + 1));
        label->setFlat(true);
        label->setStyleSheet(QStringLiteral("text-align: left; padding: 0 4px;"));
        historyLayout->addWidget(label);
        connect(label, &QPushButton::clicked, this, [this, i] { openHistoryEntry(i); });
        ItemLabel[size_t(i)] = label;
    }
    HistoryPanel->hide();

    // Connections.
    connect(NureinBildffnen1, &QAction::triggered, this, &TBildModulForm::openOneDialog);
    connect(Bilderffen1, &QAction::triggered, this, &TBildModulForm::openManyDialog);
    connect(Programmbeenden1, &QAction::triggered, this, &TBildModulForm::close);
    connect(GotoArchiveBitBtnNew, &QPushButton::clicked, this, &TBildModulForm::close);
    connect(ExifMenuItem, &QAction::triggered, this, &TBildModulForm::toggleExifMemo);
    connect(Logoausblenden1, &QAction::triggered, this, [this] {
        // isVisibleTo asks whether the bar would be visible if the form were, so the switch also
        // works before the form is on screen. The check mark means hidden and is set from the
        // bar's actual state afterwards, which overrides the toggle Qt has already made. The three
        // switches below work the same way.
        LogoPanel->setVisible(!LogoPanel->isVisibleTo(this));
        Logoausblenden1->setChecked(!LogoPanel->isVisibleTo(this));
    });
    connect(Befehlsleisteausblenden1, &QAction::triggered, this, [this] {
        BefehlToolBar->setVisible(!BefehlToolBar->isVisibleTo(this));
        Befehlsleisteausblenden1->setChecked(!BefehlToolBar->isVisibleTo(this));
    });
    connect(Symbolleisteausblenden1, &QAction::triggered, this, [this] {
        SymbolToolBar->setVisible(!SymbolToolBar->isVisibleTo(this));
        Symbolleisteausblenden1->setChecked(!SymbolToolBar->isVisibleTo(this));
    });
    connect(Buttonsausblenden1, &QAction::triggered, this, [this] {
        EffectsPanel->setVisible(!EffectsPanel->isVisibleTo(this));
        Buttonsausblenden1->setChecked(!EffectsPanel->isVisibleTo(this));
    });
    for (QAction* toggle :
        { Logoausblenden1, Befehlsleisteausblenden1, Symbolleisteausblenden1, Buttonsausblenden1 }) {
        toggle->setCheckable(true);
    }
    connect(OpenOneSpeedButton, &QToolButton::clicked, this, [this] { showHistory(1); });
    connect(OpenAllSpeedButton, &QToolButton::clicked, this, [this] { showHistory(2); });
    connect(NormalOpenLabel, &QPushButton::clicked, this, [this] {
        // The kind is copied first, because closing the panel resets FRecentKind and the choice of
        // the dialog still needs it.
        const int kind = FRecentKind;
        HistoryPanel->hide();
        FRecentKind = 0;
        if (kind == 1) {
            openOneDialog();
        } else if (kind == 2) {
            openManyDialog();
        }
    });
    // Sets a flag and no more. The progress callback in readPictureList sees it before the next
    // picture and stops the reading.
    connect(AbortBitBtn, &QPushButton::clicked, this, [this] { FAbortLoading = true; });
    connect(ZoomTrackBar, &QSlider::valueChanged, this, &TBildModulForm::ZoomTrackBarChange);
    connect(Zoom100BitBtn, &QPushButton::clicked, this, [this] {
        ZoomTrackBar->setValue(100);
        // setValue sends no signal when the slider already stands at 100, so the change is applied
        // directly. That also ends the automatic zoom, even if the value stayed the same.
        ZoomTrackBarChange();
    });
    connect(EinpassenBitBtn, &QPushButton::clicked, this, &TBildModulForm::fitToView);
    connect(FileListBox, &QListView::clicked, this,
        [this](const QModelIndex& index) { FileListBoxClick(index.row()); });
    // Covers moves with the keyboard, for which clicked is not sent. A mouse click can arrive
    // through both connections; the second call finds the row already shown and does not load the
    // picture again. While m_loading is set, changes of the current row come from the model being
    // reloaded and are ignored.
    connect(FileListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& index) {
            if (index.isValid() && !m_loading) {
                FileListBoxClick(index.row());
            }
        });
    connect(ViewLEADImage, &PictureView::pictureMouseMoved, this, [this](const QPoint& at) {
        // A negative x stands for a position outside the picture and clears the display.
        StatusPanel0->setText(at.x() < 0 ? QString() : QStringLiteral("X:%1 Y:%2").arg(at.x()).arg(at.y()));
    });

    connectOperations();
    connect(FotosBestellenSpeedButton, &QToolButton::clicked, this, &TBildModulForm::FotosBestellenClick);

    FDocumentsFolder = Folders::instance().documentsDir();
    FDataFolder = Folders::instance().dataFolder(WindowPosAppName());
    // Starts in the state of an empty session: the zoom controls are off until pictures have been
    // opened.
    enableCommands(false);
    applyTexts();
}

TBildModulForm::~TBildModulForm() = default;

QString TBildModulForm::languageId() const
{
    return editorLanguageId(FLanguageIndex);
}

QString TBildModulForm::text(int id) const
{
    return EditorText(id, languageId());
}

// Keeps the caller's settings in the form without touching a widget; FormShow does that
// afterwards. ShowEditor and PrepareEditor both go through here, so they cannot differ in what
// they store.
void TBildModulForm::storeSettings(const QString& EditFile, const QString& ProductName,
    const QStringList& Editions, const QString& ExeName, const QString& BackButtonCaption,
    const QColor& GradientStartColor, const QColor& GradientEndColor, bool ShowGradients, bool ReducedMode,
    int LanguageIndex)
{
    FEditFile = EditFile;
    FProductName = ProductName;
    FEditions = Editions;
    FExeName = ExeName;
    FBackButtonCaption = BackButtonCaption;
    FGradientStartColor = GradientStartColor;
    FGradientEndColor = GradientEndColor;
    FShowGradients = ShowGradients;
    FReducedMode = ReducedMode;
    FLanguageIndex = LanguageIndex;
    // The list carries values by position. value() gives an empty string for a position beyond the
    // end, so a shorter list is accepted, and an empty header picture means no logo.
    FHeaderPicture = Editions.value(6);
    FWizardPicture = Editions.value(8);
    FHelpFileName = Editions.value(10);
    // What the caller reads afterwards is about this showing only.
    FModified = false;
}

// Runs the whole showing and returns when the window has closed. layoutButtons has to follow
// FormShow: applyMode in there makes buttons visible by mode alone, and on a low screen the two
// without a place are hidden again by the layout.
void TBildModulForm::ShowEditor(const QString& EditFile, const QString& ProductName,
    const QStringList& Editions, const QString& ExeName, const QString& BackButtonCaption,
    const QColor& GradientStartColor, const QColor& GradientEndColor, bool ShowGradients, bool ReducedMode,
    int LanguageIndex)
{
    storeSettings(EditFile, ProductName, Editions, ExeName, BackButtonCaption, GradientStartColor,
        GradientEndColor, ShowGradients, ReducedMode, LanguageIndex);
    FormShow();
    layoutButtons();
    ExecModal(this);
}

// Makes the same preparations as ShowEditor but leaves it to the caller to show the window.
void TBildModulForm::PrepareEditor(const QString& EditFile, const QString& ProductName,
    const QStringList& Editions, const QString& ExeName, const QString& BackButtonCaption,
    const QColor& GradientStartColor, const QColor& GradientEndColor, bool ShowGradients, bool ReducedMode,
    int LanguageIndex)
{
    storeSettings(EditFile, ProductName, Editions, ExeName, BackButtonCaption, GradientStartColor,
        GradientEndColor, ShowGradients, ReducedMode, LanguageIndex);
    FormShow();
    layoutButtons();
}

// Applies the stored settings in a fixed order: colours and texts first, then the logo, then the
// mode, and the caller's picture last, when the controls it affects are in their final state. The
// examples come after it, because they are meant for a start without a picture.
void TBildModulForm::FormShow()
{
    FAbortLoading = false;
    AbortPanel->hide();
    const QString program = Folders::instance().programDir();
    // Language index 1 selects the German folders; any other index uses the English ones.
    const bool german = FLanguageIndex == 1;
    FHelpFolder = program + (german ? QStringLiteral("help_GR/") : QStringLiteral("help_EN/"));
    FResourcesFolder = program + (german ? QStringLiteral("recom_GR/") : QStringLiteral("recom_EN/"));
    applyColours();
    applyTexts();
    setWindowTitle(FProductName);
    GotoArchiveBitBtnNew->setText(
        FBackButtonCaption.isEmpty() ? pickByLanguage(languageId(), kBackCaption) : FBackButtonCaption);
    GotoArchiveBitBtnNew->setToolTip(pickByLanguage(languageId(), kBackHint));
    // Without a file from the caller there is nothing to go back to, and the button is left out.
    GotoArchiveBitBtnNew->setVisible(!FEditFile.isEmpty());

    // The logo.
    QPixmap logo;
    // A name with a slash is not loaded, so the logo comes from directly inside the resources
    // folder. A picture that cannot be read is treated like a missing one: the logo stays null and
    // its label is hidden.
    if (!FHeaderPicture.isEmpty() && !FHeaderPicture.contains(QLatin1Char('/'))) {
        try {
            logo = QPixmap::fromImage(loadPicture(FResourcesFolder + FHeaderPicture));
        } catch (const std::exception&) {
            logo = QPixmap();
        }
    }
    LogoPanel->setPixmap(logo);
    LogoPanel->setVisible(!logo.isNull() && !Logoausblenden1->isChecked());
    // Without a logo there is nothing to hide.
    Logoausblenden1->setEnabled(!logo.isNull());

    UndoBitBtnNew->setEnabled(false);
    UndoSpeedButton->setEnabled(false);
    applyMode();
    if (!FEditFile.isEmpty()) {
        OpenPictureFile(FEditFile);
    }
    loadExamplesOnFirstStart();
}

// Opens the examples folder once, on the first start in full mode. The marker file is also written
// when there were no examples or a picture was given, so a later start does not open them either.
// The reduced mode returns before that and leaves the first start to a later full showing.
void TBildModulForm::loadExamplesOnFirstStart()
{
    if (FReducedMode) {
        return;
    }
    const QString marker = FDataFolder + QStringLiteral("FirstStart.ini");
    if (QFileInfo::exists(marker)) {
        return;
    }
    const QString examples = Folders::instance().programDir() + QStringLiteral("examples/");
    if (QFileInfo(examples).isDir() && FEditFile.isEmpty()) {
        // With the flag cleared, askToKeepChanges lets the folder be opened without a question.
        FModified = false;
        OpenFolderPictures(examples);
    }
    QDir().mkpath(FDataFolder);
    QFile file(marker);
    if (file.open(QIODevice::WriteOnly)) {
        file.close();
    }
}

// Fills in the texts that depend on the language. It runs in the constructor and again in
// FormShow, when the caller's language is known, so it must not rely on settings being stored. The
// numbers are ids for EditorText; captions without an id come from the literals at the top.
void TBildModulForm::applyTexts()
{
    const QString lang = languageId();
    Datei1->setTitle(text(45));
    NeuesBild1->setText(text(37));
    NureinBildffnen1->setText(text(24));
    Bilderffen1->setText(text(18));
    Bilderspeichern1->setText(text(6));
    Bilderseriespeichern1->setText(text(50));
    Bearbeitungrckgnig1->setText(text(51));
    Programmbeenden1->setText(text(52));
    Tools1->setTitle(text(53));
    Einstellungen1->setTitle(text(91));
    Logoausblenden1->setText(text(92));
    Befehlsleisteausblenden1->setText(text(93));
    Symbolleisteausblenden1->setText(text(94));
    Buttonsausblenden1->setText(text(95));
    ExifMenuItem->setText(text(54));
    Bildformatkonvertieren1->setText(text(55));
    Dateiverkuepfungenverwalten1->setText(text(56));
    BilderperEMailversenden1->setText(text(57));
    FarbendesProgramms1->setText(text(58));
    Drucken1->setTitle(text(59));
    PrintSpeedButton->setText(text(59));
    MainMenuBilderdrucken1->setText(text(60));
    Hilfe1->setTitle(text(65));
    OpenOneSpeedButton->setText(text(24));
    OpenAllSpeedButton->setText(text(18));
    SaveOneSpeedButton->setText(text(6));
    SaveAllSpeedButton->setText(text(50));
    UndoBitBtnNew->setText(pickByLanguage(lang, kUndoCaption));
    // Copies the text just set, so the button on the panel has to come first. The four menu titles
    // below are taken from the panel captions in the same way.
    UndoSpeedButton->setText(UndoBitBtnNew->text());
    RotationPanel->setText(pickByLanguage(lang, kRotationCaption));
    ManipulationPanel->setText(pickByLanguage(lang, kManipulationCaption));
    EffectPanel->setText(pickByLanguage(lang, kEffectCaption));
    ZusatzFunktionenPanel->setText(pickByLanguage(lang, kExtraCaption));
    Rotation1->setTitle(RotationPanel->text());
    Bildmanipulation1->setTitle(ManipulationPanel->text());
    Bildeffekte1->setTitle(EffectPanel->text());
    Zusatzfunktionen1->setTitle(ZusatzFunktionenPanel->text());
    for (int n = 0; n < kEffectButtonCount; ++n) {
        const QString caption = pickByLanguage(lang, effectCaptions()[size_t(n)]);
        BitBtnNew[size_t(n)]->setText(caption);
        MainMenuItem[size_t(n)]->setText(caption);
        EffectToolButton[size_t(n)]->setToolTip(caption);
    }
    AbortBitBtn->setText(pickByLanguage(lang, kAbortLoading));
    EinpassenBitBtn->setText(pickByLanguage(lang, kFit));
    ZoomLabel->setText(
        text(25) + QLatin1Char(' ') + QString::number(ZoomTrackBar->value()) + QLatin1Char('%'));
    // While this button does not exist, the texts of the operation panels are skipped.
    if (AusfuehrenBitBtn) {
        applyOperationTexts();
    }
}

// Spreads the caller's colours over bars, list and buttons. An invalid start colour becomes white
// and an invalid end colour becomes the start colour, so a caller that names neither gets plain
// white. Without gradients the colours are ignored and white is used throughout.
void TBildModulForm::applyColours()
{
    const QColor start = FGradientStartColor.isValid() ? FGradientStartColor : QColor(Qt::white);
    const QColor end = FGradientEndColor.isValid() ? FGradientEndColor : start;
    QPalette bar = ControllBar1->palette();
    if (FShowGradients) {
        // The gradient runs over the first 80 pixels from the top; below that the end colour
        // continues.
        QLinearGradient gradient(0, 0, 0, 80);
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        bar.setBrush(QPalette::Window, QBrush(gradient));
    } else {
        bar.setColor(QPalette::Window, Qt::white);
    }
    ControllBar1->setPalette(bar);
    const QColor panel = FShowGradients ? start : QColor(Qt::white);
    for (QWidget* w : { static_cast<QWidget*>(EffectButtonsPanel), static_cast<QWidget*>(FileListBox) }) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, panel);
        pal.setColor(QPalette::Base, panel);
        w->setPalette(pal);
    }
    for (TBitBtnNew* b : BitBtnNew) {
        // Face and frame take the panel's colour, so an effect button blends into the panel and
        // shows just a slightly darker line. Undo and back get a darker frame below and stand out.
        b->setColor(panel);
        b->setFrameColor(panel);
        b->setLineColor(panel.darker(115));
    }
    for (TBitBtnNew* b : { UndoBitBtnNew, GotoArchiveBitBtnNew }) {
        b->setColor(panel);
        b->setFrameColor(panel.darker(130));
        b->setLineColor(panel.darker(150));
    }
    QPalette view = ViewLEADImage->viewport()->palette();
    view.setColor(QPalette::Window, Qt::white);
    ViewLEADImage->viewport()->setPalette(view);
}

// Sets what is visible in full and in reduced mode. It runs at each FormShow and sets both states
// explicitly, so a form shown reduced once can be shown in full afterwards.
void TBildModulForm::applyMode()
{
    // These are exactly the numbers that the reduced groups in groupsFor leave out. A button moved
    // from one list has to be moved in the other, or its menu item and its place on the panel
    // disagree.
    static const int hiddenInReduced[] = { 9, 10, 14, 16, 18, 19, 20, 21, 22, 23, 24, 25 };
    const bool reduced = FReducedMode;
    for (int n = 0; n < kEffectButtonCount; ++n) {
        const bool hide = reduced
            && std::find(std::begin(hiddenInReduced), std::end(hiddenInReduced), n)
                != std::end(hiddenInReduced);
        BitBtnNew[size_t(n)]->setVisible(!hide);
        MainMenuItem[size_t(n)]->setVisible(!hide);
        EffectToolButton[size_t(n)]->setVisible(!hide);
    }
    FileListPanel->setVisible(!reduced);
    ZusatzFunktionenPanel->setVisible(!reduced);
    ControllBar1->setVisible(!reduced);
    for (QMenu* m : { Datei1, Drucken1, Tools1, Einstellungen1, Zusatzfunktionen1 }) {
        m->menuAction()->setVisible(!reduced);
    }
    Hilfe1->menuAction()->setVisible(false);
    // Comes after the loop above, which would otherwise show the file menu again in full mode.
    if (FEmbeddedInArchive) {
        Datei1->menuAction()->setVisible(false);
        FarbendesProgramms1->setVisible(false);
        BefehlToolBar->hide();
    }
    // The caller's one picture is the only one: no other is opened, not even by a short cut.
    NureinBildffnen1->setEnabled(!reduced);
    Bilderffen1->setEnabled(!reduced);
}

// Places captions, effect buttons, undo and back one below the other with fixed coordinates. With
// rows of 20 the first caption sits at 2, its seven buttons run from 24 to 164, and the next
// caption starts at 168. It can be called repeatedly, since the result depends on the mode, the
// screen and the panel's size and not on the earlier places.
void TBildModulForm::layoutButtons()
{
    const int screenHeight = screen() ? screen()->geometry().height() : 1080;
    // Before the first layout pass the panel has no useful height yet, so up to 100 pixels the
    // height is estimated from the window: 800 gives 680.
    const int panelHeight
        = EffectButtonsPanel->height() > 100 ? EffectButtonsPanel->height() : height() - 120;
    const int h = std::max(18, EffectButtonRowHeight(panelHeight, FReducedMode, screenHeight));
    const ButtonGroups groups = groupsFor(FReducedMode, screenHeight);
    // Starts with none visible, because the groups differ by mode and screen and a button placed
    // before may have no place now.
    for (TBitBtnNew* b : BitBtnNew) {
        b->hide();
    }
    int top = 2;
    TBitBtnNew* last = nullptr;
    auto placeGroup = [&](QLabel* caption, const std::vector<int>& numbers) {
        if (numbers.empty()) {
            // The caption disappears and top stays where it was, so an empty group leaves no gap.
            caption->hide();
            return;
        }
        caption->setGeometry(7, top, kButtonWidth, 20);
        caption->show();
        int y = top + 22;
        for (int n : numbers) {
            TBitBtnNew* b = BitBtnNew[size_t(n)];
            b->setGeometry(7, y, kButtonWidth, h);
            b->show();
            last = b;
            y += h;
        }
        top = y + 4;
    };
    placeGroup(RotationPanel, groups.rotation);
    placeGroup(ManipulationPanel, groups.manipulation);
    placeGroup(EffectPanel, groups.effects);
    placeGroup(ZusatzFunktionenPanel, groups.extra);
    // bottom() of a QRect is its last pixel, one less than top plus height. Adding 1 gives the
    // first free pixel, and 8 more make the gap.
    const int undoTop = last ? last->geometry().bottom() + 1 + 8 : top;
    UndoBitBtnNew->setGeometry(7, undoTop, kButtonWidth, h);
    GotoArchiveBitBtnNew->setGeometry(7, undoTop + h + 4, kButtonWidth, h);
}

// Switches the controls that need a picture. It is called with true after a successful opening,
// and with false in the constructor, after a failed opening and on closing.
void TBildModulForm::enableCommands(bool enabled)
{
    // The effect buttons and their menus come with the picture operations;
    // until then only the commands that work follow the loaded pictures.
    Tools1->menuAction()->setEnabled(enabled);
    // The settings menu works on the window itself and needs no picture.
    Einstellungen1->menuAction()->setEnabled(true);
    EinpassenBitBtn->setEnabled(enabled);
    Zoom100BitBtn->setEnabled(enabled);
    ZoomTrackBar->setEnabled(enabled);
    enableOperations(enabled);
    // Ordering prints is offered in German and in full mode, and just while pictures are open.
    m_orderAction->setVisible(enabled && FLanguageIndex == 1 && !FReducedMode);
}

void TBildModulForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutButtons();
}

// Does three jobs for watched widgets: it closes the recent list when the mouse moves elsewhere,
// lays the buttons out again when their panel changes size, and repeats the automatic zoom when
// the view does. Events are passed on to the base class in each case, so the widgets still receive
// them.
bool TBildModulForm::eventFilter(QObject* watched, QEvent* event)
{
    // The constructor installs filters on the logo and the tool bar long before these three
    // widgets exist, and events can arrive in between. HistoryPanel is created last, so its
    // pointer shows that the others are there too.
    if (!ViewLEADImage || !FileListBox || !HistoryPanel) {
        // Still being built.
        return QDialog::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
        if (watched == ViewLEADImage->viewport() || watched == FileListBox->viewport() || watched == LogoPanel
            || watched == SymbolToolBar) {
            if (HistoryPanel->isVisible()) {
                HistoryPanel->hide();
                // Zero means that no recent list is open.
                FRecentKind = 0;
            }
        }
    }
    if (watched == EffectButtonsPanel && event->type() == QEvent::Resize) {
        layoutButtons();
    }
    // m_autoZoom is set when a picture is loaded and cleared once the user chooses a zoom. From
    // then on a change of the view's size leaves the zoom alone.
    if (watched == ViewLEADImage->viewport() && event->type() == QEvent::Resize && m_autoZoom) {
        chooseZoomForPicture();
    }
    return QDialog::eventFilter(watched, event);
}

// Kind 1 stands for single pictures and kind 2 for folders, here and in FRecentKind.
QString TBildModulForm::historyFile(int kind) const
{
    return FDataFolder + (kind == 1 ? QStringLiteral("history1.ini") : QStringLiteral("history2.ini"));
}

// Reads the list from its file at each opening and fills up to ten lines. An entry whose target
// has gone is shown in grey but stays listed; clicking it closes the panel and opens nothing.
void TBildModulForm::showHistory(int kind)
{
    FRecentKind = kind;
    const QList<RecentList::Entry> entries = RecentList(historyFile(kind)).entries();
    NormalOpenLabel->setText(kind == 1 ? NureinBildffnen1->text() : Bilderffen1->text());
    for (int i = 0; i < 10; ++i) {
        QPushButton* label = ItemLabel[size_t(i)];
        if (i < entries.size()) {
            const QFileInfo target(entries[i].full);
            const bool exists = kind == 1 ? target.isFile() : target.isDir();
            label->setText(entries[i].shortened.trimmed());
            label->setToolTip(entries[i].full);
            QPalette pal = label->palette();
            pal.setColor(QPalette::ButtonText, exists ? QColor(Qt::black) : QColor(192, 192, 192));
            label->setPalette(pal);
            label->show();
        } else {
            label->hide();
        }
    }
    // The panel is in no layout, so its size has to be adapted after the unused lines are hidden.
    // Only then is it moved below the button that opened it, with the button's lower left corner
    // converted to the form's coordinates, and raised above the widgets it overlaps.
    HistoryPanel->adjustSize();
    const QWidget* anchor = kind == 1 ? OpenOneSpeedButton : OpenAllSpeedButton;
    HistoryPanel->move(anchor->mapTo(this, QPoint(0, anchor->height())));
    HistoryPanel->raise();
    HistoryPanel->show();
}

// Reads the file again instead of keeping the entries from showHistory, so the line number is
// checked against the list as it is now. The target is tested again too, because it may have gone
// since the panel opened.
void TBildModulForm::openHistoryEntry(int line)
{
    // Taken before the reset below, which would otherwise lose the kind.
    const int kind = FRecentKind;
    const QList<RecentList::Entry> entries = RecentList(historyFile(kind)).entries();
    HistoryPanel->hide();
    FRecentKind = 0;
    if (line < 0 || line >= entries.size()) {
        return;
    }
    const QString path = entries[line].full;
    if (kind == 1 && QFileInfo(path).isFile()) {
        OpenPictureFile(path);
    } else if (kind == 2 && QFileInfo(path).isDir()) {
        OpenFolderPictures(path);
    }
}

namespace {
const QString kOpenFilter = QStringLiteral(
    "JPG, JPEG, Bitmap, CompuServe GIF Image, TIF, TIFF (*.jpg *.jpeg *.bmp *.gif *.tif *.tiff);;"
    "JPG (*.jpg);;JPEG (*.jpeg);;Bitmap (*.bmp);;CompuServe GIF Image (*.gif);;TIF (*.tif);;TIFF (*.tiff)");
}

// Asks for one picture and remembers its folder. Each dialog passes its own file name for this, so
// the two keep separate folders; without a remembered one it starts in the documents folder.
// Cancelling returns an empty string and leaves the remembered folder as it was.
QString TBildModulForm::choosePictureFile(const QString& rememberedFile, int captionId)
{
    const QString remembered = FDataFolder + rememberedFile;
    QString folder = readLastFolder(remembered);
    if (folder.isEmpty()) {
        folder = FDocumentsFolder;
    }
    const QStringList chosen
        = Prompter::current().chooseFilesToOpen(text(captionId), folder, kOpenFilter, false);
    if (chosen.isEmpty()) {
        return QString();
    }
    // The data folder may not exist yet, and the file cannot be written without it.
    QDir().mkpath(FDataFolder);
    writeLastFolder(remembered, QFileInfo(chosen.first()).absolutePath());
    return chosen.first();
}

void TBildModulForm::openOneDialog()
{
    const QString file = choosePictureFile(QStringLiteral("oldonepic.ini"), 24);
    if (!file.isEmpty()) {
        OpenPictureFile(file);
    }
}

// The user picks a single picture, and the folder it lies in is opened.
void TBildModulForm::openManyDialog()
{
    const QString file = choosePictureFile(QStringLiteral("oldmorepics.ini"), 18);
    if (!file.isEmpty()) {
        OpenFolderPictures(QFileInfo(file).absolutePath());
    }
}

// Returns true when the caller may go on and drop the current pictures. Without changes there is
// no question. No gives true and abandons the changes, Cancel gives false, and Yes gives the
// result of writeBackAll, so a failed save also keeps the pictures open.
bool TBildModulForm::askToKeepChanges()
{
    if (!FModified || !m_session->anyModified()) {
        return true;
    }
    const PromptButton answer = Prompter::current().messageBox(pickByLanguage(languageId(), kSaveQuestion),
        FProductName, PromptButton::Yes | PromptButton::No | PromptButton::Cancel, PromptIcon::Question);
    if (answer == PromptButton::Cancel) {
        return false;
    }
    if (answer == PromptButton::Yes) {
        return writeBackAll();
    }
    return true;
}

// Goes through the whole session even when a picture fails, so one bad file does not keep the
// others from being saved. The failures are collected and reported in one message. A picture the
// user declines is passed over and does not count as a failure, so the result can still be true.
bool TBildModulForm::writeBackAll()
{
    QStringList failures;
    for (int i = 0; i < m_session->count(); ++i) {
        const EditorItem& item = m_session->items()[size_t(i)];
        // A picture the user does not want written over keeps its file as it is.
        if (item.modified && !confirmEditorWriteBack(*m_session, i, languageId(), FProductName)) {
            continue;
        }
        QString error;
        if (!m_session->writeBack(i, &error)) {
            failures << error;
        }
    }
    if (!failures.isEmpty()) {
        Prompter::current().showMessage(pickByLanguage(languageId(), kCannotSave) + QStringLiteral("\n\n")
            + failures.join(QLatin1Char('\n')));
        return false;
    }
    return true;
}

// Gathers the texts for the damaged pictures into one message instead of one box for each. An
// empty text means that there is nothing to report for that picture.
void TBildModulForm::reportDamagedPictures()
{
    QStringList texts;
    for (const EditorItem& item : m_session->items()) {
        const QString text = damagedPictureText(languageId(), item.sourcePath, item.original);
        if (!text.isEmpty()) {
            texts << text;
        }
    }
    if (!texts.isEmpty()) {
        Prompter::current().showMessage(texts.join(QStringLiteral("\n\n")));
    }
}

// Replaces the session's contents with one picture and shows it. The checks that can refuse come
// first, and the question about unsaved changes is the last of them, so the user is not asked
// about an opening that would be refused anyway. The result is true when the picture is on
// display.
bool TBildModulForm::OpenPictureFile(const QString& File)
{
    // A missing file or a folder does nothing; anything else that is not a
    // picture (a named pipe, a device) is named by the session below.
    if (!QFileInfo::exists(File) || QFileInfo(File).isDir()) {
        return false;
    }
    if (m_session->isInsideWorkArea(File)) {
        Prompter::current().showMessage(text(5));
        return false;
    }
    if (!askToKeepChanges()) {
        return false;
    }
    HourglassGuard hourglass;
    PicProgressBar->show();
    FSourceFolder = QFileInfo(File).absolutePath() + QLatin1Char('/');
    QString error;
    // Reloading the model can change the current row. With this flag set the selection handler
    // ignores that, as the view and the indices below still belong to the old contents.
    m_loading = true;
    const bool opened = m_session->openPicture(File, &error);
    m_model->reload();
    m_loading = false;
    // FileListBoxClick loads a picture when its row differs from m_lastShown. The new picture has
    // row 0 just like the old one may have had, so without this reset the old picture would stay
    // in the view.
    m_lastShown = -1;
    m_currentIndex = -1;
    PicProgressBar->hide();
    FModified = false;
    FUndoCount = 0;
    // The old picture must not remain visible after a failure, so the view is emptied and the
    // commands are switched off before the message appears.
    if (!opened) {
        ViewLEADImage->setPicture(QImage());
        enableCommands(false);
        Prompter::current().showMessage(pickByLanguage(languageId(), kCannotOpen) + QStringLiteral("\n")
            + QFileInfo(File).absoluteFilePath()
            + (error.isEmpty() ? QString() : QStringLiteral("\n") + error));
        return false;
    }
    SelectListEntry(0);
    enableCommands(true);
    reportDamagedPictures();
    QDir().mkpath(FDataFolder);
    // Reached after a successful opening, so files that could not be opened do not enter the
    // recent list.
    RecentList(historyFile(1)).add(QFileInfo(File).absoluteFilePath());
    return true;
}

// Opens the editable pictures of one folder, without its subfolders. A folder that has none
// returns false before anything is asked or replaced. When the user stops the reading, the result
// depends on whether the session holds pictures at that point.
bool TBildModulForm::OpenFolderPictures(const QString& Folder)
{
    const QString folder = QFileInfo(Folder).absoluteFilePath();
    if (!QFileInfo(folder).isDir()) {
        return false;
    }
    QDir dir(folder);
    int count = 0;
    for (const QString& name : dir.entryList(QDir::Files)) {
        count += isEditablePictureName(name) ? 1 : 0;
    }
    if (count == 0) {
        return false;
    }
    if (m_session->isInsideWorkArea(folder + QLatin1Char('/'))) {
        Prompter::current().showMessage(text(2));
        return false;
    }
    if (!askToKeepChanges()) {
        return false;
    }
    HourglassGuard hourglass;
    // The folder is handed over with a slash at its end, the form FSourceFolder has after a single
    // picture is opened too.
    readPictureList(
        folder + QLatin1Char('/'), count, [this, &folder](const EditorSession::Progress& progress) {
            m_session->openFolder(folder, progress);
        });
    if (m_session->count() > 0) {
        SelectListEntry(0);
        enableCommands(true);
        reportDamagedPictures();
    } else {
        enableCommands(false);
    }
    QDir().mkpath(FDataFolder);
    RecentList(historyFile(2)).add(folder + QLatin1Char('/'));
    return m_session->count() > 0;
}

// Prepares the window for a long reading, runs the given function with a progress callback, and
// restores the window. What is read is up to the caller's function; counters, progress display,
// stop button and the reset of the indices are handled here. The selection is left to the caller.
void TBildModulForm::readPictureList(
    const QString& sourceFolder, int count, const std::function<void(const EditorSession::Progress&)>& read)
{
    FSourceFolder = sourceFolder;
    FPictureCount = count;
    FLoadedCount = 0;
    FAbortLoading = false;
    AbortPanel->show();
    PicProgressBar->show();
    ViewLEADImage->setPicture(QImage());
    // Besides keeping the selection handler quiet, this makes reject and closeEvent turn a closing
    // into a request to stop. They can be reached during the reading, because the callback
    // processes events.
    m_loading = true;
    m_model->reload();
    // Commands stay off while the pictures are read, so nothing acts on a half list.
    MainMenu->setEnabled(false);
    ControllBar1->setEnabled(false);
    FileListPanel->setEnabled(false);
    EffectsPanel->setEnabled(false);
    read([this](int done, int total, const QString& name) {
        // Returning false tells the reader to stop.
        if (FAbortLoading) {
            return false;
        }
        // nearbyint rounds halves to the even number in the usual rounding mode: 1 of 8 is 12.5
        // and gives 12, while 3 of 8 is 37.5 and gives 38. A total of 0 gives 0 instead of a
        // division by zero.
        const int percent = total > 0 ? int(std::nearbyint(100.0 * done / total)) : 0;
        StatusPanel1->setText(text(3) + QLatin1Char(' ') + QString::number(percent) + QStringLiteral("%  ")
            + name + QStringLiteral("   ") + text(4));
        PicProgressBar->setValue(percent);
        FLoadedCount = done + 1;
        // A stop asked for now takes effect after this picture.
        QCoreApplication::processEvents();
        return true;
    });
    MainMenu->setEnabled(true);
    ControllBar1->setEnabled(true);
    FileListPanel->setEnabled(true);
    EffectsPanel->setEnabled(true);
    // Reloaded while m_loading is still set, so that the change of the current row does not load a
    // picture before the indices below are reset.
    m_model->reload();
    m_loading = false;
    m_lastShown = -1;
    m_currentIndex = -1;
    AbortPanel->hide();
    PicProgressBar->hide();
    FModified = false;
    FUndoCount = 0;
    StatusPanel1->clear();
}

// Makes an entry the current one and shows it. An index outside the list selects the last entry:
// with three pictures both -1 and 5 give 2. An empty list does nothing.
void TBildModulForm::SelectListEntry(int Index)
{
    const int count = m_session->count();
    if (count == 0) {
        return;
    }
    if (Index < 0 || Index >= count) {
        Index = count - 1;
    }
    FileListBox->clearSelection();
    const QModelIndex at = m_model->index(Index);
    FileListBox->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    // Setting the current index sends no signal when that index was already current, so the
    // picture is shown by a direct call. If the signal did come, this second call does not load
    // the picture again.
    FileListBoxClick(Index);
}

// Makes a row the current picture and brings view, EXIF text and status bar into line with it.
// Clicks, keyboard moves and SelectListEntry end here.
void TBildModulForm::FileListBoxClick(int row)
{
    if (row < 0 || row >= m_session->count()) {
        return;
    }
    const EditorItem& item = m_session->items()[size_t(row)];
    m_currentIndex = row;
    FCurrentFile = item.sourcePath;
    // The picture is loaded again only for another row, so clicking the one on display keeps the
    // zoom the user has chosen.
    if (row != m_lastShown) {
        const QImage picture = m_session->loadWorkCopy(row);
        ViewLEADImage->setPicture(picture);
        m_lastShown = row;
        // A newly loaded picture starts with the automatic zoom, judged by its height alone;
        // CommitWorkCopy asks for the width as well.
        m_autoZoom = true;
        m_autoZoomWhole = false;
        chooseZoomForPicture();
    }
    ShowExifInfo();
    ShowPictureInfo();
    // The undo state belongs to the picture that was on display, so it does not survive the
    // selection.
    m_undo.reset();
    updateUndoCommands();
}

// In a view of 800 x 600 a newly opened picture of 1000 x 500 is shown at 100 percent, because its
// height fits. After a crop or a turn to that size m_autoZoomWhole is set, the width counts too,
// and the picture is fitted.
void TBildModulForm::chooseZoomForPicture()
{
    // A picture opened higher than the view is shown fitted, any other at its
    // size; after a change of its size, one wider or higher than the view is
    // fitted as a whole.
    m_settingZoom = true;
    const QSize picture = ViewLEADImage->picture().size();
    const QSize view = ViewLEADImage->viewport()->size();
    if (picture.height() > view.height() || (m_autoZoomWhole && picture.width() > view.width())) {
        fitToView();
    } else {
        ZoomTrackBar->setValue(100);
        // Needed for a slider that already stands at 100 and therefore sends no signal.
        ZoomTrackBarChange();
    }
    m_settingZoom = false;
}

// Carries the slider's value over to the view and the label. Unless chooseZoomForPicture is at
// work, the call counts as the user's choice and ends the automatic zoom.
void TBildModulForm::ZoomTrackBarChange()
{
    if (!m_settingZoom) {
        m_autoZoom = false;
    }
    const int factor = ZoomTrackBar->value();
    ViewLEADImage->setZoomPercent(factor);
    ZoomLabel->setText(text(25) + QLatin1Char(' ') + QString::number(factor) + QLatin1Char('%'));
}

void TBildModulForm::fitToView()
{
    // One below the fitting factor, so the whole picture shows without scroll bars.
    const int factor = std::max(PictureView::kMinZoom, int(std::floor(ViewLEADImage->fitPercent())) - 1);
    // With the signals blocked, the change is applied once by the call below and not a second time
    // by the slider. The call reads the value back from the slider, so a factor above its range is
    // used as the slider has limited it.
    const QSignalBlocker block(ZoomTrackBar);
    ZoomTrackBar->setValue(factor);
    ZoomTrackBarChange();
}

// Describes the current picture in the status bar. The dimensions come from the view, so they
// already reflect changes that are not saved. For names ending in jpg, format, colour depth and
// compression are read from the source file; a file that cannot be read leaves just the
// dimensions.
void TBildModulForm::ShowPictureInfo()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_session->count()) {
        StatusPanel1->clear();
        return;
    }
    const EditorItem& item = m_session->items()[size_t(m_currentIndex)];
    const QString blanks5(5, QLatin1Char(' '));
    const QString suffix = QFileInfo(item.displayName).suffix().toLower();
    const QSize size = ViewLEADImage->picture().size();
    const QString dimensions
        = QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
    if (suffix != QLatin1String("jpg")) {
        StatusPanel1->setText(
            suffix.toUpper() + blanks5 + dimensions + blanks5 + QStringLiteral("RGB/24 Bit"));
        return;
    }
    // The file the user opened and will save, never the working copy (which
    // holds bitmap data after the first change).
    try {
        PictureFileInfo info = readPictureFileInfo(item.sourcePath);
        if (item.modified && info.format == PictureFormat::Jpeg) {
            // What saving will write.
            info.leadFormat = 23;
            info.bitsPerPixel = 24;
            info.compression = QStringLiteral("JPEG 4:2:2");
        }
        StatusPanel1->setText(QStringLiteral("    ") + GetLeadFileFormatName(info.leadFormat) + blanks5
            + dimensions + blanks5 + QString::number(info.bitsPerPixel) + text(20) + QStringLiteral("  ")
            + blanks5 + info.compression);
    } catch (const std::exception&) {
        StatusPanel1->setText(QStringLiteral("    ") + dimensions);
    }
}

// Returns at once while the EXIF text is neither visible nor asked for, which saves reading the
// file at each selection. toggleExifMemo calls it when the text is switched on.
void TBildModulForm::ShowExifInfo()
{
    if (!EXIFMemo->isVisible() && !ExifMenuItem->isChecked()) {
        return;
    }
    TExif exif;
    if (!FCurrentFile.isEmpty()) {
        exif.ReadFile(FCurrentFile);
    }
    if (exif.HasExif) {
        EXIFMemo->setPlainText(exif.MemoLines().join(QLatin1Char('\n')));
    } else {
        // A picture without EXIF data never shows the data of the one before.
        EXIFMemo->setPlainText(text(21) + QLatin1Char('\n') + text(22) + QStringLiteral("\n\n") + text(23));
    }
}

void TBildModulForm::toggleExifMemo()
{
    // Brings the effects panel back unless the user has hidden it through the settings menu.
    EffectsPanel->setVisible(!Buttonsausblenden1->isChecked());
    const bool show = ExifMenuItem->isChecked();
    EXIFMemo->setVisible(show);
    if (show) {
        // Puts in the text for missing data first, so that the field is not empty when no picture
        // is selected. With a picture, ShowExifInfo replaces it.
        EXIFMemo->setPlainText(text(21) + QLatin1Char('\n') + text(22) + QStringLiteral("\n\n") + text(23));
        if (m_currentIndex >= 0) {
            ShowExifInfo();
        }
    }
}

// Takes a changed picture into the session as the current picture's working copy and shows it.
// Nothing is written to the user's file here; that is left to writeBackAll. If the session refuses
// the picture, the view, FModified and the list stay as they were and the result is false.
bool TBildModulForm::CommitWorkCopy(const QImage& picture)
{
    if (m_currentIndex < 0) {
        return false;
    }
    QString error;
    if (!m_session->commit(m_currentIndex, picture, &error)) {
        Prompter::current().showMessage(pickByLanguage(languageId(), kCannotSave) + QStringLiteral("\n\n")
            + m_session->items()[size_t(m_currentIndex)].displayName + QStringLiteral(": ") + error);
        return false;
    }
    FModified = true;
    m_model->rowChanged(m_currentIndex);
    // Has to be read before setPicture, since it is the old size that decides about the zoom. A
    // quarter turn of 1200 x 800 gives 800 x 1200 and chooses a new zoom; a half turn keeps both
    // the size and the zoom.
    const QSize before = ViewLEADImage->picture().size();
    ViewLEADImage->setPicture(picture);
    ViewLEADImage->clearSelection();
    // The view already holds the new picture, so a click on the same row need not load it.
    m_lastShown = m_currentIndex;
    if (picture.size() != before) {
        // Turned, cropped or resized: the zoom chosen for the old size would
        // leave part of the picture outside the view or show it tiny.
        m_autoZoom = true;
        m_autoZoomWhole = true;
        chooseZoomForPicture();
    } else {
        ZoomTrackBarChange();
    }
    ShowPictureInfo();
    return true;
}

// Returns false when the window has to stay open. The red-eye mode is finished first, so that a
// change it still holds is part of what the question covers.
bool TBildModulForm::FormCloseQuery()
{
    // A red-eye change is kept when the editor is left in red-eye mode.
    finishRedeye();
    return askToKeepChanges();
}

// Empties the form for its next showing. It runs after FormCloseQuery has agreed, because clearing
// the session discards whatever has not been saved. FModified is left alone, as the caller reads
// it after the window has closed.
void TBildModulForm::FormClose()
{
    HistoryPanel->hide();
    m_undo.removeFiles();
    updateUndoCommands();
    m_session->clear();
    // Follows the clearing of the session, so that the list shows no rows for pictures that are
    // gone.
    m_model->reload();
    m_currentIndex = -1;
    m_lastShown = -1;
    ViewLEADImage->setPicture(QImage());
    StatusPanel0->clear();
    StatusPanel1->clear();
    enableCommands(false);
}

// Handles Escape and other rejections of the dialog, with the same steps as closeEvent: stop a
// reading, ask, clean up, then let the base class hide the window.
void TBildModulForm::reject()
{
    if (m_loading) {
        // Closing while a folder is read stops the reading first.
        FAbortLoading = true;
        return;
    }
    // QDialog's own close handling calls reject, which arrives here again from closeEvent. By then
    // the question has been answered and the form emptied, so the call goes straight to the base
    // class and the user is not asked twice.
    if (m_closing) {
        QDialog::reject();
        return;
    }
    if (!FormCloseQuery()) {
        return;
    }
    m_closing = true;
    FormClose();
    QDialog::reject();
    m_closing = false;
}

// Handles the closing of the window itself, which the exit menu entry and the back button trigger
// through close(). Where reject can simply return, this has to ignore the event to keep the window
// open.
void TBildModulForm::closeEvent(QCloseEvent* event)
{
    if (m_loading) {
        FAbortLoading = true;
        event->ignore();
        return;
    }
    if (m_closing) {
        QDialog::closeEvent(event);
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Set before the base class runs, because its handler calls reject, and cleared afterwards so
    // that the next showing asks again.
    m_closing = true;
    FormClose();
    QDialog::closeEvent(event);
    m_closing = false;
}

} // namespace vx
