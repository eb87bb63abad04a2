// Step 1's effect strip: six small players that show the transitions page
// by page between two sample pictures, from which the user picks one for
// the pictures of the show; and the larger player over the preview that
// plays the current picture's transition from the previous picture.

#include "composer/MainForm.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "composer/BalloonHint.h"
#include "composer/EffectSelectForm.h"
#include "composer/ExportForm.h"
#include "composer/GridDelegates.h"
#include "effects/TransitionNames.h"
#include "effects/view/TransitionView.h"
#include "show/PictureSettings.h"

#include <QAction>
#include <QDrag>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace vx {

namespace {

constexpr int kStripViewWidth = 73;
// Control i and label i form one column of the strip: the control sits at the top of the bar, and
// its label starts 3 pixels below it, at y 58. A new height must suit the bar's fixed height in
// setupEffectStrip and the geometry in EffectBarPanelResize, which both use this constant.
constexpr int kStripViewHeight = 55;
// A label reaches this far left of its control on each side.
constexpr int kLabelOverhang = 18;
constexpr int kStripPanelHeight = 133;
constexpr int kPreviewFrameWidth = 229;
constexpr int kPreviewFrameHeight = 169;
// The scroll bar's positions: the last page and the first page.
constexpr int kScrollFirst = 3;
// Positions 3 to 32 make 30 pages. With 6 transitions to a page, 176 styles fill 29 pages and
// leave 2 for the last one. Position 32 stands for the page that starts at style 176, position 3
// for the one that starts at style 2.
constexpr int kScrollLast = 32;
// The mouse travel that turns a press on a control into a drag.
constexpr int kDragDistance = 10;

// Marks kept in FStripPictureNames to tell which sample a control was given last. They are
// compared with each other and never used as file names.
const QString kPre1 = QStringLiteral("pre1");
const QString kPre2 = QStringLiteral("pre2");

// Shared by the six strip players and the large preview player, so a setting changed here affects
// both.
void setupPlayer(TTransitionView* view)
{
    view->setBgMode(bmNone);
    view->setColor(Qt::black);
    view->setStretch(true);
    view->setProportional(true);
    view->setCenter(true);
    view->setExactTiming(true);
}

// A missing or unreadable sample leaves a null picture: the control stays
// black. The two samples are decoded once, not on every hover and page.
QImage loadSample(const QString& path)
{
    // The cache lives as long as the program and is keyed by path alone. A file that could not be
    // read stays cached as a null picture, and a file replaced under the same path keeps its old
    // picture until a restart.
    static QHash<QString, QImage> decoded;
    if (path.isEmpty()) {
        return QImage();
    }
    auto found = decoded.find(path);
    if (found == decoded.end()) {
        found = decoded.insert(path, QImage(path));
    }
    return *found;
}

// Forwards the mouse on the strip's controls and labels to the window.
class StripMouse : public QObject {
public:
    explicit StripMouse(TMainForm* form)
        : m_form(form)
    {
    }

protected:
    // Returning true swallows the event, so the watched widget doesn't see it; returning false
    // lets normal handling go on. Resize, show and hide are therefore observed and passed on,
    // while the mouse events handled here end here.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_form->EffectBar && event->type() == QEvent::Resize) {
            m_form->EffectBarPanelResize();
            return false;
        }
        if (watched == m_form->TransitionView1X && event->type() == QEvent::MouseButtonDblClick) {
            m_form->TransitionView1XDblClick();
            return true;
        }
        if (watched == m_form->EffectPanel && event->type() == QEvent::Hide) {
            m_form->StopEffectStrip(); // out of sight: another step, or the window closes
            return false;
        }
        if (watched == m_form->EffectPanel && event->type() == QEvent::Show) {
            // After the handlers that replay the strip themselves have run.
            QTimer::singleShot(0, m_form, [form = m_form] { form->EffectPanelShown(); });
            return false;
        }
        // For a widget of another class the cast gives null, which the list doesn't contain, so
        // the index is -1 and the label test gets its turn.
        const int view = m_form->TransitionViews.indexOf(qobject_cast<TTransitionView*>(watched));
        if (view >= 0) {
            return viewEvent(view, event);
        }
        const int label = m_form->StripLabels.indexOf(qobject_cast<QLabel*>(watched));
        if (label >= 0) {
            if (event->type() == QEvent::MouseButtonPress) {
                m_form->LB1Click(label);
                return true;
            }
            // Qt sends a double-click in place of the second press. The label is highlighted again
            // first because LB1DblClick gets no index and takes the highlighted one.
            if (event->type() == QEvent::MouseButtonDblClick) {
                m_form->LB1Click(label);
                m_form->LB1DblClick();
                return true;
            }
        }
        return false;
    }

