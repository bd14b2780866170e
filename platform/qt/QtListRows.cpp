// A list box's rows shown through Qt's model/view list.
#include "platform/qt/QtListRows.h"

QtListRows::QtListRows(CountRows count, RowText text, QObject* parent)
    : QAbstractListModel(parent)
    , countRows(std::move(count))
    , rowText(std::move(text))
{
    shownRows = countRows();
}

int QtListRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownRows;
}

QVariant QtListRows::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shownRows)
        return {};
    return QString::fromStdString(rowText(index.row()));
}

void QtListRows::Reload()
{
    // One reset for any number of inserted rows: a row-by-row insert would make
    // the view redo its layout a million times.
    beginResetModel();
    shownRows = countRows();
    endResetModel();
}
