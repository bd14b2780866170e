// The file dialog: Qt's own (not the desktop's native one, so that F1 reaches
// the program's help), filtering by the pattern in any letter case, and its
// answer handed back to the window layer.
#include "platform/qt/QtFileDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>

#include <cctype>

#include "platform/qt/QtBackend.h"
#include "platform/qt/QtPlacement.h"

namespace {

// F1 anywhere in the dialog, whichever of its controls has the focus.
class HelpKeyWatch : public QObject {
public:
    HelpKeyWatch(QWidget* dialog, std::function<void()> help)
        : QObject(dialog)
        , dialog(dialog)
        , help(std::move(help))
    {
    }

    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
            return false;
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget || widget->window() != dialog)
            return false;
        if (help)
            help();
        return true;
    }

private:
    QWidget* dialog;
    std::function<void()> help;
};

} // namespace

std::string CaseFreePattern(const std::string& pattern)
{
    std::string out;
    for (char c : pattern) {
        unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += char(std::toupper(u));
            out += char(std::tolower(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

QFileDialog* MakeQtFileDialog(const std::string& title, const std::string& folder, const std::string& pattern,
    std::function<void()> help)
{
    bool wildcard = pattern.find_first_of("*?") != std::string::npos;
    QString directory = QFile::decodeName(folder.empty() ? "." : folder.c_str());
    auto* dialog = new QFileDialog(nullptr, QString::fromUtf8(title), directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The list shows the pattern as the program gave it, not its any-case form.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    std::string shown = wildcard ? pattern : "*.GED";
    dialog->setNameFilters(
        { QString::fromStdString(shown + " (" + CaseFreePattern(shown) + ")"), "All files (*)" });
    if (!wildcard && !pattern.empty())
        dialog->selectFile(QFile::decodeName(pattern.c_str()));
    dialog->setWindowModality(Qt::ApplicationModal);
    auto* watch = new HelpKeyWatch(dialog, std::move(help));
    QObject::connect(dialog, &QDialog::finished, watch,
        [watch] { QCoreApplication::instance()->removeEventFilter(watch); });
    QCoreApplication::instance()->installEventFilter(watch);
    return dialog;
}

bool ChosenFile(const QFileDialog& dialog, std::string& chosen)
{
    QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    chosen = QFile::encodeName(QDir::cleanPath(QFileInfo(files.first()).absoluteFilePath())).toStdString();
    return true;
}

void QtBackend::OpenFileDialog(HWND dialog, const FileDialogRequest& request)
{
    QFileDialog* shown = MakeQtFileDialog(request.title, request.folder, request.pattern, [dialog] {
        WinInputKey(dialog, KC_VIRTUALKEY, 0, VK_F1);
        WinInputKey(dialog, KC_VIRTUALKEY | KC_KEYUP, 0, VK_F1);
    });
    // Kept above an owner that shows; one that does not show yet (the main
    // window before the first file is chosen) is no place to centre on.
    QWidget* owner = nullptr;
    if (const WindowView* view = WinQueryView(dialog))
        owner = OwnerWindow(WidgetOf(view->owner));
    if (owner)
        shown->setParent(owner, shown->windowFlags());
    fileDialogs[dialog] = shown;
    QObject::connect(shown, &QDialog::finished, [this, dialog, shown](int result) {
        fileDialogs.erase(dialog);
        std::string chosen;
        bool ok = result == QDialog::Accepted && ChosenFile(*shown, chosen);
        WinInputFileDialogAnswer(dialog, ok, chosen);
        shown->deleteLater();
    });
    shown->open();
    if (request.centre)
        CentreOnOwner(shown, owner);
    else
        KeepOnScreen(shown);
}
