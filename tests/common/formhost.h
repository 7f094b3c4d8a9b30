#pragma once

#include "app/corvinacore.h"
#include "mainwindow.h"

// A core and the main window over it, in the order the program makes them:
// the window goes first, the core after it.
struct FormHost
{
    FormHost(corvina::CoreOptions options, corvina::Prompter &prompter)
        : core(std::move(options)), form(core, prompter)
    {}

    corvina::CorvinaCore core;
    corvina::MainWindow form;
};
