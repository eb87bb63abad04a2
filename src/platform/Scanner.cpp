/*
 * Finds scanners through SANE and turns one scan into a QImage. Each Scanner object holds a share
 * of the process-wide SANE session. acquire() settles on a device name, opens the device, sets
 * mode and resolution and lets Acquisition read either one whole frame or a series of colour
 * frames, which assemble() merges into 32-bit pixels. The order matters: options are set before
 * the scan starts, parameters are read after it, and OpenDevice cancels and closes at the end.
 * Trouble travels up as a Failure and leaves as a ScanResult with a message in the current
 * language.
 */
#include "platform/Scanner.h"

#include "common/Language.h"
#include "common/LanguageLiterals.h"
#include "common/PathUtils.h"
#include "platform/JpegIO.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>

namespace vx {

namespace {

// ---- texts -----------------------------------------------------------------

const LanguageLiterals kNoScanner = {
    .german = QStringLiteral("Es wurde kein Scanner gefunden."),
    .english = QStringLiteral("No scanner was found."),
    .italian = QStringLiteral("Nessuno scanner trovato."),
    .spanish = QStringLiteral("No se ha encontrado ning\u00FAn esc\u00E1ner."),
    .french = QStringLiteral("Aucun scanner n'a \u00E9t\u00E9 trouv\u00E9."),
};

// Here %1 takes SANE's own reason; in the messages about a particular scanner it takes the device
// name.
const LanguageLiterals kSaneNotStarted = {
    .german = QStringLiteral("Die Scanner-Schnittstelle (SANE) kann nicht gestartet werden: %1"),
    .english = QStringLiteral("The scanner interface (SANE) cannot be started: %1"),
    .italian = QStringLiteral("Impossibile avviare l'interfaccia dello scanner (SANE): %1"),
    .spanish = QStringLiteral("No se puede iniciar la interfaz del esc\u00E1ner (SANE): %1"),
    .french = QStringLiteral("Impossible de d\u00E9marrer l'interface du scanner (SANE) : %1"),
};

const LanguageLiterals kNotAvailable = {
    .german = QStringLiteral("Der Scanner \"%1\" ist nicht verf\u00FCgbar."),
    .english = QStringLiteral("The scanner \"%1\" is not available."),
    .italian = QStringLiteral("Lo scanner \"%1\" non \u00E8 disponibile."),
    .spanish = QStringLiteral("El esc\u00E1ner \"%1\" no est\u00E1 disponible."),
    .french = QStringLiteral("Le scanner \"%1\" n'est pas disponible."),
};

const LanguageLiterals kBusy = {
    .german
    = QStringLiteral("Der Scanner \"%1\" ist gerade belegt. Bitte versuchen Sie es sp\u00E4ter noch einmal."),
    .english = QStringLiteral("The scanner \"%1\" is busy. Please try again later."),
    .italian = QStringLiteral("Lo scanner \"%1\" \u00E8 occupato. Riprovare pi\u00F9 tardi."),
    .spanish
    = QStringLiteral("El esc\u00E1ner \"%1\" est\u00E1 ocupado. Int\u00E9ntelo de nuevo m\u00E1s tarde."),
    .french = QStringLiteral("Le scanner \"%1\" est occup\u00E9. Veuillez r\u00E9essayer plus tard."),
};

// Has no placeholder, so failureOf() uses it without arg().
const LanguageLiterals kCancelled = {
    .german = QStringLiteral("Das Einlesen wurde abgebrochen."),
    .english = QStringLiteral("Scanning was cancelled."),
    .italian = QStringLiteral("La scansione \u00E8 stata annullata."),
    .spanish = QStringLiteral("Se ha cancelado el escaneo."),
    .french = QStringLiteral("La num\u00E9risation a \u00E9t\u00E9 annul\u00E9e."),
};

const LanguageLiterals kJammed = {
    .german = QStringLiteral("Im Vorlageneinzug des Scanners \"%1\" klemmt das Papier."),
    .english = QStringLiteral("The paper is jammed in the document feeder of the scanner \"%1\"."),
    .italian = QStringLiteral("La carta \u00E8 inceppata nell'alimentatore dello scanner \"%1\"."),
    .spanish = QStringLiteral("El papel se ha atascado en el alimentador del esc\u00E1ner \"%1\"."),
    .french = QStringLiteral("Le papier est coinc\u00E9 dans le chargeur du scanner \"%1\"."),
};

const LanguageLiterals kNoDocuments = {
    .german = QStringLiteral("Im Scanner \"%1\" liegt keine Vorlage."),
    .english = QStringLiteral("There is no document in the scanner \"%1\"."),
    .italian = QStringLiteral("Non c'\u00E8 nessun documento nello scanner \"%1\"."),
    .spanish = QStringLiteral("No hay ning\u00FAn documento en el esc\u00E1ner \"%1\"."),
    .french = QStringLiteral("Il n'y a aucun document dans le scanner \"%1\"."),
};

const LanguageLiterals kCoverOpen = {
    .german = QStringLiteral("Der Deckel des Scanners \"%1\" ist offen."),
    .english = QStringLiteral("The cover of the scanner \"%1\" is open."),
    .italian = QStringLiteral("Il coperchio dello scanner \"%1\" \u00E8 aperto."),
    .spanish = QStringLiteral("La tapa del esc\u00E1ner \"%1\" est\u00E1 abierta."),
    .french = QStringLiteral("Le capot du scanner \"%1\" est ouvert."),
};

const LanguageLiterals kIoError = {
    .german = QStringLiteral("Fehler bei der Verbindung mit dem Scanner \"%1\"."),
    .english = QStringLiteral("Error communicating with the scanner \"%1\"."),
    .italian = QStringLiteral("Errore di comunicazione con lo scanner \"%1\"."),
    .spanish = QStringLiteral("Error de comunicaci\u00F3n con el esc\u00E1ner \"%1\"."),
    .french = QStringLiteral("Erreur de communication avec le scanner \"%1\"."),
};

const LanguageLiterals kNoMemory = {
    .german = QStringLiteral("F\u00FCr das Einlesen ist nicht genug Speicher frei."),
    .english = QStringLiteral("There is not enough memory for the scan."),
    .italian = QStringLiteral("Memoria insufficiente per la scansione."),
    .spanish = QStringLiteral("No hay suficiente memoria para el escaneo."),
    .french = QStringLiteral("M\u00E9moire insuffisante pour la num\u00E9risation."),
};

const LanguageLiterals kAccessDenied = {
    .german = QStringLiteral("Der Zugriff auf den Scanner \"%1\" wurde verweigert."),
    .english = QStringLiteral("Access to the scanner \"%1\" was denied."),
    .italian = QStringLiteral("Accesso allo scanner \"%1\" negato."),
    .spanish = QStringLiteral("Se ha denegado el acceso al esc\u00E1ner \"%1\"."),
    .french = QStringLiteral("L'acc\u00E8s au scanner \"%1\" a \u00E9t\u00E9 refus\u00E9."),
};

const LanguageLiterals kOtherError = {
    .german = QStringLiteral("Der Scanner \"%1\" meldet einen Fehler: %2"),
    .english = QStringLiteral("The scanner \"%1\" reports an error: %2"),
    .italian = QStringLiteral("Lo scanner \"%1\" segnala un errore: %2"),
    .spanish = QStringLiteral("El esc\u00E1ner \"%1\" indica un error: %2"),
    .french = QStringLiteral("Le scanner \"%1\" signale une erreur : %2"),
};

const LanguageLiterals kUnknownFormat = {
    .german = QStringLiteral("Der Scanner \"%1\" liefert ein Bildformat, das das Programm nicht lesen kann."),
    .english = QStringLiteral("The scanner \"%1\" delivers a picture format the program cannot read."),
    .italian = QStringLiteral(
        "Lo scanner \"%1\" fornisce un formato di immagine che il programma non pu\u00F2 leggere."),
    .spanish
    = QStringLiteral("El esc\u00E1ner \"%1\" entrega un formato de imagen que el programa no puede leer."),
    .french
    = QStringLiteral("Le scanner \"%1\" fournit un format d'image que le programme ne peut pas lire."),
};

// %1 is the limit in megapixels, filled in by Acquisition::tooLarge().
const LanguageLiterals kTooLarge = {
    .german = QStringLiteral("Das eingelesene Bild w\u00E4re gr\u00F6\u00DFer als %1 Megapixel."),
    .english = QStringLiteral("The scanned picture would be larger than %1 megapixels."),
    .italian = QStringLiteral("L'immagine scansionata supererebbe %1 megapixel."),
    .spanish = QStringLiteral("La imagen escaneada superar\u00EDa los %1 megap\u00EDxeles."),
    .french = QStringLiteral("L'image num\u00E9ris\u00E9e d\u00E9passerait %1 m\u00E9gapixels."),
};

const LanguageLiterals kNoPicture = {
    .german = QStringLiteral("Der Scanner \"%1\" hat kein Bild geliefert."),
    .english = QStringLiteral("The scanner \"%1\" delivered no picture."),
    .italian = QStringLiteral("Lo scanner \"%1\" non ha fornito alcuna immagine."),
    .spanish = QStringLiteral("El esc\u00E1ner \"%1\" no ha entregado ninguna imagen."),
    .french = QStringLiteral("Le scanner \"%1\" n'a fourni aucune image."),
};

QString text(const LanguageLiterals& literals)
{
    return pickByLanguage(CurrentLanguage(), literals);
}

// The wording comes from the SANE library, not from the tables above, so its language need not
// match the rest of the message.
QString saneText(SANE_Status status)
{
    return QString::fromLocal8Bit(sane_strstatus(status));
}

// ---- SANE start and end ----------------------------------------------------

// SANE is one library state per process: started with the first scanner
// object and ended with the last, so that a later object (a test with
// another configuration, a new scan) starts it afresh.
std::mutex g_saneMutex;
// Counts the living Scanner objects, including those whose start failed, because the destructor
// counts down in either case.
int g_saneUsers = 0;
// The outcome of the latest sane_init(). Later objects get the same answer until the count has
// dropped to zero and the next one tries again.
SANE_Status g_saneStatus = SANE_STATUS_GOOD;

// With two Scanner objects the count goes 0 to 1 (sane_init) and 1 to 2 (stored status returned);
// on the way back 2 to 1 does nothing and 1 to 0 calls sane_exit().
SANE_Status startSane()
{
    const std::lock_guard lock(g_saneMutex);
    if (g_saneUsers++ == 0) {
        SANE_Int version = 0;
        // No authorization callback is passed, so the program has no way to supply a password to a
        // device that asks for one.
        g_saneStatus = sane_init(&version, nullptr);
    }
    return g_saneStatus;
}

void endSane()
{
    const std::lock_guard lock(g_saneMutex);
    // The decrement stands first in the condition so that it also happens after a failed start;
    // sane_exit() must only follow a successful sane_init().
    if (--g_saneUsers == 0 && g_saneStatus == SANE_STATUS_GOOD) {
        sane_exit();
    }
}

// Guards the chosen source apart from the SANE count, so that reading the choice does not wait for
// a slow sane_init().
std::mutex g_chosenMutex;
QString g_chosenSource;

// ---- a scan ----------------------------------------------------------------

// An open device; a started scan is cancelled before the device is closed.
class OpenDevice {
public:
    // Takes over a handle that sane_open() has delivered; the destructor closes it.
    explicit OpenDevice(SANE_Handle handle)
        : m_handle(handle)
    {
    }
    ~OpenDevice()
    {
        // SANE expects sane_cancel() after a scan that ran to its end as well, not just after one
        // broken off.
        if (m_started) {
            sane_cancel(m_handle);
        }
        sane_close(m_handle);
    }
    // A copy would close the same handle a second time.
    OpenDevice(const OpenDevice&) = delete;
    OpenDevice& operator=(const OpenDevice&) = delete;

