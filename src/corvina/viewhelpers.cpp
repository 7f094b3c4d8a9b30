/*
 * Small helpers shared by the windows: they make named actions, spread status tips to tool tips
 * and accessible names, select rows in a view and format byte counts. They keep no state and work
 * only on the objects handed to them.
 */
#include "viewhelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QItemSelection>
#include <QLocale>
#include <QMenu>

namespace corvina {

QAction *makeAction(QObject *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QLatin1StringView(name));
    action->setStatusTip(hint);
    return action;
}

void showHintsAsToolTips(QWidget *window)
{
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // A QMenu shows no tool tips of its actions unless told to; their texts are set in the
        // second loop.
        if (auto *menu = qobject_cast<QMenu *>(widget))
            menu->setToolTipsVisible(true);
        else if (!widget->statusTip().isEmpty() && widget->toolTip().isEmpty())
            widget->setToolTip(widget->statusTip());
        // A button that shows only an icon is named by its hint for whoever
        // cannot see the icon (a screen reader).
        if (auto *button = qobject_cast<QAbstractButton *>(widget);
            button && button->text().isEmpty() && button->accessibleName().isEmpty() &&
            !button->statusTip().isEmpty())
            button->setAccessibleName(button->statusTip());
    }
    const auto actions = window->findChildren<QAction *>();
    for (QAction *action : actions) {
        // An action without a tool tip of its own reports its caption, so an emptiness test would
        // not help here; the hint replaces whatever was set.
        if (!action->statusTip().isEmpty())
            action->setToolTip(action->statusTip());
    }
}

void selectRowsAndScroll(QAbstractItemView *view, const QList<int> &rows)
{
    QAbstractItemModel *model = view->model();
    QItemSelectionModel *selection = view->selectionModel();
    if (!model || !selection)
        return;
    const int lastColumn = model->columnCount() - 1;
    QItemSelection ranges;
    qsizetype i = 0;
    // Neighbouring rows are joined into one range: 2, 3, 4, 7 become 2 to 4 and 7 to 7.
    while (i < rows.size()) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        ranges.append(
            QItemSelectionRange(model->index(rows[i], 0), model->index(rows[j], lastColumn)));
        i = j + 1;
    }
    // One call replaces the old selection with all the ranges; an empty list just clears it.
    selection->select(ranges, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty())
        view->scrollTo(model->index(rows.first(), 0), QAbstractItemView::PositionAtTop);
}

QString readableSize(qint64 bytes)
{
    // Negative counts are shown as 0. Units step by 1024, with one decimal: 1572864 bytes read
    // "1.5 MB" in an English locale.
    return QLocale().formattedDataSize(qMax<qint64>(bytes, 0), 1,
                                       QLocale::DataSizeTraditionalFormat);
}

} // namespace corvina