private:
    // Tells click, drag and double-click apart for one strip control. A press of any button
    // highlights the control, but only the left one arms a drag, by storing the control in
    // m_pressed until the button is released, the drag starts or a double-click comes.
    bool viewEvent(int view, QEvent* event)
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_form->TransitionView1Click(view);
            if (mouse->button() == Qt::LeftButton) {
                m_pressed = view;
                m_pressPos = mouse->position().toPoint();
            }
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The distance is horizontal plus vertical travel from the press: 6 pixels right and 4
            // down make 10 and start the drag, 5 and 4 do not.
            if (m_pressed == view && (mouse->buttons() & Qt::LeftButton)
                && (mouse->position().toPoint() - m_pressPos).manhattanLength() >= kDragDistance) {
                // Disarmed before the drag starts, because the drag runs its own event loop and
                // may take the button release. A control left armed could start a second drag on a
                // later move.
                m_pressed = -1;
                startDrag(view);
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_pressed = -1;
            return true;
        case QEvent::MouseButtonDblClick:
            m_pressed = -1;
            m_form->TransitionView1DblClick(view);
            return true;
        default:
            return false;
        }
    }

    // TransitionView1StartDrag puts the transition's name into FDraggedEffect. An empty name, as
    // when the show has no pictures, means there is nothing to drag.
    void startDrag(int view)
    {
        m_form->TransitionView1StartDrag(view);
        if (m_form->FDraggedEffect.isEmpty()) {
            return;
        }
        auto* drag = new QDrag(m_form->TransitionViews[view]);
        auto* data = new QMimeData;
        data->setText(m_form->FDraggedEffect);
        drag->setMimeData(data);
        // exec returns only once the drag has ended, so the name is still set while a drop is
        // being handled. Clearing it afterwards makes DropDraggedEffect ignore later calls that
        // don't belong to a strip drag. Qt disposes of the drag object, and the drag owns its
        // data.
        drag->exec(Qt::CopyAction);
        m_form->FDraggedEffect.clear();
    }

    TMainForm* m_form;
    // Index of the control where the left button went down, or -1 when no drag can start.
    int m_pressed = -1;
    QPoint m_pressPos;
};

} // namespace

