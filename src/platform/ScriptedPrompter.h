#pragma once

#include "platform/Prompter.h"

#include <deque>
#include <vector>

namespace vx {

// A Prompter for tests: records every prompt with its exact texts and answers
// from a script. An unscripted prompt gets the safe answer (Cancel/No, an empty
// choice) and is counted, so a test can insist that nothing unexpected was asked.
// While alive it is the installed Prompter; the previous one comes back after.
class ScriptedPrompter final : public Prompter {
public:
    enum class Kind { Message, MessageBox, Folder, OpenFiles, SaveFile, Color };

    struct Shown {
        Kind kind;
        QString text; // message text, or the dialog title
        QString caption; // message box caption, or the initial folder/file
        unsigned buttons = NoButton;
        PromptIcon icon = PromptIcon::None;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;
    ScriptedPrompter(const ScriptedPrompter&) = delete;
    ScriptedPrompter& operator=(const ScriptedPrompter&) = delete;

    // Answers, used in order by the prompts of their kind.
    void answerButton(PromptButton b) { m_buttons.push_back(b); }
    void answerFolder(const QString& folder) { m_folders.push_back(folder); }
    void answerFiles(const QStringList& files) { m_files.push_back(files); }
    void answerSaveFile(const QString& file) { m_saveFiles.push_back(file); }
    void answerColor(std::optional<QColor> c) { m_colors.push_back(c); }

    const std::vector<Shown>& shown() const { return m_shown; }
    // The texts of every message and message box, in order.
    QStringList messages() const;
    int unscripted() const { return m_unscripted; }
    void clear();

    void showMessage(const QString& text) override;
    PromptButton messageBox(
        const QString& text, const QString& caption, unsigned buttons, PromptIcon icon) override;
    QString chooseFolder(
        const QString& title, const QString& initialFolder, bool newStyle, bool includeFiles) override;
    QStringList chooseFilesToOpen(
        const QString& title, const QString& folder, const QString& filter, bool multiple) override;
    QString chooseFileToSave(
        const QString& title, const QString& suggestedPath, const QString& filter) override;
    std::optional<QColor> chooseColor(const QColor& initial, const QString& title) override;

private:
    template <typename T> T take(std::deque<T>& queue, T fallback)
    {
        if (queue.empty()) {
            ++m_unscripted;
            return fallback;
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }

    Prompter* m_previous = nullptr;
    std::vector<Shown> m_shown;
    std::deque<PromptButton> m_buttons;
    std::deque<QString> m_folders;
    std::deque<QStringList> m_files;
    std::deque<QString> m_saveFiles;
    std::deque<std::optional<QColor>> m_colors;
    int m_unscripted = 0;
};

} // namespace vx
