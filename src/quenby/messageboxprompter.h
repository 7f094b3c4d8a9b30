#pragma once

#include "prompter.h"

class QWidget;

namespace quenby {

class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget *parent = nullptr) : m_parent(parent) {}

    void information(const QString &text) override;

private:
    QWidget *m_parent;
};

} // namespace quenby
