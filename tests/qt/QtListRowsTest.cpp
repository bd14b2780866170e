// A list box's rows through Qt's model/view list.
#include <gtest/gtest.h>

#include <QListView>

#include <string>
#include <vector>

#include "platform/qt/QtListRows.h"
#include "tests/qt/QtTestApp.h"

TEST(QtListRows, TheViewShowsRowsAddedAfterAReload)
{
    TestApplication();
    std::vector<std::string> rows = { "Smith, John", "Müller, Anna" };
    QtListRows model([&rows] { return int(rows.size()); }, [&rows](int i) { return rows[size_t(i)]; });
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QString::fromUtf8("Müller, Anna"));
    rows.push_back("Zorn, Eva");
    // Rows the view has not been told of are not shown yet.
    EXPECT_EQ(model.rowCount(), 2);
    model.Reload();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(2), Qt::DisplayRole).toString(), "Zorn, Eva");
    EXPECT_FALSE(model.data(model.index(2), Qt::DecorationRole).isValid());
}

TEST(QtListRows, AMillionRowsAskOnlyForTheRowsOnScreen)
{
    TestApplication();
    int asked = 0;
    QtListRows model([] { return 1000000; },
        [&asked](int i) {
            ++asked;
            return "Person " + std::to_string(i);
        });
    QListView view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    QApplication::processEvents();
    view.grab();
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 1000);
    view.scrollTo(model.index(999999));
    asked = 0;
    view.grab();
    EXPECT_GT(asked, 0);
    EXPECT_LT(asked, 1000);
}