    SANE_Handle handle() const { return m_handle; }
    void markStarted() { m_started = true; }

private:
    SANE_Handle m_handle;
    bool m_started = false;
};

// Why a scan ended without a picture. Functions return it as an optional in which an empty value
// means success.
struct Failure {
    ScanStatus status;
    QString message;
};

// Only SANE's own "cancelled" becomes ScanStatus::Cancelled; every other status becomes Failed,
// with a specific message where there is one and SANE's text otherwise.
Failure failureOf(SANE_Status status, const QString& device)
{
    switch (status) {
    case SANE_STATUS_CANCELLED:
        return { ScanStatus::Cancelled, text(kCancelled) };
    case SANE_STATUS_DEVICE_BUSY:
        return { ScanStatus::Failed, text(kBusy).arg(device) };
    case SANE_STATUS_JAMMED:
        return { ScanStatus::Failed, text(kJammed).arg(device) };
    case SANE_STATUS_NO_DOCS:
        return { ScanStatus::Failed, text(kNoDocuments).arg(device) };
    case SANE_STATUS_COVER_OPEN:
        return { ScanStatus::Failed, text(kCoverOpen).arg(device) };
    case SANE_STATUS_IO_ERROR:
        return { ScanStatus::Failed, text(kIoError).arg(device) };
    case SANE_STATUS_NO_MEM:
        return { ScanStatus::Failed, text(kNoMemory) };
    case SANE_STATUS_ACCESS_DENIED:
        return { ScanStatus::Failed, text(kAccessDenied).arg(device) };
    default:
        // Both values go into a single arg() call, so a "%2" inside a device name is not taken for
        // the second placeholder.
        return { ScanStatus::Failed, text(kOtherError).arg(device, saneText(status)) };
    }
}

// Looks an option up by name. A result is returned only if the option is active and can be set by
// software; *index is written only in that case. The descriptor belongs to SANE and must not be
// freed.
const SANE_Option_Descriptor* findOption(SANE_Handle handle, const char* name, SANE_Int* index)
{
    // Option 0 holds the number of options, itself included, which is why the search below starts
    // at 1.
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) {
        return nullptr;
    }
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        // The name may be null, so it is tested before strcmp().
        if (option && option->name && std::strcmp(option->name, name) == 0) {
            if (!SANE_OPTION_IS_ACTIVE(option->cap) || !SANE_OPTION_IS_SETTABLE(option->cap)) {
                return nullptr;
            }
            *index = i;
            return option;
        }
    }
    return nullptr;
}

