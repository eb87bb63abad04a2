/*
 * Holds the open show's state and signals changes of its settings and its modified mark. An edited
 * picture row sets the mark through a signal connection, and a snapshot gathers the state into one
 * value.
 */
#include "show/ShowModel.h"

namespace vx {

ShowModel::ShowModel(QObject* parent)
    : QObject(parent)
    , m_pictures(this)
    , m_audio(this)
    , m_source(this)
{
    connect(&m_pictures, &PictureTable::rowEdited, this, &ShowModel::markModified);
}

void ShowModel::setSettings(const ShowSettings& settings)
{
    // Equal settings send no signal, so a listener that sets the same values again causes no loop.
    if (settings == m_settings) {
        return;
    }
    m_settings = settings;
    emit settingsChanged();
}

void ShowModel::setShowModified(bool modified)
{
    if (modified == m_modified) {
        return;
    }
    m_modified = modified;
    emit modifiedChanged(modified);
}

ShowModel::Snapshot ShowModel::snapshot() const
{
    Snapshot result;
    result.pictures = m_pictures.rows();
    result.audio = m_audio.rows();
    result.settings = m_settings;
    result.folders = folders;
    result.showFolder = FShowFolder;
    result.showTitle = FShowTitle;
    result.defaultTime = FDefaultTime;
    result.framesPerSecond = FFramesPerSecond;
    result.transitionFrames = FTransitionFrames;
    result.photoArchiveMode = FKestrovianMode;
    return result;
}

void ShowModel::clearShow()
{
    // Settings, folders and the default time stay as they are.
    m_pictures.clear();
    m_audio.clear();
    m_source.clear();
    FShowFolder.clear();
    FShowTitle.clear();
    // A discard flag left behind would delete the next show when it is left.
    FDiscardShow = false;
    FCurrentRow = 0;
    // Comes last, so that a mark set while the tables are emptied does not remain.
    setShowModified(false);
}

} // namespace vx
