// The rows of a list box as a Qt model: the window system keeps the rows, the
// view asks only for the rows it shows, so a million rows cost no widget each.
#pragma once

#include <QAbstractListModel>

#include <functional>
#include <string>

class QtListRows : public QAbstractListModel {
public:
    using CountRows = std::function<int()>;
    using RowText = std::function<std::string(int)>;

    QtListRows(CountRows count, RowText text, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The rows changed in the window system: the view asks again for what it shows.
    void Reload();

private:
    CountRows countRows;
    RowText rowText;
    int shownRows = 0;
};