// Picks the mode by its standard name when the scanner offers it; otherwise
// the scanner keeps its own.
void setMode(SANE_Handle handle, const char* mode)
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* option = findOption(handle, SANE_NAME_SCAN_MODE, &index);
    // The constraint is a union, so string_list may be read only after constraint_type has
    // confirmed it. Other kinds of mode option are left alone.
    if (!option || option->type != SANE_TYPE_STRING || option->constraint_type != SANE_CONSTRAINT_STRING_LIST
        || option->size <= 0) {
        return;
    }
    // The list ends with a null pointer.
    for (const SANE_String_Const* entry = option->constraint.string_list; *entry; ++entry) {
        if (std::strcmp(*entry, mode) == 0) {
            // The backend expects a buffer of the option's full size. Copying at most size - 1
            // characters into zeroed bytes keeps a terminating zero: with size 6, "Gray" fills
            // four bytes and leaves two zeros.
            QByteArray value(option->size, '\0');
            std::strncpy(value.data(), mode, size_t(option->size) - 1);
            // The status is not checked: if the scanner refuses, it keeps its mode, and reading
            // still works because it goes by the parameters reported after the start.
            sane_control_option(handle, index, SANE_ACTION_SET_VALUE, value.data(), nullptr);
            return;
        }
    }
}

