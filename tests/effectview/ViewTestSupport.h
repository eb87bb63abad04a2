#pragma once

// Small helpers shared by the picture-show control tests.

#include "effects/view/TransitionView.h"
#include "support/WaitForState.h"

#include <QCoreApplication>
#include <QImage>

#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

// Keeps events flowing until pred() holds.
template <class Pred> bool waitUntil(Pred pred)
{
    return processEventsUntil(pred);
}

// Two clearly different pictures: every pixel of each is distinct from the
// other's pixel at the same place.
inline QImage oldTestPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, qRgb(255 - (x * 5) % 100, 40, (y * 7) % 100));
        }
    }
    return image;
}

inline QImage newTestPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, y, qRgb((x * 3) % 100, 200, 150 + (y * 5) % 100));
        }
    }
    return image;
}

// A deterministic custom drawing for Style 0: the left Progress percent of
// the columns show the new picture.
inline void leftPartNew(TTransitionView& sender, const Frame32& picture, Frame32& screen)
{
    const int columns = picture.width() * sender.Progress() / 100;
    blit(screen, 0, 0, columns, picture.height(), picture, 0, 0);
}

// Events recorded from any thread, in the order they fired.
struct EventLog {
    std::mutex mutex;
    std::vector<std::string> events;

    void add(const std::string& event)
    {
        std::lock_guard lock(mutex);
        events.push_back(event);
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard lock(mutex);
        return events;
    }
    void attach(TTransitionView& view)
    {
        view.setOnStart([this](TTransitionView&, const Frame32&, Frame32&) { add("start"); });
        view.setOnBeforeNewFrame([this](TTransitionView& s, const Frame32&, Frame32&) {
            add("before " + std::to_string(s.Progress()));
        });
        view.setOnAfterNewFrame([this](TTransitionView& s, const Frame32&, Frame32&) {
            add("after " + std::to_string(s.Progress()));
        });
        view.setOnProgress([this](TTransitionView&) { add("progress"); });
        view.setOnComplete([this](TTransitionView&) { add("complete"); });
        view.setOnStop([this](TTransitionView&) { add("stop"); });
    }
    // The events without the per-frame ones.
    std::vector<std::string> milestones()
    {
        std::vector<std::string> result;
        for (const std::string& e : snapshot()) {
            if (e == "start" || e == "complete" || e == "stop") {
                result.push_back(e);
            }
        }
        return result;
    }
};

} // namespace vx::test
