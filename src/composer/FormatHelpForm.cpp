/*
 * Shows a small help window with a table that tells which gallery format and burning method suit
 * which playback device. Each language has a function that returns 30 texts, row by row in three
 * columns, and the constructor creates 30 labels in the same order. FormShow() picks the texts by
 * the current language and copies them into the labels by index, so the order in the lists is the
 * only link between a text and its cell. It runs in the constructor and again whenever the window
 * is shown.
 */
#include "composer/FormatHelpForm.h"

#include "common/Language.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vx {

namespace {

using Texts = std::array<QString, 30>;

// The position of a text decides its cell: index 13 lands in row 4, column 1, counted from 0,
// which is the DivX text of the USB row for TV. A list that is too short still compiles and leaves
// the last cells empty, so texts must be added or removed in all five functions together.
Texts germanTexts(bool archive)
{
    const QString w = archive ? QStringLiteral("Kestrovian") : QStringLiteral("Vilmora");
    return { "Abspielgerät", w + " erstellen für", "Brennvorgang", //
        "direkt auf PC", "PC-" + w, "keiner", //
        "CD für PC", w + " für eine CDROM", "Daten CD", //
        "USB für PC", w + " für eine CDROM", w + " auf Stick kopieren", //
        "USB für TV", w + " für eine DVD (DivX)", w + " auf Stick kopieren", //
        "DVD Player kann DivX", w + " für eine DVD (DivX)", "Daten CD oder Daten DVD", //
        "DVD Player kann XviD", w + " für eine DVD (XviD)", "Daten CD oder Daten DVD", //
        "DVD Player kann VCD", w + " für eine DVD", "VCD (CD Rohling)", //
        "DVD Player kann SVCD", w + " für eine DVD", "SVCD (CD Rohling)", //
        "DVD kompatibel", w + " für eine DVD (DivX)", "Video DVD (Nero Vision)" };
}

// The word w is set into the sentences, so with "Brindelux" the second heading reads "Create
// Brindelux for".
Texts englishTexts(const QString& w)
{
    return { "Playback Device", "Create " + w + " for", "Burning Method", //
        "directly to PC", "PC", "none", //
        "CD for PC", w + " for a CDROM", "Data CD", //
        "USB for PC", w + " for CDROM", "Copy " + w + " to USB Stick", //
        "USB for TV", w + " for DVD (DivX)", "Copy " + w + " to USB Stick", //
        "DVD supports DivX Playback", w + " for DVD", "Data CD or Data DVD", //
        "DVD supports XviD Playback", w + " for DVD", "Data CD or Data DVD", //
        "DVD supports VCD Playback", w + " for DVD", "VCD (CD Disk)", //
        "DVD supports SVCD Playback", w + " for DVD", "SVCD (CD Disk)", //
        "DVD supports DVD Playback", w + " for DVD (DivX)", "Video DVD (Nero Vision)" };
}

// Takes no word, so the Spanish table reads the same in both modes. The lines here do not follow
// the table's rows; count in threes when changing a text.
Texts spanishTexts()
{
    return { "aparato reproductor de sonidos", "Crear pase de diapositivas para", "Proceso de copiado",
        "directamente a la PC", "PC", "ninguno", "CD para PC", "diapositivas para un CD-ROM", "CD de datos",
        "USB para PC", "diapositivas para un CD-ROM", "diapositivas Copia a USB Stick", "USB para TV",
        "diapositivas para DVD (DivX)", "diapositivas Copia a USB Stick", "DVD compatible con DivX",
        "diapositivas para DVD", "Datos de CD o DVD de datos", "DVD compatible con XviD",
        "diapositivas para DVD", "Datos de CD o DVD de datos", "DVD compatible con VCD",
        "diapositivas para DVD – CD", "VCD (CD Disco)", "DVD compatible con SVCD",
        "diapositivas para DVD – CD", "SVCD (CD Disco)", "DVD compatible con DVD",
        "diapositivas para DVD (DivX)", "Video DVD (Nero Vision)" };
}

// Here w appears only from the USB rows on; the heading and the rows above them use a fixed word.
Texts italianTexts(const QString& w)
{
    return { "Dispositivo di riproduzione", "Crea presentazione per", "Masteri masterizzare",
        "direttamente al PC", "PC", "no", "CD per PC", "Presentazione per un CDROM", "CD dati",
        "Stick USB per PC", w + " per CDROM", w + " Copia USB Stick", "Stick USB per TV",
        w + " per DVD (DivX)", w + " Copia USB Stick", "DVD supporta DivX", w + " per DVD",
        "I dati CD o DVD dati", "DVD supporta XviD", w + " per DVD", "I dati CD o DVD dati",
        "DVD supporta VCD", w + " per DVD - CD", "VCD (CD Disco)", "DVD supporta SVCD", w + " per DVD - CD",
        "SVCD (CD Disco)", "DVD supporta DVD", w + " per DVD (DivX)", "Video DVD (Nero Vision)" };
}

Texts frenchTexts()
{
    return { "Lecteur", "Diaporama pour", "Graver", "directement au PC", "PC", "inutilement", "CD pour PC",
        "Diaporama pour un CD-ROM", "CD de données", "Clé USB pour PC", "Diaporama pour CD-ROM",
        "Copier sur Clé USB", "Clé USB pour TV", "Diaporama pour DVD (DivX)", "Copier sur Clé USB",
        "DVD supporte les DivX", "Diaporama pour DVD (DivX)", "CD de données ou DVD de données",
        "DVD supporte XviD", "Diaporama pour DVD (XviD)", "CD de données ou DVD de données",
        "DVD supporte VCD", "Diaporama pour DVD - CD-VCD", "VCD (CD Disque)", "DVD supporte SVCD",
        "Diaporama pour DVD - CD-SVCD", "SVCD (CD Disque)", "DVD supporte DVD", "Diaporama pour DVD (DivX)",
        "Video DVD (Nero Vision)" };
}

} // namespace

