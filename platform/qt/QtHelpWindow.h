// The help window: one panel at a time with its links, and an index of every
// panel of the help library beside it.
#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "platform/win/HelpLibrary.h"

class QListWidget;
class QTextBrowser;
class QPushButton;

// A panel's title and blocks as HTML: paragraphs, lines kept as they stand,
// and links to other panels as "panel:N" anchors.
std::string HelpPanelHtml(const HelpPanel& panel);

class QtHelpWindow : public QWidget {
public:
    QtHelpWindow();

    // The library whose panels links and the index lead to; kept by the help
    // instance for as long as this window lives.
    void UseLibrary(const std::string& windowTitle, const HelpLibrary& library);
    void ShowPanel(const HelpPanel& panel);
    void ShowIndex();
    USHORT ShownPanel() const { return shownPanel; }

private:
    struct IndexEntry {
        USHORT panel = 0;
        std::string words;
    };

    void FollowLink(USHORT panel);
    void ComeForward();

    const HelpLibrary* library = nullptr;
    std::vector<IndexEntry> index;
    std::vector<USHORT> history;
    USHORT shownPanel = 0;
    bool shownBefore = false;
    QListWidget* indexList = nullptr;
    QTextBrowser* panelText = nullptr;
    QPushButton* backButton = nullptr;
};
