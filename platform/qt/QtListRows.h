// The rows of a list box as a Qt model, and the view that shows them: the
// window system keeps the rows, the view asks only for the rows it shows, so
// a million rows cost no widget each and no work each when they are shown.
#pragma once

#include <QAbstractListModel>
#include <QTableView>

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

// A list of rows of one height that looks, scrolls and moves under the keys
// as Qt's own list does. Qt's list places every row one by one whenever its
// rows change, a tenth of a second for a million names; a table of one
// column without headers or grid knows where row n stands from n alone.
class QtListRowsView : public QTableView {
public:
    explicit QtListRowsView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;

private:
    // Every row takes the height and width the list's last row asks for,
    // and spans the view when that is wider.
    void FitRows();
    int PagedRow(int row, bool down) const;
    void KeepTopRowWhole();
    int rowHeight = 0;
    int rowWidth = 0;
};