// The value nearest to dpi that the option's constraint allows, in the
// option's own representation (whole number or fixed point).
SANE_Word nearestResolution(const SANE_Option_Descriptor* option, int dpi)
{
    // A fixed-point word carries 16 fractional bits, so 300 dpi is stored as 300 * 65536 =
    // 19660800. Comparing raw words with dpi would be wrong, hence the two converters.
    const bool fixed = option->type == SANE_TYPE_FIXED;
    const auto toDpi = [fixed](SANE_Word word) { return fixed ? SANE_UNFIX(word) : double(word); };
    const auto fromDpi = [fixed](double value) {
        // Clamped before the cast, because converting a double outside the range of int is
        // undefined.
        return fixed ? SANE_FIX(value) : SANE_Word(std::clamp(value, double(INT_MIN), double(INT_MAX)));
    };
    if (option->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = option->constraint.word_list;
        // list[0] is the number of values that follow. For the values 75, 150, 300 and 600 and a
        // request of 200, the search starts at 75 (125 away), moves to 150 (50 away) and stays, as
        // 300 is 100 away. On a tie the earlier entry is kept; an empty list gives the request
        // itself.
        SANE_Word best = list[0] > 0 ? list[1] : fromDpi(dpi);
        for (SANE_Word i = 1; i <= list[0]; ++i) {
            if (std::abs(toDpi(list[i]) - dpi) < std::abs(toDpi(best) - dpi)) {
                best = list[i];
            }
        }
        return best;
    }
    if (option->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range* range = option->constraint.range;
        SANE_Word value = std::clamp(fromDpi(dpi), range->min, range->max);
        if (range->quant > 0) {
            // Steps count from the minimum, not from zero: with min 50, quant 25 and a request of
            // 310, 260 / 25 is 10 in whole numbers, which gives 50 + 250 = 300. All three values
            // are in the option's own representation, so this works for fixed point too.
            value = range->min + (value - range->min) / range->quant * range->quant;
        }
        return value;
    }
    return fromDpi(dpi);
}

