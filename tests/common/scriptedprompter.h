/*
 * Lets a test run code that prompts the user with nobody at the screen. A prompt that wants an
 * answer first records its arguments, then takes the next answer the test has prepared. Each kind
 * of prompt has its own answer list, so the order of answers matters only within one kind, while
 * shown keeps informations and questions in their common order.
 */
#pragma once

#include "prompter.h"

#include <QList>
#include <QStringList>

#include <optional>

// Answers prompts from a script and remembers everything it was shown.
class ScriptedPrompter : public corvina::Prompter
{
public:
    struct Input
    {
        QString title, prompt, initial;
        bool masked = false;
    };

    QStringList informations;
    QStringList questions;
    QList<Input> inputs;
    QStringList fileTitles, fileFolders, folderTitles, folderStarts;
    QStringList shown; // every information and question, in order
    int beeps = 0;

    QList<bool> questionAnswers;                // default: No
    QList<std::optional<QString>> inputAnswers; // default: cancelled
    QList<QStringList> fileAnswers;             // default: cancelled
    QStringList folderAnswers;                  // default: cancelled

    void information(const QString &text) override
    {
        informations << text;
        shown << text;
    }
    bool question(const QString &text) override
    {
        questions << text;
        shown << text;
        // takeFirst needs a non-empty list, hence the check before it. With {true} prepared, the
        // first question gets Yes and the second falls back to No.
        return questionAnswers.isEmpty() ? false : questionAnswers.takeFirst();
    }
    std::optional<QString> input(const QString &title, const QString &prompt,
                                 const QString &initial, bool masked) override
    {
        inputs.append({title, prompt, initial, masked});
        return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.takeFirst();
    }
    QStringList openFiles(const QString &title, const QString &folder) override
    {
        fileTitles << title;
        fileFolders << folder;
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
    }
    QString folder(const QString &title, const QString &start) override
    {
        folderTitles << title;
        folderStarts << start;
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
    void beep() override { ++beeps; }
};
