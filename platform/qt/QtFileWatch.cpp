// Watches files for the window layer with QFileSystemWatcher. The watcher sees
// a file by what it is now: once the file has been removed or replaced it
// watches it no more, so the folder is watched too, and a new version that
// appears there under the file's name is reported as well.
#include "platform/qt/QtFileWatch.h"

#include <QFile>
#include <QFileSystemWatcher>
#include <QString>

#include <map>
#include <memory>
#include <string>

#include "platform/win/FileWatch.h"

namespace {

std::string FolderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

class QtFileWatch : public FileWatchService {
public:
    QtFileWatch()
    {
        QObject::connect(&watcher, &QFileSystemWatcher::fileChanged,
            [](const QString& path) { WinInputFileChanged(QFile::encodeName(path).toStdString()); });
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, [this](const QString& folder) {
            std::string changed = QFile::encodeName(folder).toStdString();
            for (const auto& [path, count] : files)
                if (FolderOf(path) == changed)
                    WinInputFileChanged(path);
        });
    }

    bool Watch(const std::string& path) override
    {
        QString file = QFile::decodeName(path.c_str());
        QString folder = QFile::decodeName(FolderOf(path).c_str());
        if (files[path]++ == 0 && folders[FolderOf(path)]++ == 0)
            watcher.addPath(folder);
        // From scratch: the file at the path may be another than the one watched.
        watcher.removePath(file);
        return watcher.addPath(file);
    }

    void EndWatch(const std::string& path) override
    {
        auto found = files.find(path);
        if (found == files.end() || --found->second > 0)
            return;
        files.erase(found);
        watcher.removePath(QFile::decodeName(path.c_str()));
        auto folder = folders.find(FolderOf(path));
        if (folder != folders.end() && --folder->second == 0) {
            watcher.removePath(QFile::decodeName(folder->first.c_str()));
            folders.erase(folder);
        }
    }

private:
    QFileSystemWatcher watcher;
    // How many watches each file has, and how many watched files each folder.
    std::map<std::string, int> files;
    std::map<std::string, int> folders;
};

std::unique_ptr<QtFileWatch> Service;

} // namespace

void StartQtFileWatch()
{
    Service = std::make_unique<QtFileWatch>();
    WinSetFileWatchService(Service.get());
}

void EndQtFileWatch()
{
    WinSetFileWatchService(nullptr);
    Service.reset();
}
