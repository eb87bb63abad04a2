#pragma once

#include <QColor>
#include <QImage>
#include <QPushButton>
#include <QRect>

class QAction;
class QShortcut;

namespace vx {

// A flat push button with a picture (glyph) and a caption. It fills itself in
// one of four colours by state (normal, mouse over, pressed, held down) and
// draws a separate line along its bottom edge in the normal state. The glyph
// may hold up to four equal images side by side: up, disabled, down and
// exclusive.
class TBitBtnNew : public QPushButton {
    Q_OBJECT
public:
    enum class ButtonKind { Custom, OK, Cancel, Help, Yes, No, Close, Abort, Retry, Ignore, All };
    enum class GlyphLayout { GlyphLeft, GlyphRight, GlyphTop, GlyphBottom };
    enum class ButtonStyle { Auto, Win31, New };
    // The states an image of the glyph is drawn for.
    enum class GlyphState { Up = 0, Disabled = 1, Down = 2, Exclusive = 3 };

    // Dialog results a standard kind gives (what the owning dialog ends with).
    enum ModalResult {
        mrNone = 0,
        mrOk = 1,
        mrCancel = 2,
        mrAbort = 3,
        mrRetry = 4,
        mrIgnore = 5,
        mrYes = 6,
        mrNo = 7,
        mrAll = 8
    };

    explicit TBitBtnNew(QWidget* parent = nullptr);
    TBitBtnNew(const QString& caption, QWidget* parent);

    QImage Glyph() const { return m_glyph; }
    // Copies the picture; NumGlyphs becomes width / height when that is a
    // whole number from 1 to 4, else 1.
    void setGlyph(const QImage& glyph);

    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int count); // below 1 becomes 1, above 4 becomes 4

    ButtonKind Kind() const;
    void setKind(ButtonKind kind);

    GlyphLayout Layout() const { return m_layout; }
    void setLayout(GlyphLayout layout);

    int Margin() const { return m_margin; }
    void setMargin(int margin); // values below -1 are ignored

    int Spacing() const { return m_spacing; }
    void setSpacing(int spacing);

    ButtonStyle Style() const { return m_style; }
    void setStyle(ButtonStyle style);

    bool Down() const { return m_down; }
    void setDown(bool down);

    bool Cancel() const { return m_cancel; }
    // A Cancel button is clicked by the Escape key of its window.
    void setCancel(bool cancel);

    int modalResult() const { return m_modalResult; }
    // A click on a button with a result ends the dialog the button is in
    // with that result: mrOk accepts it, mrCancel rejects it, any other
    // result is the dialog's result code.
    void setModalResult(int result);

    QColor DownColor() const { return m_downColor; }
    void setDownColor(const QColor& c);
    QColor OnMouseColor() const { return m_onMouseColor; }
    void setOnMouseColor(const QColor& c);
    QColor PressColor() const { return m_pressColor; }
    void setPressColor(const QColor& c);
    QColor Color() const;
    void setColor(const QColor& c);
    QColor FrameColor() const;
    void setFrameColor(const QColor& c);
    QColor LineColor() const;
    void setLineColor(const QColor& c);

    bool isMouseOver() const { return m_mouseOver; }

    // The button follows the action's text, enabled state and visibility and
    // triggers it when clicked; without a glyph of its own it shows the
    // action's icon.
    void setAction(QAction* action);
    QAction* action() const { return m_action; }

    // The transparent colour of the glyph: its bottom-left pixel.
    QColor transparentColor() const;
    // The image drawn for a state, with the transparent colour cleared.
    QImage glyphImage(GlyphState state) const;

    // Where glyph and caption go inside `client`. Margin and Spacing as the
    // properties (-1 centres); an empty size means that part is missing.
    struct Placement {
        QRect glyph;
        QRect caption;
    };
    static Placement placeGlyphAndCaption(const QRect& client, const QSize& glyphSize,
        const QSize& captionSize, GlyphLayout layout, int margin, int spacing, bool rightToLeft);

    // The standard caption of a kind in the current language (empty for Custom).
    static QString standardCaption(ButtonKind kind);

Q_SIGNALS:
    // The right mouse button was pressed over the button.
    void RightClick();
    // A Help button was clicked; the help context of the nearest control that has one.
    void helpRequested(int helpContext);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onClicked();
    void followAction();
    QSize glyphSize() const;

    QImage m_glyph;
    bool m_glyphByUser = false;
    int m_numGlyphs = 1;
    ButtonKind m_kind = ButtonKind::Custom;
    GlyphLayout m_layout = GlyphLayout::GlyphLeft;
    int m_margin = -1;
    int m_spacing = 4;
    ButtonStyle m_style = ButtonStyle::Auto;
    bool m_down = false;
    bool m_cancel = false;
    int m_modalResult = mrNone;
    bool m_mouseOver = false;
    QShortcut* m_escape = nullptr;
    QAction* m_action = nullptr;
    QColor m_downColor;
    QColor m_onMouseColor;
    QColor m_pressColor;
    QColor m_color; // invalid: button face
    QColor m_frameColor; // invalid: button face
    QColor m_lineColor; // invalid: button face
};

} // namespace vx