// Prepares the strip and the preview player once, after the form's widgets exist. It leaves the
// panel hidden on its first page; OpenEffectStripAtStart or the menu action opens it.
void TMainForm::setupEffectStrip()
{
    // Room for names of up to three lines in a slightly smaller font.
    QFont labelFont = StripLabels[0]->font();
    // A font sized in pixels reports a point size of -1, so this test also leaves such fonts
    // unchanged.
    if (labelFont.pointSizeF() > 7) {
        labelFont.setPointSizeF(labelFont.pointSizeF() - 1);
    }
    const int labelHeight = 3 * QFontMetrics(labelFont).lineSpacing() + 2;
    EffectPanel->setMinimumHeight(kStripPanelHeight);
    EffectBar->setFixedHeight(kStripViewHeight + 3 + labelHeight);
    m_stripEvents = std::make_unique<StripMouse>(this);
    QObject* mouse = m_stripEvents.get();
    EffectBar->installEventFilter(mouse);
    EffectPanel->installEventFilter(mouse);
    TransitionView1X->installEventFilter(mouse);
    for (int i = 0; i < TransitionViews.size(); ++i) {
        TTransitionView* view = TransitionViews[i];
        setupPlayer(view);
        view->resize(kStripViewWidth, kStripViewHeight);
        // The control doesn't pass its position, so each callback captures its own index.
        view->setOnMouseEnter([this, i](TTransitionView&) { TransitionView1MouseEnter(i); });
        view->installEventFilter(mouse);
        QLabel* label = StripLabels[i];
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        label->setToolTip(QStringLiteral("Double-click to choose the effect"));
        label->setFont(labelFont);
        label->resize(kStripViewWidth + 2 * kLabelOverhang, labelHeight);
        label->installEventFilter(mouse);
    }
    // Empty marks count as "not pre1", so the first switch gives all controls the first sample.
    FStripPictureNames = QStringList(TransitionViews.size(), QString());

    // The first page: 176, then 175 to 171 with the three favourites swapped in.
    TransitionViews[0]->setStyle(TTransitionView::kMaxStyle);
    for (int k = 1; k < TransitionViews.size(); ++k) {
        TransitionViews[k]->setStyle(TTransitionView::kMaxStyle - k);
    }
    // Must follow the plain numbering above, since it replaces styles the controls already hold.
    // The page then shows 176, 119, 151, 150, 172 and 171.
    SwapStripStyles();
    HighlightStripLabel(-1);
    UpdateStripLabels();

    ScrollBar1->setRange(kScrollFirst, kScrollLast);
    ScrollBar1->setPageStep(1);
    // Range and value are set before valueChanged is connected, so this setup doesn't turn a page.
    ScrollBar1->setValue(kScrollLast);
    // The first page at the top, later pages further down.
    ScrollBar1->setInvertedAppearance(true);
    ScrollBar1->setInvertedControls(true);
    connect(ScrollBar1, &QScrollBar::valueChanged, this, &TMainForm::ScrollBar1Change);
    connect(EffectsleftBtn, &QPushButton::clicked, this, &TMainForm::EffectsleftBtnClick);
    connect(EffectsrightBtn, &QPushButton::clicked, this, &TMainForm::EffectsrightBtnClick);
    connect(EffectRepeatButton, &QPushButton::clicked, this, &TMainForm::EffectRepeatButtonClick);
    connect(Effekteanzeigen1, &QAction::triggered, this, &TMainForm::Effekteanzeigen1Click);
    EffectPanel->hide();
    Effekteanzeigen1->setChecked(false);

    // Gives other code the style under the highlighted label, or 0 when none is highlighted. The
    // style is read at the time of the call, so after paging it is the one now in that position.
    ChosenStripEffect = [this] {
        const int chosen = HighlightedStripControl();
        return chosen < 0 ? 0 : TransitionViews[chosen]->Style();
    };

    // The transition preview over the large picture.
    setupPlayer(TransitionView1X);
    TransitionView1X->setOnComplete([this](TTransitionView&) { TransitionView1XComplete(); });
    // A click on a row, or a transition typed into a row, plays that row's transition.
    connect(InputGrid, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            PreviewTransition(index.row());
        }
    });
    // rowEdited carries only a row, so the column is remembered here from dataChanged. This relies
    // on dataChanged arriving before rowEdited for the same edit; otherwise the test below would
    // use the column of an earlier one.
    connect(&m_model.pictures(), &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& topLeft) { m_editedColumn = topLeft.column(); });
    connect(&m_model.pictures(), &PictureTable::rowEdited, this, [this](int row) {
        if (m_editedColumn == GEffect) {
            PreviewTransition(row);
        }
    });
}

// ---------------------------------------------------------------------------
// Opening and closing

// The strip opens on its first page whenever the program starts, without the balloon.
void TMainForm::OpenEffectStripAtStart()
{
    // Suppresses only the balloon in ShowEffectsButtonClick; the rest of the opening runs as for a
    // user's click.
    m_openingStripAtStart = true;
    EffectsleftBtnClick();
    if (EffectPanel->isHidden()) {
        ShowEffectsButtonClick();
    }
    m_openingStripAtStart = false;
}

void TMainForm::Effekteanzeigen1Click()
{
    ShowEffectsButtonClick();
}

// Toggles the strip. isHidden tells whether the panel itself was hidden, whereas isVisible would
// also be false while the window isn't on screen yet, as can happen at program start.
void TMainForm::ShowEffectsButtonClick()
{
    HideBalloonHint();
    if (EffectPanel->isHidden()) {
        EffectPanel->show();
        LayoutHeights();
        Effekteanzeigen1->setChecked(true);
        setMinimumHeight(650);
        const int chosen = HighlightedStripControl();
        // With no highlight (-1) the first label gets it, so an open strip has a chosen
        // transition. A highlight on a later position is kept.
        if (chosen < 1) {
            HighlightStripLabel(0);
        }
        // The balloon has to come after this call, because EffectRepeatButtonClick hides any
        // balloon.
        EffectRepeatButtonClick();
        if (!m_openingStripAtStart) {
            ShowBalloonHint(2);
        }
    } else {
        StopEffectStrip();
        EffectPanel->hide();
        InfoGroupBox->show();
        Effekteanzeigen1->setChecked(false);
        setMinimumHeight(627);
    }
}

