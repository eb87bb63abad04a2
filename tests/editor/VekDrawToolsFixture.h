/*
 * Runs the drawing tools without a window. PaintHost implements the host interface with plain
 * members that tests set and read directly, and PaintTools joins one host to one VekDrawTools and
 * turns short calls into mouse events. The events reach the tools, which work on the host's
 * picture and bitmaps; tests then read the pixels back with At and Marked. Reset replaces host and
 * tools together, so anything configured on the old host has to be set again.
 */
#pragma once

#include "editor/VekDrawTools.h"
#include "editor/ZyAirBrush.h"
#include "platform/ScriptedPrompter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vx::test {

// The drawing control as the tools see it, each part in a few lines.
class PaintHost : public VekDrawToolHost {
public:
    // The air brush takes its time from this object's now through the captured pointer, so a host
    // must stay at the address where it was built.
    explicit PaintHost(int w = 64, int h = 64)
        : picture(w, h, QImage::Format_RGB32)
        , airBrush([this] { return now; })
    {
        picture.fill(Qt::white);
    }

    QImage& Picture() override { return picture; }
    TvekCanvasTools& Canvas() override { return canvas; }
    QImage& WorkBitmap() override { return work; }
    QImage& Snapshot() override { return snapshot; }
    TzyAirBrush& AirBrush() override { return airBrush; }
    QString Shape() const override { return shape; }
    void SetShape(const QString& s) override { shape = s; }
    bool polygonchecked() const override { return polygon; }
    int stars() const override { return starCount; }
    int starpoints() const override { return starPoints; }
    int blocks() const override { return blockCount; }
    int spirals() const override { return spiralCount; }
    QRect SelRect() const override { return sel; }
    void SetSelRect(const QRect& r) override { sel = r; }
    void SetSelCopyMode(QPainter::CompositionMode mode) override { copyMode = mode; }
    // Replaces the current selection with the whole picture, so a rectangle that a test put into
    // sel is lost after this call.
    void PrepareWorkBitmap() override
    {
        sel = QRect(0, 0, picture.width(), picture.height());
        copyMode = QPainter::CompositionMode_Source;
        FillWorkBitmap(Qt::white);
        CopySelectionToWorkBitmap();
    }
    void FillWorkBitmap(const QColor& c) override
    {
        work = QImage(sel.width(), sel.height(), QImage::Format_RGB32);
        work.fill(c);
    }
    void CopySelectionToWorkBitmap() override
    {
        // The bitmap must match the selection before drawing. Where the selection reaches beyond
        // the picture, nothing is copied and the old content of the bitmap stays.
        if (work.size() != sel.size()) {
            FillWorkBitmap(Qt::white);
        }
        {
            QPainter p(&work);
            p.setCompositionMode(copyMode);
            p.drawImage(QPoint(0, 0), picture, sel);
        }
        // A composition mode can leave other values in the unused top byte, so it is set to opaque
        // for each pixel after the painter has ended.
        for (int y = 0; y < work.height(); ++y) {
            for (int x = 0; x < work.width(); ++x) {
                work.setPixel(x, y, work.pixel(x, y) | 0xFF000000u);
            }
        }
    }
    void DoColorPicked(const QColor& c) override { picked.push_back(c); }
    void MoveCursorTo(const QPoint& p) override { cursorMoves.push_back(p); }
    void Repaint() override { ++repaints; }

    QImage picture;
    TvekCanvasTools canvas;
    QImage work;
    QImage snapshot;
    // Stands still until a test adds to it. Declared before airBrush, so it has its value when the
    // air brush is built.
    qint64 now = 1000;
    TzyAirBrush airBrush;
    QString shape = QStringLiteral("line");
    bool polygon = false;
    int starCount = 1;
    int starPoints = 5;
    int blockCount = 32;
    int spiralCount = 3;
    // A rectangle built from two corner points includes both, so this one is 257 x 257, larger
    // than the default picture.
    QRect sel = QRect(QPoint(0, 0), QPoint(256, 256));
    QPainter::CompositionMode copyMode = QPainter::CompositionMode_Source;
    std::vector<QColor> picked;
    std::vector<QPoint> cursorMoves;
    int repaints = 0;
};

class PaintTools : public ::testing::Test {
protected:
    void SetUp() override { Reset(64, 64); }
    void Reset(int w, int h)
    {
        // The tools work on the host by reference and have to go before it is replaced. Building
        // new ones also puts the shared tool state back to its start values.
        tools.reset();
        host = std::make_unique<PaintHost>(w, h);
        tools = std::make_unique<VekDrawTools>(*host);
    }

    // Press, move through the points, release at the last one.
    void Drag(QPoint from, std::initializer_list<QPoint> through, Qt::KeyboardModifiers keys = {})
    {
        tools->MouseDown(Qt::LeftButton, keys, from.x(), from.y());
        // With no points in the list the release falls on the press position.
        QPoint last = from;
        for (const QPoint& p : through) {
            tools->MouseMove(keys, p.x(), p.y());
            last = p;
        }
        tools->MouseUp(Qt::LeftButton, keys, last.x(), last.y());
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) { Drag(from, { to }, keys); }
    void RightClick(QPoint at, Qt::KeyboardModifiers keys = {})
    {
        tools->MouseDown(Qt::RightButton, keys, at.x(), at.y());
        tools->MouseUp(Qt::RightButton, keys, at.x(), at.y());
    }
    QRgb At(int x, int y) const { return host->picture.pixel(x, y); }
    // Every pixel that differs from white.
    std::vector<QPoint> Marked() const
    {
        // Collected row by row, left to right; tests that compare the list directly depend on this
        // order.
        std::vector<QPoint> marked;
        for (int y = 0; y < host->picture.height(); ++y) {
            for (int x = 0; x < host->picture.width(); ++x) {
                if (At(x, y) != qRgb(255, 255, 255)) {
                    marked.emplace_back(x, y);
                }
            }
        }
        return marked;
    }

    // Reset leaves it alone, so a test that checks messages case by case clears it itself.
    ScriptedPrompter prompter;
    std::unique_ptr<PaintHost> host;
    std::unique_ptr<VekDrawTools> tools;
};

} // namespace vx::test