void setResolution(SANE_Handle handle, int dpi)
{
    SANE_Int index = 0;
    const SANE_Option_Descriptor* option = findOption(handle, SANE_NAME_SCAN_RESOLUTION, &index);
    // The size test makes sure the option is a single word, since just one is passed below; an
    // array option would make the backend read beyond it.
    if (!option || (option->type != SANE_TYPE_INT && option->type != SANE_TYPE_FIXED)
        || option->size != SANE_Int(sizeof(SANE_Word))) {
        return;
    }
    SANE_Word value = nearestResolution(option, dpi);
    sane_control_option(handle, index, SANE_ACTION_SET_VALUE, &value, nullptr);
}

// One frame as the scanner sent it: the whole picture, or one colour of it.
struct Frame {
    SANE_Parameters parameters {};
    QByteArray data;

    // Drops an unfinished last line: 2500 bytes at 1000 per line are 2 lines. Needs bytes_per_line
    // of at least 1, which isReadable() ensures before a frame is filled.
    int completeLines() const { return int(data.size() / parameters.bytes_per_line); }
};

// A red, green or blue frame carries one sample per pixel, like a grey one.
int channelsOf(SANE_Frame format)
{
    return format == SANE_FRAME_RGB ? 3 : 1;
}

bool isChannelFrame(SANE_Frame format)
{
    return format == SANE_FRAME_RED || format == SANE_FRAME_GREEN || format == SANE_FRAME_BLUE;
}

