#pragma once

#include "prompter.h"

#include <QList>
#include <QStringList>

#include <optional>

// Answers prompts from a script and remembers every text it was shown.
class ScriptedPrompter : public corvina::Prompter
{
public:
    QStringList informations;
    QStringList questions;
    QStringList inputTitles;
    QStringList shown; // every information and question, in order
    int beeps = 0;

    QList<bool> questionAnswers;                // default: No
    QList<std::optional<QString>> inputAnswers; // default: cancelled
    QList<QStringList> fileAnswers;             // default: cancelled
    QStringList folderAnswers;                  // default: cancelled
    QStringList openFileFolders;

    void information(const QString &text) override
    {
        informations << text;
        shown << text;
    }
    bool question(const QString &text) override
    {
        questions << text;
        shown << text;
        return questionAnswers.isEmpty() ? false : questionAnswers.takeFirst();
    }
    std::optional<QString> input(const QString &title, const QString &, const QString &,
                                 bool) override
    {
        inputTitles << title;
        return inputAnswers.isEmpty() ? std::nullopt : inputAnswers.takeFirst();
    }
    QStringList openFiles(const QString &, const QString &folder) override
    {
        openFileFolders << folder;
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
    }
    QString folder(const QString &) override
    {
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }
    void beep() override { ++beeps; }
};
