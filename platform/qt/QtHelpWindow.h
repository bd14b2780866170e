// The help window: one panel at a time with its links, and an index of every
// panel, beside it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QListWidget;
class QTextBrowser;
class QPushButton;

// A panel's body in the help library's own markup, made into HTML: lines that
// follow one another form a paragraph, a blank line ends it, {N|TEXT} links to
// panel N, a line that begins with two blanks stands as it is.
std::string HelpPanelHtml(const std::string& body);

struct HelpIndexEntry {
    int panel = 0;
    std::string words;
};

class QtHelpWindow : public QWidget {
public:
    // findPanel fills the title and body of a panel and is false when the
    // library has no such panel.
    using FindPanel = std::function<bool(int panel, std::string& title, std::string& body)>;

    QtHelpWindow(const std::string& windowTitle, FindPanel findPanel, std::vector<HelpIndexEntry> index);

    // False when the library has no such panel; the window then stays as it was.
    bool ShowPanel(int panel);
    void ShowIndex();
    int ShownPanel() const { return shownPanel; }

private:
    void FollowLink(int panel);

    FindPanel findPanel;
    std::vector<HelpIndexEntry> index;
    std::vector<int> history;
    int shownPanel = 0;
    QListWidget* indexList = nullptr;
    QTextBrowser* panelText = nullptr;
    QPushButton* backButton = nullptr;
};
