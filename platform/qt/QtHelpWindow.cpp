// The help window's panel text, links, index and the way back.
#include "platform/qt/QtHelpWindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

namespace {

std::string Escaped(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

// The links of one line made into anchors, the rest escaped.
std::string LineHtml(const std::string& line)
{
    std::string out;
    std::string::size_type at = 0;
    while (at < line.size()) {
        std::string::size_type open = line.find('{', at);
        std::string::size_type bar = open == std::string::npos ? open : line.find('|', open);
        std::string::size_type close = bar == std::string::npos ? bar : line.find('}', bar);
        bool number = bar != std::string::npos && bar > open + 1
            && std::all_of(
                line.begin() + open + 1, line.begin() + bar, [](char c) { return c >= '0' && c <= '9'; });
        if (close == std::string::npos || !number) {
            out += Escaped(line.substr(at));
            break;
        }
        out += Escaped(line.substr(at, open - at));
        out += "<a href=\"panel:" + line.substr(open + 1, bar - open - 1) + "\">"
            + Escaped(line.substr(bar + 1, close - bar - 1)) + "</a>";
        at = close + 1;
    }
    return out;
}

} // namespace

std::string HelpPanelHtml(const std::string& body)
{
    std::istringstream lines(body);
    std::string line;
    std::string html;
    bool inParagraph = false;
    bool inBlock = false;
    auto endParagraph = [&] {
        if (inParagraph)
            html += "</p>\n";
        inParagraph = false;
    };
    auto endBlock = [&] {
        if (inBlock)
            html += "</pre>\n";
        inBlock = false;
    };
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("  ", 0) == 0) {
            endParagraph();
            if (!inBlock)
                html += "<pre>";
            inBlock = true;
            html += LineHtml(line) + "\n";
        } else if (line.find_first_not_of(' ') == std::string::npos) {
            endParagraph();
            endBlock();
        } else {
            endBlock();
            html += inParagraph ? "\n" : "<p>";
            inParagraph = true;
            html += LineHtml(line);
        }
    }
    endParagraph();
    endBlock();
    return html;
}

QtHelpWindow::QtHelpWindow(
    const std::string& windowTitle, FindPanel find, std::vector<HelpIndexEntry> entries)
    : findPanel(std::move(find))
    , index(std::move(entries))
{
    setWindowTitle(QString::fromStdString(windowTitle));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(640, 440);

    indexList = new QListWidget;
    std::stable_sort(index.begin(), index.end(), [](const HelpIndexEntry& a, const HelpIndexEntry& b) {
        return QString::fromStdString(a.words).compare(QString::fromStdString(b.words), Qt::CaseInsensitive)
            < 0;
    });
    for (const HelpIndexEntry& entry : index)
        indexList->addItem(QString::fromStdString(entry.words));
    QObject::connect(indexList, &QListWidget::itemActivated,
        [this](QListWidgetItem* item) { FollowLink(index[size_t(indexList->row(item))].panel); });
    QObject::connect(indexList, &QListWidget::itemClicked,
        [this](QListWidgetItem* item) { FollowLink(index[size_t(indexList->row(item))].panel); });

    panelText = new QTextBrowser;
    panelText->setOpenLinks(false);
    QObject::connect(panelText, &QTextBrowser::anchorClicked, [this](const QUrl& url) {
        if (url.scheme() == "panel")
            FollowLink(url.path().toInt());
    });

    backButton = new QPushButton(tr("Previous"));
    backButton->setEnabled(false);
    QObject::connect(backButton, &QPushButton::clicked, [this] {
        if (history.size() < 2)
            return;
        history.pop_back();
        int panel = history.back();
        history.pop_back();
        FollowLink(panel);
    });
    auto* indexButton = new QPushButton(tr("Index"));
    QObject::connect(indexButton, &QPushButton::clicked, [this] { ShowIndex(); });

    auto* splitter = new QSplitter;
    splitter->addWidget(indexList);
    splitter->addWidget(panelText);
    splitter->setStretchFactor(1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backButton);
    buttons->addWidget(indexButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addLayout(buttons);
}

bool QtHelpWindow::ShowPanel(int panel)
{
    std::string title;
    std::string body;
    if (!findPanel || !findPanel(panel, title, body))
        return false;
    shownPanel = panel;
    history.push_back(panel);
    backButton->setEnabled(history.size() > 1);
    panelText->setHtml(QString::fromStdString("<h2>" + Escaped(title) + "</h2>\n" + HelpPanelHtml(body)));
    for (size_t i = 0; i < index.size(); ++i) {
        if (index[i].panel == panel) {
            QSignalBlocker quiet(indexList);
            indexList->setCurrentRow(int(i));
            break;
        }
    }
    show();
    raise();
    activateWindow();
    return true;
}

void QtHelpWindow::ShowIndex()
{
    show();
    raise();
    activateWindow();
    indexList->setFocus();
    if (indexList->currentRow() < 0 && indexList->count() > 0)
        indexList->setCurrentRow(0);
}

void QtHelpWindow::FollowLink(int panel)
{
    ShowPanel(panel);
}