void TMainForm::EffectBarPanelResize()
{
    // Six columns are centred on the six inner sevenths of the bar. At a width of 700 the step is
    // 100, so the first control starts at 100 - 36 = 64 and its wider label at 46.
    const int step = EffectBar->width() / 7;
    for (int k = 1; k <= TransitionViews.size(); ++k) {
        const int left = k * step - kStripViewWidth / 2;
        TransitionViews[k - 1]->setGeometry(left, 0, kStripViewWidth, kStripViewHeight);
        StripLabels[k - 1]->setGeometry(left - kLabelOverhang, kStripViewHeight + 3,
            kStripViewWidth + 2 * kLabelOverhang, StripLabels[k - 1]->height());
    }
}

// ---------------------------------------------------------------------------
// Pages

void TMainForm::SwapStripStyles()
{
    // Each pair trades places, so every transition still appears once in the whole list: 119 moves
    // to the first page and 175 takes the place of 119. Running the swap twice on the same page
    // undoes it, so callers first write the plain numbers.
    static constexpr std::pair<int, int> kPairs[] = { { 175, 119 }, { 174, 151 }, { 173, 150 } };
    // Control 0 is left out because its style is the page's base for paging and label numbers.
    // Page bases go from 176 down to 2 in steps of 6, and none of the paired numbers is among
    // them.
    for (int k = 1; k < TransitionViews.size(); ++k) {
        TTransitionView* view = TransitionViews[k];
        for (const auto& [a, b] : kPairs) {
            if (view->Style() == a) {
                view->setStyle(b);
                // Without leaving the loop here, the next test would find the new style equal to b
                // and swap it straight back.
                break;
            }
            if (view->Style() == b) {
                view->setStyle(a);
                break;
            }
        }
    }
}

// Shows or hides controls 2 and up with their labels. The first two are only ever shown here,
// since even the last page needs them.
void TMainForm::setStripControlsVisible(bool all)
{
    for (int k = 2; k < TransitionViews.size(); ++k) {
        TransitionViews[k]->setVisible(all);
        StripLabels[k]->setVisible(all);
    }
    if (all) {
        StripLabels[0]->show();
        StripLabels[1]->show();
    }
}

// Gives all controls the other sample, so that the next run has a new picture to change to.
// Control 0 alone decides which one; this also brings controls that a mouse hover had switched
// singly back in step.
void TMainForm::SwitchStripPictures()
{
    const bool toFirst = FStripPictureNames.value(0) != kPre1;
    const QImage picture = loadSample(toFirst ? m_model.FPreviewPicture1 : m_model.FPreviewPicture2);
    for (int k = 0; k < TransitionViews.size(); ++k) {
        TransitionViews[k]->setPicture(picture);
        FStripPictureNames[k] = toFirst ? kPre1 : kPre2;
    }
}

// Starts the visible controls from the beginning, stopping any that still run. Pictures, styles
// and visibility must be set before this call.
void TMainForm::PlayEffectStrip()
{
    // Hidden controls would only keep the transition clock busy.
    if (!EffectPanel->isVisible()) {
        return;
    }
    for (TTransitionView* view : TransitionViews) {
        if (view->isVisible()) {
            if (view->Busy()) {
                view->Stop();
            }
            view->Execute();
        }
    }
}

// Runs from the event loop after the panel's show event. It starts the strip when it comes back
// into view, for instance with its window, but leaves it alone if the code that opened it has
// already started it.
void TMainForm::EffectPanelShown()
{
    for (TTransitionView* view : TransitionViews) {
        if (view->Busy()) {
            return; // the strip is playing already
        }
    }
    PlayEffectStrip();
}

void TMainForm::StopEffectStrip()
{
    for (TTransitionView* view : TransitionViews) {
        if (view->Busy()) {
            view->Stop();
        }
    }
}

// Replays the current page with the other sample. The order matters: stop before the pictures
// change, and update the labels before playing, because that step may hide controls that must not
// start.
void TMainForm::EffectRepeatButtonClick()
{
    HideBalloonHint();
    StopEffectStrip();
    SwitchStripPictures();
    UpdateStripLabels();
    PlayEffectStrip();
}

