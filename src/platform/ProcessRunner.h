#pragma once

#include <QString>
#include <QStringList>

namespace vx {

// What became of a program the caller waited for.
struct ProcessResult {
    bool started = false; // false: the program could not be started at all
    int exitCode = -1; // the program's exit code; -1 when it did not end normally
    bool crashed = false; // ended by a signal
    QString errorText; // why it failed, empty on success

    // Started, ended by itself and returned 0.
    bool succeeded() const { return started && !crashed && exitCode == 0; }
};

// Starts companion programs. A program is always given as a path and an
// argument vector: no shell, no command line to split, no search along PATH,
// so a path with blanks, quotes or '$' reaches the program as one argument.
class ProcessRunner {
public:
    // The path that would be started: program itself when absolute, else
    // program taken in workingFolder. Empty when program is relative and there
    // is no working folder, since the current folder is no place to look for
    // programs.
    static QString resolveProgram(const QString& program, const QString& workingFolder);

    // Runs the program and returns when it has ended; the event loop keeps
    // running meanwhile, so the windows repaint and timers fire. When the
    // application quits while the program still runs, returns at once and
    // leaves the program running (errorText says so). An empty workingFolder
    // keeps the current one.
    static ProcessResult runAndWait(
        const QString& program, const QStringList& arguments, const QString& workingFolder = QString());

    // Starts the program and does not wait for it. False (with the reason in
    // errorText when given) when it could not be started.
    static bool startDetached(const QString& program, const QStringList& arguments,
        const QString& workingFolder = QString(), QString* errorText = nullptr);
};

} // namespace vx
