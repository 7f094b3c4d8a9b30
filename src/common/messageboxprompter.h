#pragma once

#include "prompter.h"

class QWidget;

namespace corvina {

// Prompts as modal boxes over a window. Texts are always plain text: they
// may hold names that came from other computers.
class MessageBoxPrompter : public Prompter
{
public:
    // title: the caption of every box.
    MessageBoxPrompter(QString title, QWidget *parent) : m_title(std::move(title)), m_parent(parent)
    {}
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    void information(const QString &text) override;
    bool question(const QString &text) override;
    std::optional<QString> input(const QString &title, const QString &prompt,
                                 const QString &initial, bool masked) override;
    QStringList openFiles(const QString &title, const QString &folder) override;
    QString folder(const QString &title, const QString &start) override;
    void beep() override;

private:
    QString m_title;
    QWidget *m_parent;
};

} // namespace corvina
