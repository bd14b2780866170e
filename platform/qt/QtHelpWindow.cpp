// The help window's panel text, links, index and the way back, one window
// for each help instance.
#include "platform/qt/QtHelpWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPlacement.h"

namespace {

std::string Escaped(const std::string& text)
{
    return QString::fromUtf8(text).toHtmlEscaped().toStdString();
}

// Only a span with a nonzero link becomes an anchor. Link 12 gets the address panel:12, which the
// anchorClicked handler in the constructor turns back into the number 12.
std::string SpansHtml(const std::vector<HelpSpan>& spans)
{
    std::string html;
    for (const HelpSpan& span : spans) {
        if (span.link != 0)
            html += "<a href=\"panel:" + std::to_string(span.link) + "\">" + Escaped(span.text) + "</a>";
        else
            html += Escaped(span.text);
    }
    return html;
}

} // namespace

// Title and spans all pass through Escaped, so a less-than sign or an ampersand in the help text
// shows as itself and cannot start a tag. Verbatim blocks go into pre elements, which keep their
// spaces and line breaks.
std::string HelpPanelHtml(const HelpPanel& panel)
{
    std::string html = "<h2>" + Escaped(panel.title) + "</h2>\n";
    for (const HelpBlock& block : panel.blocks) {
        if (block.verbatim)
            html += "<pre>" + SpansHtml(block.spans) + "</pre>\n";
        else
            html += "<p>" + SpansHtml(block.spans) + "</p>\n";
    }
    return html;
}

QtHelpWindow::QtHelpWindow()
{
    resize(640, 440);
    indexList = new QListWidget;
    // A list row is used directly as a position in index, so both must hold the same entries in
    // the same order; UseLibrary fills them that way.
    auto open = [this](QListWidgetItem* item) {
        int row = indexList->row(item);
        if (row >= 0 && size_t(row) < index.size())
            FollowLink(index[size_t(row)].panel);
    };
    QObject::connect(indexList, &QListWidget::itemActivated, open);
    QObject::connect(indexList, &QListWidget::itemClicked, open);

    panelText = new QTextBrowser;
    // The browser must not open links itself: panel:12 is no document it could load, so a click
    // only raises anchorClicked and FollowLink does the rest.
    panelText->setOpenLinks(false);
    QObject::connect(panelText, &QTextBrowser::anchorClicked, [this](const QUrl& url) {
        if (url.scheme() == "panel")
            FollowLink(USHORT(url.path().toUInt()));
    });

    backButton = new QPushButton("Previous");
    backButton->setEnabled(false);
    // The last entry of history is the panel on show. With 3, 7, 9 the handler takes off 9 and
    // then 7, and ShowPanel puts 7 back as it shows it, leaving 3, 7. Without the second pop, 7
    // would stand there twice.
    QObject::connect(backButton, &QPushButton::clicked, [this] {
        if (history.size() < 2)
            return;
        history.pop_back();
        USHORT panel = history.back();
        history.pop_back();
        FollowLink(panel);
    });
    auto* indexButton = new QPushButton("Index");
    QObject::connect(indexButton, &QPushButton::clicked, [this] { ShowIndex(); });

    auto* splitter = new QSplitter;
    splitter->addWidget(indexList);
    splitter->addWidget(panelText);
    splitter->setStretchFactor(1, 3);
    // The two widths add up to the window's 640. When the window grows, the stretch factor gives
    // the extra width to the panel text.
    splitter->setSizes({ 180, 460 });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(backButton);
    buttons->addWidget(indexButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addLayout(buttons);
}

void QtHelpWindow::UseLibrary(const std::string& windowTitle, const HelpLibrary& helpLibrary)
{
    setWindowTitle(QString::fromUtf8(windowTitle));
    // Libraries are told apart by address. Asking again for the same one changes only the title,
    // so the list keeps its current row.
    if (library == &helpLibrary && !index.empty())
        return;
    library = &helpLibrary;
    index.clear();
    for (const HelpPanel& panel : helpLibrary.panels)
        for (const std::string& words : panel.indexEntries)
            index.push_back({ panel.id, words });
    // unique compares neighbours only, so duplicates must come to lie side by side. Entries of one
    // panel were added together, and the stable sort keeps equal words in that order, so another
    // panel with the same words does not get between them.
    std::stable_sort(index.begin(), index.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return QString::fromUtf8(a.words).compare(QString::fromUtf8(b.words), Qt::CaseInsensitive) < 0;
    });
    // A panel whose title is also one of its index entries is listed once.
    index.erase(std::unique(index.begin(), index.end(),
                    [](const IndexEntry& a, const IndexEntry& b) {
                        return a.panel == b.panel
                            && QString::fromUtf8(a.words).compare(
                                   QString::fromUtf8(b.words), Qt::CaseInsensitive)
                            == 0;
                    }),
        index.end());
    indexList->clear();
    for (const IndexEntry& entry : index)
        indexList->addItem(QString::fromUtf8(entry.words));
}