// Turns to the next page, whose style numbers are 6 lower. ScrollBar1Change also calls it after
// setting control 0 to the page before the wanted one.
void TMainForm::EffectsrightBtnClick()
{
    StopEffectStrip();
    const int first = TransitionViews[0]->Style();
    // Counting down from 176 in sixes gives 8 and then 2, so paging comes here when the last page
    // is already showing. The step from 8 to 2 takes the other branch, and UpdateStripLabels hides
    // the surplus controls.
    if (first < 7) {
        // The last page: only the two lowest numbers remain.
        TransitionViews[0]->setStyle(first - 6);
        TransitionViews[1]->setStyle(first - 1);
        setStripControlsVisible(false);
    } else {
        setStripControlsVisible(true);
        const int page = first - 6;
        TransitionViews[0]->setStyle(page);
        for (int k = 1; k < TransitionViews.size(); ++k) {
            TransitionViews[k]->setStyle(page - k);
        }
        SwapStripStyles();
    }
    SwitchStripPictures();
    UpdateStripLabels();
    PlayEffectStrip();
    // A page turned by button moves the bar along by one. FScrollFromButtons keeps the resulting
    // valueChanged from turning a second page, and the step is skipped when the bar itself started
    // the turn. At position 3 the bar limits the value to its range and doesn't move.
    if (!FScrollFromBar && ScrollBar1->value() - 1 > 0) {
        FScrollFromButtons = true;
        ScrollBar1->setValue(ScrollBar1->value() - 1);
        FScrollFromButtons = false;
    }
}

// Turns to the page whose style numbers are 6 higher, the counterpart of EffectsrightBtnClick.
// From the last page, base 2 becomes 8 and all six controls are shown again.
void TMainForm::EffectsleftBtnClick()
{
    StopEffectStrip();
    const int first = TransitionViews[0]->Style();
    if (first > 1) {
        setStripControlsVisible(true);
        TransitionViews[0]->setStyle(first + 6); // the first page stays
        // Read back from the control instead of computed, so the other five follow the style it
        // really holds. On the first page first + 6 would be 182, beyond the highest style.
        const int page = TransitionViews[0]->Style();
        for (int k = 1; k < TransitionViews.size(); ++k) {
            TransitionViews[k]->setStyle(page - k);
        }
        SwapStripStyles();
        SwitchStripPictures();
        UpdateStripLabels();
        PlayEffectStrip();
    }
    if (!FScrollFromBar && ScrollBar1->value() + 1 <= ScrollBar1->maximum()) {
        FScrollFromButtons = true;
        ScrollBar1->setValue(ScrollBar1->value() + 1);
        FScrollFromButtons = false;
    }
}

// Turns a bar position into a page by placing control 0 one page away and letting a button handler
// do the rest, so pictures, labels and playing are handled in one place.
void TMainForm::ScrollBar1Change(int position)
{
    if (FScrollFromButtons) {
        return;
    }
    FScrollFromBar = true;
    if (position == kScrollLast) {
        // Position 32 starts one page below the top, and the left handler adds 6 to reach 176.
        TransitionViews[0]->setStyle(170);
        EffectsleftBtnClick();
    } else {
        // The right handler takes off 6, so position p ends at base 6p - 16. Position 31 sets 176
        // and shows 170; position 3 sets 8 and shows 2.
        TransitionViews[0]->setStyle(6 * position - 10);
        EffectsrightBtnClick();
    }
    FScrollFromBar = false;
}

void TMainForm::UpdateStripLabels()
{
    const int first = TransitionViews[0]->Style();
    for (int k = 0; k < TransitionViews.size(); ++k) {
        QString name;
        EffectNameOfStyle(TransitionViews[k]->Style(), name);
        // The number shown counts positions from the front and isn't the style. Base 176 gives 1
        // to 6 and base 2 gives 175 and 176; a swapped transition takes the number of the place
        // where it appears.
        StripLabels[k]->setText(QString::number(177 - first + k) + QStringLiteral(". ") + name);
    }
    // Only the last page has a base this low, and it has just two transitions. Paging shows all
    // controls before coming here, so they have to be hidden again.
    if (first <= 3) {
        for (int k = 2; k < TransitionViews.size(); ++k) {
            TransitionViews[k]->hide();
            StripLabels[k]->hide();
        }
    }
}

// ---------------------------------------------------------------------------
// Choosing a transition

