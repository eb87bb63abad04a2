#pragma once

#include <QPixmap>

#include <initializer_list>

class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vx {

// The small pictures of the export wizard pages, drawn in code so that they
// stay sharp at any size and need no picture files.
enum class Pictogram {
    Computer, // a monitor on its stand
    CdRom, // a silver disc
    DvdPlayer, // a player with a disc going in
    WebPage, // a browser window with a picture and text lines
    ScreenSaver, // a monitor with a night sky
    Portable, // a phone
    VideoPortal, // a play button
    OpenFolder, // an open folder with films
    Internet, // a globe
    Dvd, // a disc marked "DVD"
    Cd, // a disc marked "CD"
};

// The pictogram on a transparent square of size x size pixels.
QPixmap PictogramPixmap(Pictogram kind, int size);

// The frame every wizard page has: the side picture on the left (named
// sideName) and the column of the page's content on the right; the page
// keeps the size its content needs.
struct WizardFrame {
    QLabel* side = nullptr;
    QVBoxLayout* column = nullptr;
};
WizardFrame BuildWizardFrame(QDialog* page, const char* sideName);

// A push button with an object name.
QPushButton* NamedButton(QWidget* parent, const char* name);

// The row of buttons that ends a page: the buttons on the left, a gap, then
// Cancel and Next; Next is the default button.
void AddWizardButtonRow(
    QVBoxLayout* column, std::initializer_list<QPushButton*> left, QPushButton* cancel, QPushButton* next);

} // namespace vx