// Everything after this relies on its checks: the divisions by width and line length, the sample
// depths in sampleAt() and the five formats in assemble(). A line count of -1 is accepted and
// means that the height is not known in advance.
bool isReadable(const SANE_Parameters& p)
{
    const bool knownFormat
        = p.format == SANE_FRAME_GRAY || p.format == SANE_FRAME_RGB || isChannelFrame(p.format);
    if (!knownFormat || (p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line < 1
        || p.bytes_per_line < 1 || p.lines < -1) {
        return false;
    }
    // Computed in 64 bits, as width times channels times depth can exceed an int. A line may be
    // longer than its pixels need, but not shorter: 2551 one-bit pixels need (2551 + 7) / 8 = 319
    // bytes.
    const qint64 bitsPerLine = qint64(p.pixels_per_line) * channelsOf(p.format) * p.depth;
    return (bitsPerLine + 7) / 8 <= p.bytes_per_line;
}

// Sample i of a line, scaled to 0..255. 16-bit samples come in the host's
// byte order.
int sampleAt(const uchar* line, qint64 i, int depth)
{
    switch (depth) {
    case 8:
        return line[i];
    case 16:
        // Keeps the upper byte, so 0xABCD becomes 0xAB. The unaligned read is needed because the
        // line may start at an odd address.
        return qFromUnaligned<quint16>(line + 2 * i) >> 8;
    default:
        // The leftmost pixel is in the highest bit: sample 10 is in byte 1, shifted right by 7 - 2
        // = 5.
        return (line[i >> 3] >> (7 - (i & 7))) & 1 ? 255 : 0;
    }
}

// Line art is the one case where a set bit is black.
int greyAt(const uchar* line, qint64 i, int depth)
{
    const int value = sampleAt(line, i, depth);
    return depth == 1 ? 255 - value : value;
}

// Needs at least one frame, as it takes the width from the first. The height is the smallest
// number of complete lines: frames of 1000, 1000 and 998 lines give 998. Returns a null image both
// when there is no complete line and when memory runs out; acquire() tells the two apart.
QImage assemble(const std::vector<Frame>& frames)
{
    const int width = frames.front().parameters.pixels_per_line;
    int height = INT_MAX;
    for (const Frame& frame : frames) {
        height = std::min(height, frame.completeLines());
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    // The colour frames below replace one channel at a time and keep the rest, so the pixels must
    // start out defined, with the top byte at 0xFF. A channel that was not delivered stays 0.
    image.fill(Qt::black);
    for (const Frame& frame : frames) {
        const SANE_Parameters& p = frame.parameters;
        const int depth = p.depth;
        // A later frame may differ in width from the first; this keeps both the line read and the
        // line written within bounds.
        const int columns = std::min(width, p.pixels_per_line);
        for (int y = 0; y < height; ++y) {
            // The offset is computed in 64 bits because a large frame can exceed the range of int.
            const auto* line
                = reinterpret_cast<const uchar*>(frame.data.constData()) + qint64(y) * p.bytes_per_line;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < columns; ++x) {
                switch (p.format) {
                case SANE_FRAME_GRAY: {
                    const int grey = greyAt(line, x, depth);
                    out[x] = qRgb(grey, grey, grey);
                    break;
                }
                case SANE_FRAME_RGB:
                    out[x] = qRgb(sampleAt(line, 3 * qint64(x), depth),
                        sampleAt(line, 3 * qint64(x) + 1, depth), sampleAt(line, 3 * qint64(x) + 2, depth));
                    break;
                case SANE_FRAME_RED:
                    // The mask clears the old red and keeps the rest: 0xFF000000 with red 0x80
                    // becomes 0xFF800000, and a green 0x40 then makes it 0xFF804000.
                    out[x] = (out[x] & 0xFF00FFFFu) | (uint(sampleAt(line, x, depth)) << 16);
                    break;
                case SANE_FRAME_GREEN:
                    out[x] = (out[x] & 0xFFFF00FFu) | (uint(sampleAt(line, x, depth)) << 8);
                    break;
                // This is the blue frame, the one format left after isReadable() has turned away
                // all others.
                default:
                    out[x] = (out[x] & 0xFFFFFF00u) | uint(sampleAt(line, x, depth));
                    break;
                }
            }
        }
    }
    return image;
}

// Reads the frames of one picture from an open device. It does not own the handle and keeps only a
// reference to the progress function, so both must outlive it.
class Acquisition {
public:
    Acquisition(SANE_Handle handle, const QString& device, const ScanProgress& progress)
        : m_handle(handle)
        , m_device(device)
        , m_progress(progress)
    {
    }

    // The frames of one picture, or why not.
    std::optional<Failure> readFrames(OpenDevice& open, std::vector<Frame>* frames)
    {
        for (;;) {
            // Each frame needs its own sane_start(), issued after the previous frame has been read
            // to its end.
            const SANE_Status started = sane_start(m_handle);
            // Marked before the status is looked at, so the device is cancelled on closing after a
            // failed start too.
            open.markStarted();
            if (started != SANE_STATUS_GOOD) {
                return failureOf(started, m_device);
            }
            Frame frame;
            // The parameters are binding only once the scan has started; before that they are an
            // estimate. After a first colour frame only further colour frames are accepted, since
            // assemble() would otherwise paint over the channels already merged.
            if (sane_get_parameters(m_handle, &frame.parameters) != SANE_STATUS_GOOD
                || !isReadable(frame.parameters)
                || (!frames->empty() && !isChannelFrame(frame.parameters.format))) {
                return Failure { ScanStatus::Failed, text(kUnknownFormat).arg(m_device) };
            }
            if (std::optional<Failure> failure = readFrame(&frame, int(frames->size()))) {
                return failure;
            }
            frames->push_back(std::move(frame));
            const SANE_Parameters& p = frames->back().parameters;
            // A scanner that sends colours one by one sends three frames;
            // one that never says "last" must not keep the scan going.
            if (p.last_frame || !isChannelFrame(p.format) || frames->size() == 3) {
                return std::nullopt;
            }
        }
    }

private:
    // Appends the data of one frame until SANE reports its end; an empty result means success.
    // framesBefore is the number of frames already read and serves only the progress figures.
    std::optional<Failure> readFrame(Frame* frame, int framesBefore)
    {
        const SANE_Parameters& p = frame->parameters;
        const int frameCount = isChannelFrame(p.format) ? 3 : 1;
        // Limits the pixels of a picture, and with them the memory used. A known height is checked
        // here before anything is read, an unknown one as the lines come in.
        const qint64 maxLines = kMaxJpegPixels / p.pixels_per_line;
        if (p.lines > maxLines) {
            return tooLarge();
        }
        // With a known height, the data beyond the last line is not kept.
        const qint64 frameBytes = p.lines >= 0 ? qint64(p.bytes_per_line) * p.lines : -1;
        // For colour frames of 500,000 bytes the total is 1,500,000, and the second frame starts
        // at 500,000, so progress runs once through all three. With an unknown height the total is
        // -1.
        const qint64 total = frameBytes >= 0 ? frameBytes * frameCount : -1;
        const qint64 before = frameBytes >= 0 ? frameBytes * framesBefore : 0;
        if (frameBytes > 0) {
            frame->data.reserve(frameBytes);
        }
        // Told before the first read as well: a scanner may take a while to
        // deliver its first line, and the scan can be cancelled meanwhile.
        if (m_progress && !m_progress(before, total)) {
            sane_cancel(m_handle);
            return Failure { ScanStatus::Cancelled, text(kCancelled) };
        }
        std::array<SANE_Byte, 64 * 1024> buffer {};
        for (;;) {
            SANE_Int length = 0;
            // A read may return fewer bytes than asked for and stop in the middle of a line, so
            // the data is stored unbroken and divided into lines later.
            const SANE_Status status = sane_read(m_handle, buffer.data(), SANE_Int(buffer.size()), &length);
            // The normal end of a frame, even if fewer lines arrived than announced; assemble()
            // works with the lines that are complete.
            if (status == SANE_STATUS_EOF) {
                return std::nullopt;
            }
            if (status != SANE_STATUS_GOOD) {
                return failureOf(status, m_device);
            }
            qint64 keep = std::clamp<qint64>(length, 0, qint64(buffer.size()));
            if (frameBytes >= 0) {
                // Once the frame is full, keep becomes 0, yet reading goes on to the end of the
                // frame, so that the next sane_start() finds it finished.
                keep = std::min(keep, frameBytes - frame->data.size());
            }
            frame->data.append(reinterpret_cast<const char*>(buffer.data()), keep);
            if (frameBytes < 0 && frame->completeLines() > maxLines) {
                return tooLarge();
            }
            // Asked after each block, so a cancel takes effect as soon as the current sane_read()
            // returns.
            if (m_progress && !m_progress(before + frame->data.size(), total)) {
                sane_cancel(m_handle);
                return Failure { ScanStatus::Cancelled, text(kCancelled) };
            }
        }
    }

    static Failure tooLarge()
    {
        return { ScanStatus::Failed, text(kTooLarge).arg(kMaxJpegPixels / 1'000'000) };
    }

    SANE_Handle m_handle;
    QString m_device;
    const ScanProgress& m_progress;
};

// The image keeps its default value, so callers must look at the status first.
ScanResult failed(const QString& device, ScanStatus status, const QString& message)
{
    ScanResult result;
    result.device = device;
    result.status = status;
    result.message = message;
    return result;
}

} // namespace