void QtHelpWindow::ComeForward()
{
    // Help asked for from a modal dialog (F1 in the file dialog) must take the
    // user's input itself, so it stands over that dialog as a modal window.
    QWidget* modal = QApplication::activeModalWidget();
    Qt::WindowModality wanted = modal && modal != this ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != wanted) {
        // Qt applies a new modality only when a window is shown again, so a visible window has to
        // be hidden first; the show below brings it back.
        hide();
        setWindowModality(wanted);
    }
    bool first = !shownBefore;
    shownBefore = true;
    show();
    // The help window opens in the middle of the screen, and never lies partly
    // off it, also after the user or the screen changed.
    if (first)
        CentreOnOwner(this, nullptr);
    else
        KeepOnScreen(this);
    raise();
    activateWindow();
}

// Links, index choices, Previous and requests from the layer all end here, so this is the one
// place where history grows.
void QtHelpWindow::ShowPanel(const HelpPanel& panel)
{
    shownPanel = panel.id;
    history.push_back(panel.id);
    // A single entry is the panel on show itself, with nothing before it to go back to.
    backButton->setEnabled(history.size() > 1);
    panelText->setHtml(QString::fromUtf8(HelpPanelHtml(panel)));
    for (size_t i = 0; i < index.size(); ++i) {
        // A panel with several index entries marks the first in sorted order; one without an entry
        // leaves the current row as it was.
        if (index[i].panel == panel.id) {
            QSignalBlocker quiet(indexList);
            indexList->setCurrentRow(int(i));
            break;
        }
    }
    ComeForward();
}

void QtHelpWindow::ShowIndex()
{
    ComeForward();
    indexList->setFocus();
    // A row that is already current stays, so the user returns to the same place in the index.
    if (indexList->currentRow() < 0 && indexList->count() > 0) {
        QSignalBlocker quiet(indexList);
        indexList->setCurrentRow(0);
    }
}

// A number the library does not find leaves the window and its history unchanged.
void QtHelpWindow::FollowLink(USHORT panel)
{
    if (!library)
        return;
    if (const HelpPanel* found = library->Find(panel))
        ShowPanel(*found);
}

QtHelpWindow* QtBackend::HelpWindowFor(
    HWND_HELP instance, const std::string& title, const HelpLibrary& library)
{
    // The lookup adds an empty pointer for a new instance, and the reference lets the window be
    // stored in that same slot. The map owns the window, so the returned pointer holds only until
    // CloseHelp.
    std::unique_ptr<QtHelpWindow>& window = helpWindows[instance];
    if (!window)
        window = std::make_unique<QtHelpWindow>();
    window->UseLibrary(title, library);
    return window.get();
}

void QtBackend::ShowHelpPanel(
    HWND_HELP instance, const std::string& title, const HelpLibrary& library, const HelpPanel& panel)
{
    HelpWindowFor(instance, title, library)->ShowPanel(panel);
}

void QtBackend::ShowHelpIndex(HWND_HELP instance, const std::string& title, const HelpLibrary& library)
{
    HelpWindowFor(instance, title, library)->ShowIndex();
}

// Erasing the entry destroys the window together with its history. A later request for the same
// instance starts with a new window, centred again.
void QtBackend::CloseHelp(HWND_HELP instance)
{
    helpWindows.erase(instance);
}
