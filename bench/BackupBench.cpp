// The complete backup and its restore on a generated shows root, beside the
// zip and unzip programs packing and unpacking the same tree in the same run.
// VX_BACKUP_BENCH_MB sets the size of the shows (default 200; 2048 for the
// full run), VX_BACKUP_BENCH_DIR where the tree is made (default the temp folder).

#include "show/Backup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A value that is no number reads as 0 and is raised to 1 MB. The widening to qint64 comes before
// the multiplication, since 2048 MB is 2147483648 bytes and does not fit an int.
qint64 benchBytes()
{
    const int mb = qEnvironmentVariableIsSet("VX_BACKUP_BENCH_MB")
        ? qEnvironmentVariableIntValue("VX_BACKUP_BENCH_MB")
        : 200;
    return qint64(qMax(1, mb)) * 1024 * 1024;
}

// Fills the file from a xorshift generator, so the same seed gives the same bytes in every run.
// The + 1 keeps seed 0 from giving the state 0, which xorshift never leaves. The block is refilled
// for each megabyte, as a repeated block could be compressed. The last write is cut to size:
// 1500000 bytes are one block of 1048576 and 451424 more.
void writeNoise(const QString& path, qint64 size, quint32 seed)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        return;
    }
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qint64 left = size; left > 0;) {
        for (int i = 0; i < block.size(); i += 4) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            memcpy(block.data() + i, &x, 4);
        }
        const qint64 n = qMin<qint64>(left, block.size());
        f.write(block.constData(), n);
        left -= n;
    }
}

// Shows of 30 photos (photo data does not compress), their thumbnails, lists
// and a piece of music each, until the size is reached; a small data folder.
struct Tree {
    // Removes the whole tree, and whatever the benchmark left in it, when the Tree is destroyed.
    QTemporaryDir dir;
    QString base;
    QString shows;
    QString data;
    qint64 bytes = 0;

    Tree()
        : dir(qEnvironmentVariable("VX_BACKUP_BENCH_DIR", QDir::tempPath()) + "/vx-backup-bench-XXXXXX")
    {
        base = dir.path() + '/';
        shows = base + "Brindeluxs/";
        data = base + "Brindelix/";
        QDir().mkpath(data + "gallery");
        QFile settings(data + "Generator.ini");
        settings.open(QIODevice::WriteOnly);
        for (int i = 0; i < 500; ++i) {
            settings.write("Key" + QByteArray::number(i) + "=value " + QByteArray::number(i * 7) + "\n");
        }
        const qint64 target = benchBytes();
        quint32 seed = 1;
        // The size is checked before each photo, and a show once begun still gets its song, so the
        // tree ends up above the target. With 1 MB it holds one photo, its thumbnail and the song:
        // 1800000 + 6000 + 4000000 = 5806000 bytes. The small text files are not counted.
        for (int show = 1; bytes < target; ++show) {
            const QString folder = shows + QString("Brindelux_%1/").arg(show, 4, 10, QChar('0'));
            QDir().mkpath(folder);
            QByteArray list;
            for (int p = 0; p < 30 && bytes < target; ++p) {
                const QString name = QString("IMG_%1.jpg").arg(p, 4, 10, QChar('0'));
                // Seven sizes from 1500000 to 3300000. The seed rises by two with each photo, so
                // seeds 1, 3 and 5 give 1800000, 2400000 and 3000000.
                const qint64 size = 1500000 + (seed % 7) * 300000;
                writeNoise(folder + name, size, seed++);
                writeNoise(folder + "_THUMB_" + name, 6000, seed++);
                bytes += size + 6000;
                list += name.toUtf8() + "|Caption " + QByteArray::number(p) + "\n";
            }
            QFile pictures(folder + "Pictures.ini");
            pictures.open(QIODevice::WriteOnly);
            pictures.write(list);
            QFile vilmora(folder + "Vilmora.ini");
            vilmora.open(QIODevice::WriteOnly);
            vilmora.write("[VILMORA]\nTitel=Show " + QByteArray::number(show) + "\nTime=4\n");
            writeNoise(folder + "Song.mp3", 4000000, seed++);
            bytes += 4000000;
        }
    }
};

