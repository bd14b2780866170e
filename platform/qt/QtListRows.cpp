// A list box's rows shown through Qt's model/view: the rows as a model, and a
// one-column table that shows them the way Qt's list does.
#include "platform/qt/QtListRows.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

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

QtListRowsView::QtListRowsView(QWidget* parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(SelectRows);
    // Tab goes on to the next control, as it does from a list, not to the next cell.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(ScrollPerPixel);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The rows' places follow from their one height: nothing is kept per row
    // beyond what the header keeps, and nothing is measured per row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    FitRows();
}

void QtListRowsView::setModel(QAbstractItemModel* model)
{
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, [this] { FitRows(); });
    QTableView::setModel(model);
    FitRows();
}

void QtListRowsView::FitRows()
{
    QAbstractItemModel* rows = model();
    int count = rows ? rows->rowCount(rootIndex()) : 0;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QSize size;
    if (count > 0) {
        // As Qt's list measures rows of one size: by the last, most likely the longest.
        QModelIndex last = rows->index(count - 1, 0, rootIndex());
        size = itemDelegateForIndex(last)->sizeHint(option, last);
        rowWidth = size.width();
    } else {
        // A row of the font's letters, measured while there are no rows, so
        // that the rows to come are made at their height.
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = QStringLiteral("X");
        size = style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this);
    }
    int height = std::max(size.height(), 1);
    if (height != rowHeight) {
        rowHeight = height;
        // Rows already made would each tell the table of their new height,
        // a million signals for a million rows: the table is told once.
        {
            QSignalBlocker quiet(verticalHeader());
            verticalHeader()->setDefaultSectionSize(rowHeight);
        }
        updateGeometries();
        viewport()->update();
    }
    horizontalHeader()->resizeSection(0, std::max(rowWidth, viewport()->width()));
}

bool QtListRowsView::viewportEvent(QEvent* event)
{
    // A row spans the view, however the scroll bars left it.
    if (event->type() == QEvent::Resize && model() && model()->columnCount(rootIndex()) > 0)
        horizontalHeader()->resizeSection(0, std::max(rowWidth, viewport()->width()));
    return QTableView::viewportEvent(event);
}

void QtListRowsView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    KeepTopRowWhole();
}

void QtListRowsView::updateGeometries()
{
    QTableView::updateGeometries();
    // Sideways, the arrows of Qt's list move by a row's own width.
    if (rowWidth > 0)
        horizontalScrollBar()->setSingleStep(rowWidth);
    KeepTopRowWhole();
}

// Scrolled to the end, a table pushes its last row down to the bottom edge
// and cuts its top row; Qt's list keeps the top row whole and leaves the rest
// of the view below the last row empty.
void QtListRowsView::KeepTopRowWhole()
{
    QHeaderView* rows = verticalHeader();
    int top = verticalScrollBar()->value();
    if (rows->count() == 0 || top >= rows->count() || rows->offset() == rows->sectionPosition(top))
        return;
    rows->setOffsetToSectionPosition(top);
    viewport()->update();
}

void QtListRowsView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitRows();
}

QModelIndex QtListRowsView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    QAbstractItemModel* rows = model();
    int count = rows ? rows->rowCount(rootIndex()) : 0;
    if (count == 0)
        return {};
    QModelIndex current = currentIndex();
    if (!current.isValid())
        return rows->index(0, 0, rootIndex());
    int row = current.row();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = std::max(row - 1, 0);
        break;
    case MoveDown:
    case MoveNext:
        row = std::min(row + 1, count - 1);
        break;
    case MovePageUp:
        row = PagedRow(row, false);
        break;
    case MovePageDown:
        row = PagedRow(row, true);
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    default:
        break;
    }
    return rows->index(row, 0, rootIndex());
}

// The row a page key moves to, as Qt's list finds it: the row's place moved
// by the view's height less a row, then on a row at a time to the nearest
// other row met, stopping at either end of the list.
int QtListRowsView::PagedRow(int row, bool down) const
{
    const int count = model()->rowCount(rootIndex());
    const int height = rowHeight;
    const int contents = count * height;
    const int view = viewport()->height();
    QRect place(0, row * height, 1, height);
    if (down) {
        place.moveTop(place.top() + view - 2 * height);
        if (place.bottom() > contents - height)
            place.moveBottom(contents - height);
    } else {
        place.moveTop(place.top() - view + 2 * height);
        if (place.top() < height)
            place.moveTop(height);
    }
    for (;;) {
        if (down) {
            place.translate(0, place.height());
            if (place.top() >= contents)
                return row;
            if (place.bottom() > contents)
                place.setBottom(contents);
        } else {
            place.translate(0, -place.height());
            if (place.bottom() <= 0)
                return row;
            if (place.top() < 0)
                place.setTop(0);
        }
        int first = std::clamp(place.top() / height, 0, count - 1);
        int best = -1;
        for (int met = first; met < count && met * height <= place.bottom(); ++met)
            if (met != row && (best < 0 || std::abs(met - row) < std::abs(best - row)))
                best = met;
        if (best >= 0)
            return best;
    }
}
