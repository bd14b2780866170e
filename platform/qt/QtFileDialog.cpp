// The file dialog: Qt's own (not the desktop's native one, so that F1 reaches
// our help), filtering by the pattern in any letter case.
#include "platform/qt/QtFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>

#include <cctype>

namespace {

// F1 anywhere in the dialog, whichever of its controls has the focus, and
// whether or not the desktop made the dialog the active window.
class HelpKeyWatch : public QObject {
public:
    HelpKeyWatch(QWidget* dialog, const std::function<void()>& help)
        : dialog(dialog)
        , help(help)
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
    const std::function<void()>& help;
};

} // namespace

FilePatternParts SplitFilePattern(const std::string& fullFile)
{
    std::string::size_type slash = fullFile.find_last_of('/');
    if (slash == std::string::npos)
        return { "", fullFile };
    return { fullFile.substr(0, slash + 1), fullFile.substr(slash + 1) };
}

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

bool RunQtFileDialog(const std::string& title, const std::string& fullFile, std::string& chosen,
    const std::function<void()>& help, const std::function<void()>& pump)
{
    FilePatternParts parts = SplitFilePattern(fullFile);
    bool wildcard = parts.pattern.find_first_of("*?") != std::string::npos;
    QString directory = QFile::decodeName(parts.directory.empty() ? "." : parts.directory.c_str());

    auto dialog = std::make_unique<QFileDialog>(nullptr, QString::fromLocal8Bit(title), directory);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QString shown = QString::fromLocal8Bit(wildcard ? parts.pattern : "*.GED");
    dialog->setNameFilters(
        { QString("%1 (%2)").arg(shown, QString::fromLocal8Bit(CaseFreePattern(shown.toStdString()))),
            QString("All files (*)") });
    if (!wildcard && !parts.pattern.empty())
        dialog->selectFile(QFile::decodeName(parts.pattern.c_str()));
    dialog->setWindowModality(Qt::ApplicationModal);

    HelpKeyWatch watch1(dialog.get(), help);
    QApplication::instance()->installEventFilter(&watch1);

    int result = -1;
    QPointer<QFileDialog> watch(dialog.get());
    QObject::connect(dialog.get(), &QDialog::finished, [&result](int r) { result = r; });
    dialog->open();
    while (result < 0 && watch)
        pump();
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    chosen = QFile::encodeName(QDir::cleanPath(QFileInfo(dialog->selectedFiles().first()).absoluteFilePath()))
                 .toStdString();
    return true;
}