void TMainForm::TransitionView1MouseEnter(int index)
{
    if (index < 0 || index >= TransitionViews.size()) {
        return;
    }
    TTransitionView* view = TransitionViews[index];
    if (view->Busy()) {
        view->Stop();
    }
    const bool toSecond = FStripPictureNames[index] == kPre1;
    FStripPictureNames[index] = toSecond ? kPre2 : kPre1;
    view->setPicture(loadSample(toSecond ? m_model.FPreviewPicture2 : m_model.FPreviewPicture1));
    if (EffectPanel->isVisible()) {
        view->Execute();
    }
}

// The bold font is more than decoration: it is where the choice is stored, and
// HighlightedStripControl reads it back. Setting a label bold anywhere else would change the
// choice. An index outside the list, such as -1, clears it.
void TMainForm::HighlightStripLabel(int index)
{
    for (int k = 0; k < StripLabels.size(); ++k) {
        QLabel* label = StripLabels[k];
        const bool chosen = k == index;
        QFont font = label->font();
        font.setBold(chosen);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, chosen ? QColor(Qt::blue) : QColor(Qt::black));
        label->setPalette(palette);
    }
}

int TMainForm::HighlightedStripControl() const
{
    for (int k = 0; k < StripLabels.size(); ++k) {
        if (StripLabels[k]->font().bold()) {
            return k;
        }
    }
    return -1;
}

void TMainForm::TransitionView1Click(int index)
{
    HideBalloonHint();
    HighlightStripLabel(index);
}

void TMainForm::LB1Click(int index)
{
    HighlightStripLabel(index);
}

// Sets the name to drag and highlights its control. Without pictures in the show it returns before
// touching the name, and startDrag then finds it empty.
void TMainForm::TransitionView1StartDrag(int index)
{
    if (index < 0 || index >= TransitionViews.size() || m_model.pictures().count() == 0) {
        return;
    }
    FDraggedEffect.clear();
    // The name is filled in through the reference, so it was cleared first to keep an earlier
    // drag's name from remaining.
    EffectNameOfStyle(TransitionViews[index]->Style(), FDraggedEffect);
    HighlightStripLabel(index);
}

// Gives the control's transition to all selected pictures, or asks the user to select some first.
void TMainForm::TransitionView1DblClick(int index)
{
    if (index < 0 || index >= TransitionViews.size()) {
        return;
    }
    const QList<int> selected = SelectedRows(InputGrid);
    if (selected.isEmpty()) {
        ShowSelectFirstMessage();
        return;
    }
    QString name;
    EffectNameOfStyle(TransitionViews[index]->Style(), name);
    if (!name.isEmpty()) {
        SetPictureEffects(m_model, selected, name);
    }
}

// Works on the highlighted label, which the event filter sets just before. Unlike a double-click
// on a control, it hands on the selection without checking whether it is empty.
void TMainForm::LB1DblClick()
{
    const int chosen = HighlightedStripControl();
    if (chosen < 0) {
        return;
    }
    QString name;
    EffectNameOfStyle(TransitionViews[chosen]->Style(), name);
    if (!name.isEmpty()) {
        SetPictureEffects(m_model, SelectedRows(InputGrid), name);
    }
}

// With two or more rows selected, the transition goes to the whole selection, wherever it is
// dropped. Otherwise it goes to the row under the drop, even if another one is selected; a
// negative row leaves the list empty.
void TMainForm::DropDraggedEffect(int dropRow)
{
    if (FDraggedEffect.isEmpty()) {
        return;
    }
    const QList<int> selected = SelectedRows(InputGrid);
    QList<int> rows = selected;
    if (selected.size() < 2) {
        rows.clear();
        if (dropRow >= 0) {
            rows << dropRow;
        }
    }
    SetPictureEffects(m_model, rows, FDraggedEffect);
}

// ---------------------------------------------------------------------------
// The transition preview of the current picture

QImage TMainForm::MakeFramedPreview(const QString& path)
{
    return TFEffectSelect::Letterbox(
        TFEffectSelect::LoadScaledJpeg(path), QSize(kPreviewFrameWidth, kPreviewFrameHeight));
}

