#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace vx {

// Notes of places: where a run may leave something that has a name and that
// nothing else leads the next start to. That is a private folder made beside
// a file the user chose (a backup's work folder, an import's new show) and a
// named private file (PrivateFolders.h) on a file system without unnamed
// files. A file written unnamed (O_TMPFILE) has a name only for the instant
// between its link and its rename, and is not noted. The notes live in the
// program's state folder, one file per run, locked by the run for as long as
// it runs; nothing found anywhere else is read as one.

enum class PlaceKind : char {
    Folders = 'D', // private folders of the prefix
    Files = 'F', // private files of the prefix
};

// Notes the place once per process; false with the reason in error when the
// note cannot be written (the caller decides whether it can do without).
bool notePlace(PlaceKind kind, const QByteArray& parent, const QByteArray& prefix, QString* error = nullptr);

// Held by a writer of a named private file from before the file is made
// until it has its final name or is removed. A run that ends while one is
// held, or after one whose file stayed, keeps its note of places.
class PrivateFileWatch {
public:
    PrivateFileWatch();
    ~PrivateFileWatch();
    PrivateFileWatch(const PrivateFileWatch&) = delete;
    PrivateFileWatch& operator=(const PrivateFileWatch&) = delete;

    // The file is on disk under its private name.
    void made() { m_onDisk = true; }
    // It has its final name, or it is removed.
    void gone() { m_onDisk = false; }

private:
    bool m_onDisk = false;
};

// Something noted was left behind (a removal that failed): the note of this
// run outlives it, for the next start.
void keepNoteOfPlaces();

// The end of a run that left nothing in the places it noted: its note goes.
// Done when the process ends normally; a killed run keeps its note.
void forgetNotedPlaces();

// One place a sweep visits.
struct SweptPlace {
    PlaceKind kind = PlaceKind::Folders;
    QByteArray parent;
    QByteArray prefix;
};

struct SweepSettings {
    // The longest a place may take (a share gone away may not answer at
    // all): then it is left as it is, and its note kept for a later start.
    std::chrono::milliseconds perPlace { 10000 };
    // A place that cannot be visited keeps its note for this many days.
    int keepDays = 30;
    // Places visited before the noted ones, without a note (the shared
    // temporary folder).
    std::vector<SweptPlace> fixedPlaces;
    // For tests: runs on the place's own thread right before it is visited.
    std::function<void(const QByteArray& parent)> beforePlace;
};

// Clears, on a thread of its own, what runs that are gone left in the places
// they noted: their stale private folders and files (PrivateFolders.h). Each
// note is taken by its lock, so that two starts never share one. A place is
// given at most perPlace; one that cannot be listed in that time, or at all
// (a stick unplugged, a share not mounted), keeps its note for later starts,
// for keepDays from the run that wrote it. What is left as not proven the
// program's is logged.
class PlaceSweep {
public:
    explicit PlaceSweep(SweepSettings settings = {});
    // Stops at once (a place that holds it up is given up) and waits for the
    // sweep's own thread, never for a place's.
    ~PlaceSweep();
    PlaceSweep(const PlaceSweep&) = delete;
    PlaceSweep& operator=(const PlaceSweep&) = delete;

    bool finished() const;
    // Waits until the sweep is through.
    void wait() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

// Runs a sweep on the calling thread's behalf and waits for its end (what a
// start does, for a caller that has nothing else to do meanwhile).
void sweepNotedPlaces(SweepSettings settings = {});

} // namespace vx