// Builds the labels without text and leaves the filling to FormShow(). As a tool window it stays
// above its parent.
TFFormathelp::TFFormathelp(QWidget* parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FFormathelp"));
    auto* outer = new QHBoxLayout(this);
    SideImage = new QLabel(this);
    SideImage->setObjectName(QStringLiteral("SideImage"));
    SideImage->setAlignment(Qt::AlignTop);
    outer->addWidget(SideImage);
    auto* column = new QVBoxLayout;
    outer->addLayout(column, 1);
    auto* table = new QGridLayout;
    table->setHorizontalSpacing(16);
    table->setVerticalSpacing(10);
    // Row and column follow from the index, so label 13 goes to row 4, column 1 and is named
    // Label14, as the names count from 1. The first three are the column headings and are set in
    // bold.
    for (int i = 0; i < 30; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        if (i < 3) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        Labels[std::size_t(i)] = label;
        table->addWidget(label, i / 3, i % 3);
    }
    column->addLayout(table);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    AbortBitBtn = new QPushButton(this);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    buttons->addStretch(1);
    buttons->addWidget(AbortBitBtn);
    column->addLayout(buttons);
    connect(AbortBitBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(829, 464);
    // Fills the window once already here, so the texts are present before it is first shown.
    FormShow();
}

// Fills the window again at each show, so a picture, mode or language changed since the last time
// takes effect.
void TFFormathelp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Sets every text and the picture anew and adds nothing, so it can be called any number of times.
void TFFormathelp::FormShow()
{
    // An empty or unreadable path gives a null pixmap, which leaves the label blank.
    SideImage->setPixmap(QPixmap(FSidePicture));
    setWindowTitle(LangText(6001));
    AbortBitBtn->setText(LangText(6002));
    const QString w = FKestrovianMode ? QStringLiteral("Pellucidor") : QStringLiteral("Brindelux");
    const QString& language = CurrentLanguage();
    Texts texts;
    if (language == kEnglish) {
        texts = englishTexts(w);
    } else if (language == kSpain) {
        texts = spanishTexts();
    } else if (language == kItalian) {
        texts = italianTexts(w);
    } else if (language == kFrance) {
        texts = frenchTexts();
    } else {
        // German also serves as the fallback for a language not named above. The archive wording
        // is used only when the language really is German, so the fallback has the other word in
        // both modes.
        texts = germanTexts(FKestrovianMode && language == kGerman);
    }
    // Texts and Labels both hold 30 entries, so the index fits both.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Labels[i]->setText(texts[i]);
    }
}

} // namespace vx