// Starts a preview in two runs. The first puts the start picture up at once and ends in
// TransitionView1XComplete with phase 0, which then plays the row's own transition to its picture.
// The player covers the still picture meanwhile.
void TMainForm::PreviewTransition(int row)
{
    if (row < 0 || row >= m_model.pictures().count()) {
        return;
    }
    try {
        // An unknown name keeps the style; "Random" draws one.
        TransitionView1X->setStyle(TransitionNumberFromName(m_model.pictures().row(row).effect));
        m_model.markModified();
        TransitionView1X->show();
        LEADImage2->hide();
        // Reset before the player starts again, so that the next completion counts as the end of
        // the start picture even if an earlier preview was cut short.
        FPreviewPhase = 0;
        if (TransitionView1X->Busy()) {
            TransitionView1X->Stop();
        }
        // The completion callback gets no row, so it is kept here.
        m_previewRow = row;
        QImage start;
        // The first picture has no predecessor, so its transition starts from black.
        if (row < 1) {
            start = QImage(kPreviewFrameWidth, kPreviewFrameHeight, QImage::Format_RGB32);
            start.fill(Qt::black);
        } else {
            start = MakeFramedPreview(m_model.pictures().row(row - 1).path);
        }
        // The start picture goes up at once; the control then reports the
        // end, and the completion plays the transition itself.
        TransitionView1X->setPicture(start);
        TransitionView1X->setManual(true);
        TransitionView1X->Execute();
        TransitionView1X->setProgress(100);
        TransitionView1X->setManual(false);
    } catch (...) {
        // On any failure the still picture comes back, so a half-prepared player doesn't stay on
        // top of it.
        LEADImage2->show();
        TransitionView1X->hide();
    }
}

void TMainForm::TransitionView1XComplete()
{
    // Phase 1 means the visible transition has finished: the still picture returns and the phase
    // goes back to 0. In phase 0 only the start picture is up, and the transition is still to be
    // played.
    if (FPreviewPhase != 0) {
        LEADImage2->show();
        TransitionView1X->hide();
        FPreviewPhase = 0;
        return;
    }
    try {
        if (m_previewRow < 0 || m_previewRow >= m_model.pictures().count()) {
            LEADImage2->show(); // the row went away meanwhile
            TransitionView1X->hide();
            return;
        }
        TransitionView1X->setPicture(MakeFramedPreview(m_model.pictures().row(m_previewRow).path));
        if (TransitionView1X->Busy()) {
            TransitionView1X->Stop();
        }
        TransitionView1X->Execute();
        FPreviewPhase = 1;
    } catch (...) {
        LEADImage2->show();
        TransitionView1X->hide();
    }
}

// While a preview plays, the player covers the picture, so a double-click on it opens picture
// editing, provided the edit button is enabled and the show has pictures.
void TMainForm::TransitionView1XDblClick()
{
    if (!BildbearbeitungBitBtn->isEnabled() || m_model.pictures().count() == 0) {
        return;
    }
    m_model.markModified();
    if (EditPictureCommand) {
        EditPictureCommand();
    }
}

// ---------------------------------------------------------------------------
// Balloon help