QString ScanDevice::label() const
{
    // Trimming removes the stray space when vendor or model is empty. Vendor "A", model "B 100"
    // and name "x:1" give "A B 100 (x:1)"; the name tells two scanners of the same model apart.
    QString words = (vendor + u' ' + model).trimmed();
    return words.isEmpty() ? name : words + QStringLiteral(" (") + name + u')';
}

// A failed start is kept as text rather than thrown; devices() and acquire() return it without
// calling SANE any further.
Scanner::Scanner()
{
    if (const SANE_Status status = startSane(); status != SANE_STATUS_GOOD) {
        m_startError = text(kSaneNotStarted).arg(saneText(status));
    }
}

Scanner::~Scanner()
{
    endSane();
}

ScanDeviceList Scanner::devices() const
{
    ScanDeviceList list;
    if (!m_startError.isEmpty()) {
        list.error = m_startError;
        return list;
    }
    const SANE_Device** found = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones. The list belongs to SANE and
    // lasts until the next query or sane_exit(), hence the copies of the strings below.
    const SANE_Status status = sane_get_devices(&found, SANE_FALSE);
    if (status != SANE_STATUS_GOOD) {
        list.error = text(kNoScanner) + QStringLiteral(" (") + saneText(status) + u')';
        return list;
    }
    // The array ends with a null pointer.
    for (; found && *found; ++found) {
        const SANE_Device& device = **found;
        list.devices.push_back({ QString::fromLocal8Bit(device.name), QString::fromLocal8Bit(device.vendor),
            QString::fromLocal8Bit(device.model), QString::fromLocal8Bit(device.type) });
    }
    if (list.devices.empty()) {
        list.error = text(kNoScanner);
    }
    return list;
}

