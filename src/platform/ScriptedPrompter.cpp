/*
 * Prompts are recorded in m_shown first; those that need an answer then draw on the queue for
 * their kind through take(), which falls back to a default and raises m_unscripted when that queue
 * is empty. Kinds do not use up each other's answers.
 */
#include "platform/ScriptedPrompter.h"

namespace vx {

ScriptedPrompter::ScriptedPrompter()
    : m_previous(Prompter::install(this))
{
}

ScriptedPrompter::~ScriptedPrompter()
{
    // Puts the saved pointer back whatever is installed by now, so nested objects must be
    // destroyed in reverse order of construction.
    Prompter::install(m_previous);
}

QStringList ScriptedPrompter::messages() const
{
    QStringList texts;
    for (const Shown& s : m_shown) {
        if (s.kind == Kind::Message || s.kind == Kind::MessageBox) {
            texts.append(s.text);
        }
    }
    return texts;
}

void ScriptedPrompter::clear()
{
    // Queued answers stay and still serve later prompts.
    m_shown.clear();
    m_unscripted = 0;
}

void ScriptedPrompter::showMessage(const QString& text)
{
    m_shown.push_back({ Kind::Message, text, {}, Ok, PromptIcon::None });
}

PromptButton ScriptedPrompter::messageBox(
    const QString& text, const QString& caption, unsigned buttons, PromptIcon icon)
{
    m_shown.push_back({ Kind::MessageBox, text, caption, buttons, icon });
    // Returning before take() leaves a queued button for the next real question.
    if (buttons == Ok || buttons == NoButton) {
        return Ok; // nothing to choose: not an unscripted question
    }
    // With both No and Cancel offered, Cancel wins. A scripted button is returned even when the
    // box did not offer it.
    const PromptButton safe = (buttons & Cancel) ? Cancel : ((buttons & No) ? No : Ok);
    return take(m_buttons, safe);
}

QString ScriptedPrompter::chooseFolder(const QString& title, const QString& initialFolder, bool, bool)
{
    m_shown.push_back({ Kind::Folder, title, initialFolder });
    return take(m_folders, QString());
}

QStringList ScriptedPrompter::chooseFilesToOpen(
    const QString& title, const QString& folder, const QString&, bool)
{
    m_shown.push_back({ Kind::OpenFiles, title, folder });
    return take(m_files, QStringList());
}

QString ScriptedPrompter::chooseFileToSave(const QString& title, const QString& suggestedPath, const QString&)
{
    m_shown.push_back({ Kind::SaveFile, title, suggestedPath });
    return take(m_saveFiles, QString());
}

std::optional<QColor> ScriptedPrompter::chooseColor(const QColor&, const QString& title)
{
    m_shown.push_back({ Kind::Color, title, {} });
    // A queued empty optional is a scripted answer and is not counted.
    return take(m_colors, std::optional<QColor>());
}

} // namespace vx