// 209715200 bytes in 2000 ms give 100. A time of 0 ms gives 0 instead of a division by zero.
double mbPerSecond(qint64 bytes, qint64 ms)
{
    return ms > 0 ? double(bytes) / (1024.0 * 1024.0) / (double(ms) / 1000.0) : 0.0;
}

// Returns the wall time in milliseconds, process start included, or -1 with the reason in *error.
// The wait has no time limit and also fails when the program cannot be started. The channels are
// merged so that the reason includes what the program wrote to its error output.
qint64 runTimed(const QString& program, const QStringList& args, const QString& cwd, QString* error)
{
    QProcess p;
    p.setWorkingDirectory(cwd);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + ": " + QString::fromLocal8Bit(p.readAll()).left(300);
        return -1;
    }
    return t.elapsed();
}

void BM_BackupAndRestore(benchmark::State& state)
{
    // Kept across calls, so the costly tree is made once and outside the timed loop.
    static std::unique_ptr<Tree> tree;
    if (!tree) {
        tree = std::make_unique<Tree>();
    }
    const QString backup = tree->base + "Trip.zip";
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const vx::BackupResult made = vx::MakeBackup(tree->shows, tree->data, backup, {});
        const qint64 backupMs = t.elapsed();
        if (!made.ok()) {
            state.SkipWithError(made.detail.toStdString().c_str());
            return;
        }
        t.restart();
        // Restores into the same folders the backup was made from, so files of the same names are
        // already there.
        const vx::RestoreResult restored = vx::RestoreBackup(backup, tree->shows, tree->data, {});
        const qint64 restoreMs = t.elapsed();
        if (!restored.ok()) {
            state.SkipWithError(restored.detail.toStdString().c_str());
            return;
        }
        state.counters["shows_MB"] = double(tree->bytes) / (1024.0 * 1024.0);
        state.counters["backup_MBps"] = mbPerSecond(tree->bytes, backupMs);
        state.counters["restore_MBps"] = mbPerSecond(tree->bytes, restoreMs);
        // Taken away before the comparison, so that two archives do not fill the disk at once.
        QFile::remove(backup);

        const QString zip = QStandardPaths::findExecutable("zip");
        const QString unzip = QStandardPaths::findExecutable("unzip");
        if (zip.isEmpty() || unzip.isEmpty()) {
            state.SetLabel("zip/unzip not installed: no comparison (scripts/install-deps.sh installs them)");
            continue;
        }
        QString error;
        const QString anchor = tree->base + "anchor.zip";
        const qint64 zipMs
            = runTimed(zip, { "-r", "-q", anchor, "Brindeluxs", "Brindelix" }, tree->base, &error);
        const QString out = tree->base + "unzipped/";
        QDir().mkpath(out);
        // Skipped when zip failed, which keeps zip's message in error.
        const qint64 unzipMs
            = zipMs < 0 ? -1 : runTimed(unzip, { "-q", "-o", anchor, "-d", out }, tree->base, &error);
        // Cleans up before the results are tested, so a failed run leaves nothing behind for the
        // next.
        QDir(out).removeRecursively();
        QFile::remove(anchor);
        if (zipMs < 0 || unzipMs < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        state.counters["zip_MBps"] = mbPerSecond(tree->bytes, zipMs);
        state.counters["unzip_MBps"] = mbPerSecond(tree->bytes, unzipMs);
        // Above 1 means faster than the program: 3000 ms for zip against 1500 ms for the backup
        // give 2.
        state.counters["backup_per_zip"] = double(zipMs) / double(qMax<qint64>(1, backupMs));
        state.counters["restore_per_unzip"] = double(unzipMs) / double(qMax<qint64>(1, restoreMs));
    }
}
// The benchmark's own time covers backup, restore, zip, unzip and cleaning up together; the
// separate speeds are in the counters. Real time is used because the work of child processes is
// not in this process's CPU time.
BENCHMARK(BM_BackupAndRestore)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