ScanResult Scanner::acquire(
    const QString& device, const ScanSettings& settings, const ScanProgress& progress) const
{
    if (!m_startError.isEmpty()) {
        return failed(device, ScanStatus::Failed, m_startError);
    }
    // The device passed in comes first, then the chosen source, then the first scanner found. A
    // chosen source is not looked up in the list; if it has gone, sane_open() reports that.
    QString name = device.isEmpty() ? chosenSource() : device;
    if (name.isEmpty()) {
        const ScanDeviceList list = devices();
        if (list.devices.empty()) {
            return failed(name, ScanStatus::Failed, list.error);
        }
        name = list.devices.front().name;
    }
    SANE_Handle handle = nullptr;
    // The name goes back through the same encoding that devices() decoded it from, so that SANE
    // recognizes it.
    const SANE_Status opened = sane_open(name.toLocal8Bit().constData(), &handle);
    if (opened != SANE_STATUS_GOOD || !handle) {
        // The dll backend answers "invalid argument" for a name it does not know.
        return failed(name, ScanStatus::Failed,
            opened == SANE_STATUS_INVAL ? text(kNotAvailable).arg(name) : failureOf(opened, name).message);
    }
    // From here on every return cancels a started scan and closes the device.
    OpenDevice open(handle);
    // Setting one option can change others, so the resolution is looked up afresh after the mode
    // has been set.
    setMode(handle, settings.colour ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY);
    setResolution(handle, settings.resolutionDpi);

    std::vector<Frame> frames;
    Acquisition acquisition(handle, name, progress);
    if (std::optional<Failure> failure = acquisition.readFrames(open, &frames)) {
        return failed(name, failure->status, failure->message);
    }
    QImage image = assemble(frames);
    if (image.isNull()) {
        // A null image has two causes: a frame without a single complete line means the scanner
        // sent no picture; otherwise the allocation failed.
        const bool noLines = std::any_of(
            frames.begin(), frames.end(), [](const Frame& f) { return f.completeLines() == 0; });
        return failed(name, ScanStatus::Failed, noLines ? text(kNoPicture).arg(name) : text(kNoMemory));
    }
    ScanResult result;
    result.status = ScanStatus::Ok;
    result.device = name;
    result.image = std::move(image);
    return result;
}

// Returns a copy made under the lock, so another thread may set a new source meanwhile. Empty
// until one has been set.
QString Scanner::chosenSource()
{
    const std::lock_guard lock(g_chosenMutex);
    return g_chosenSource;
}

// Shared by all Scanner objects and outlasts them. An empty name clears the choice, and acquire()
// then takes the first scanner found.
void Scanner::setChosenSource(const QString& device)
{
    const std::lock_guard lock(g_chosenMutex);
    g_chosenSource = device;
}

// The name is fixed, so every scan for the same folder gets the same path.
QString ScannedPictureName(const QString& dataFolder)
{
    return withTrailingSlash(dataFolder) + QStringLiteral("DScan.jpg");
}

QString SaveScannedPicture(const QImage& image, const QString& dataFolder)
{
    const QString path = ScannedPictureName(dataFolder);
    // 4:2:2 halves the colour resolution across the picture and keeps brightness at full
    // resolution.
    writeJpeg(image, path, jpegQuality(JpegQualityFactor::Factor4), JpegSubsampling::S422);
    return path;
}

} // namespace vx