QStringList TMainForm::BalloonHintTexts(int kind, const QString& language, bool photoArchiveMode)
{
    const QString cr = QStringLiteral("\r");
    const QString showWord
        = photoArchiveMode ? QStringLiteral("das Kestrovian") : QStringLiteral("die Vilmora");
    switch (kind) {
    case 1:
        return { pickByLanguage(language,
                     { .german = QStringLiteral("Hilfe - Bilder auswählen"),
                         .english = QStringLiteral("Help \u2013 Insert Pictures"),
                         .italian = QStringLiteral("Aiuto - Inserire Immagini"),
                         .spanish = QStringLiteral("Ayuda - Insertar Imágenes"),
                         .french = QStringLiteral("Aide - Insérer Images") }),
            pickByLanguage(language,
                { .german = QStringLiteral("Ziehen Sie die gewünschten Bilder für ") + showWord
                        + QStringLiteral(" mit gedrückter Maustaste vom Quellfenster ins Zielfenster."),
                    .english
                    = QStringLiteral("Move selected Pictures with pressed Mouse Button from Source to "
                                     "Target Window or use double-click."),
                    .italian
                    = QStringLiteral("Sposta le foto con un selezionato con il tasto premuto da sorgenti "
                                     "a fine finestra o utilizzare Doubleclick."),
                    .spanish
                    = QStringLiteral("Mover las imágenes seleccionadas con el botón del ratón pulsado "
                                     "desde el código fuente de la ventana de destino o el uso "
                                     "Doubleclick."),
                    .french = QStringLiteral("Déplacer, sélectionnez Photos avec bouton de la souris enfoncé "
                                             "Source de fenêtre cible ou Doubleclick.") }) };
    case 2:
        return { pickByLanguage(language,
                     { .german = QStringLiteral("Hilfe - Effekte auswählen"),
                         .english = QStringLiteral("Help \u2013 Select Effects"),
                         .italian = QStringLiteral("Aiuto - Selezionare Effetti"),
                         .spanish = QStringLiteral("Ayuda - Seleccione Efectos"),
                         .french = QStringLiteral("Aide - Sélectionnez Effets") }),
            pickByLanguage(language,
                { .german = QStringLiteral("Klicken Sie doppelt auf den gewünschten Übergang, um diesen dem "
                                           "ausgewählten Bild hinzuzufügen")
                        + cr
                        + QStringLiteral(
                            "oder ziehen Sie den Übergang mit gedrückter linker Maustaste auf das Bild."),
                    .english = QStringLiteral("Double-click the Effect you want to use") + cr
                        + QStringLiteral(
                            "or move Effect to selected Picture with pressed left Mouse Button."),
                    .italian = QStringLiteral("Doubleclick effetti che si desidera utilizzare") + cr
                        + QStringLiteral("o spostare Effetto di immagini selezionate con il tasto del mouse "
                                         "premuto."),
                    .spanish = QStringLiteral("Doble click en el efecto que desea utilizar") + cr
                        + QStringLiteral(
                            "o mover a una selección de efectos de imagen con el botón del ratón "
                            "pulsado."),
                    .french = QStringLiteral("Doubleclick l effet que vous souhaitez utiliser") + cr
                        + QStringLiteral(
                            "ou pour effet de déplacer l image sélectionnée avec la souris bouton "
                            "enfoncé.") }) };
    case 3:
        return { pickByLanguage(language,
                     { .german = QStringLiteral("Hilfe - Bilder"),
                         .english = QStringLiteral("Help \u2013 Pictures"),
                         .italian = QStringLiteral("Aiuto - Immagini"),
                         .spanish = QStringLiteral("Ayuda - Imágenes"),
                         .french = QStringLiteral("Aide - Images") }),
            pickByLanguage(language,
                { .german = QStringLiteral("Öffnen Sie zuerst hier Ihre eigenen Bilder"),
                    .english = QStringLiteral("At first you have to open your own pictures here"),
                    .italian = QStringLiteral("In un primo momento si deve aprire una tua foto qui"),
                    .spanish = QStringLiteral("Al principio tiene que abrir sus propias imágenes aquí"),
                    .french = QStringLiteral("Au début, vous devez ouvrir vos propres photos ici") }) };
    default:
        return {};
    }
}

void TMainForm::HideBalloonHint()
{
    if (BalloonHint) {
        // Only ShowBalloonHint makes them.
        static_cast<TBalloonHint*>(BalloonHint)->dismiss();
        BalloonHint = nullptr;
    }
}

// Shows the balloon of a kind at its control, replacing any open one. With hints switched off, the
// export window visible or no text for the kind, it returns early and leaves an open balloon as it
// is.
void TMainForm::ShowBalloonHint(int kind)
{
    try {
        if ((m_exportForm && m_exportForm->isVisible()) || !ChkBallonHints->isChecked()) {
            return;
        }
        QWidget* anchor = kind == 1 ? static_cast<QWidget*>(OpenGrid)
            : kind == 2             ? static_cast<QWidget*>(TransitionViews.value(0))
            : kind == 3             ? static_cast<QWidget*>(OpenBitBtn)
                                    : nullptr;
        const QStringList texts = BalloonHintTexts(kind, CurrentLanguage(), FKestrovianMode);
        if (!anchor || texts.size() != 2) {
            return;
        }
        HideBalloonHint();
        // Below the middle of the anchor, or above it when the strip is at the bottom.
        auto* balloon = new TBalloonHint(this, anchor,
            kind == 2 ? TBalloonHint::Side::Above : TBalloonHint::Side::Below, texts[0],
            QString(texts[1]).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        balloon->follow();
        BalloonHint = balloon;
        // Closes the balloon after 999 seconds. The balloon is the timer's context, so the timer
        // lapses if the balloon is destroyed first, and the comparison keeps an old timer from
        // closing a newer balloon.
        QTimer::singleShot(999000, balloon, [this, balloon] {
            if (BalloonHint == balloon) {
                HideBalloonHint();
            }
        });
    } catch (...) {
        // a hint that cannot be shown is left out
    }
}

} // namespace vx
