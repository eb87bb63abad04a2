#pragma once

#include <QColor>
#include <QString>

class QImage;

namespace vx {

// What the drawing image control's effect operations read from and show in
// the effects dialog: the positions of its bars and its preview. The control
// knows the dialog only through this, so neither depends on the other.
class EffectParameters {
public:
    virtual ~EffectParameters() = default;
    // Position of the strength bar.
    virtual int strength() const = 0;
    // Position of the hidden extra bar (a lower bound or a turbulence).
    virtual int extra() const = 0;
    // Moves the hidden extra bar without running an operation.
    virtual void setExtra(int position) = 0;
    // Positions of the hidden centre bars.
    virtual int centreX() const = 0;
    virtual int centreY() const = 0;
    // Shows an operation's result.
    virtual void showPreview(const QImage& picture) = 0;
    // A long operation runs (true) or has ended (false).
    virtual void setBusy(bool busy) = 0;
};

// What the effects dialog needs of the image editor.
class EffectsEditor {
public:
    virtual ~EffectsEditor() = default;
    // The effects list's entry chosen last (0..20).
    virtual int effectIndex() const = 0;
    virtual void setEffectIndex(int index) = 0;
    // Saves the undo state of the editor's picture, makes the result its
    // picture and puts it into the working copy.
    virtual void takePaintResult(const QImage& result) = 0;
    virtual QString productName() const = 0;
    virtual QString languageId() const = 0;
    virtual bool showGradients() const = 0;
    virtual QColor gradientStart() const = 0;
    virtual QColor gradientEnd() const = 0;
};

} // namespace vx
