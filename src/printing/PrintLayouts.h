#pragma once

#include "printing/PrintLayout.h"
#include "printing/PrintPicture.h"

namespace vx {

// The four layouts of a print. Sizes are 96-dpi pixels of the sheet.

// Pictures one below the other on A4 (794 x 1123, margins 12.7 mm); with
// FAlbum the photo album: a page header with the background picture, two
// pictures a page, each centred in its half.
class TQRListA4Form final : public PrintLayout {
    Q_OBJECT
public:
    TQRListA4Form();

protected:
    void BeforePrint() override;
    void OnNeedData(bool& moreData) override;
    PictureWorkFn pictureWork() const override;
};

// Pictures one below the other on A5 (559 x 794, margins 12.7 mm), each
// standing upright.
class TQRListA5Form final : public PrintLayout {
    Q_OBJECT
public:
    TQRListA5Form();

protected:
    void BeforePrint() override;
    void OnNeedData(bool& moreData) override;
    PictureWorkFn pictureWork() const override;
};

// An overview on A4: rows of four small pictures with their names.
class TQRThumbnailForm final : public PrintLayout {
    Q_OBJECT
public:
    TQRThumbnailForm();
    QString sizeProblem() const override;

protected:
    void BeforePrint() override;
    void OnNeedData(bool& moreData) override;
    PictureWorkFn pictureWork() const override;
};

// Photo cards: one picture a card on 130.05 x 180.09 mm paper without
// margins; the card is FCardWidth x FPictureSize, at the sheet's top left.
class TQRBildMFormCard9x13 final : public PrintLayout {
    Q_OBJECT
public:
    TQRBildMFormCard9x13();
    QString sizeProblem() const override;

protected:
    void BeforePrint() override;
    void OnNeedData(bool& moreData) override;
    PictureWorkFn pictureWork() const override;
};

} // namespace vx
