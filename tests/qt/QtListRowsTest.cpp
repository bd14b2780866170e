// A list box's rows through Qt's model/view list.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <string>
#include <vector>

#include "platform/qt/QtListRows.h"
#include "tests/qt/QtTestApp.h"

// The model's row count is a snapshot that changes only at Reload, since a Qt view must be told of
// a change before it meets different rows.
TEST(QtListRows, TheViewShowsRowsAddedAfterAReload)
{
    TestApplication();
    std::vector<std::string> rows = { "Smith, John", "Müller, Anna" };
    // Both callbacks read the vector by reference, so they see a new row at once; that rowCount()
    // still says 2 after the push_back comes from the model itself.
    QtListRows model([&rows] { return int(rows.size()); }, [&rows](int i) { return rows[size_t(i)]; });
    EXPECT_EQ(model.rowCount(), 2);
    // The row's bytes are read as UTF-8: the "ü" takes two bytes in the std::string and must come
    // out as one character.
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QString::fromUtf8("Müller, Anna"));
    rows.push_back("Zorn, Eva");
    // Rows the view has not been told of are not shown yet.
    EXPECT_EQ(model.rowCount(), 2);
    model.Reload();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(2), Qt::DisplayRole).toString(), "Zorn, Eva");
    // A role the model has no answer for gives an invalid QVariant, so nothing but the text is
    // drawn.
    EXPECT_FALSE(model.data(model.index(2), Qt::DecorationRole).isValid());
}

// Counts the calls for row text to show that the cost of drawing depends on the height of the view
// and not on the length of the list.
TEST(QtListRows, AMillionRowsAskOnlyForTheRowsOnScreen)
{
    TestApplication();
    int asked = 0;
    QtListRows model([] { return 1000000; },
        [&asked](int i) {
            ++asked;
            return "Person " + std::to_string(i);
        });
    QtListRowsView view;
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    QApplication::processEvents();
    // grab() paints the widget at once, so the rows have been asked for when the counter is read.
    view.grab();
    EXPECT_GT(asked, 0);
    // A loose bound: 400 pixels could not hold more than 400 rows even at one pixel each, while a
    // pass over the whole list would ask a million times.
    EXPECT_LT(asked, 1000);
    view.scrollTo(model.index(999999));
    // Reset after scrollTo, so that only the painting at the far end is counted.
    asked = 0;
    view.grab();
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 1000);
}

namespace {

struct ListCase {
    int rows;
    int width;
    int height;
    const char* lastRow; // the list measures its rows by the last
};

// A list box as Qt's own list shows it, to hold the view up against.
void ShowAsListBox(QAbstractItemView& view, QAbstractItemModel& model, const ListCase& c)
{
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view.setModel(&model);
    view.resize(c.width, c.height);
    view.show();
    // Both lists start with row 0 current and selected; from a different start the same keys would
    // lead to different rows.
    view.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
}

// Focus changes how the current row is drawn and only one widget holds it at a time, so each view
// gets it just before its own picture. The pending events are handled first so that the picture
// shows the new state.
QImage Shot(QAbstractItemView& view)
{
    view.activateWindow();
    view.setFocus();
    QApplication::processEvents();
    return view.grab().toImage();
}

} // namespace

// Qt's QListView is the reference: both views share one model, get the same input, and are
// compared after each step by current row, scroll bars and pixels.
TEST(QtListRowsView, LooksScrollsAndMovesAsQtsOwnList)
{
    TestApplication();
    const ListCase cases[] = {
        { 1000, 300, 200, "Zorn, Eva" },
        { 1000, 260, 171, "Zorn, Eva" }, // a row shown in part at the bottom
        { 40, 300, 90, "Zorn, Eva" },
        { 3, 300, 200, "Zorn, Eva" },
        { 1, 300, 200, "Zorn, Eva" },
        { 500, 300, 30, "Zorn, Eva" }, // room for about one row
        { 200, 200, 150, "Abercrombie-Fitzwilliam, Maximilian Alexander" },
    };
    // The order matters, as each key starts from the row the last one reached. Home followed by Up
    // pushes against the first row, and in the list of one row no key can move at all.
    const Qt::Key keys[] = { Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_PageUp,
        Qt::Key_PageUp, Qt::Key_End, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_PageDown,
        Qt::Key_Home, Qt::Key_Up, Qt::Key_PageDown };
    for (const ListCase& c : cases) {
        std::vector<std::string> rows;
        // Leaves room for the last row: 1000 rows are 999 made here plus lastRow, and a list of 1
        // row skips the loop and holds lastRow alone.
        for (int n = 0; n + 1 < c.rows; ++n)
            rows.push_back("Surname" + std::to_string(n % 50) + ", Given " + std::to_string(n));
        rows.push_back(c.lastRow);
        QtListRows model([&rows] { return int(rows.size()); }, [&rows](int i) { return rows[size_t(i)]; });
        QListView list;
        list.setUniformItemSizes(true);
        ShowAsListBox(list, model, c);
        QtListRowsView view;
        ShowAsListBox(view, model, c);
        std::string where = std::to_string(c.rows) + " rows in " + std::to_string(c.height) + " pixels, ";
        auto same = [&](const std::string& step) {
            EXPECT_EQ(view.currentIndex().row(), list.currentIndex().row()) << where << step;
            EXPECT_EQ(view.verticalScrollBar()->value(), list.verticalScrollBar()->value()) << where << step;
            EXPECT_EQ(view.verticalScrollBar()->maximum(), list.verticalScrollBar()->maximum())
                << where << step;
            EXPECT_EQ(view.verticalScrollBar()->singleStep(), list.verticalScrollBar()->singleStep())
                << where << step;
            EXPECT_EQ(view.horizontalScrollBar()->maximum(), list.horizontalScrollBar()->maximum())
                << where << step;
            EXPECT_EQ(view.horizontalScrollBar()->singleStep(), list.horizontalScrollBar()->singleStep())
                << where << step;
            EXPECT_EQ(view.horizontalScrollBar()->pageStep(), list.horizontalScrollBar()->pageStep())
                << where << step;
            // With a maximum of 0 there is nothing to scroll, so the page step is not compared
            // then.
            if (list.verticalScrollBar()->maximum() > 0) {
                EXPECT_EQ(view.verticalScrollBar()->pageStep(), list.verticalScrollBar()->pageStep())
                    << where << step;
            }
            // QImage's == compares the pictures themselves, so a difference of a single pixel
            // fails the step.
            EXPECT_TRUE(Shot(view) == Shot(list)) << where << step;
        };
        same("start");
        for (size_t k = 0; k < std::size(keys); ++k) {
            QTest::keyClick(&list, keys[k]);
            QTest::keyClick(&view, keys[k]);
            same("key " + std::to_string(k));
        }
        // The scroll bar moved by the user, as the mouse wheel and its arrows move it.
        for (auto action : { QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum,
                 QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderToMaximum }) {
            // triggerAction takes the path of a user's scrolling, which moves the rows but not the
            // current one. The single step up comes right after the maximum, so it starts from the
            // very end.
            list.verticalScrollBar()->triggerAction(action);
            view.verticalScrollBar()->triggerAction(action);
            same("scroll bar " + std::to_string(int(action)));
        }
    }
}
