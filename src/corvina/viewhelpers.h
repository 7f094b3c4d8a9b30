#pragma once

#include <QList>
#include <QString>

class QAbstractItemView;
class QAction;
class QObject;
class QWidget;

namespace corvina {

// A menu command with its object name, caption and hint (shown in the status
// panel while the mouse is over it).
QAction *makeAction(QObject *parent, const char *name, const QString &caption, const QString &hint);

// Every hint of a window (the status tip of its widgets and actions) also
// shows as a tool tip while the mouse rests on the control, menu items
// included; a button that shows only an icon gets its hint as its
// accessible name. Call it once the window is built.
void showHintsAsToolTips(QWidget *window);

// A byte count for a person: "3.3 GB", in the interface's language; the
// exact count stays where a column shows it.
QString readableSize(qint64 bytes);

// Selects exactly the given rows (ascending) and brings the first of them
// to the top of the view.
void selectRowsAndScroll(QAbstractItemView *view, const QList<int> &rows);

} // namespace corvina
